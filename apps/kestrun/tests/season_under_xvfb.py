#!/usr/bin/env python3
# Two weeks of a season played from the menu in the real game on an X server of its own (run
# under `xvfb-run` at 1024x768), a computer driving the player under a time lapse: Championships,
# Nationals, the cars' season begun, its week's race started; the race runs the season's laps
# and its difficulty's opponents; after it the season's results come instead of the plain ones
# (the moto's points, the week's totals, the player's week with its announcements), each
# captured and looked at, passed with Enter; the week done, its lines and the question after
# them, answered yes; the week is booked and the menus come back on the season's standings at
# the week raced. After the first week the season offers its challenge (the valley sprint in
# the buggy): the offer is captured and taken up, the week is booked at once, the challenge's
# race runs in its place, its results (and, won, its reward) come, then the week's lines as
# after any week. The second week is started from the season's page
# again and raced the same way. The game is quit and started again on the same saves: the
# season stands at its third week.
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
# The pages' titles, and their tables or lines.
TITLE = (40, 20, 400, 60)
RACE_TITLE = (120, 8, 520, 44)
RACE_TABLE = (40, 60, 600, 400)
# A part of the pages' dark panel that no line reaches: the race's picture is brighter.
PANEL = (60, 330, 580, 400)
# The pause-style pages' title and lines.
TITLE_PAUSE = (120, 136, 520, 180)
PAUSE_LINES = (120, 280, 520, 360)
ARGS = ['--front-end', '--ai-player', '--time-lapse', '100', '--seed', '3']
# The season's tracks in turn.
TRACKS = ('Valley', 'Arena')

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


def menu_row():
    at = [line for line in game.log().splitlines() if 'the main menu on row ' in line]
    return int(at[-1].rsplit(' ', 1)[1]) if at else 0


def to_season():
    """From the main menu to the cars' season of the nationals, a row at a time: a busy
    machine's slow frames may take two presses as one, or none while the rows slide in, so a
    press the menu did not tell is made again."""
    end = time.time() + 60
    while menu_row() != CHAMPIONSHIPS_ROW:
        if time.time() > end:
            game.fail('the main menu does not reach its Championships row: on row %d' % menu_row())
        n = told('the main menu on row')
        game.key('Down' if menu_row() < CHAMPIONSHIPS_ROW else 'Up')
        settle = time.time() + 3
        while time.time() < settle and told('the main menu on row') == n:
            time.sleep(0.1)
    press_to('Championships', 'Return')
    press_to('Champ Continue', 'Return')


def lit(s, box):
    return s.count(s.ui_box(box), lambda r, g, b: r + g + b > 450)


def over_panel(s):
    """Most of the panel's empty part dark: a page is drawn over the race, not the race alone."""
    box = s.ui_box(PANEL)
    return s.count(box, lambda r, g, b: r + g + b < 200) > 0.8 * s.count(box, lambda r, g, b: True)


def no_ids(page, text):
    if 'STR_' in text:
        game.fail('the page %s shows a text id: %s' % (page, text))


def challenge(week):
    """The challenge the week offers, taken up: its race in place of the week's, its results,
    its reward when won; the week is booked as it is taken up."""
    page = 'Champ Challenge'
    game.wait_for('the season\'s week %d offers the challenge Valley Sprint' % week, 30)
    game.wait_for('the page %s shows: ' % page, 30)
    game.wait_until('week-%d-challenge' % week,
                    lambda s: lit(s, (120, 96, 520, 150)) > 30 and lit(s, (80, 190, 560, 300)) > 300 and
                    lit(s, (120, 330, 520, 410)) > 100, 20, 'the page %s is not drawn' % page)
    text = shows(page)
    print('ok: week %d, %s: %s' % (week, page, text))
    no_ids(page, text)
    # The offer wraps over lines, told apart by bars.
    flat = text.replace(' | ', ' ')
    for want in ('VALLEY SPRINT', 'Week 1 of the season raced', 'Mara Quill', 'for the sand rail.', 'Do you accept?',
                 'Accept', 'Decline'):
        if want not in flat:
            game.fail('the offer does not tell %r: %s' % (want, text))
    # "Accept" is lit first.
    game.key('Return')
    game.wait_for('the challenge Valley Sprint taken up: LapRace on Valley in the buggy against Mara Quill, '
                  '2 laps, skill 90', 20)
    game.wait_for('the season\'s week %d booked' % week, 20)
    # Its race, then its results, kept up by a key as the week's are.
    end = time.time() + 240
    while not told('the page Race Results Challenge shows: '):
        if time.time() > end:
            game.fail('no results of the challenge\'s race within 240 s')
        game.key('Shift_L', gap=0.05)
    page = 'Race Results Challenge'
    game.wait_until('week-%d-challenge-results' % week,
                    lambda s: over_panel(s) and lit(s, RACE_TITLE) > 30 and lit(s, RACE_TABLE) > 300, 20,
                    'the page %s is not drawn' % page)
    text = shows(page)
    print('ok: week %d, %s: %s' % (week, page, text))
    no_ids(page, text)
    if 'Mara Quill' not in text:
        game.fail('the challenge\'s results lack its opponent: %s' % text)
    game.key('Return')
    deadline = time.time() + 30
    while not told('the page Challenge Reward shows: ') and not told('the page Champ Next Week shows: '):
        if time.time() > deadline:
            game.fail('neither the reward nor the week\'s lines after the challenge\'s results')
        time.sleep(0.2)
    if told('the page Challenge Reward shows: '):
        page = 'Challenge Reward'
        game.wait_until('week-%d-challenge-reward' % week,
                        lambda s: lit(s, RACE_TITLE) > 30 and lit(s, (40, 90, 600, 200)) > 200, 20,
                        'the page %s is not drawn' % page)
        text = shows(page)
        print('ok: week %d, %s: %s' % (week, page, text))
        no_ids(page, text)
        for want in ('VALLEY SPRINT', 'Challenge won!', 'The sand rail is yours.'):
            if want not in text.replace(' | ', ' '):
                game.fail('the reward does not tell %r: %s' % (want, text))
        game.wait_for('the challenge Valley Sprint won: SandRail Skin 1 unlocked', 10)
        game.key('Return')
    else:
        print('ok: the challenge was lost: no reward')


def race_week(week):
    """The week's race from its page to the standings after it, through the season's results."""
    track = TRACKS[(week - 1) % len(TRACKS)]
    game.wait_for('the week %d race of a season started on %s' % (week, track), 20)
    started = re.findall(r'week %d race of a season started on %s: (\d+) laps, opponents\' skill (\d+)'
                         % (week, track), game.log())
    if started != [('3', '80')]:
        game.fail('week %d\'s race is not the season\'s: %s' % (week, started))
    game.wait_for('the season\'s week %d raced: place' % week, 240)
    # The season's results in turn, each drawn, each passed with Enter; the world stands still.
    pages = (('Race Results National Heat', 'heat', RACE_TABLE),
             ('Race Results Nationals Total', 'total', RACE_TABLE),
             ('Player Results Champ', 'week', (40, 90, 600, 300)))
    for page, name, area in pages:
        if page == 'Race Results National Heat':
            # A key that does nothing tells the game a player is reading: a computer-driven
            # player's results otherwise go by themselves after a few seconds of the race's
            # steps, a frame or two at this time lapse. The keys go from the race's end, while
            # the results are coming, until they are up.
            end = time.time() + 30
            while game.log().count('the page %s shows: ' % page) < week:
                if time.time() > end:
                    game.fail('no "the page %s shows: " within 30 s' % page)
                game.key('Shift_L', gap=0.05)
        game.wait_for('the page %s shows: ' % page, 30, count=week)
        game.wait_until('week-%d-%s' % (week, name),
                        lambda s: over_panel(s) and lit(s, RACE_TITLE) > 30 and lit(s, area) > 300, 20,
                        'the page %s is not drawn' % page)
        game.key('Return')
        text = shows(page)
        print('ok: week %d, %s: %s' % (week, page, text))
        if page == 'Race Results Nationals Total' and len(text.split(' | ')) < 6 * 5:
            game.fail('the week\'s totals lack their lines: %s' % text)
        if page == 'Player Results Champ' and 'You placed' not in text:
            game.fail('the player\'s week does not tell the place: %s' % text)
    if week == 1:
        challenge(week)
    # The week done: its lines, then the question, "No" lit first; Up and Enter say yes.
    for page, name, keys in (('Champ Next Week', 'next', ['Return']),
                             ('Champ Next Week Confirm', 'confirm', ['Up', 'Return'])):
        game.wait_for('the page %s shows: ' % page, 30, count=week)
        game.wait_until('week-%d-%s' % (week, name),
                        lambda s: lit(s, TITLE_PAUSE) > 30 and lit(s, PAUSE_LINES) > 100, 20,
                        'the page %s is not drawn' % page)
        text = shows(page)
        print('ok: week %d, %s: %s' % (week, page, text))
        if page == 'Champ Next Week Confirm' and 'Go on to the next week?' not in text:
            game.fail('the question is not the next week\'s: %s' % text)
        if page == 'Champ Next Week' and 'Next week' not in text:
            game.fail('the week\'s lines lack the next week: %s' % text)
        if page == 'Champ Next Week Confirm':
            since = told('the page National Standings shows: ')
        game.key(*keys)
    game.wait_for('the season\'s week %d booked' % week, 30)
    if told('the results page left for the player'):
        game.fail('the season\'s pages went by themselves, not by the keys')
    booked = re.search(r'week %d booked: place (\d+), (\d+) points, now week %d' % (week, week + 1), game.log())
    if not booked:
        game.fail('week %d is not booked as raced' % week)
    if told('the season\'s week %d booked' % week) != 1:
        game.fail('week %d booked more than once' % week)
    # Back in the menus on the standings of the week raced.
    game.wait_for('the page National Standings shows: ', 120, count=since + 1)
    table = shows('National Standings')
    for want in ('National standings', 'Week %d' % week, track, 'Moto 1'):
        if want not in table:
            game.fail('the standings after week %d do not tell %r: %s' % (week, want, table))

    def drawn(s):
        # The title lit, and the player's colour on a line (the name and the points).
        return (lit(s, TITLE) > 40 and
                s.count(s.ui_box((40, 150, 620, 420)), lambda r, g, b: r > 200 and 150 < g < 220 and b < 110) > 20)

    game.wait_until('standings-after-week-%d' % week, drawn, 20, 'the standings are not drawn with the player\'s line')
    print('ok: week %d raced (place %s, %s points), its standings: %s' % (week, booked.group(1), booked.group(2),
                                                                           table))
    since = told('the page Main Menu shows: ')
    game.key('Escape')
    game.wait_for('the page Main Menu shows: ', 20, count=since + 1)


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
    race_week(1)
    # The second week from the season's page, which stands at it.
    to_season()
    for _ in range(CARS_ROW):
        game.key('Down')
    since = told('the page Champ Options shows: ')
    game.key('Return')
    game.wait_for('the page Champ Options shows: ', 20, count=since + 1)
    if 'Week 2' not in shows('Champ Options') or 'Arena' not in shows('Champ Options'):
        game.fail('the season\'s page does not stand at week 2 on the arena: %s' % shows('Champ Options'))
    time.sleep(0.5)
    game.key('Return')
    race_week(2)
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
    if 'Week 3' not in line:
        game.fail('the season raced is not at its third week after a restart: %s' % line)
    game.shot('season-again')
    print('ok: after a restart the season stands at week 3: %s' % line)
    game.stop()
finally:
    game.close()
