#!/usr/bin/env python3
# The profile pages in the running game, on an X server of its own (run under `xvfb-run` at
# 1024x768): the profile page's Save runs the save's questions to the end, its Load lists the
# saved profile on the list page and loads it, and the next run on the same saves offers that
# profile at the start and loads it from the same list. Each question is answered as it is
# told on the log; the list page is captured and checked drawn.
#   profile_under_xvfb.py <kestrun> <xwd-to-png script> [folder to keep the pictures in]
import os
import sys
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xvfb_game import Game  # noqa: E402

program, converter = sys.argv[1], sys.argv[2]
keep = sys.argv[3] if len(sys.argv) > 3 else None
game = Game(program, converter, keep)
PROFILE_ROW = 8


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
    if 'STR_' in shown or 'Player' not in shown:
        game.fail('the list shows: ' + shown)
    s = game.wait_until('list', lambda s: s.count((100, 200, 500, 260), lambda r, g, b: r + g + b > 400) > 20, 10,
                        'the saved profile is not drawn on the list')
    if s.count((60, 50, 500, 110), lambda r, g, b: r + g + b > 400) < 50:
        game.fail('the list has no title drawn')
    game.key('Return')


try:
    game.through_title()
    game.key(*(['Down'] * PROFILE_ROW), 'Return')
    game.wait_for('the page Profile takes its keys', 20)
    # Save, not under a new name: the save's questions to its end.
    game.key('Down', 'Return')
    game.wait_for('the page Popup shows: ', 20)
    game.key('Return')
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
