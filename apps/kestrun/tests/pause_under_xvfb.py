#!/usr/bin/env python3
# Pauses a race in the real game on an X server of its own (run under `xvfb-run` at 1024x768):
# from the menu into a race, Esc opens the pause menu and the race stands still under it (the
# picture outside the menu and the lap time do not change), Esc resumes it; the pad's Start
# (the game's scripted pad on standard input) pauses it again, Restart and Yes run the race
# from the grid, then Quit and Yes go back to the menu. The screen is captured with
# `xwd -root` at each step.
#   pause_under_xvfb.py <kestrun> <xwd-to-png script> [folder to keep the pictures in]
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

work = tempfile.mkdtemp()
env = dict(os.environ, XDG_RUNTIME_DIR=work + '/runtime', XDG_CONFIG_HOME=work + '/config',
           XDG_DATA_HOME=work + '/share', KESTRUN_TRACE='info', MESA_SHADER_CACHE_DISABLE='true',
           SDL_VIDEODRIVER='x11', ALSOFT_DRIVERS='null', KESTRUN_TEST_PAD='stdin')
os.makedirs(env['XDG_RUNTIME_DIR'])
# The picture at the screen's own size.
os.makedirs(env['XDG_CONFIG_HOME'] + '/Zuv')
open(env['XDG_CONFIG_HOME'] + '/Zuv/Kestrun.reg', 'w').write('Settings\\Display\\Resolution=dword:2\n')
log_path, out_path = work + '/game.log', work + '/game.out'
proc = subprocess.Popen([game], env=env, stdout=open(out_path, 'w'), stderr=open(log_path, 'w'),
                        stdin=subprocess.PIPE)
shots = 0


def fail(why):
    print('FAIL: ' + why)
    print('--- game log')
    print(open(log_path).read()[-8000:])
    if proc.poll() is None:
        proc.kill()
    sys.exit(1)


def wait_for(text, seconds, count=1):
    end = time.time() + seconds
    while time.time() < end:
        if open(log_path).read().count(text) >= count:
            return
        if proc.poll() is not None:
            fail('the game ended (%d) waiting for "%s"' % (proc.returncode, text))
        time.sleep(0.1)
    fail('no "%s" within %d s' % (text, seconds))


def xdo(*args):
    subprocess.run(['xdotool'] + list(args), check=True, env=env)


def key(*names):
    for name in names:
        xdo('key', '--delay', '60', name)
        time.sleep(0.25)


def pad(button):
    for verb in ('press', 'release'):
        proc.stdin.write(('%s %s\n' % (verb, button)).encode())
        proc.stdin.flush()
        time.sleep(0.15)


class Shot:
    def __init__(self, name):
        global shots
        shots += 1
        path = '%s/%02d-%s.xwd' % (work, shots, name)
        with open(path, 'wb') as f:
            subprocess.run(['xwd', '-root', '-silent'], stdout=f, check=True, env=env)
        self.w, self.h, self.rows = xwd.read_xwd(path)
        os.remove(path)
        if keep:
            os.makedirs(keep, exist_ok=True)
            xwd.write_png('%s/%02d-%s.png' % (keep, shots, name), self.w, self.h, self.rows)

    def pixel(self, x, y):
        row = self.rows[y]
        return row[3 * x], row[3 * x + 1], row[3 * x + 2]

    def count(self, box, test):
        x0, y0, x1, y1 = box
        return sum(1 for y in range(y0, y1, 2) for x in range(x0, x1, 2) if test(*self.pixel(x, y)))

    def region(self, box):
        x0, y0, x1, y1 = box
        return [bytes(self.rows[y][3 * x0:3 * x1]) for y in range(y0, y1)]


# The interface is 640 x 480 on the 1024 x 768 screen; the pause menu's lines from x 420, y 240
# to 440 of the interface: its box on the screen, and the race's picture left of it.
MENU = (660, 380, 1000, 700)
RACE = (0, 120, 640, 768)
# The running lap time, top left of the HUD.
LAP_TIME = (0, 0, 400, 110)


def hot(r, g, b):
    return r > 200 and 150 < g < 230 and b < 110


def menu_shown(s):
    return s.count(MENU, hot) > 20


def changed(a, b, box):
    """How many pixels of the box differ between two pictures."""
    return sum(1 for x, y in zip(a.region(box), b.region(box)) for i in range(0, len(x), 3) if x[i:i + 3] != y[i:i + 3])


def paused_picture(name):
    wait_for('the race paused under Pause Main Activity', 10, count=pauses)
    time.sleep(1.0)
    first = Shot(name)
    time.sleep(1.5)
    later = Shot(name + '-later')
    if not menu_shown(later):
        fail('%s: no pause menu on the screen' % name)
    for what, box in (('the race', RACE), ('the lap time', LAP_TIME)):
        pixels = changed(first, later, box)
        print('%s: %s: %d pixels changed' % (name, what, pixels))
        if pixels:
            fail('%s: %s moved while paused (%d pixels changed)' % (name, what, pixels))
    return later


def running_picture(name):
    time.sleep(1.0)
    first = Shot(name)
    time.sleep(1.0)
    later = Shot(name + '-later')
    if menu_shown(later):
        fail('%s: the pause menu is still up' % name)
    if changed(first, later, RACE) < 500:
        fail('%s: the race does not move' % name)


pauses = 0
try:
    wait_for('scripted pad on standard input', 30)
    wait_for('first frame presented', 30)
    time.sleep(0.5)
    xdo('mousemove', '512', '384')
    xdo('click', '1')
    time.sleep(1.0)
    # Down to Start, Enter: the race.
    key('Down', 'Down', 'Down', 'Down', 'Return')
    wait_for("the race's first frame drawn", 60)
    running_picture('race')
    # Esc pauses; the race and its clock stand still under the menu; Esc resumes.
    xdo('key', 'Escape')
    pauses += 1
    paused_picture('paused-by-esc')
    xdo('key', 'Escape')
    wait_for('the race resumed', 5, count=1)
    running_picture('resumed')
    # P pauses too; P resumes.
    xdo('key', 'p')
    pauses += 1
    paused_picture('paused-by-p')
    xdo('key', 'p')
    wait_for('the race resumed', 5, count=2)
    running_picture('resumed-after-p')
    # The pad's Start pauses; Restart, then Yes (the question opens on No).
    pad('start')
    pauses += 1
    paused_picture('paused-by-start')
    key('Down', 'Return')
    time.sleep(0.5)
    Shot('restart-question')
    key('Up', 'Return')
    wait_for('the race again from the grid', 5)
    running_picture('restarted')
    # Quit, then No: the pause menu again; Quit, then Yes: the menu.
    xdo('key', 'Escape')
    pauses += 1
    paused_picture('paused-to-quit')
    key('Down', 'Down', 'Return')
    time.sleep(0.5)
    Shot('quit-question')
    key('Return')
    time.sleep(0.5)
    if not menu_shown(Shot('no-to-quit')):
        fail('no-to-quit: the pause menu did not come back')
    key('Return', 'Up', 'Return')
    wait_for('back to the menu', 10)
    time.sleep(2.0)
    Shot('menu')
    xdo('key', 'Escape')
    proc.terminate()
    proc.wait(20)
except subprocess.CalledProcessError as e:
    fail(str(e))
finally:
    if proc.poll() is None:
        proc.kill()
shutil.rmtree(work, ignore_errors=True)
print('ok: %d pictures, paused by Esc, P and the pad, restarted and quit' % shots)
