#!/usr/bin/env python3
# A season's week played from the menu in the real game on an X server of its own (run under
# `xvfb-run` at 1024x768), a computer driving the player under a time lapse: Championships,
# Nationals, the cars' season begun, its week's race started; the race runs the season's laps
# and its difficulty's opponents, the week is booked, and the menus come back on the season's
# standings at the week raced (its track, the player's points lit, captured and looked at).
# The game is quit and started again on the same saves: the season stands at its next week.
#   season_under_xvfb.py <kestrun> <xwd-to-png script> [folder to keep pictures in]
import os
import re
import sys
import time

# The shared helpers beside this script, without leaving compiled files in the sources.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xvfb_game import Game  # noqa: E402

program, converter = sys.argv[1], sys.argv[2]
keep = sys.argv[3] if len(sys.argv) > 3 else None
# The main menu's Championships row; the continue page's cars' row.
CHAMPIONSHIPS_ROW, CARS_ROW = 5, 2
# The standings' title and the player's line's name and points, lit in the player's colour.
TITLE = (40, 20, 400, 60)
ARGS = ['--front-end', '--ai-player', '--time-lapse', '100', '--seed', '3']

game = Game(program, converter, keep, args=ARGS, settings=['Settings\\Display\\Resolution=dword:2'])


def told(text):
    return game.log().count(text)


def shows(page):
    lines = re.findall(r'the page %s shows: (.*)' % re.escape(page), game.log())
    return lines[-1] if lines else ''


def press_to(page, *keys, seconds=20):
    """Keys pressed, then the page on top taking its keys (told once more than before)."""
    since = told('the page %s takes its keys' % page)
    game.key(*keys)
    game.wait_for('the page %s takes its keys' % page, seconds, count=since + 1)


def to_season():
    """From the main menu to the cars' season of the nationals."""
    press_to('Championships', *(['Down'] * CHAMPIONSHIPS_ROW + ['Return']))
    press_to('Champ Continue', 'Return')


try:
    game.through_title()
    to_season()
    for _ in range(CARS_ROW):
        game.key('Down')
    # A new season asks once over its week's page; then Start race races the week.
    press_to('Popup', 'Return')
    since = told('the page Champ Options shows: ')
    game.key('Return')
    game.wait_for('the page Champ Options shows: ', 20, count=since + 1)
    time.sleep(0.5)
    game.key('Return')
    game.wait_for('the week 1 race of a season started on Valley', 20)
    started = re.search(r'started on Valley: (\d+) laps, opponents\' skill (\d+)', game.log())
    if not started or started.groups() != ('3', '80'):
        game.fail('the week\'s race is not the season\'s: %s' % (started.groups() if started else None))
    game.wait_for('the race\'s first frame drawn', 60)
    game.wait_for('the season\'s week 1 booked', 240)
    booked = re.search(r'week 1 booked: place (\d+), (\d+) points, now week 2', game.log())
    if not booked:
        game.fail('the week is not booked as raced')
    # Back in the menus on the standings of week 1.
    game.wait_for('the page National Standings shows: ', 120)
    table = shows('National Standings')
    for want in ('National standings', 'Week 1', 'Valley', 'Moto 1'):
        if want not in table:
            game.fail('the standings after the week do not tell %r: %s' % (want, table))
    if '-' in table.split(' | ')[10:16]:
        game.fail('the week raced shows no results: %s' % table)

    def drawn(s):
        # The title lit, and the player's colour on a line (the name and the points).
        return (s.count(s.ui_box(TITLE), lambda r, g, b: r + g + b > 450) > 40 and
                s.count(s.ui_box((40, 150, 620, 420)), lambda r, g, b: r > 200 and 150 < g < 220 and b < 110) > 20)

    game.wait_until('standings-after-week-1', drawn, 20, 'the standings are not drawn with the player\'s line')
    print('ok: the week raced (place %s, %s points), its standings: %s' % (booked.group(1), booked.group(2), table))
    since = told('the page Main Menu shows: ')
    game.key('Escape')
    game.wait_for('the page Main Menu shows: ', 20, count=since + 1)
    # Esc on the menu quits; the season is kept with the profile.
    time.sleep(0.5)
    game.key('Escape')
    code = game.wait_exit(60)
    if code != 0:
        game.fail('the game ended with %d' % code)

    game.start(ARGS, run='again')
    game.through_title()
    to_season()
    line = shows('Champ Continue')
    if 'Week 2' not in line:
        game.fail('the season raced is not at its next week after a restart: %s' % line)
    game.shot('season-again')
    print('ok: after a restart the season stands at week 2: %s' % line)
    game.stop()
finally:
    game.close()
