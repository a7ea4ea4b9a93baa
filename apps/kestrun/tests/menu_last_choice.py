#!/usr/bin/env python3
# The menu's last choice kept between runs, played on an X server of its own (run under
# `xvfb-run`): the first run steps the track to the arena and starts its race from the menu,
# leaves it and quits; the second run, on the same saves, opens the menu on the arena.
#   menu_last_choice.py <kestrun>
import os
import sys

# The shared helpers beside this script, without leaving compiled files in the sources.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xvfb_game import Game  # noqa: E402

game = Game(sys.argv[1])


def quit_game():
    # Up wraps from the first row to Quit.
    game.key('Up', 'Return')
    code = game.wait_exit(15)
    if code != 0:
        game.fail('ended with %d after Quit' % code)


try:
    game.through_title()
    if 'the menu opens on' in game.log():
        game.fail('a fresh start opened on a kept choice')
    # The track steps on to the arena; down to Start.
    game.key('Right', 'Down', 'Down', 'Down', 'Down', 'Return')
    game.wait_for('[Track] info: Arena:', 30)
    game.wait_for('[Save] info: the profile saved', 10)
    game.wait_for("the race's first frame drawn", 60)
    # Esc opens the pause menu over the race: Quit, then Yes (the question opens on No); each
    # page is waited for on the log before its keys.
    game.key('Escape')
    game.wait_for('the race paused', 15)
    game.wait_for('the page Pause Main Activity takes its keys', 15)
    # Up wraps round from Resume to Quit, the menu's last line.
    game.key('Up', 'Return')
    game.wait_for('the page Popup takes its keys', 15)
    game.key('Up', 'Return')
    game.wait_for('back to the menu', 30)
    game.wait_for("the main menu's first frame drawn", 20, count=2)
    quit_game()

    game.start(run='second')
    # The profile saved by the first run is offered at the start: No keeps the one loaded.
    game.through_title()
    if 'the page PopupTRC shows' not in game.log():
        game.fail('the saved profile was not offered at the start')
    game.wait_for('the menu opens on Arena', 5)
    quit_game()
    print('ok: the second run opened the menu on the arena chosen in the first')
finally:
    game.close()
