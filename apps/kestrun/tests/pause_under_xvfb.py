#!/usr/bin/env python3
# Pauses a race in the real game on an X server of its own (run under `xvfb-run`, at 1024x768
# or any other size: the interface fills the height): from the menu into a race, Esc opens the pause menu and the race stands
# still under it (the picture outside the menu and the lap time do not change), Esc resumes it;
# the pad's Start (the game's scripted pad on standard input) pauses it again, Restart and Yes
# run the race from the grid, the options' pages open and go back one by one, the race's options
# start it again with a lap more, then Quit and No come back to the pause menu, Quit and Yes go
# back to the menu. The pause menu is checked as drawn: its dark panel in the middle of the
# screen where the race was lighter before the pause, its title and lines centred on it, the
# chosen line in the highlight and the others dim.
#   pause_under_xvfb.py <kestrun> <xwd-to-png script> [folder to keep the pictures in]
import os
import sys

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
text_plain = near((240, 240, 232), 3)

PAGES = {
    'menu': ((180, 128, 460, 392), plain, [228 + 36 * i for i in range(5)]),
    'question': ((100, 128, 540, 352), hot, [266, 306]),
    'ghost': ((140, 128, 500, 404), plain, [228 + 32 * i for i in range(6)]),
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
}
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


def text_span(s, before, row, test):
    """The leftmost and rightmost interface x of the row's pixels of the page's text (passing the
    test where the picture before the pause did not: the HUD's own texts stay out), and their
    count."""
    x0, y0, x1, y1 = screen(s, (0, row[0], 640, row[1]))
    xs = [x for y in range(y0, y1, 2) for x in range(x0, x1, 2)
          if test(*s.pixel(x, y)) and not test(*before.pixel(x, y))]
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


def centring_fault(s, before, panel, row, test, what, least=20):
    left, right, n = text_span(s, before, row, test)
    if n < least:
        return 'no %s drawn (%d pixels)' % (what, n)
    if left < panel[0] or right > panel[2]:
        return '%s runs past its panel (%d to %d, the panel %d to %d)' % (what, left, right, panel[0], panel[2])
    if abs((left + right) / 2.0 - (panel[0] + panel[2]) / 2.0) > 12:
        return '%s is not centred on its panel (%d to %d)' % (what, left, right)
    return None


def line_row(y):
    return y - 12, y + 12


def page_fault(s, before, panel, title, lines, line):
    """A pause page as laid out: its panel, its title and lines centred, the line chosen alone in
    the highlight, the others dim."""
    faults = [panel_fault(s, before, panel), centring_fault(s, before, panel, TITLE_ROW, title, 'the title')]
    for i, y in enumerate(lines):
        faults.append(centring_fault(s, before, panel, line_row(y), hot if i == line else dim, 'line %d' % (i + 1)))
        if i != line:
            # Highlighted: lit across the line's width (the start board over the middle of the
            # race crosses a line as a narrow column at most).
            left, right, n = text_span(s, before, line_row(y), hot)
            dim_left, dim_right, dim_n = text_span(s, before, line_row(y), dim)
            if n >= 15 and (dim_n < 15 or right - left >= 0.6 * (dim_right - dim_left)):
                faults.append('line %d is highlighted too' % (i + 1))
    faults = [f for f in faults if f]
    return faults[0] if faults else None


def shown(name, page, before, line, seconds=20):
    """Captures until the page is on the screen as it should be, the line chosen."""
    def fault(s):
        return page_fault(s, before, *PAGES[page], line)
    return game.wait_until(name, lambda s: fault(s) is None, seconds, fault)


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


pauses = 0
try:
    game.wait_for('scripted pad on standard input', 30)
    # A click goes on from the splash and from the title.
    game.xdo('mousemove', '200', '200')
    game.through_title(lambda: game.xdo('click', '1'))
    # Down to Start, Enter: the race.
    game.key('Down', 'Down', 'Down', 'Down', 'Return', gap=0.25)
    game.wait_for("the race's first frame drawn", 60)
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
    game.key('Down', 'Down', 'Down', gap=0.25)
    shown('options-chosen', 'menu', before, 3)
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
    shown('options-back', 'menu', before, 3)
    game.xdo('key', 'Escape')
    game.wait_for('the race resumed', 10, count=4)
    before = running_picture('resumed-after-options')
    # The race's options: a lap more, and Yes starts the race again from the grid with it, its
    # racers made again; the HUD counts the laps asked.
    game.xdo('key', 'Escape')
    pauses += 1
    paused_picture('paused-for-race-options', before)
    game.key('Down', 'Down', gap=0.25)
    shown('race-options-chosen', 'menu', before, 2)
    game.xdo('key', 'Return')
    shown('race-options', 'race options', before, 0)
    game.key('Down', 'Down', gap=0.25)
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
    game.wait_for('the race again from the grid, its racers made again: 4 laps', 20)
    game.wait_for('the race resumed', 10, count=5)
    before = running_picture('restarted-with-options')
    # The HUD counts the four laps: the lap count's box lit otherwise than before the restart.
    lap_count = screen(before, (12, 36, 120, 92))
    if not changed(laps_shown, before, lap_count):
        game.fail('the HUD does not count the laps asked')
    # Quit, then No: the pause menu again; Quit, then Yes: the menu.
    game.xdo('key', 'Escape')
    pauses += 1
    paused_picture('paused-to-quit', before)
    game.xdo('key', 'Down')
    shown('restart-chosen-again', 'menu', before, 1)
    game.key('Down', 'Down', 'Down', gap=0.25)
    shown('quit-chosen', 'menu', before, 4)
    game.xdo('key', 'Return')
    shown('quit-question', 'question', before, 1)
    game.xdo('key', 'Return')
    # No goes back to the pause menu, Quit still chosen.
    shown('no-to-quit', 'menu', before, 4)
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
game = Game(program, converter, keep and keep + '/ghost', settings=['Settings\\Display\\Resolution=dword:2'],
            args=['Valley', '--activity', 'GhostRace', '--vehicle', 'buggy', '--laps', '2'])
pauses = 0

try:
    game.wait_for("the race's first frame drawn", 90)
    before = running_picture('ghost-race')
    game.xdo('key', 'Escape')
    game.wait_for('the race paused under Pause Main Ghost', 20)
    shown('ghost-paused', 'ghost', before, 0)
    game.xdo('key', 'Down')
    shown('ghost-restart', 'ghost', before, 1)
    game.xdo('key', 'Down')
    shown('ghost-clear', 'ghost', before, 2)
    game.xdo('key', 'Return')
    # The question opens on No: Up, Yes.
    shown('ghost-question', 'question', before, 1)
    game.xdo('key', 'Up')
    shown('ghost-question-yes', 'question', before, 0)
    game.xdo('key', 'Return')
    game.wait_for('the ghost cleared', 10)
    game.wait_for('the race again from the grid', 10)
    if game.log().index('the ghost cleared') > game.log().index('the race again from the grid'):
        game.fail('the race restarted before its ghost was cleared')
    before = running_picture('ghost-restarted')
    # The ghost's own page: without a lap recorded there is nothing to save, Load is chosen.
    game.xdo('key', 'Escape')
    game.wait_for('the race paused under Pause Main Ghost', 20, count=2)
    shown('ghost-paused-again', 'ghost', before, 0)
    game.key('Down', 'Down', 'Down', gap=0.25)
    shown('ghost-options-chosen', 'ghost', before, 3)
    game.xdo('key', 'Return')
    shown('ghost-options', 'ghost options', before, 1)
    game.xdo('key', 'Escape')
    shown('ghost-options-back', 'ghost', before, 3)
    game.xdo('key', 'Escape')
    game.wait_for('the race resumed', 10, count=2)
    running_picture('ghost-resumed')
    game.stop()
    print('ok: the ghost race paused on its page, restarted without its ghost and showed its ghost page')
finally:
    game.close()
