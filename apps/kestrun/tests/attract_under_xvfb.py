#!/usr/bin/env python3
# The attract movie, played on an X server of its own (run under `xvfb-run`): half a minute
# without a key on the title brings the movie of a race over the whole screen, moving; a key
# ends it and the main menu comes. Then the training movies from Extras.
#   attract_under_xvfb.py <kestrun> <xwd-to-png> [folder for the pictures]
import os
import sys
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xvfb_game import Game, changed  # noqa: E402

game = Game(sys.argv[1], sys.argv[2], sys.argv[3] if len(sys.argv) > 3 else None)


def sky_and_ground(s):
    # The race's sky along the top and the ground below, across the whole screen: the movie is
    # drawn over it all, not in a corner of it.
    w, h = s.w, s.h
    sky = s.count((0, 0, w, h // 8), lambda r, g, b: b > r + 40 and b > 120, step=8)
    ground = s.count((0, h // 2, w, h), lambda r, g, b: r + g + b > 120, step=8)
    return sky * 64 > (w // 8) * (h // 8) * 0.5 and ground * 64 > (w // 8) * (h // 2 // 8) * 0.8


try:
    game.to_title()
    game.wait_for('the page Demo Attract Mode Movie shows', 45)
    game.wait_for('Attract.bik opens', 5)
    first = game.wait_until('attract', sky_and_ground, 10,
                            'no race over the whole screen (sky along the top, ground below)')
    time.sleep(1.5)
    later = game.shot('attract-later')
    middle = first.clip((first.w // 4, first.h // 4, 3 * first.w // 4, 3 * first.h // 4))
    if changed(first, later, middle) < (middle[2] - middle[0]) * (middle[3] - middle[1]) // 10:
        game.fail('the movie stands still')
    if 'the page Main Menu shows' in game.log():
        game.fail('the movie gave way to the menu before a key')
    game.key('space')
    game.wait_for('the page Main Menu shows', 10)
    game.wait_for("the main menu's first frame drawn", 10)
    # The frame told may not be on the screen yet: the menu within a few seconds.
    game.wait_until('menu-after-attract', lambda s: not sky_and_ground(s), 5, 'the movie still over the main menu')
    game.wait_for('Attract.bik opens', 1)
    if game.log().count('Attract.bik opens') != 1:
        game.fail('the movie opened again')
    # Extras' last row, the training movies: the menu of them, the air race's over the whole
    # screen, Back to the menu.
    # Up to the row above Quit, each key seen taken on the log before the next: a key while the
    # menu's rows still slide in on a slow machine is not taken, and Return would quit.
    def rows():
        return [line.rsplit(' ', 1)[-1] for line in game.log().splitlines()
                if line.startswith('[UI] info: the main menu on row ')]

    end = time.time() + 30
    while not rows() or rows()[-1] != '10':
        if time.time() > end:
            game.fail('the main menu never came to Extras: %s' % rows()[-3:])
        told = len(rows())
        game.key('Up')
        taken = time.time() + 2
        while len(rows()) == told and time.time() < taken:
            time.sleep(0.05)
    game.key('Return')
    game.wait_for('the page Extras takes its keys', 10)
    game.key('Up', 'Return')
    game.wait_for('the page Training shows: Training | Every movie | Lap race: the valley | Stadium: the arena | '
                  'Air race: the pylons', 10)
    game.wait_until('training', lambda s: not sky_and_ground(s) and s.count(s.ui_box((60, 180, 330, 290)),
                                                                                lambda r, g, b: r > 100, step=2) > 40,
                    5, 'no training menu drawn')
    game.key('Up', 'Return')
    game.wait_for('Training_AirRace.bik opens', 10)
    game.wait_until('training-air-race', sky_and_ground, 10, 'no air race over the whole screen')
    game.key('Escape')
    game.wait_for('the page Training takes its keys', 10, count=2)
    game.wait_until('training-after', lambda s: not sky_and_ground(s), 5, 'the movie still over the training menu')
    game.stop()
    print('ok: the attract movie came after the title stood idle, moved over the whole screen and gave way '
          'to the main menu at a key; the training menu played the air race and Back left it')
finally:
    game.close()
