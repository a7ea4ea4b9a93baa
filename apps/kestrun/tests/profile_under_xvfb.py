#!/usr/bin/env python3
# The profile pages in the running game, on an X server of its own (run under `xvfb-run` at
# 1024x768): the profile page's Save under a new name opens the name page, where a name is
# typed (the PC keyboard and a key clicked) and its save's questions run to the end; its Load
# lists the profile by that name on the list page and loads it, and the next run on the same
# saves offers that profile at the start and loads it from the same list. Each question is
# answered as it is told on the log; the name page and the list page are captured and checked
# drawn.
#   profile_under_xvfb.py <kestrun> <xwd-to-png script> [folder to keep the pictures in]
import os
import sys
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xvfb_game import Game, to_screen  # noqa: E402

program, converter = sys.argv[1], sys.argv[2]
keep = sys.argv[3] if len(sys.argv) > 3 else None
game = Game(program, converter, keep)
PROFILE_ROW = 8
# The name typed: four letters on the PC keyboard, then the key "R" (the second row's eighth,
# on the 640 x 480 interface) clicked.
NAME = 'RIDER'
KEY_R = (158 + 36 * 7, 286)


def answer_until(message, since):
    """Answers the save popup's questions as they are told on the log, Yes to each (a question
    of kind 6 opens on No), OK to each message, until one holding the message has been
    answered (or, shown without buttons, seen); the count of questions seen."""
    while True:
        game.wait_for('the save popup asks', 30, count=since + 1)
        line = [l for l in game.log().splitlines() if 'the save popup asks' in l][since]
        since += 1
        kind = int(line.split('(kind ')[1].split(')')[0])
        if kind == 6:
            game.key('Up', 'Return')
        elif kind in (2, 3, 4):
            game.key('Return')
        if message in line:
            return since


def pick_from_list(since_list):
    """The list page with the saved profile on it, drawn, then its first row chosen."""
    game.wait_for('the page Load Profile shows: ', 30, count=since_list + 1)
    shown = [l for l in game.log().splitlines() if 'the page Load Profile shows: ' in l][since_list]
    if 'STR_' in shown or NAME not in shown:
        game.fail('the list shows: ' + shown)
    s = game.wait_until('list', lambda s: s.count((100, 200, 500, 260), lambda r, g, b: r + g + b > 400) > 20, 10,
                        'the saved profile is not drawn on the list')
    if s.count((60, 50, 500, 110), lambda r, g, b: r + g + b > 400) < 50:
        game.fail('the list has no title drawn')
    game.key('Return')


def name_page(name, typed=None):
    """The name page drawn: its title, the name as typed in the hot colour, the keys' rows."""
    def fault(s):
        if s.count(s.ui_box((30, 30, 400, 80)), lambda r, g, b: r + g + b > 400) < 50:
            return 'no title drawn'
        if s.count(s.ui_box((220, 150, 420, 195)), lambda r, g, b: r > 180 and g > 120 and b < 110) < 20:
            return 'the name is not drawn in the hot colour'
        for row in range(4):
            y = 250 + 36 * row
            if s.count(s.ui_box((140, y - 10, 500, y + 10)), lambda r, g, b: r + g + b > 200) < 20:
                return 'the keys of row %d are not drawn' % (row + 1)
        return None

    s = game.wait_until(name, lambda s: fault(s) is None, 15, fault)
    if typed:
        shown = [l for l in game.log().splitlines() if 'the page Save Profile shows: ' in l][-1]
        if 'STR_' in shown or typed not in shown:
            game.fail('the name page shows: ' + shown)
    return s


try:
    game.through_title()
    # A row at a time: a slow machine may take two presses in one frame as one.
    for row in range(1, PROFILE_ROW + 1):
        game.key('Down')
        game.wait_for('the main menu on row %d' % row, 20)
    game.key('Return')
    game.wait_for('the page Profile takes its keys', 20)
    # Save under a new name: the name page with the profile's name, erased, a name typed and
    # a key clicked, then Done by Enter; the save's questions to its end.
    game.key('Down', 'Return')
    game.wait_for('the page Popup shows: ', 20)
    game.key('Up', 'Return')
    game.wait_for('the page Save Profile takes its keys', 20)
    first = name_page('name-page', 'Player')
    game.key(*(['BackSpace'] * 7))
    game.xdo('type', NAME[:-1])
    time.sleep(0.3)
    x, y = to_screen(first.w, first.h, *KEY_R)
    game.xdo('mousemove', str(x), str(y))
    time.sleep(0.3)
    game.xdo('click', '1')
    time.sleep(0.5)
    name_page('name-page-typed')
    game.key('Return')
    game.wait_for('the profile to be saved as %s' % NAME, 10)
    n = answer_until('is saved', 0)
    game.wait_for('the page Profile takes its keys', 20, count=2)
    # Back to the menu and in again, on the first row: Load; the list, the profile, its
    # questions, loaded.
    time.sleep(0.5)
    game.key('Escape')
    game.wait_for("the main menu's first frame drawn", 20, count=2)
    game.key('Return')
    game.wait_for('the page Profile shows: ', 20, count=3)
    time.sleep(0.5)
    game.key('Return')
    n = answer_until('Looking', n)
    pick_from_list(0)
    n = answer_until('is loaded', n)
    game.wait_for('the page Profile shows: ', 20, count=4)
    game.stop()

    # The next run offers the saved profile: Yes, then the same list and its question.
    game.start(run='second')
    game.wait_for('first frame presented', 60)
    game.key('Return')
    n = answer_until('A profile is saved', 0)
    n = answer_until('Looking', n)
    pick_from_list(0)
    n = answer_until('is loaded', n)
    game.wait_for('the page Title shows', 30)
    print('ok: a profile saved on the profile page, listed and loaded, and offered and loaded in the next run')
finally:
    game.close()
