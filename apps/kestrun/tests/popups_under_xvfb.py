#!/usr/bin/env python3
# Every kind of popup on the screen of an X server of its own (run under `xvfb-run`): the game's
# page walk (KESTRUN_TEST_PAGES) shows each over the profile page, the save popup's through a
# prompt of the flow engine, and tells what it shows. Each is captured with `xwd -root` and
# checked: its title and message are the text tables' texts, never ids; its buttons are those
# of its kind; and the picture has the panel with a band of text for the title, the message
# and each button, the buttons under the message.
#   popups_under_xvfb.py <kestrun> <xwd-to-png script> [folder to keep the pictures in]
import os
import re
import sys

# The shared helpers beside this script, without leaving compiled files in the sources.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xvfb_game import Game  # noqa: E402

program, converter = sys.argv[1], sys.argv[2]
keep = sys.argv[3] if len(sys.argv) > 3 else None

# The walk's entry, whether it has a title, and its buttons as the text tables give them.
POPUPS = [
    ('Popup', True, ['Yes', 'No']),
    ('PopupTRC 0', True, []),
    ('PopupTRC 1', True, []),
    ('PopupTRC 2', True, ['Yes', 'No']),
    ('PopupTRC 3', True, ['OK']),
    ('PopupTRC 4', True, ['Continue']),
    ('PopupTRC 5', False, ['Retry', 'Cancel']),
    ('PopupTRC 6', True, ['Yes', 'No']),
    ('PopupTRC 7', True, ['Play without saving', 'Quit']),
    ('PopupTRC 8', False, ['Network settings', 'Cancel']),
    ('PopupTRC 9', False, ['Update', 'Cancel']),
    ('PopupTRC 11', False, ['Accept', 'Cancel']),
    ('PopupController', False, ['OK']),
    # The network pages' questions, and their waits: a wait's answer may come (its failure here,
    # with no network up) before the popup says what it shows, so its title and buttons are open.
    ('Popup Network Host Close Session', True, ['Yes', 'No']),
    ('Popup Network Log Off', True, ['Yes', 'No']),
    ('Popup Network Leave Feedback', True, ['Yes', 'No']),
    ('Popup Network Host Game', None, None),
    ('Popup Network Host Delete', None, None),
    ('Popup Network Join Game', None, None),
    ('Popup Network Quick Search', None, None),
    ('Popup Network Direct IP', None, None),
    ('Popup Network Friend Search', None, None),
    ('Popup Network Get Friend List', None, None),
]

game = Game(program, converter, keep,
            extra=lambda work: {'KESTRUN_TEST_PAGES': '|'.join(entry for entry, _, _ in POPUPS),
                                'KESTRUN_TEST_PAGES_STEP': work + '/step'})
step = game.work + '/step'


# The bands of rows with text in them (pixels far brighter than the panel) inside the panel's columns: each title,
# message line and button is one.
def text_bands(picture):
    w, h, rows = picture.w, picture.h, picture.rows
    # The 4:3 interface in the middle of the screen; the panel is 3/4 of its width.
    side = (w - h * 4 // 3) // 2
    left, right = side + h * 4 // 3 * 1 // 8, side + h * 4 // 3 * 7 // 8
    bright = [any(sum(rows[y][3 * x:3 * x + 3]) > 300 for x in range(left, right, 2)) for y in range(h)]
    bands, y = [], 0
    while y < h:
        if bright[y]:
            start = y
            while y < h and bright[y]:
                y += 1
            bands.append((start, y))
        y += 1
    # Rows a pixel or two apart belong to one line of text.
    merged = []
    for band in bands:
        if merged and band[0] - merged[-1][1] <= h // 160:
            merged[-1] = (merged[-1][0], band[1])
        else:
            merged.append(band)
    return [b for b in merged if b[1] - b[0] >= h // 120]


try:
    # The walk begins once the menu is up.
    game.through_title()
    seen = 0
    for entry, titled, buttons in POPUPS:
        game.wait_for('the page %s shown' % entry, 30)
        told = game.log()
        said = re.findall(r'the popup shows "([^"]*)" "([^"]*)" \[([^\]]*)\] \[([^\]]*)\]', told)
        if len(said) <= seen:
            game.fail('%s: the popup did not tell what it shows' % entry)
        title, message, first, second = said[seen]
        seen += 1
        for text in (title, message, first, second):
            if 'STR_' in text:
                game.fail('%s: an id is shown: %s' % (entry, text))
        if not message:
            game.fail('%s: no message' % entry)
        if titled is not None and bool(title) != titled:
            game.fail('%s: the title is "%s"' % (entry, title))
        if buttons is not None and [b for b in (first, second) if b] != buttons:
            game.fail('%s: the buttons are [%s] [%s], not %s' % (entry, first, second, buttons))
        bands = text_bands(game.shot(entry.replace(' ', '_')))
        # The page under it has texts of its own above and beside the panel; the popup's are
        # at least its title, a line of message and its buttons.
        wanted = (1 if titled else 0) + 1 + len(buttons or [])
        if len(bands) < wanted:
            game.fail('%s: %d bands of text in the panel, fewer than %d' % (entry, len(bands), wanted))
        print('ok: %s: "%s" "%s" %s, %d bands of text' % (entry, title, message, buttons, len(bands)))
        open(step, 'w').close()
    game.wait_for('every page walked', 30)
finally:
    game.stop()
    game.close()
