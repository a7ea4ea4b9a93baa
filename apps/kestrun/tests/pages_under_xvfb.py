#!/usr/bin/env python3
# Every front-end page the built-in content has, on the screen of an X server of its own (run
# under `xvfb-run`): the game's test hook (KESTRUN_TEST_PAGES) pushes each page of the table
# in turn in place of the main menu; each is captured with `xwd -root` once the game says it
# is drawn, and checked: lit (never a black screen), with text on it, and not the page before.
#   pages_under_xvfb.py <kestrun> <xwd-to-png script> [folder to keep the pictures in]
import os
import runpy
import shutil
import subprocess
import sys
import tempfile
import time
import types

game, converter = sys.argv[1], sys.argv[2]
keep = sys.argv[3] if len(sys.argv) > 3 else None
xwd = types.SimpleNamespace(**runpy.run_path(converter))

# The pages, by the names of the interface's page list.
PAGES = [
    'Store',
    'Challenge List',
    'Game Settings',
    'Video options',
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
    'Network Lobby Client',
    'Network Chat',
    # The cheats, the credits and the game statistics.
    'Cheat Codes',
    'Credits',
    'Game Statistics',
]

work = tempfile.mkdtemp()
step = work + '/step'
env = dict(os.environ, XDG_RUNTIME_DIR=work + '/runtime', XDG_CONFIG_HOME=work + '/config',
           XDG_DATA_HOME=work + '/share', KESTRUN_TRACE='info', MESA_SHADER_CACHE_DISABLE='true',
           SDL_VIDEODRIVER='x11', ALSOFT_DRIVERS='null', KESTRUN_TEST_PAGES='|'.join(PAGES),
           KESTRUN_TEST_PAGES_STEP=step)
os.makedirs(env['XDG_RUNTIME_DIR'])
log_path = work + '/game.log'
log = open(log_path, 'w')
proc = subprocess.Popen([game], env=env, stdout=log, stderr=log)


def fail(why):
    print('FAIL: ' + why)
    print('--- game log')
    print(open(log_path).read())
    if proc.poll() is None:
        proc.kill()
    sys.exit(1)


def wait_for(text, seconds):
    end = time.time() + seconds
    while time.time() < end:
        if text in open(log_path).read():
            return
        if proc.poll() is not None:
            fail('the game ended (%d) waiting for "%s"' % (proc.returncode, text))
        time.sleep(0.1)
    fail('no "%s" within %d s' % (text, seconds))


def shot(name):
    path = '%s/%s.xwd' % (work, name)
    with open(path, 'wb') as f:
        subprocess.run(['xwd', '-root', '-silent'], stdout=f, check=True, env=env)
    w, h, rows = xwd.read_xwd(path)
    if keep:
        os.makedirs(keep, exist_ok=True)
        xwd.write_png('%s/%s.png' % (keep, name.replace(' ', '_')), w, h, rows)
    return w, h, rows


# Every fourth pixel of every fourth row, as (r, g, b).
def samples(picture):
    w, h, rows = picture
    return [(rows[y][3 * x], rows[y][3 * x + 1], rows[y][3 * x + 2]) for y in range(0, h, 4) for x in range(0, w, 4)]


try:
    before = None
    for n, page in enumerate(PAGES, 1):
        wait_for('the page %s shown' % page, 30)
        if 'the page %s cannot be shown' % page in open(log_path).read():
            fail('%s: the page cannot be shown' % page)
        picture = samples(shot('%02d-%s' % (n, page)))
        lit = sum(1 for r, g, b in picture if r + g + b > 60)
        text = sum(1 for r, g, b in picture if r + g + b > 500)
        changed = sum(1 for a, b in zip(before or [], picture) if sum(abs(x - y) for x, y in zip(a, b)) > 60)
        # The pages stand on black: a page is its texts and pictures.
        if lit < 150:
            fail('%s: the screen is black (%d of %d samples lit)' % (page, lit, len(picture)))
        if text < 40:
            fail('%s: no text on the page (%d bright samples)' % (page, text))
        if before and changed < 100:
            fail('%s: the page looks like the one before (%d samples changed)' % (page, changed))
        print('ok: %s (%d lit, %d bright, %d changed of %d samples)' % (page, lit, text, changed, len(picture)))
        before = picture
        open(step, 'w').close()
    wait_for('every page walked', 30)
finally:
    if proc.poll() is None:
        proc.terminate()
        try:
            proc.wait(10)
        except subprocess.TimeoutExpired:
            proc.kill()
    shutil.rmtree(work, ignore_errors=True)
