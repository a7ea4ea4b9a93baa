#!/usr/bin/env python3
# Races on both tracks in the real game on an X server of its own (run under `xvfb-run` at
# 1024x768), a computer driving the player, and checks the results page that comes after the
# race: the game tells on its log the lines the page shows, which must be the race's racers
# (its printed results) by place; in `xwd -root` captures the page's dark panel covers the
# race, each racer's line is drawn where the results layer places it and the lines no racer
# fills stay dark; the race's bar of hints below the panel tells the keys, the key's name in
# the bar's orange and its hint beside it. On the arena a click on the back key's name asks
# to leave (no), the player's keys to race again (yes) and, after the second results, to leave
# (yes); on the valley the computer's player leaves the page by itself. Each game ends on its
# own. The races run under a time lapse; the page holds its three seconds a step a frame all
# the same, long enough to be captured.
#   results_under_xvfb.py <kestrun> <xwd-to-png script> [folder to keep pictures in]
import os
import re
import sys

# The shared helpers beside this script, without leaving compiled files in the sources.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xvfb_game import Game  # noqa: E402

program, converter = sys.argv[1], sys.argv[2]
keep = sys.argv[3] if len(sys.argv) > 3 else None

# The results layer in the 640 x 480 interface: the lines' tops (36 apart from 100), the
# name's column and the times' columns, the panel's box.
LINE_TOP, LINE_STEP, LINE_HEIGHT = 100, 36, 20
NAME_COLUMN = (90, 300)
TIMES_COLUMN = (330, 620)
PANEL = (20, 16, 620, 456)
# The bar of hints below the panel, in the middle of the foot: the way out rightmost, the race
# again left of it; the keys' names in the bar's orange, the hints in the plain colour.
HINT_BAR = (140, 448, 520, 472)
# Within the way out's key's name, which ends just left of the bar's right margin (x 500).
BACK_KEY = (484, 456, 488, 462)


def key_ink(r, g, b):
    return r > 90 and r > 2 * g and b < 40



def lit(r, g, b):
    return r + g + b > 450


def highlit(r, g, b):
    # The player's line: yellow, where every other line is white.
    return r > 180 and g > 120 and b < 110


def line_box(s, line, column):
    top = LINE_TOP + LINE_STEP * (line - 1)
    return s.ui_box((column[0], top, column[1], top + LINE_HEIGHT))


RUNS = [('Arena', 3), ('Valley', 5)]
for track, opponents in RUNS:
    game = Game(program, converter, keep and os.path.join(keep, track),
                args=[track, '--activity', 'LapRace', '--vehicle', 'buggy', '--ai-player', '--races', '1',
                      '--laps', '1', '--opponents', str(opponents), '--seed', '5', '--time-lapse', '60'],
                settings=['Settings\\Display\\Resolution=dword:2'])
    try:
        game.wait_for('the results page shown', 240)
        # Drawn over the stopped race: the first picture with every racer's line lit (a loaded
        # machine may catch the page between its lines).
        shown = int(re.findall(r'the results page shown: .*?, (\d+) racers', game.log())[-1])

        def all_lines_lit(s):
            return all(s.count(line_box(s, line, NAME_COLUMN), lit) >= 20 and
                       s.count(line_box(s, line, TIMES_COLUMN), lit) >= 20 for line in range(1, shown + 1))

        shot = game.wait_until('%s-results' % track, all_lines_lit, 30, 'not every results line drawn')
        log = game.log()
        lines = re.findall(r'results line (\d+): (.*?) \| (.*?) \| (.*?) \| (.*?) \| (.*)', log)
        out = open(game.out_path).read()
        race = re.search(r'Race 1 on %s, \d+ laps:\n.*?\n((?:  +\d+ .*\n)+)' % track, out)
        if not race:
            game.fail('no results printed for %s' % track)
        printed = [re.match(r'\s*(\d+)\s+(.*?)\s{2,}', row).groups() for row in race.group(1).splitlines()]
        names = sorted(n for _, n in printed)
        if len(lines) != opponents + 1 or len(printed) != opponents + 1:
            game.fail('%s: %d lines shown, %d racers printed, %d in the race' %
                      (track, len(lines), len(printed), opponents + 1))
        if sorted(l[2] for l in lines) != names:
            game.fail('%s: the page names %s, the race %s' % (track, [l[2] for l in lines], names))
        ordinals = ['1st', '2nd', '3rd', '4th', '5th', '6th', '7th', '8th']
        if [l[1] for l in lines] != ordinals[:len(lines)]:
            game.fail('%s: places %s' % (track, [l[1] for l in lines]))
        winner = [n for p, n in printed if p == '1'][0]
        if lines[0][2] != winner:
            game.fail('%s: the page puts %s first, the race %s' % (track, lines[0][2], winner))
        # Each racer's line drawn, its name and its times; the lines beyond them dark.
        for line in range(1, 9):
            name = shot.count(line_box(shot, line, NAME_COLUMN), lit)
            times = shot.count(line_box(shot, line, TIMES_COLUMN), lit)
            if line <= len(lines) and (name < 20 or times < 20):
                game.fail('%s: line %d not drawn (%d, %d lit)' % (track, line, name, times))
            if line > len(lines) and name + times > 0:
                game.fail('%s: line %d drawn with no racer' % (track, line))
        # The keys told on the page in the table's words, drawn at its foot; the store points
        # a number the race earned or the table's "no".
        told = re.findall(r'results store points: (.*?); keys: (.*?) \| (.*)', log)
        if not told:
            game.fail('%s: the page told no store points and keys' % track)
        points, back, accept = told[-1]
        if not re.fullmatch(r'\d+|no', points):
            game.fail('%s: store points %r' % (track, points))
        if not back or not accept or 'STR_' in back + accept or ': ' not in back or ': ' not in accept:
            game.fail('%s: the keys read %r and %r' % (track, back, accept))
        bar = shot.ui_box(HINT_BAR)
        keys, hints = shot.count(bar, key_ink), shot.count(bar, lit)
        if keys < 10 or hints < 30:
            game.fail('%s: the bar of hints not drawn (%d key, %d hint pixels)' % (track, keys, hints))
        print('ok: %s: the bar of hints tells %s and %s (%d key, %d hint pixels)' % (track, back, accept, keys, hints))
        # The panel darkens the race under it.
        band = shot.ui_box((PANEL[0], 80, PANEL[2], 98))
        dark = shot.count(band, lambda r, g, b: r + g + b < 200)
        if dark < 0.6 * ((band[2] - band[0]) // 2) * ((band[3] - band[1]) // 2):
            game.fail('%s: no dark panel under the lines (%d dark)' % (track, dark))
        if track == 'Arena':
            # The player's keys: Esc asks to leave, No stays; Enter asks to race again, Yes runs
            # the race again from the grid (a key pressed, the page waits for the player); its
            # results come again, then Esc and Yes leave it (the questions open on No).
            # The first question by a click on the way out's key.
            bx0, by0, bx1, by1 = shot.ui_box(BACK_KEY)
            game.xdo('mousemove', str((bx0 + bx1) // 2), str((by0 + by1) // 2))
            game.xdo('click', '1')
            game.wait_for('the page Popup takes its keys', 15)
            game.key('Return')
            game.key('Return')
            game.wait_for('the page Popup takes its keys', 15, count=2)
            game.key('Up', 'Return')
            game.wait_for('the race again from the grid', 15)
            # The page goes for the race run again (under it, the race would crawl at one step a
            # frame).
            game.wait_until('%s-racing-again' % track, lambda s: not all_lines_lit(s), 30,
                            'the results stay over the race run again')
            game.wait_for('the results page shown', 240, count=2)
            game.wait_for('Race 2 on Arena', 15, output=True)
            # The second race's own results: the player's line in the highlight colour again.
            again = [l for l in re.findall(r'results line (\d+): (.*?) \| (.*?) \|', game.log())
                     if l[2] == 'You'][-1]
            game.wait_until('%s-again' % track,
                            lambda s: s.count(line_box(s, int(again[0]), NAME_COLUMN), highlit) > 20, 30,
                            "the player's line not highlighted after the race again")
            game.key('Escape')
            game.wait_for('the page Popup takes its keys', 15, count=3)
            game.key('Up', 'Return')
            if 'the results page left for the player' in game.log():
                game.fail('the page left by itself while the player had it')
        else:
            # The computer's player leaves the page, and the run of one race ends.
            game.wait_for('the results page left for the player', 120)
        code = game.wait_exit(60)
        if code != 0:
            game.fail('%s: the game ended with %d' % (track, code))
        print('ok: %s, %d lines: %s' % (track, len(lines), ', '.join('%s %s' % (l[1], l[2]) for l in lines)))
    finally:
        game.close()
print('ok: the results of %d races' % len(RUNS))
