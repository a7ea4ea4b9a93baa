#!/usr/bin/env python3
# Pauses a race in the real game on an X server of its own (run under `xvfb-run`, at 1024x768
# or any other size: the interface fills the height): from the menu into a race, Esc opens the pause menu and the race stands
# still under it (the picture outside the menu and the lap time do not change), Esc resumes it;
# the pad's Start (the game's scripted pad on standard input) pauses it again, Restart and Yes
# run the race from the grid, the options' pages open and go back one by one, the race's options
# load it again with an opponent and a lap more, the track's other activities and the pages to another track's
# event open and go back, the free ride loads the race again in the track's free ride, then Quit
# and No come back to the pause menu (the free ride's "quit activity" drawn darker: it cannot be
# chosen), Quit and Yes go back to the menu; a ghost race lists its other activities, saves its
# lap's ghost under a name typed on the keyboard (the pad, the mouse and the PC keyboard), loads
# it from the list (its event named below it) and deletes it. The pause menu is
# checked as drawn: its dark panel in the middle of the
# screen where the race was lighter before the pause, its title and lines centred on it, the
# chosen line in the highlight and the others dim; every page's bar of hints along the foot
# with its number of hints.
#   pause_under_xvfb.py <kestrun> <xwd-to-png script> [folder to keep the pictures in]
import os
import re
import sys
import time

# The shared helpers beside this script, without leaving compiled files in the sources.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xvfb_game import Game, changed  # noqa: E402

program, converter = sys.argv[1], sys.argv[2]
keep = sys.argv[3] if len(sys.argv) > 3 else None
# The picture at the screen's own size.
game = Game(program, converter, keep, pad=True, settings=['Settings\\Display\\Resolution=dword:2'])

# The pause pages' layer files, in the 640 x 480 interface that fills the screen: the title's row
# and, by page, its panel, its title's colour (below) and its lines' rows (their middles).
TITLE_ROW = (148, 178)
# What the race shows outside the panels while paused, and the running lap time top right.
RACE = [(0, 60, 96, 480), (548, 60, 640, 380), (96, 400, 548, 480)]
LAP_TIME = (530, 12, 628, 36)


def fit(s):
    """The interface on the shot's screen: its scale and left edge (a wide screen shows it in the
    middle, bars either side)."""
    scale = min(s.w / 640.0, s.h / 480.0)
    return scale, (s.w - 640 * scale) / 2.0


def screen(s, box):
    """An interface box on the screen of the shot."""
    x0, y0, x1, y1 = box
    scale, left = fit(s)
    return int(left + x0 * scale), int(y0 * scale), int(left + x1 * scale), int(y1 * scale)


def near(colour, tolerance=16):
    return lambda r, g, b: abs(r - colour[0]) <= tolerance and abs(g - colour[1]) <= tolerance and abs(
        b - colour[2]) <= tolerance


# The interface's style sheet: the title's plain colour, the lines' dim and hot (the highlight).
plain, dim, hot = near((240, 240, 232)), near((190, 190, 180)), near((255, 196, 64))
# A line that cannot be chosen: darker than the dim ones.
unselectable = near((104, 104, 98), 12)
text_plain = near((240, 240, 232), 3)

PAGES = {
    'menu': ((180, 128, 460, 410), plain, [222 + 24 * i for i in range(8)]),
    'question': ((100, 128, 540, 352), hot, [266, 306]),
    # Resume, restart, without the ghost, its options, other activity, options, quit.
    'ghost': ((140, 128, 500, 404), plain, [218 + 28 * i for i in range(7)]),
    'options': ((180, 128, 460, 392), plain, [236, 276, 316, 356]),
    'ghost options': ((180, 128, 460, 352), plain, [236, 276, 316]),
    # A lap race's HUD has seven of the overlays, their rows closed up 25 apart.
    'overlays': ((140, 128, 500, 476), plain, [236 + 25 * i for i in range(7)]),
    'vibration': ((140, 128, 500, 300), plain, [236]),
    # The race's playlist: its three songs.
    'jukebox': ((120, 128, 520, 412), plain, [236, 266, 296]),
    'sound': ((140, 128, 500, 404), plain, [232] + [258 + 26 * i for i in range(6)]),
    # A lap race's options: its mode, opponents, laps and their skill.
    'race options': ((100, 128, 540, 392), plain, [236 + 25 * i for i in range(4)]),
    # The valley's other activities for the buggy: its free ride, ghost race, waypoints and high
    # score challenge.
    'choose activity': ((120, 128, 520, 412), plain, [236, 266, 296, 326]),
    # A ghost race's: the first of them checked.
    'ghost choose activity': ((120, 128, 520, 412), plain, [236]),
    # Another track's event for the buggy: racing and the free ride (no freestyle event); the
    # racing events of the two tracks; the arena, the one track of supercross; its options.
    'event type': ((120, 128, 520, 296), plain, [236, 261]),
    'racing': ((120, 128, 520, 420), plain, [236, 261, 286]),
    'track selection': ((120, 128, 520, 412), plain, [236]),
    'event options': ((120, 128, 520, 272), plain, [236]),
    # The saved ghosts of the track and racer: one saved.
    'ghost list': ((120, 128, 520, 440), plain, [212]),
}
# The race's bar of hints in the middle of the foot, between the HUD's map and its speed: each
# hint the name of a key in the bar's orange and a text in the plain colour, laid out leftwards
# from x 500. By page, its
# hints: the main pages and the question one (Select), the others two (Back, then Select,
# Play or Start).
HINT_BAR = (140, 448, 520, 472)
ONE_HINT = ('menu', 'question', 'ghost')


def key_ink(r, g, b):
    return r > 90 and r > 2 * g and b < 40


def bar_fault(s, page):
    """The bar drawn with the page's number of hints: a run of orange columns per key's name (its
    letters stand closer than two keys a hint's text apart), light text beside them."""
    x0, y0, x1, y1 = s.clip(screen(s, HINT_BAR))
    gap = 12 * fit(s)[0]
    keys, last = 0, None
    for x in range(x0, x1):
        if any(key_ink(*s.pixel(x, y)) for y in range(y0, y1)):
            if last is None or x - last > gap:
                keys += 1
            last = x
    light = s.count((x0, y0, x1, y1), plain, 1)
    want = 1 if page in ONE_HINT else 2
    if keys != want or light < 30:
        return 'the bar shows %d key names (%d light text pixels), not %d hints' % (keys, light, want)
    return None


# By page, the lines that cannot be chosen now (drawn darker than the others); set as the race
# goes.
BARRED = {}
# The chosen ghost's event, below its track: the row of its text.
GHOST_EVENT_ROW = (388, 412)
MENU_PANEL = PAGES['menu'][0]


def darkish(r, g, b):
    # The panel lets a fifth of the race through: nothing under it comes out lighter.
    return max(r, g, b) < 88


def inset(box, by):
    return box[0] + by, box[1] + by, box[2] - by, box[3] - by


def dark_share(s, box):
    b = screen(s, box)
    total = max(1, ((b[2] - b[0] + 1) // 2) * ((b[3] - b[1] + 1) // 2))
    return s.count(b, darkish) / total


def text_span(s, before, row, test, span=(0, 640)):
    """The leftmost and rightmost interface x of the row's pixels of the page's text (passing the
    test where the picture before the pause did not: the HUD's own texts stay out) between the
    span's two x, and their count."""
    x0, y0, x1, y1 = s.clip(screen(s, (span[0], row[0], span[1], row[1])))
    xs = []
    for y in range(y0, y1, 2):
        now, then = s.rows[y][3 * x0:3 * x1], before.rows[y][3 * x0:3 * x1]
        xs.extend(x0 + 2 * i for i, (a, b) in enumerate(zip(zip(now[0::6], now[1::6], now[2::6]),
                                                           zip(then[0::6], then[1::6], then[2::6])))
                  if test(*a) and not test(*b))
    if not xs:
        return None, None, 0
    scale, left = fit(s)
    return (min(xs) - left) / scale, (max(xs) - left) / scale, len(xs)


# Each check gives what is wrong with the picture, or None.
def panel_fault(s, before, panel):
    """The panel drawn: dark inside where the race before the pause was not."""
    inside, earlier = dark_share(s, inset(panel, 6)), dark_share(before, inset(panel, 6))
    if inside < 0.7:
        return 'no dark panel in the middle (%.0f%% dark)' % (100 * inside)
    if earlier > 0.5:
        return 'the race itself was dark where the panel goes (%.0f%%)' % (100 * earlier)
    return None


# How far past its panel a text is looked for: a text running past it reaches into this margin,
# while a racer beside the panel (an opponent on the grid, shaking a pixel since the picture
# before the pause) stays out of it.
MARGIN = 8


def by_panel(panel):
    return panel[0] - MARGIN, panel[2] + MARGIN


def centring_fault(s, before, panel, row, test, what, least=20):
    left, right, n = text_span(s, before, row, test, by_panel(panel))
    if n < least:
        return 'no %s drawn (%d pixels)' % (what, n)
    if left < panel[0] or right > panel[2]:
        return '%s runs past its panel (%d to %d, the panel %d to %d)' % (what, left, right, panel[0], panel[2])
    if abs((left + right) / 2.0 - (panel[0] + panel[2]) / 2.0) > 12:
        return '%s is not centred on its panel (%d to %d)' % (what, left, right)
    return None


def line_row(y):
    return y - 12, y + 12


def page_fault(s, before, panel, title, lines, line, barred=()):
    """A pause page as laid out: its panel, its title and lines centred, the line chosen alone in
    the highlight, the others dim; a barred line darker, with nothing of it dim."""
    faults = [panel_fault(s, before, panel), centring_fault(s, before, panel, TITLE_ROW, title, 'the title')]
    for i, y in enumerate(lines):
        if i in barred and i != line:
            # Its grey is the race's own at the panel's edge: looked for inside the panel only.
            left, right, n = text_span(s, before, line_row(y), unselectable, (panel[0] + 6, panel[2] - 6))
            if n < 20:
                faults.append('barred line %d not drawn darker (%d pixels)' % (i + 1, n))
            elif abs((left + right) / 2.0 - (panel[0] + panel[2]) / 2.0) > 12:
                faults.append('barred line %d is not centred on its panel (%d to %d)' % (i + 1, left, right))
            if text_span(s, before, line_row(y), dim, by_panel(panel))[2] >= 15:
                faults.append('barred line %d is drawn like the others' % (i + 1))
            continue
        faults.append(centring_fault(s, before, panel, line_row(y), hot if i == line else dim, 'line %d' % (i + 1)))
        if i != line:
            # Highlighted: lit across the line's width (the start board over the middle of the
            # race crosses a line as a narrow column at most).
            left, right, n = text_span(s, before, line_row(y), hot, by_panel(panel))
            dim_left, dim_right, dim_n = text_span(s, before, line_row(y), dim, by_panel(panel))
            if n >= 15 and (dim_n < 15 or right - left >= 0.6 * (dim_right - dim_left)):
                faults.append('line %d is highlighted too' % (i + 1))
    faults = [f for f in faults if f]
    return faults[0] if faults else None


def shown(name, page, before, line, seconds=20):
    """Captures until the page is on the screen as it should be, the line chosen."""
    def fault(s):
        return page_fault(s, before, *PAGES[page], line, BARRED.get(page, ())) or bar_fault(s, page)
    shot = game.wait_until(name, lambda s: fault(s) is None, seconds, fault)
    if page not in bars_seen:
        bars_seen.add(page)
        print('ok: %s: the bar of hints shows %s' % (page, 'one hint' if page in ONE_HINT else 'two hints'))
    return shot


bars_seen = set()


def lap_time(s):
    """The lap time's text as drawn: which pixels of its box are in its own colour."""
    x0, y0, x1, y1 = screen(s, LAP_TIME)
    return tuple(text_plain(*s.pixel(x, y)) for y in range(y0, y1) for x in range(x0, x1))


def clock_running(s):
    # Digits, not the dashes of a race before its start: the digits light three times the pixels.
    return sum(lap_time(s)) >= 120 * fit(s)[0] ** 2


def race_moved(a, b):
    return sum(changed(a, b, screen(a, box)) for box in RACE)


def paused_picture(name, before):
    game.wait_for('the race paused under Pause Main Activity', 20, count=pauses)
    first = shown(name, 'menu', before, 0)
    # Still: the race and its clock under the menu, over a second and a half of pictures.
    end = game.shot(name)
    for _ in range(3):
        later = game.shot(name + '-later')
        for what, pixels in (('the race', race_moved(first, later)),
                             ('the lap time', int(lap_time(first) != lap_time(later)))):
            if pixels:
                game.fail('%s: %s moved while paused (%d pixels changed)' % (name, what, pixels))
        end = later
    print('%s: the pause menu laid out, the race still' % name)
    return end


clock_checked = []


def running_picture(name, seconds=60):
    """The race going on: no pause menu, the picture moving. Its last picture. From the grid the
    start board has its half minute first (minutes on a loaded machine): when the race has
    started its lap time is seen running too, and the pauses after check it stands still."""
    first = game.wait_until(name, lambda s: dark_share(s, inset(MENU_PANEL, 6)) < 0.5, 20, 'the pause menu is still up')
    seen = [first]

    def going(s):
        seen.append(s)
        return race_moved(seen[-2], s) >= 500

    last = game.wait_until(name + '-going', going, seconds, 'the race does not move')
    if clock_running(seen[-2]) and clock_running(last) and lap_time(seen[-2]) != lap_time(last):
        clock_checked.append(name)
    return last



def line_chosen(s, page, before):
    for i in range(len(PAGES[page][2])):
        if page_fault(s, before, *PAGES[page], i, BARRED.get(page, ())) is None:
            return i
    return None


def move_to(name, page, before, target, key='Down'):
    """The page's line chosen by the key pressed until it is (a key the race's computer driver
    leaves in the menu's input may move it by another line)."""
    for _ in range(12):
        s = game.wait_until(name, lambda s: line_chosen(s, page, before) is not None, 20, 'no line of %s chosen' % page)
        if line_chosen(s, page, before) == target:
            return s
        game.xdo('key', key)
        time.sleep(0.4)
    game.fail('%s: line %d of %s never chosen' % (name, target + 1, page))


pauses = 0
try:
    game.wait_for('scripted pad on standard input', 30)
    # A click goes on from the splash and from the title.
    game.xdo('mousemove', '200', '200')
    game.through_title(lambda: game.xdo('click', '1'))
    # Down to Start (row 4) by the rows the menu tells, each press waited for (a press lost on
    # a slow machine must not leave Enter on another row), then Enter: the race.
    for row in range(1, 5):
        told = 'the main menu on row %d' % row
        for attempt in range(3):
            if told in game.log():
                break
            game.key('Down')
            end = time.time() + 5
            while time.time() < end and told not in game.log():
                time.sleep(0.1)
        if told not in game.log():
            game.fail('the main menu never reached row %d' % row)
    game.key('Return')
    game.wait_for("the race's first frame drawn", 90)
    before = running_picture('race')
    # Esc pauses; the race and its clock stand still under the menu; Esc resumes.
    game.xdo('key', 'Escape')
    pauses += 1
    paused_picture('paused-by-esc', before)
    game.xdo('key', 'Escape')
    game.wait_for('the race resumed', 10, count=1)
    before = running_picture('resumed')
    # P pauses too; P resumes.
    game.xdo('key', 'p')
    pauses += 1
    paused_picture('paused-by-p', before)
    game.xdo('key', 'p')
    game.wait_for('the race resumed', 10, count=2)
    before = running_picture('resumed-after-p')
    # The pad's Start pauses; Restart, then Yes (the question opens on No).
    game.pad('start')
    pauses += 1
    paused_picture('paused-by-start', before)
    game.xdo('key', 'Down')
    shown('restart-chosen', 'menu', before, 1)
    game.xdo('key', 'Return')
    shown('restart-question', 'question', before, 1)
    game.xdo('key', 'Up')
    shown('restart-yes', 'question', before, 0)
    game.xdo('key', 'Return')
    game.wait_for('the race again from the grid', 10)
    before = running_picture('restarted')
    # The options: each of their pages opens on its panel with its first line chosen, Down moves
    # to the next line it offers, Esc goes back a page; the jukebox plays the song chosen.
    game.xdo('key', 'Escape')
    pauses += 1
    paused_picture('paused-for-options', before)
    move_to('options-chosen', 'menu', before, 6)
    game.xdo('key', 'Return')
    shown('options', 'options', before, 0)
    # The page, and the line Down reaches on it (the sound's levels are locked to the preset mix).
    for i, (page, down) in enumerate((('overlays', 1), ('vibration', 0), ('jukebox', 1), ('sound', 0))):
        if i:
            game.xdo('key', 'Down')
            shown('options-%s-chosen' % page, 'options', before, i)
        game.xdo('key', 'Return')
        shown(page, page, before, 0)
        game.xdo('key', 'Down')
        shown(page + '-down', page, before, down)
        if page == 'jukebox':
            game.xdo('key', 'Return')
            game.wait_for('the jukebox plays song', 10)
        game.xdo('key', 'Escape')
        shown(page + '-back', 'options', before, i)
    game.xdo('key', 'Escape')
    shown('options-back', 'menu', before, 6)
    game.xdo('key', 'Escape')
    game.wait_for('the race resumed', 10, count=4)
    before = running_picture('resumed-after-options')
    # The race's options: an opponent and a lap more, and Yes loads the race again with them;
    # the HUD counts the laps asked and places the opponent.
    game.xdo('key', 'Escape')
    pauses += 1
    paused_picture('paused-for-race-options', before)
    game.key('Down', 'Down', gap=0.25)
    shown('race-options-chosen', 'menu', before, 2)
    game.xdo('key', 'Return')
    shown('race-options', 'race options', before, 0)
    # The race from the menu has no opponents: one more, and the race is loaded again with it.
    game.key('Down', gap=0.25)
    opponents_shown = shown('race-options-opponents', 'race options', before, 1)
    game.xdo('key', 'Right')
    opponents_value = screen(opponents_shown, (420, 249, 500, 273))
    game.wait_until('race-options-more-opponents', lambda s: changed(opponents_shown, s, opponents_value) > 0, 10,
                    'the opponents did not change')
    game.key('Down', gap=0.25)
    laps_shown = shown('race-options-laps', 'race options', before, 2)
    game.xdo('key', 'Right')
    # The laps' value, right on its row, shows one more before the page takes it.
    laps_value = screen(laps_shown, (420, 274, 500, 298))
    game.wait_until('race-options-more-laps', lambda s: changed(laps_shown, s, laps_value) > 0, 10,
                    'the laps did not change')
    game.xdo('key', 'Return')
    shown('race-options-question', 'question', before, 1)
    game.xdo('key', 'Up')
    shown('race-options-yes', 'question', before, 0)
    game.xdo('key', 'Return')
    game.wait_for('the race loads again with 1 opponents', 20)
    game.wait_for("the race's first frame drawn", 90, count=2)
    before = running_picture('restarted-with-options')
    # The HUD counts the four laps: the lap count's box lit otherwise than before the restart.
    lap_count = screen(before, (12, 36, 120, 92))
    if not changed(laps_shown, before, lap_count):
        game.fail('the HUD does not count the laps asked')
    # The track's other activities, then another track's event: each page on its panel with its
    # first line chosen, Esc back a page at a time.
    game.xdo('key', 'Escape')
    pauses += 1
    paused_picture('paused-to-switch', before)
    move_to('choose-activity-chosen', 'menu', before, 3)
    game.xdo('key', 'Return')
    game.wait_for('the pause offers 4 other activities', 10)
    shown('choose-activity', 'choose activity', before, 0)
    game.xdo('key', 'Escape')
    shown('choose-activity-back', 'menu', before, 3)
    move_to('event-type-chosen', 'menu', before, 5)
    # Each key once the page before took its keys (the pages look alike).
    chain = [('event type', 'Event Type'), ('racing', 'Racing Selection'), ('track selection', 'Track Selection'),
             ('event options', 'Event Options'), ('race options', 'Pause Activity Options')]

    def key_to(key, name, page, title):
        told = 'the page %s takes its keys' % title
        seen = game.log().count(told)
        game.xdo('key', key)
        game.wait_for(told, 10, count=seen + 1)
        shown(name, page, before, 0)

    for page, title in chain:
        key_to('Return', page.replace(' ', '-'), page, title)
    game.wait_for('the pause lists 1 tracks of activity type 0', 10)
    for page, title in chain[-2::-1]:
        key_to('Escape', page.replace(' ', '-') + '-back', page, title)
    game.xdo('key', 'Escape')
    shown('event-type-back', 'menu', before, 5)
    # The free ride, after its question: the race loads again in the track's free ride.
    move_to('free-ride-chosen', 'menu', before, 4)
    game.xdo('key', 'Return')
    shown('free-ride-question', 'question', before, 1)
    game.xdo('key', 'Up')
    shown('free-ride-yes', 'question', before, 0)
    game.xdo('key', 'Return')
    game.wait_for('the race loads FreeRide on Valley', 10)
    game.wait_for("the race's first frame drawn", 90, count=3)
    before = game.wait_until('free-ride', lambda s: dark_share(s, inset(MENU_PANEL, 6)) < 0.5, 20,
                             'the pause menu is still up')
    # Quit, then No: the pause menu again; Quit, then Yes: the menu. The free ride has no
    # activity of its own to quit: that line is drawn darker.
    BARRED['menu'] = {4}
    game.xdo('key', 'Escape')
    pauses += 1
    paused_picture('paused-to-quit', before)
    game.xdo('key', 'Down')
    shown('restart-chosen-again', 'menu', before, 1)
    move_to('quit-chosen', 'menu', before, 7)
    game.xdo('key', 'Return')
    shown('quit-question', 'question', before, 1)
    game.xdo('key', 'Return')
    # No goes back to the pause menu, Quit still chosen.
    shown('no-to-quit', 'menu', before, 7)
    game.xdo('key', 'Return')
    shown('quit-question-again', 'question', before, 1)
    game.key('Up', gap=0.25)
    shown('quit-yes', 'question', before, 0)
    game.xdo('key', 'Return')
    game.wait_for('back to the menu', 20)
    game.wait_for("the main menu's first frame drawn", 20, count=2)
    game.stop()
    print('ok: %d pictures, paused by Esc, P and the pad, restarted and quit; the lap time seen running before '
          'the pause after: %s' % (game.shots, ', '.join(clock_checked) or 'none (the race had not started)'))
finally:
    game.close()

# A ghost race pauses on a page of its own: its lines with a restart without the ghost, which
# asks first and then clears the ghost before the race goes again from the grid.
# The computer drives it, its clock in steps of ten to a frame: a lap becomes the ghost in
# seconds. Save asks for the name on the keyboard (keys, the mouse, the pad and typing), the
# name is saved, Load lists it and races it from the grid, Delete takes it away again.
game = Game(program, converter, keep and keep + '/ghost', pad=True,
            settings=['Settings\\Display\\Resolution=dword:2'],
            args=['Valley', '--activity', 'GhostRace', '--vehicle', 'buggy', '--laps', '40', '--ai-player',
                  '--time-lapse', '5'])
pauses = 0

# The name keyboard as laid out: its panel, title and the name in the hot colour; its key rows
# dim but for the key under the cursor. The rows' middles, the keys 36 apart from x 158 (the
# last row's Space, Back and Done wider).
KEYBOARD = (100, 124, 540, 428)
NAME_ROW = (232, 268)
KEY_ROWS = [290 + 34 * r for r in range(4)]


SPECIAL_KEYS = {6: 388, 7: 450, 8: 510}


def key_box(row, column):
    x = SPECIAL_KEYS[column] if row == 3 and column in SPECIAL_KEYS else 158 + 36 * column
    y = KEY_ROWS[row]
    return x - 14, y - 12, x + 14, y + 12


def keyboard_fault(s, before, lit, named=True):
    faults = [panel_fault(s, before, KEYBOARD), centring_fault(s, before, KEYBOARD, TITLE_ROW, plain, 'the title')]
    if named:
        faults.append(centring_fault(s, before, KEYBOARD, NAME_ROW, hot, 'the name', least=10))
    for r, y in enumerate(KEY_ROWS):
        left, right, n = text_span(s, before, line_row(y), dim)
        if n < 20:
            faults.append('key row %d not drawn' % (r + 1))
    hot_pixels = s.count(screen(s, key_box(*lit)), hot)
    if hot_pixels < 6:
        faults.append('the key under the cursor (%d, %d) is not lit' % lit)
    faults = [f for f in faults if f]
    return faults[0] if faults else None


def keyboard_shown(name, before, lit, named=True):
    return game.wait_until(name, lambda s: keyboard_fault(s, before, lit, named) is None, 20,
                           lambda s: keyboard_fault(s, before, lit, named))


def name_pixels(s):
    return s.region(screen(s, (100,) + (NAME_ROW[0],) + (540,) + (NAME_ROW[1],)))


def click(x, y):
    """A click at an interface point of the 1024 x 768 screen."""
    scale = 768 / 480.0
    left = (1024 - 640 * scale) / 2.0
    game.xdo('mousemove', str(int(left + x * scale)), str(int(y * scale)))
    game.xdo('click', '1')


PROMPT = (100, 128, 540, 352)
MESSAGE_ROW = (196, 236)
last_prompt = [None]


def prompt_fault(s, before):
    """A prompt's panel with its message and, but for a notice that goes by itself, its answer
    chosen in the hot colour (some prompts have no title)."""
    fault = panel_fault(s, before, PROMPT)
    if fault:
        return fault
    if text_span(s, before, MESSAGE_ROW, plain)[2] < 20:
        return 'no message drawn'
    if text_span(s, before, (236, 352), hot)[2] < 20:
        return 'no answer chosen'
    return None


ASKED = re.compile(r'the save popup asks \(kind [2-9]\)')
asked = [0]


def answer(name, before, up=False, chart=True):
    """The next prompt of a save chart (its message other than the last one's), answered: Up
    first for one that offers No first. A chart's prompt is awaited on the log first: its busy
    notice keeps the buttons of the prompt before, and a key on that notice is not taken."""
    if chart:
        end = time.time() + 20
        while len(ASKED.findall(open(game.log_path).read())) <= asked[0]:
            if time.time() > end or game.proc.poll() is not None:
                game.fail('%s: no prompt with an answer asked' % name)
            time.sleep(0.05)
        asked[0] += 1

    def fault(s):
        if last_prompt[0] and changed(last_prompt[0], s, screen(s, (100,) + MESSAGE_ROW[:1] + (540,) +
                                                                   MESSAGE_ROW[1:])) < 300:
            return 'the prompt before is still up'
        return prompt_fault(s, before)
    last_prompt[0] = game.wait_until(name, lambda s: fault(s) is None, 20, fault)
    if up:
        game.xdo('key', 'Up')
        time.sleep(0.4)
    game.xdo('key', 'Return')


try:
    game.wait_for('scripted pad on standard input', 30)
    game.wait_for("the race's first frame drawn", 90)
    game.wait_for('became the ghost', 120)
    before = running_picture('ghost-lap')
    game.xdo('key', 'Escape')
    game.wait_for('the race paused under Pause Main Ghost', 20)
    shown('ghost-lap-paused', 'ghost', before, 0)
    # Its other activities: those a ghost can race and the free ride; Esc comes back.
    move_to('ghost-other-activity-chosen', 'ghost', before, 4)
    game.xdo('key', 'Return')
    game.wait_for('the pause offers', 10)
    shown('ghost-other-activity', 'ghost choose activity', before, 0)
    game.xdo('key', 'Escape')
    shown('ghost-other-activity-back', 'ghost', before, 4)
    move_to('ghost-lap-options-chosen', 'ghost', before, 3, 'Up')
    game.xdo('key', 'Return')
    # A lap recorded: Save is offered, and chosen first.
    shown('ghost-save-offered', 'ghost options', before, 0)
    game.xdo('key', 'Return')
    game.wait_for('the page In Game Keyboard takes its keys', 10)
    first = keyboard_shown('keyboard', before, (0, 0))
    # The pad types the key under the cursor (the first key clears the name offered), Right
    # moves the cursor, the mouse types the key it presses, the PC keyboard types too.
    game.pad('a')
    time.sleep(0.5)
    click(158, KEY_ROWS[1])
    typed = keyboard_shown('keyboard-clicked', before, (1, 0))
    if not changed(first, typed, screen(typed, (100, NAME_ROW[0], 540, NAME_ROW[1]))):
        game.fail('nothing typed into the name')
    game.xdo('type', 'xy')
    game.xdo('key', 'Return')
    game.wait_for('the ghost to be saved as AKxy', 10)
    answer('save-question', before)
    answer('saved', before)
    game.wait_for("the ghost's save ended: saved", 10)
    game.wait_for('the page Pause Ghost Options takes its keys', 10, count=2)
    # Load lists the ghost saved and races it from the grid.
    shown('ghost-saved', 'ghost options', before, 0)
    move_to('ghost-load-chosen', 'ghost options', before, 1)
    game.xdo('key', 'Return')
    game.wait_for('the ghost list shows 1 ghosts', 10)
    last_prompt[0] = None
    listed = shown('ghost-list', 'ghost list', before, 0)
    # Below the list, the ghost's event with its track.
    event_fault = centring_fault(listed, before, PAGES['ghost list'][0], GHOST_EVENT_ROW, plain, "the ghost's event")
    if event_fault:
        game.fail('ghost-list: ' + event_fault)
    game.xdo('key', 'Return')
    answer('load-question', before)
    answer('load-sure', before, up=True)
    answer('loaded', before)
    game.wait_for('loaded to race against', 10)
    game.wait_for('a saved ghost loaded: the race again from the grid', 10)
    before = running_picture('ghost-loaded')
    # Delete asks first, then the ghost is gone: Load finds none.
    game.xdo('key', 'Escape')
    game.wait_for('the race paused under Pause Main Ghost', 20, count=2)
    shown('ghost-paused-to-delete', 'ghost', before, 0)
    move_to('ghost-options-chosen-again', 'ghost', before, 3)
    game.xdo('key', 'Return')
    shown('ghost-options-again', 'ghost options', before, 0)
    move_to('ghost-delete-chosen', 'ghost options', before, 2)
    game.xdo('key', 'Return')
    game.wait_for('the ghost list shows 1 ghosts', 10, count=2)
    last_prompt[0] = None
    shown('ghost-delete-list', 'ghost list', before, 0)
    game.xdo('key', 'Return')
    answer('delete-question', before, up=True)
    answer('deleted', before)
    game.wait_for("the ghost's delete ended: deleted", 10)
    move_to('ghost-load-again', 'ghost options', before, 1)
    game.xdo('key', 'Return')
    last_prompt[0] = None
    answer('no-ghost-left', before)
    # A name of blanks is refused and the keyboard stays.
    move_to('ghost-save-again', 'ghost options', before, 0, 'Up')
    game.xdo('key', 'Return')
    game.wait_for('the page In Game Keyboard takes its keys', 10, count=2)
    keyboard_shown('keyboard-again', before, (0, 0))
    # The mouse on the keyboard's own keys: Back seven times, Space, Done.
    for x in [450] * 7 + [388, 510]:
        click(x, KEY_ROWS[3])
        time.sleep(0.2)
    last_prompt[0] = None
    answer('blank-name', before, chart=False)
    keyboard_shown('keyboard-kept', before, (3, 8), named=False)
    game.xdo('key', 'Escape')
    shown('ghost-options-after-keyboard', 'ghost options', before, 0)
    game.xdo('key', 'Escape')
    shown('ghost-page-after-options', 'ghost', before, 3)
    game.xdo('key', 'Escape')
    game.wait_for('the race resumed', 10, count=2)
    before = running_picture('ghost-resumed-after-saves')
    pauses = 2
    game.xdo('key', 'Escape')
    game.wait_for('the race paused under Pause Main Ghost', 20, count=3)
    shown('ghost-paused', 'ghost', before, 0)
    move_to('ghost-clear', 'ghost', before, 2)
    game.xdo('key', 'Return')
    # The question opens on No: Up, Yes.
    shown('ghost-question', 'question', before, 1)
    game.xdo('key', 'Up')
    shown('ghost-question-yes', 'question', before, 0)
    game.xdo('key', 'Return')
    game.wait_for('the ghost cleared', 10)
    game.wait_for('the race again from the grid', 10, count=3)
    if game.log().index('the ghost cleared') > game.log().rindex('the race again from the grid'):
        game.fail('the race restarted before its ghost was cleared')
    before = running_picture('ghost-restarted')
    # The ghost's own page: without a lap recorded there is nothing to save (its line drawn
    # darker), Load is chosen.
    BARRED['ghost options'] = {0}
    game.xdo('key', 'Escape')
    game.wait_for('the race paused under Pause Main Ghost', 20, count=4)
    shown('ghost-paused-again', 'ghost', before, 0)
    move_to('ghost-options-chosen', 'ghost', before, 3)
    game.xdo('key', 'Return')
    shown('ghost-options', 'ghost options', before, 1)
    game.xdo('key', 'Escape')
    shown('ghost-options-back', 'ghost', before, 3)
    game.xdo('key', 'Escape')
    game.wait_for('the race resumed', 10, count=3)
    running_picture('ghost-resumed')
    game.stop()
    print('ok: the ghost race saved its lap under a typed name, loaded it, deleted it, refused a blank name, '
          'restarted without its ghost and showed its ghost page')
finally:
    game.close()
