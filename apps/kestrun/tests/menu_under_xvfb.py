#!/usr/bin/env python3
# Plays the real game through its menu on an X server of its own (run under `xvfb-run` at
# 1024x768), as a player would with the keyboard and the mouse: the loading picture, the
# splash, the menu with its vehicle turning on the stand (another vehicle chosen shows another
# there), a race on each track, back to the menu, twice, then quit. The screen is
# captured with `xwd -root` at each step and the pictures are checked.
#   menu_under_xvfb.py [--pad] <kestrun> <xwd-to-png script> [folder to keep the pictures in]
# With --pad a game controller drives the menu instead: the game's test hook plugs in a pad
# of its own (KESTRUN_TEST_PAD=stdin, platform/input/scripted_pad.h), whose buttons this
# script presses through the game's standard input; the D-pad moves, A accepts. A race is
# left through its pause menu: Esc on the keyboard, or the pad's Start, opens it; Quit, then
# Yes.
import os
import subprocess
import sys
import time

# The shared helpers beside this script, without leaving compiled files in the sources.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xvfb_game import Game  # noqa: E402

args = sys.argv[1:]
use_pad = args[:1] == ['--pad']
if use_pad:
    args = args[1:]
keep = args[2] if len(args) > 2 else None
game = Game(args[0], args[1], keep, pad=use_pad)
fail, wait_for, xdo, pad, key = game.fail, game.wait_for, game.xdo, game.pad, game.key
proc = game.proc


def Shot(name):
    return game.shot(name)


# The way down the rows: the mouse's wheel, or the pad's D-pad.
def wheel_down():
    if use_pad:
        pad('dpdown')
    else:
        xdo('click', '5')
    game.quiet_at = max(game.quiet_at, time.time()) + 0.15


def bright(r, g, b):
    return r + g + b > 500


def lit(r, g, b):
    return r + g + b > 300


def dark(r, g, b):
    return r + g + b < 60


# The menu's background pictures are drawn at a third of their light: dim beside the race's.
def dim(r, g, b):
    return r + g + b < 200


def yellow(r, g, b):
    return r > 180 and g > 120 and b < 110


# The menu at 1024x768: the title top left, the rows' names in a column (the race's four
# choices and Start, the pages' rows, Quit), the choices' values beside them, the hint along
# the bottom, the selected row's name in yellow, the stand's side dim over the background.
ROWS_Y = [160 + 48 * row for row in range(12)]
START, QUIT = 4, 11


def is_menu(s):
    return (s.count((60, 60, 300, 115), bright) > 100 and s.count((120, 145, 290, 705), lit) > 150 and
            s.count((320, 145, 560, 320), lit) > 100 and s.count((240, 725, 790, 760), lit) > 100 and s.count((600, 150, 1000, 700), dim) > 40000)


def selected_row(s):
    counts = [s.count((120, y - 15, 290, y + 15), yellow) for y in ROWS_Y]
    best = max(range(len(counts)), key=lambda i: counts[i])
    return best if counts[best] > 30 else -1


# The vehicle's stand right of the values: what is drawn there.
STAND = (600, 190, 1010, 560)


def stand_pixels(s):
    x0, y0, x1, y1 = STAND
    return [lit(*s.pixel(x, y)) for y in range(y0, y1, 3) for x in range(x0, x1, 3)]


# Pixels of the stand with colour in them: a vehicle whose materials did not load is bare grey.
def stand_coloured(s):
    x0, y0, x1, y1 = STAND
    return sum(1 for y in range(y0, y1, 3) for x in range(x0, x1, 3)
               if max(s.pixel(x, y)) - min(s.pixel(x, y)) > 60)


# The vehicle is drawn on its stand in its colours, and turns: two moments differ there.
def check_stand(name, s):
    first = stand_pixels(s)
    if sum(first) < 400:
        fail('%s: no vehicle on its stand (%d pixels lit)' % (name, sum(first)))
    if stand_coloured(s) < 100:
        fail('%s: the vehicle on its stand has no colours (%d pixels coloured): its materials did not load'
             % (name, stand_coloured(s)))
    def turned(s):
        s.moved = sum(1 for a, b in zip(first, stand_pixels(s)) if a != b)
        return s.moved >= 100

    game.wait_until(name + '-turned', turned, 5, lambda s: 'the vehicle does not turn (%d pixels changed)' % s.moved)
    return first


def check_menu(name, row, within=15):
    # The menu comes once the loading screen has had its time.
    end = time.time() + within
    while True:
        s = Shot(name)
        if is_menu(s) and selected_row(s) == row:
            return s
        if time.time() > end:
            fail('%s: no menu with row %d selected on the screen (selected: %d)' % (name, row, selected_row(s)))
        time.sleep(0.1)


# The track's value as drawn: which pixels of its box are bright. The letters' soft edges take
# their light from the slide show under them, so two drawings of one value may differ in a few.
def track_value(s):
    return tuple(bright(*s.pixel(x, y)) for y in range(142, 180, 2) for x in range(318, 560, 2))


def same_value(a, b):
    return sum(1 for x, y in zip(a, b) if x != y) < 40


def check_race(name, track):
    wait_for('[Track] info: %s:' % track, 20, count=races[track] + 1)
    races[track] += 1
    # A slow machine (or a sanitizer build) may take a while from the load to the first frame.
    wait_for("the race's first frame drawn", 60, count=sum(races.values()))
    race_drawn[0] = time.time()
    # A sky above, the ground below, many colours, and no menu.
    def race(s):
        s.sky = s.count((0, 0, 1024, 150), lambda r, g, b: not dark(r, g, b))
        s.ground = s.count((0, 500, 1024, 768), lambda r, g, b: r + g + b > 120)
        s.colours = len({s.pixel(x, y) for y in range(0, 768, 8) for x in range(0, 1024, 8)})
        return not is_menu(s) and s.sky >= 20000 and s.ground >= 30000 and s.colours >= 500

    game.wait_until(name, race, 20, lambda s: 'no race on the screen (sky %d, ground %d, colours %d)' %
                    (s.sky, s.ground, s.colours))


# The race's pause menu: Esc, or the pad's Start; Quit, then Yes (the question opens on No).
def leave_race(count):
    # The race takes the pause key once it runs, a moment after its first picture (the pad's
    # press is lost before): the key again while the race has not paused.
    time.sleep(max(0.0, race_drawn[0] + 1.5 - time.time()))
    for attempt in range(5):
        if use_pad:
            pad('start')
        else:
            xdo('key', 'Escape')
        end = time.time() + 6
        while time.time() < end and game.log().count('the race paused') < count:
            time.sleep(0.05)
        if game.log().count('the race paused') >= count:
            break
    wait_for('the race paused', 10, count=count)
    # A slow machine (a sanitizer build beside other tests) draws the pause menu and its
    # question slowly: each is waited for until it takes its keys.
    wait_for('the page Pause Main Activity takes its keys', 20, count=count)
    # Up wraps round from Resume to Quit, the menu's last line.
    key('Up', 'Return')
    wait_for('the page Popup takes its keys', 20, count=count)
    key('Up', 'Return')


races = {'Valley': 0, 'Arena': 0}
race_drawn = [0.0]
try:
    if use_pad:
        wait_for('scripted pad on standard input', 30)
    wait_for('[Entry] info: running', 30)
    # The loading picture, within its five seconds: lit all over (no black screen), its icon
    # turning at the bottom right.
    end = time.time() + 4
    while True:
        time.sleep(0.5)
        s = Shot('loading')
        black, icon = s.count((0, 0, 1024, 768), dark) > 20000, s.count((880, 630, 990, 730), yellow) >= 50
        if not black and icon:
            break
        if time.time() > end:
            fail('loading: ' + ('the screen is black' if black else 'no loading icon'))
    wait_for('first frame presented', 20)
    time.sleep(0.5)
    s = Shot('splash')
    if s.count((380, 250, 650, 320), bright) < 200 or is_menu(s):
        fail('splash: no title in the middle')
    # A click, or the pad's A, goes on from the splash and from the title.
    def click():
        xdo('mousemove', '512', '384')
        xdo('mousedown', '1')
        time.sleep(0.2)
        xdo('mouseup', '1')
    game.through_title(lambda: pad('a') if use_pad else click())
    # At once: the title would wait for ever.
    check_stand('menu', check_menu('menu', 0, within=2.5))
    if not use_pad:
        # The mouse pointed at a row as drawn (the 640 x 480 interface fills the screen)
        # chooses it; moved off the rows, it leaves the choice alone.
        # The row is chosen when the pointer comes onto its bar, which may still be sliding in:
        # the pointer comes again until the menu tells the row.
        for _ in range(10):
            xdo('mousemove', '900', '700')
            xdo('mousemove', '300', str(ROWS_Y[3]))
            end = time.time() + 1
            while time.time() < end and 'the main menu on row 3' not in game.log():
                time.sleep(0.05)
            if 'the main menu on row 3' in game.log():
                break
        check_menu('pointed-opponents', 3, within=2)
        xdo('mousemove', '900', '700')
        time.sleep(0.3)
        check_menu('pointed-away', 3, within=1)
        key('Up', 'Up', 'Up')
        check_menu('menu-again', 0, within=2)
    # Another vehicle: Down to the vehicle row, Right; a picture of its own there.
    key('Down', 'Down')
    buggy = stand_pixels(check_menu('vehicle-row', 2))
    key('Right')
    time.sleep(0.3)
    baja = check_stand('next-vehicle', check_menu('next-vehicle', 2))
    if sum(1 for a, b in zip(buggy, baja) if a != b) < 300:
        fail('next-vehicle: the stand shows the same vehicle')
    # Back to the first vehicle and the first row.
    key('Left', 'Up', 'Up')
    check_menu('first-row', 0)
    for round in range(2):
        # Valley with the keys: down to Start, Enter.
        key('Down', 'Down', 'Down', 'Down')
        check_menu('start-valley-%d' % round, START)
        key('Return')
        check_race('race-valley-%d' % round, 'Valley')
        leave_race(2 * round + 1)
        wait_for('back to the menu', 30, count=2 * round + 1)
        wait_for('Race 1 on Valley', 5, count=round + 1, output=True)
        # Back at the first row, the same choice, the vehicle on its stand again.
        back = check_menu('back-valley-%d' % round, 0)
        if sum(stand_pixels(back)) < 400:
            fail('back-valley-%d: no vehicle on its stand after the race' % round)
        valley = track_value(back)
        # Arena: Right steps the track; the wheel goes down the rows to Start.
        key('Right')
        for _ in range(4):
            wheel_down()
        s = check_menu('start-arena-%d' % round, START)
        key('Return')
        check_race('race-arena-%d' % round, 'Arena')
        leave_race(2 * round + 2)
        wait_for('back to the menu', 30, count=2 * round + 2)
        wait_for('Race 1 on Arena', 5, count=round + 1, output=True)
        arena = track_value(check_menu('back-arena-%d' % round, 0))
        if same_value(arena, valley):
            fail('back from the arena, the menu does not show the arena chosen')
        if round == 0:
            first_valley, first_arena = valley, arena
        elif not same_value(valley, first_valley) or not same_value(arena, first_arena):
            fail('the second round shows other choices than the first')
        # Left goes back to the Valley for the next round.
        key('Left')
    # Up wraps to Quit; Enter leaves.
    key('Up')
    check_menu('quit', QUIT)
    key('Return')
    try:
        code = proc.wait(10)
    except subprocess.TimeoutExpired:
        fail('still running 10 s after Quit')
    if code != 0:
        fail('ended with %d after Quit' % code)
    print('ok: %d pictures, 4 races, exit 0%s' % (game.shots, ' (pad)' if use_pad else ''))
finally:
    game.close()
