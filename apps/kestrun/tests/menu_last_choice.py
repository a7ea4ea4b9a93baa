#!/usr/bin/env python3
# The menu's last choice kept between runs, played on an X server of its own (run under
# `xvfb-run`): the first run steps the track to the arena and starts its race from the menu,
# leaves it and quits; the second run, on the same saves, opens the menu on the arena.
#   menu_last_choice.py <kestrun>
import os
import shutil
import subprocess
import sys
import tempfile
import time

game = sys.argv[1]
work = tempfile.mkdtemp()
env = dict(os.environ, XDG_RUNTIME_DIR=work + '/runtime', XDG_CONFIG_HOME=work + '/config',
           XDG_DATA_HOME=work + '/share', KESTRUN_TRACE='info', MESA_SHADER_CACHE_DISABLE='true',
           SDL_VIDEODRIVER='x11', ALSOFT_DRIVERS='null')
os.makedirs(env['XDG_RUNTIME_DIR'])
proc = None


def fail(why, log):
    print('FAIL: ' + why)
    print(open(log).read())
    if proc and proc.poll() is None:
        proc.kill()
    sys.exit(1)


def wait_for(text, seconds, log, count=1):
    end = time.time() + seconds
    while time.time() < end:
        if open(log).read().count(text) >= count:
            return
        if proc.poll() is not None:
            fail('the game ended (%d) waiting for "%s"' % (proc.returncode, text), log)
        time.sleep(0.1)
    fail('no "%s" within %d s' % (text, seconds), log)


def key(*names):
    for name in names:
        subprocess.run(['xdotool', 'key', '--delay', '60', name], check=True, env=env)
        time.sleep(0.15)


def start(run):
    global proc
    log = '%s/%s.log' % (work, run)
    proc = subprocess.Popen([game], env=env, stdout=open('%s/%s.out' % (work, run), 'w'), stderr=open(log, 'w'))
    wait_for('first frame presented', 40, log)
    time.sleep(0.5)
    # Enter goes on from the splash to the menu.
    key('Return')
    time.sleep(1.0)
    return log


def quit_game(log):
    # Up wraps from the first row to Quit.
    key('Up', 'Return')
    try:
        code = proc.wait(15)
    except subprocess.TimeoutExpired:
        fail('still running 15 s after Quit', log)
    if code != 0:
        fail('ended with %d after Quit' % code, log)


try:
    log = start('first')
    if 'the menu opens on' in open(log).read():
        fail('a fresh start opened on a kept choice', log)
    # The track steps on to the arena; down to Start.
    key('Right', 'Down', 'Down', 'Down', 'Down', 'Return')
    wait_for('[Track] info: Arena:', 30, log)
    wait_for('[Save] info: the profile saved', 10, log)
    time.sleep(1.0)
    # Esc opens the pause menu over the race: Quit, then Yes (the question opens on No).
    key('Escape')
    wait_for('the race paused', 15, log)
    # The pause menu and its question are drawn slowly on a slow machine.
    time.sleep(1.5)
    key('Down', 'Down', 'Return')
    time.sleep(1.5)
    key('Up', 'Return')
    wait_for('back to the menu', 30, log)
    time.sleep(1.0)
    quit_game(log)

    log = start('second')
    wait_for('the menu opens on Arena', 5, log)
    quit_game(log)
    print('ok: the second run opened the menu on the arena chosen in the first')
finally:
    if proc and proc.poll() is None:
        proc.kill()
    shutil.rmtree(work, ignore_errors=True)
