#!/usr/bin/env python3
# The first frame the results page is drawn in, on both tracks, without a window: the game
# writes that very frame (`--screenshot FILE --frames results`), which must show the page
# whole over the stopped race, its title and every racer's line lit, and nothing of the
# race's overlays: the lap counter's big figures and the map stood where the page's panel
# is dark. A frame late, the overlays would be caught over the page.
#   results_first_frame.py <kestrun> <tga-to-png script>
import os
import runpy
import shutil
import subprocess
import sys
import tempfile

program, converter = sys.argv[1], sys.argv[2]
# The converter's reader (a script without a .py ending), run as a module, not as a program.
read_tga = runpy.run_path(converter, run_name='tga')['read_tga']

# Boxes of the 640 x 480 picture the game draws without a window: the page's title and
# the first line's name (lit), where the overlays' lap counter and map stand (dark under the
# page: nothing of them but a darkened race).
TITLE = (150, 24, 490, 60)
FIRST_NAME = (80, 100, 300, 120)
LAP_COUNTER = (20, 40, 110, 90)
MAP = (24, 340, 140, 400)


def count(rows, box, test):
    x0, y0, x1, y1 = box
    return sum(1 for y in range(y0, y1, 2) for x in range(x0, x1, 2)
               if test(rows[y][3 * x], rows[y][3 * x + 1], rows[y][3 * x + 2]))


def lit(r, g, b):
    return r + g + b > 450


def hud_bright(r, g, b):
    # The lap counter's white and the map's cream and green, as they stand over the race.
    return r + g + b > 420 or (g > 70 and g > r + 25 and g > b + 25)


failed = []
for track in ('Arena', 'Valley'):
    work = tempfile.mkdtemp()
    try:
        env = dict(os.environ, XDG_RUNTIME_DIR=work + '/runtime', XDG_CONFIG_HOME=work + '/config',
                   XDG_DATA_HOME=work + '/share', MESA_SHADER_CACHE_DISABLE='true')
        os.makedirs(env['XDG_RUNTIME_DIR'])
        shot = work + '/results.tga'
        run = subprocess.run([program, track, '--activity', 'LapRace', '--vehicle', 'buggy', '--ai-player',
                              '--races', '1', '--laps', '1', '--opponents', '3', '--seed', '5', '--time-lapse',
                              '50', '--screenshot', shot, '--frames', 'results'],
                             env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=240)
        if run.returncode != 0 or not os.path.exists(shot):
            failed.append('%s: ended with %d, %s picture' % (track, run.returncode,
                                                             'a' if os.path.exists(shot) else 'no'))
            print(run.stderr.decode(errors='replace')[-3000:])
            continue
        w, h, rows = read_tga(shot)
        if (w, h) != (640, 480):
            failed.append('%s: a picture of %dx%d' % (track, w, h))
            continue
        told = {name: count(rows, box, test) for name, box, test in
                (('title', TITLE, lit), ('first line', FIRST_NAME, lit),
                 ('lap counter', LAP_COUNTER, hud_bright), ('map', MAP, hud_bright))}
        print('%s: %s' % (track, ', '.join('%s %d' % kv for kv in told.items())))
        if told['title'] < 40 or told['first line'] < 20:
            failed.append('%s: the page is not drawn whole in its first frame' % track)
        if told['lap counter'] > 3 or told['map'] > 3:
            failed.append("%s: the race's overlays are drawn over the page's first frame" % track)
    finally:
        shutil.rmtree(work, ignore_errors=True)
for why in failed:
    print('FAIL: ' + why)
sys.exit(1 if failed else 0)
