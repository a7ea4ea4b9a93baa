#!/usr/bin/env python3
# Races each activity our vehicles run on both tracks in the real game, on an X server of its
# own (at 1024x768 in its ctest), a computer driving the player, and checks in
# `xwd -root` captures that the heads-up display is drawn where the interface's layer files
# place it and that it changes as the race goes: the lap time runs, the lap count and the
# place list change; a free ride shows its speed. The lap races draw the track's map picture
# with the racers' markers moving on it; the gate races and the free ride draw the compass
# radar with the player in its middle, the gates (or the start zones) and the other racers.
# The gate races show the direction arrow before the camera, turning as the racer turns toward
# each gate; the other activities show none while the racer keeps to the course. Last, the
# player drives the valley's lap race by the keys in a circle off the course: the arrow and the
# countdown show there, and go once the circle brings the racer back onto it. The valley's
# waypoint race of two laps shows its start lights (red lamps, then all green) and, when the
# last lap begins, the white flag waving above the middle of the screen.
#   hud_under_xvfb.py <kestrun> <xwd-to-png script> <the interface's layer folder> [folder to keep pictures in]
import os
import re
import subprocess
import sys
import time

# The shared helpers beside this script, without leaving compiled files in the sources.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xvfb_game import Game, changed  # noqa: E402

program, converter, layers = sys.argv[1], sys.argv[2], sys.argv[3]
keep = sys.argv[4] if len(sys.argv) > 4 else None


def component_places(layer):
    """Each component's X, Y and justification of a layer file, by name."""
    places, name = {}, None
    for line in open(os.path.join(layers, layer + '.lyr')):
        line = line.strip()
        m = re.match(r'^\[(.*)\]$', line)
        if m:
            name = m.group(1)
            places[name] = {}
        elif name and '=' in line and not line.startswith(';'):
            k, v = [p.strip() for p in line.split('=', 1)]
            places[name][k] = v
    return places


# The boxes below are the interface's (640 x 480); each picture places them on its screen.
def box(layer, component, width, height):
    """The box a text of the layer file starts in, as the layer file places it."""
    c = component_places(layer)[component]
    x, y = float(c['X']), float(c['Y'])
    justify = c.get('Horizontal_Justification', 'Left')
    x0 = x - width if justify == 'Right' else x - width / 2 if justify == 'Center' else x
    return (x0, y, x0 + width, y + height)


# The HUD's own colours (the interface's style sheet): its plain, dim and hot texts.
HUD = [(240, 240, 232), (190, 190, 180), (255, 196, 64)]


def hud_pixel(r, g, b):
    return any(abs(r - c[0]) <= 12 and abs(g - c[1]) <= 12 and abs(b - c[2]) <= 12 for c in HUD)


def near(c, want, tolerance=10):
    return all(abs(a - b) <= tolerance for a, b in zip(c, want))


def around(layer, component, half):
    """The box of a centred picture of the layer file."""
    c = component_places(layer)[component]
    x, y = float(c['X']), float(c['Y'])
    return (x - half, y - half, x + half, y + half)


def map_box():
    c = component_places('OverlayRacingMap')['Race Map']
    x, y, w = float(c['X']), float(c['Y']), float(c['Width'])
    return (x, y, x + w, y + w)


# The map picture's track bed and its markers: the player's red, the others' green.
MAP = map_box()
BED, MAP_PLAYER, MAP_OTHER = (236, 226, 198), (255, 0, 0), (0, 255, 0)
# The radar: the player yellow in the middle, the gate to pass grey, the others red, the free
# ride's start zones in their activities' colours (a national, a waypoint race).
RADAR = around('OverlayCompassRadar', 'Compass', 60)
OWN, GATE, OTHER, ZONES = (255, 255, 0), (200, 200, 200), (255, 0, 0), [(64, 200, 255), (255, 140, 0)]


def colours(shot, b, wanted):
    """How many pixels of the box are near each wanted colour, and where the first one's lie."""
    x0, y0, x1, y1 = shot.clip(shot.ui_box(b))
    counts, where = [0] * len(wanted), set()
    for y in range(y0, y1):
        row = shot.rows[y]
        for x in range(x0, x1):
            p = (row[3 * x], row[3 * x + 1], row[3 * x + 2])
            for i, c in enumerate(wanted):
                if near(p, c):
                    counts[i] += 1
                    if i == 0:
                        where.add((x, y))
    return counts, frozenset(where)


# The direction arrow's cyan, in the screen's upper middle, where its offset puts it before
# the camera.
ARROW_BOX, ARROW = (256, 60, 768, 440), (0, 230, 240)


def arrow_extent(shot):
    """The arrow's pixels in its box and their bounding box's width and height, every second
    pixel each way (the arrow is tens of pixels across)."""
    x0, y0, x1, y1 = ARROW_BOX
    xs, ys = [], []
    for y in range(y0, y1, 2):
        row = shot.rows[y]
        for x in range(x0, x1, 2):
            if near((row[3 * x], row[3 * x + 1], row[3 * x + 2]), ARROW, 36):
                xs.append(x)
                ys.append(y)
    if not xs:
        return 0, 0, 0
    return len(xs), max(xs) - min(xs) + 1, max(ys) - min(ys) + 1


LAP_TIME = box('OverlayLapTime', 'Time', 120, 22)
COUNTDOWN = around('OverlayOffTrack', 'Off Track Countdown', 16)
LAP_COUNT = box('OverlayLapCount', 'Count', 110, 56)
PLACES = box('OverlayRacePosition', 'Player1', 160, 96)
SPEED = box('OverlaySpeedometerDigital', 'Display', 110, 56)

# Track, activity, vehicle, and what the HUD shows: "race" its laps and places, "ghost" the
# laps against the ghost (no lap count: it is not available there), "ride" the speed alone.
RUNS = [('Valley', 'LapRace', 'buggy', 'race'), ('Valley', 'GhostRace', 'buggy', 'ghost'),
        ('Valley', 'WaypointRace', 'buggy', 'race'), ('Valley', 'AirRace', 'helicopter', 'race'),
        ('Valley', 'FreeRide', 'buggy', 'ride'), ('Arena', 'LapRace', 'buggy', 'race'),
        ('Arena', 'GhostRace', 'buggy', 'ghost'), ('Arena', 'FreeRide', 'buggy', 'ride')]


class Seen:
    """What a picture showed in the HUD's boxes: the boxes' pixels and their HUD-coloured ones."""

    def __init__(self, shot, picture):
        boxes = (LAP_TIME, LAP_COUNT, PLACES, SPEED)
        self.boxes = {b: tuple(shot.region(shot.ui_box(b))) for b in boxes}
        self.hud = {b: shot.count(shot.ui_box(b), hud_pixel, step=1) for b in boxes}
        # The map's markers or the radar's, by what the activity shows.
        if picture == 'map':
            (self.bed, self.player, self.other), _ = colours(shot, MAP, [BED, MAP_PLAYER, MAP_OTHER])
            _, self.others_at = colours(shot, MAP, [MAP_OTHER])
        else:
            (self.own, self.gate, self.other, *self.zones), _ = colours(shot, RADAR, [OWN, GATE, OTHER] + ZONES)
            _, self.others_at = colours(shot, RADAR, [OTHER])
        self.arrow = arrow_extent(shot)


places_changed = 0
for track, activity, vehicle, kind in RUNS:
    race = kind != 'ride'
    name = '%s-%s' % (track, activity)
    # The path races show the map; the gate races and the free ride the radar.
    picture = 'map' if activity in ('LapRace', 'GhostRace') else 'radar'
    # The valley's free ride has start zones of a national and a waypoint race.
    zones = track == 'Valley' and activity == 'FreeRide'
    opponents = race and kind != 'ghost'
    # The gate races show the arrow from the start; the buggy's is seen turning. The others
    # keep to the course and show none.
    arrow = activity in ('WaypointRace', 'AirRace')
    turning = activity == 'WaypointRace'
    # A ghost race's clock starts at the line its rolling start is behind: faster there.
    args = [track, '--activity', activity, '--vehicle', vehicle, '--ai-player', '--races', '1', '--seed', '5',
            '--time-lapse', '12' if kind == 'ghost' else '6']
    if race:
        args += ['--laps', '2', '--opponents', '0' if kind == 'ghost' else '5']
    # The picture at the screen's own size; every tenth picture kept when asked.
    game = Game(program, converter, keep, args=args, settings=['Settings\\Display\\Resolution=dword:2'],
                keep_every=10)
    fail = game.fail
    try:
        # The HUD comes with the race's first frame.
        game.wait_for('attached', 90)
        game.wait_for('first frame drawn', 90)
        time.sleep(1.0)
        shots_of_run = []
        end = time.time() + 120

        def arrow_turned():
            # Pointing another way changes the arrow's outline before the camera: seen end on
            # (toward a gate ahead) it is short and narrow, across the screen long.
            widths = [s.arrow[1] for s in shots_of_run if s.arrow[0] >= 10]
            return len(widths) >= 2 and max(widths) >= 1.3 * min(widths)

        def seen_enough():
            # The run has shown what is checked: its HUD, the time running, laps and places
            # changing (a race), or its speed (a ride).
            if len(shots_of_run) < 3 or (turning and not arrow_turned()):
                return False
            distinct = lambda b: len(set(s.boxes[b] for s in shots_of_run))
            if not race:
                return max(s.hud[SPEED] for s in shots_of_run) >= 40
            drawn = all(max(s.hud[b] for s in shots_of_run) >= 40
                        for b in ((LAP_TIME, LAP_COUNT) if kind == 'ghost' else (LAP_TIME, LAP_COUNT, PLACES)))
            return drawn and distinct(LAP_TIME) >= 3 and (kind == 'ghost' or (distinct(LAP_COUNT) >= 2 and
                                                                                distinct(PLACES) >= 2))

        while game.proc.poll() is None and time.time() < end and not seen_enough():
            try:
                shots_of_run.append(Seen(game.shot(name), picture))
            except subprocess.CalledProcessError:
                break
            time.sleep(0.3)
        if len(shots_of_run) < 3:
            fail('%s: too few pictures of the race' % name)
        # The map picture with the player's marker and, in a race with others, theirs moving on it.
        if picture == 'map':
            if max(s.bed for s in shots_of_run) < 150:
                fail('%s: no map picture in %s' % (name, MAP))
            if max(s.player for s in shots_of_run) < 10:
                fail('%s: no player marker on the map' % name)
            if max(s.other for s in shots_of_run) < 10:
                fail('%s: no other racer on the map' % name)
            if len(set(s.others_at for s in shots_of_run)) < 2:
                fail('%s: the markers on the map never moved' % name)
        else:
            # The radar: the player in its middle, and the gates and others or the start zones.
            if max(s.own for s in shots_of_run) < 10:
                fail('%s: no player on the radar in %s' % (name, RADAR))
            if race and max(s.gate for s in shots_of_run) < 10:
                fail('%s: no gate on the radar' % name)
            if opponents and max(s.other for s in shots_of_run) < 10:
                fail('%s: no other racer on the radar' % name)
            if opponents and len(set(s.others_at for s in shots_of_run)) < 2:
                fail('%s: the racers on the radar never moved' % name)
            for i, c in enumerate(ZONES):
                if zones and max(s.zones[i] for s in shots_of_run) < 10:
                    fail('%s: no start zone of colour %s on the radar' % (name, c))
        if not arrow and max(s.arrow[0] for s in shots_of_run) >= 10:
            fail('%s: a direction arrow while the racer keeps to the course' % name)
        if arrow:
            if max(s.arrow[0] for s in shots_of_run) < 10:
                fail('%s: no direction arrow in %s' % (name, ARROW_BOX))
            if turning and not arrow_turned():
                fail('%s: the arrow never turned (its widths %s)' %
                     (name, sorted(set(s.arrow[1] for s in shots_of_run))))
        if race:
            # Drawn where the layer files put them: the lap time, the lap count, the places.
            for what, b in (('lap time', LAP_TIME), ('lap count', LAP_COUNT), ('place list', PLACES)):
                if kind == 'ghost' and b == PLACES:
                    continue
                if max(s.hud[b] for s in shots_of_run) < 40:
                    fail('%s: no %s in %s' % (name, what, b))
            if len(set(s.boxes[LAP_TIME] for s in shots_of_run)) < 3:
                fail('%s: the lap time stood still' % name)
            if kind == 'race' and len(set(s.boxes[LAP_COUNT] for s in shots_of_run)) < 2:
                fail('%s: the lap count never changed' % name)
            if kind == 'race' and len(set(s.boxes[PLACES] for s in shots_of_run)) > 1:
                places_changed += 1
        else:
            if max(s.hud[SPEED] for s in shots_of_run) < 40:
                fail('%s: no speed in %s' % (name, SPEED))
        print('ok: %s, %d pictures' % (name, len(shots_of_run)))
    finally:
        game.stop()
        game.close()


def off_course():
    """The player's buggy in a circle, throttle and right held from the start on: off the course
    the arrow shows before the camera with the countdown in the middle, and both go when the
    circle crosses the course again."""
    name = 'Valley-LapRace-off-the-course'
    game = Game(program, converter, keep, args=['Valley', '--activity', 'LapRace', '--vehicle', 'buggy',
                                                '--races', '1', '--seed', '5', '--laps', '2', '--opponents', '0'],
                settings=['Settings\\Display\\Resolution=dword:2'], keep_every=2)
    fail = game.fail
    try:
        game.wait_for('first frame drawn', 90)
        # Keys held before the start are dropped: the clock running (changed in three pictures
        # running) says the race is on.
        running, before, end = 0, game.shot(name), time.time() + 40
        while running < 3:
            if time.time() > end or game.proc.poll() is not None:
                fail('%s: the race clock never ran' % name)
            time.sleep(0.3)
            now = game.shot(name)
            running = running + 1 if changed(before, now, now.ui_box(LAP_TIME)) > 20 else 0
            before = now
        game.xdo('keydown', 'Up')
        time.sleep(1.0)
        game.xdo('keydown', 'Right')
        seen, end = [], time.time() + 25
        while game.proc.poll() is None and time.time() < end:
            shot = game.shot(name)
            hot = shot.count(shot.ui_box(COUNTDOWN), lambda r, g, b: near((r, g, b), HUD[2], 12), step=1)
            seen.append((arrow_extent(shot)[0], hot))
            # Off the course and back on it.
            off = [i for i, (a, h) in enumerate(seen) if a >= 10 and h >= 30]
            if off and any(a == 0 and h < 30 for a, h in seen[off[0]:]):
                break
            time.sleep(0.3)
        game.xdo('keyup', 'Right', 'Up')
        off = [i for i, (a, h) in enumerate(seen) if a >= 10 and h >= 30]
        if not off:
            fail('%s: no arrow with the countdown off the course (arrow, countdown pixels: %s)' % (name, seen))
        if not any(a == 0 and h < 30 for a, h in seen[off[0]:]):
            fail('%s: the arrow and the countdown stayed back on the course (%s)' % (name, seen))
        print('ok: %s, %d pictures' % (name, len(seen)))
    finally:
        game.stop()
        game.close()


TIMER = box('OverlayTimer', 'Time', 120, 22)
STUNT_LABEL = box('OverlayStuntScore', 'Label', 120, 22)
STUNT_SCORE = box('OverlayStuntScore', 'Display', 120, 22)
STUNT_NAME = box('OverlayStuntDisplay', 'Stunt', 240, 22)
STUNT_POINTS = box('OverlayStuntDisplay', 'Score', 120, 22)


def high_score():
    """The valley's high score challenge: its time counting down top right, the stunt score's
    caption and its points top middle, the places; no map, radar or arrow. On this seed the
    computer drives the player's buggy off the first ramp through its gap: the gap's name and
    points show low in the middle, and the stunt score goes from 0 to them."""
    name = 'Valley-HighScore'
    # At the race's own pace: the gap's name stands a second and a half of the race, which a
    # loaded machine's pictures must not miss.
    game = Game(program, converter, keep, args=['Valley', '--activity', 'HighScore', '--vehicle', 'buggy',
                                                '--ai-player', '--races', '1', '--seed', '4', '--opponents', '1',
                                                '--time-lapse', '1'],
                settings=['Settings\\Display\\Resolution=dword:2'], keep_every=10)
    fail = game.fail
    try:
        game.wait_for('the race\'s page Activity HSC attached', 90)
        game.wait_for('first frame drawn', 90)
        time.sleep(1.0)
        boxes = (TIMER, STUNT_LABEL, STUNT_SCORE, PLACES)
        seen, named, end = [], 0, time.time() + 120

        def hot(shot, b):
            return shot.count(shot.ui_box(b), lambda r, g, b: near((r, g, b), HUD[2], 12), step=1)

        def plain(shot, b):
            return shot.count(shot.ui_box(b), lambda r, g, b: near((r, g, b), HUD[0], 12), step=1)

        def score_grew():
            # "0" before the gap, its four digits after it.
            drawn = [s[1][STUNT_SCORE] for s in seen if s[1][STUNT_SCORE] >= 20]
            return bool(drawn) and max(drawn) >= 2 * min(drawn)

        while game.proc.poll() is None and time.time() < end:
            try:
                shot = game.shot(name)
            except subprocess.CalledProcessError:
                break
            seen.append(({b: tuple(shot.region(shot.ui_box(b))) for b in boxes},
                         {b: shot.count(shot.ui_box(b), hud_pixel, step=1) for b in boxes},
                         arrow_extent(shot)[0], colours(shot, MAP, [BED])[0][0]))
            # The gap's name (plain) over its points (hot), both at once.
            if plain(shot, STUNT_NAME) >= 30 and hot(shot, STUNT_POINTS) >= 20:
                named += 1
                if keep and named == 1:
                    game.xwd.write_png('%s/%s-gap.png' % (keep, name), shot.w, shot.h, shot.rows)
            if named and score_grew() and len(seen) >= 3:
                break
            time.sleep(0.2)
        if len(seen) < 3:
            fail('%s: too few pictures of the challenge' % name)
        for what, b in (('time left', TIMER), ('stunt caption', STUNT_LABEL), ('stunt score', STUNT_SCORE),
                        ('place list', PLACES)):
            if max(s[1][b] for s in seen) < 20:
                fail('%s: no %s in %s' % (name, what, b))
        if len(set(s[0][TIMER] for s in seen)) < 3:
            fail('%s: the time left stood still' % name)
        if not named:
            fail('%s: the gap never showed its name and points in %s, %s' % (name, STUNT_NAME, STUNT_POINTS))
        if not score_grew():
            fail('%s: the stunt score never grew (its pixels: %s)' % (name, [s[1][STUNT_SCORE] for s in seen]))
        if max(s[2] for s in seen) >= 10:
            fail('%s: a direction arrow in a challenge' % name)
        if max(s[3] for s in seen) >= 150:
            fail('%s: a race map in a challenge' % name)
        print('ok: %s, %d pictures' % (name, len(seen)))
    finally:
        game.stop()
        game.close()


# The start lights' lamps (each a box around its middle) and their colours; the middle of the
# flag's cloth and its white, as the movies draw them.
LAMPS = [(x - 18, 182, x + 18, 218) for x in (216, 320, 424)]
LAMP_RED, LAMP_GREEN = (232, 48, 32), (48, 220, 80)
CLOTH, CLOTH_WHITE = (270, 80, 390, 130), (245, 245, 238)


def lights_and_flag():
    """The waypoint race's start lights and its last lap's white flag, drawn by their movies."""
    name = 'Valley-WaypointRace-lights-and-flag'
    game = Game(program, converter, keep, args=['Valley', '--activity', 'WaypointRace', '--vehicle', 'buggy',
                                                '--ai-player', '--races', '1', '--seed', '5', '--laps', '2',
                                                '--opponents', '0', '--time-lapse', '3'],
                settings=['Settings\\Display\\Resolution=dword:2'], keep_every=25)
    fail = game.fail
    try:
        game.wait_for('first frame drawn', 90)
        reds, greens, flag, end = set(), 0, 0, time.time() + 240

        while game.proc.poll() is None and time.time() < end and not flag:
            try:
                shot = game.shot(name)
            except subprocess.CalledProcessError:
                break
            x0, y0, x1, y1 = shot.clip(shot.ui_box(LAMPS[0]))
            samples = len(range(x0, x1, 2)) * len(range(y0, y1, 2))

            def lamps(colour):
                return sum(1 for b in LAMPS
                           if shot.count(shot.ui_box(b), lambda r, g, b_: near((r, g, b_), colour, 40)) >=
                           samples // 4)

            red, green = lamps(LAMP_RED), lamps(LAMP_GREEN)
            if red and red not in reds and keep:
                game.xwd.write_png('%s/%s-red-%d.png' % (keep, name, red), shot.w, shot.h, shot.rows)
            if red:
                reds.add(red)
            if green == 3:
                if not greens and keep:
                    game.xwd.write_png('%s/%s-green.png' % (keep, name), shot.w, shot.h, shot.rows)
                greens += 1
            cx0, cy0, cx1, cy1 = shot.clip(shot.ui_box(CLOTH))
            cloth = len(range(cx0, cx1, 2)) * len(range(cy0, cy1, 2))
            white = shot.count(shot.ui_box(CLOTH), lambda r, g, b: near((r, g, b), CLOTH_WHITE, 16)) >= 0.8 * cloth
            # The first picture is of the start: what is there then is not the flag.
            if white and game.shots == 1:
                fail('%s: the box of the flag\'s cloth %s is white at the start' % (name, CLOTH))
            if white:
                flag += 1
                if keep:
                    game.xwd.write_png('%s/%s-flag.png' % (keep, name), shot.w, shot.h, shot.rows)
            time.sleep(0.05)
        if not reds:
            fail('%s: the start lights never lit a red lamp in %s' % (name, LAMPS))
        if not greens:
            fail('%s: the start lights never turned all green' % name)
        if not flag:
            fail('%s: no white flag in %s when the last lap began' % (name, CLOTH))
        print('ok: %s, red lamps seen %s, all green in %d pictures, the flag in %d' %
              (name, sorted(reds), greens, flag))
    finally:
        game.stop()
        game.close()


lights_and_flag()
high_score()
off_course()
if places_changed == 0:
    print('FAIL: the place list never changed in any race')
    sys.exit(1)
print('ok: the HUD of %d runs' % len(RUNS))
