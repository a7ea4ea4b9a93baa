#!/usr/bin/env python3
# Every front-end page the built-in content has, on the screen of an X server of its own (run
# under `xvfb-run`): the game's test hook (KESTRUN_TEST_PAGES) pushes each page of the table
# in turn in place of the main menu; each is captured with `xwd -root` once the game says it
# is drawn, and checked: lit (never a black screen), with text on it, and not the page before;
# the main menu's bars and the extras' panel, which their movies draw, behind their rows; the
# bar of hints at the foot of some, with its number of hints.
#   pages_under_xvfb.py <kestrun> <xwd-to-png script> [folder to keep the pictures in]
import os
import sys
import time

# The shared helpers beside this script, without leaving compiled files in the sources.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xvfb_game import Game  # noqa: E402
from xvfb_game import changed as pixels_changed  # noqa: E402

program, converter = sys.argv[1], sys.argv[2]
keep = sys.argv[3] if len(sys.argv) > 3 else None

# The pages, by the names of the interface's page list.
PAGES = [
    # The main menu with its movie's bars slid in behind the rows (its clock held after 40
    # thirtieths of a second).
    'Main Menu@40',
    'Store',
    'Challenge List',
    'Game Settings',
    'Video options',
    # The extras caught in their slide (the clock held after the page's second thirtieth of a
    # second: the rows come one after another with the panel), then at rest.
    'Extras@2',
    'Extras',
    'Profile',
    'Controller Settings',
    # The network pages, shown without a session.
    'Multiplayer Type',
    'Network Main',
    'Lan Main',
    'Network Game List',
    # Without a session the two lobbies look alike: a page between them.
    'Network Lobby Host',
    'Network Event Preferences',
    'Network Event Preferences LAN',
    'Network Player Options',
    # The host's event: its kind and its options.
    'Network Event Type',
    'Network Event Options',
    'Network Lobby Client',
    'Network Chat',
    # Without a session no player has been met: the list says so.
    'Network Player List',
    # The online user agreement; the account list the sign-in would fill (empty here).
    'Net EULA',
    'Network Choose Account',
    # The cheats, the credits and the game statistics.
    'Cheat Codes',
    'Credits',
    'Game Statistics',
    # The quick race: the chosen track's preview beside its rows.
    'Quick Race',
]
# Where the quick race's track preview stands on the interface.
PREVIEW_BOX = (404, 120, 600, 267)
# The extras' first four rows, which come with the slide's first two frames, and the five
# below them, which come later.
EXTRAS_ROWS = {'first': (80, 88, 300, 232), 'later': (80, 248, 300, 432)}
# The main menu's bars behind its rows from Start to Quit, right of the rows' words: each row
# 30 high from y 220, its bar 28 (x 70 to 350).
MENU_BARS = [(300, y - 8, 344, y + 8) for y in range(220, 431, 30)]
# Left of the extras' rows, which the panel (x 50 to 590 at rest) covers only mid-slide, and
# right of them, which it covers only at rest.
PANEL_BOXES = {'left': (8, 150, 44, 400), 'right': (470, 280, 570, 330)}


# The bar of hints along the foot: its band from y 414 to 444, each hint the name of a key in
# the bar's orange and a text in the pages' light colour, laid out leftwards from x 615. The
# hints some pages show, counted by their keys' names.
HINT_BAR = (300, 416, 620, 442)
HINTS = {'Profile': 2, 'Game Settings': 1, 'Controller Settings': 2, 'Cheat Codes': 2, 'Game Statistics': 1}


def key_ink(r, g, b):
    return r > 90 and r > 2 * g and b < 40


def hint_ink(r, g, b):
    return r > 150 and g > 150 and b > 140


# The runs of columns of the box holding the ink, at most gap interface pixels apart within a
# run (a key's letters stand closer, two keys a hint's text apart).
def ink_runs(shot, box, test, gap):
    x0, y0, x1, y1 = shot.clip(shot.ui_box(box))
    left, _, right, _ = shot.ui_box((0, 0, 640, 480))
    gap = gap * (right - left) / 640.0
    runs, last = 0, None
    for x in range(x0, x1):
        if any(test(*shot.pixel(x, y)) for y in range(y0, y1)):
            if last is None or x - last > gap:
                runs += 1
            last = x
    return runs


# A translucent shape's colour over anything: each channel between the shape's over black and
# over white (and a little for rounding).
def over_anything(colour, alpha):
    ranges = [(c * alpha // 255 - 2, (c * alpha + 255 * (255 - alpha)) // 255 + 2) for c in colour]
    return lambda *rgb: all(lo <= v <= hi for v, (lo, hi) in zip(rgb, ranges))


BAR = over_anything((40, 48, 60), 220)
PANEL = over_anything((16, 22, 30), 200)


# The share of the box's samples in the shape's colour.
def share(shot, box, test):
    x0, y0, x1, y1 = shot.clip(shot.ui_box(box))
    total = len(range(y0, y1, 2)) * len(range(x0, x1, 2))
    return shot.count((x0, y0, x1, y1), test) / max(total, 1)

game = Game(program, converter, keep,
            extra=lambda work: {'KESTRUN_TEST_PAGES': '|'.join(PAGES), 'KESTRUN_TEST_PAGES_STEP': work + '/step'})
step = game.work + '/step'


# Every fourth pixel of every fourth row, as (r, g, b).
def samples(picture):
    w, h, rows = picture.w, picture.h, picture.rows
    return [(rows[y][3 * x], rows[y][3 * x + 1], rows[y][3 * x + 2]) for y in range(0, h, 4) for x in range(0, w, 4)]


try:
    # The walk begins once the menu is up.
    game.through_title()
    before = None
    mid_slide = None
    for page in PAGES:
        game.wait_for('the page %s shown' % page, 30)
        if 'the page %s cannot be shown' % page in game.log():
            game.fail('%s: the page cannot be shown' % page)
        if page == 'Extras':
            game.wait_for('the page Extras takes its keys', 10)
            time.sleep(0.2)
        shot = game.shot(page.replace(' ', '_').replace('@', '_frame_'))
        picture = samples(shot)
        lit = sum(1 for r, g, b in picture if r + g + b > 60)
        text = sum(1 for r, g, b in picture if r + g + b > 500)
        changed = sum(1 for a, b in zip(before or [], picture) if sum(abs(x - y) for x, y in zip(a, b)) > 60)
        if page.startswith('Extras'):
            # The rows' letters in each part: the first four from the start, the rest at rest.
            letters = {}
            for part, box in EXTRAS_ROWS.items():
                letters[part] = shot.count(shot.ui_box(box), lambda r, g, b: r + g + b > 330, 2)
            want = {'first': True, 'later': page == 'Extras'}
            if letters['first'] < 60 or (letters['later'] > 60) != want['later'] or 15 <= letters['later'] <= 60:
                game.fail('%s: the rows are not those of the slide (%s letter pixels)' % (page, letters))
            print('ok: %s: %s (%s letter pixels)' % (page, 'every row at rest' if want['later'] else 'mid-slide, the first rows', letters))
            # The panel behind them: its left part in mid-slide, across the page at rest, and
            # where it came the picture changed.
            covered = 'left' if page == 'Extras@2' else 'right'
            panel = share(shot, PANEL_BOXES[covered], PANEL)
            if panel < 0.95:
                game.fail('%s: no panel drawn behind the rows (%.0f%% of its place)' % (page, 100 * panel))
            if page == 'Extras@2':
                mid_slide = shot
            else:
                box = shot.ui_box(PANEL_BOXES['right'])
                came = pixels_changed(mid_slide, shot, box) / ((box[2] - box[0]) * (box[3] - box[1]))
                if came < 0.8:
                    game.fail('Extras: the panel did not come over its right part (%.0f%% changed)' % (100 * came))
            print('ok: %s: the panel drawn behind the rows (%.0f%% of its place)' % (page, 100 * panel))
        if page.startswith('Main Menu'):
            bars = [share(shot, box, BAR) for box in MENU_BARS]
            if min(bars) < 0.95:
                game.fail('Main Menu: the rows\' bars are not drawn (%s)' % ', '.join('%.2f' % b for b in bars))
            print('ok: Main Menu: the bars behind its rows (at least %.0f%% of each)' % (100 * min(bars)))
        if page in HINTS:
            # Each key's name is one word: a run of orange columns per hint, light text beside it.
            keys = ink_runs(shot, HINT_BAR, key_ink, 12)
            light = shot.count(shot.ui_box(HINT_BAR), hint_ink, 1)
            if keys != HINTS[page] or light < 30:
                game.fail('%s: the bar shows %d key names (%d light text pixels), not %d hints' % (page, keys, light, HINTS[page]))
            print('ok: %s: the bar of hints shows %d hints (%d light text pixels)' % (page, keys, light))
        # The pages stand on black: a page is its texts and pictures.
        if lit < 150:
            game.fail('%s: the screen is black (%d of %d samples lit)' % (page, lit, len(picture)))
        if text < 40:
            game.fail('%s: no text on the page (%d bright samples)' % (page, text))
        if before and changed < 100:
            game.fail('%s: the page looks like the one before (%d samples changed)' % (page, changed))
        print('ok: %s (%d lit, %d bright, %d changed of %d samples)' % (page, lit, text, changed, len(picture)))
        if page == 'Quick Race':
            # The track's picture, drawn from the track: many colours, the sky's and the ground's,
            # across the whole of its place.
            game.wait_for('the track preview shows Valley', 10)
            time.sleep(0.3)
            shot = game.shot('Quick_Race_preview')
            x0, y0, x1, y1 = shot.ui_box(PREVIEW_BOX)
            colours = set(shot.pixel(x, y) for y in range(y0, y1, 3) for x in range(x0, x1, 3))
            lit = shot.count((x0, y0, x1, y1), lambda r, g, b: r + g + b > 60, 3)
            area = len(range(y0, y1, 3)) * len(range(x0, x1, 3))
            if len(colours) < 200 or lit < area * 0.9:
                game.fail('Quick Race: no track preview drawn (%d colours, %d of %d lit)' % (len(colours), lit, area))
            print('ok: Quick Race shows its track preview (%d colours, %d of %d lit)' % (len(colours), lit, area))
            # The track's next picture after its time on the game's clock, told on the log.
            game.wait_for('the track preview shows Valley picture 2', 20)
            time.sleep(0.3)
            second = game.shot('Quick_Race_preview_2')
            moved = pixels_changed(shot, second, (x0, y0, x1, y1))
            if moved < (x1 - x0) * (y1 - y0) // 3:
                game.fail('Quick Race: the preview shows the same picture (%d pixels changed)' % moved)
            print('ok: Quick Race shows the track\'s next picture (%d pixels changed)' % moved)
        if page == 'Network Chat':
            # The chat's keyboard takes the PC's keys: the line typed shows above the key rows.
            game.xdo('type', '--delay', '80', 'hi there')
            time.sleep(0.8)
            typed = samples(game.shot('Network_Chat_typed'))
            drawn = sum(1 for a, b in zip(picture, typed) if sum(abs(x - y) for x, y in zip(a, b)) > 60)
            if drawn < 20:
                game.fail('Network Chat: the typed line is not drawn (%d samples changed)' % drawn)
            print('ok: Network Chat: a line typed on its keyboard (%d samples changed)' % drawn)
        before = picture
        open(step, 'w').close()
    game.wait_for('every page walked', 30)
finally:
    game.stop()
    game.close()
