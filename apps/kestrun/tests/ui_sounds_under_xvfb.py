#!/usr/bin/env python3
# The menus' sounds as a player hears them: the real game on an X server of its own (run under
# `xvfb-run`) mixes into OpenAL Soft's wave writer (a config of the run's own folder), and after
# each key the file written since holds sound, or stays silent where the move changes nothing.
# The menu music is turned down to nothing first on the audio options, as a player would, so
# that what is heard is the bank's sounds alone. The pointer moving onto another row of a hub is
# heard as a key is, and moving within a row or off the rows is silent.
#   ui_sounds_under_xvfb.py <kestrun>
import array
import math
import os
import subprocess
import sys
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xvfb_game import Game, to_screen  # noqa: E402

RATE = 22050
# 16-bit stereo frames in windows of 20 ms: silence is a level under QUIET, a sound one over HEARD.
WINDOW, QUIET, HEARD = RATE // 50, 20, 300


def wave_output(work):
    conf = work + '/alsoft.conf'
    with open(conf, 'w') as f:
        f.write('[general]\ndrivers = wave\nchannels = stereo\nsample-type = int16\nfrequency = %d\n'
                'output-limiter = false\ndither = false\n[wave]\nfile = %s/mix.wav\n' % (RATE, work))
    return {'ALSOFT_DRIVERS': 'wave', 'ALSOFT_CONF': conf}


game = Game(sys.argv[1], extra=wave_output)
wav = game.work + '/mix.wav'


def samples():
    """The mix written so far, as 16-bit samples (left and right in turn); the header's sizes are
    written only at the end, so the data chunk is found and read to the end of the file."""
    data = open(wav, 'rb').read()
    at = 12
    while at + 8 <= len(data):
        size = int.from_bytes(data[at + 4:at + 8], 'little')
        if data[at:at + 4] == b'data':
            body = data[at + 8:]
            return array.array('h', body[:len(body) // 4 * 4])
        at += 8 + size + (size & 1)
    return array.array('h')


def frames():
    return len(samples()) // 2


def loudest(begin, end):
    """The loudest 20 ms window's level between the two frames."""
    s = samples()
    end = min(end, len(s) // 2)
    best = 0.0
    for w in range(begin, end - WINDOW + 1, WINDOW):
        part = s[2 * w:2 * (w + WINDOW)]
        best = max(best, math.sqrt(sum(x * x for x in part) / len(part)))
    return best


def settle(why, seconds=8):
    """Until the last quarter second written is silent (a page's sounds of sliding in over)."""
    end = time.time() + seconds
    while True:
        n = frames()
        if n > RATE // 4 and loudest(n - RATE // 4, n) < QUIET:
            return n
        if time.time() > end:
            game.fail('%s: the mix is never silent (level %.0f): the menu music still plays?' %
                      (why, loudest(n - RATE // 4, n)))
        time.sleep(0.1)


def point(x, y):
    """The pointer to an interface point, as the mouse moves there."""
    out = subprocess.run(['xdotool', 'getdisplaygeometry'], env=game.env, capture_output=True, text=True,
                         check=True).stdout.split()
    game.xdo('mousemove', *[str(v) for v in to_screen(int(out[0]), int(out[1]), x, y)])


def move(key, heard, where, action=None):
    """A key (or the action named by it) and what follows it: sound (heard) or, for a move that
    changes nothing, silence for as long as a sound would take to come."""
    begin = settle('before %s on %s' % (key, where))
    if action:
        action()
    else:
        game.key(key, gap=0)
    end = time.time() + (4 if heard else 1.0)
    level = 0.0
    while time.time() < end:
        time.sleep(0.1)
        level = loudest(begin, frames())
        if heard and level > HEARD:
            break
    if heard and level <= HEARD:
        game.fail('%s on %s: no sound (loudest %.0f)' % (key, where, level))
    if not heard and level >= QUIET:
        game.fail('%s on %s: a sound where the move changes nothing (level %.0f)' % (key, where, level))
    print('ok: %s on %s: %s (level %.0f)' % (key, where, 'heard' if heard else 'silent', level))


try:
    game.through_title()
    # Options, then the audio options' last row, the menu music, down to nothing, kept.
    game.key('Up', 'Up', 'Up', 'Return')
    game.wait_for('the page Options takes its keys', 15)
    game.key('Down', 'Down', 'Return')
    game.wait_for('the page Audio Options takes its keys', 15)
    # The levels are the custom mix's: the mix's row steps to it, the last of the presets.
    game.key('Right', 'Right', 'Right', 'Right', gap=0.3)
    for _ in range(12):
        if 'is on the row Menu Music Setting' in game.log():
            break
        game.key('Down', gap=0.3)
    game.wait_for('is on the row Menu Music Setting', 5)
    game.key(*['Left'] * 21, gap=0.05)
    game.key('Return')
    game.wait_for('the page Options takes its keys', 15, count=2)
    # The options hub's rows are the engine's plain list; the main menu is a page of its own.
    move('Up', True, 'Options')
    move('Down', True, 'Options')
    # Its rows 40 apart from y 130; the pointer off them to start with.
    move('the pointer off the rows', False, 'Options', lambda: point(600, 30))
    move('the pointer onto the first row', True, 'Options', lambda: point(120, 130))
    move('the pointer within the row', False, 'Options', lambda: point(160, 133))
    move('the pointer onto the third row', True, 'Options', lambda: point(120, 210))
    move('the pointer off the rows', False, 'Options', lambda: point(600, 30))
    move('Escape', True, 'Options')
    game.wait_for('the page Main Menu shows', 15, count=2)
    move('Left', False, 'the main menu\'s Options row')
    move('Down', True, 'the main menu')
    move('Down', True, 'the main menu')
    move('Down', True, 'the main menu (to the track)')
    move('Right', True, 'the track')
    move('Left', True, 'the track')
    move('Up', True, 'the main menu')
    move('Up', True, 'the main menu (to Extras)')
    move('Return', True, 'Extras')
    game.wait_for('the page Extras takes its keys', 15)
    move('Escape', True, 'Extras')
    game.wait_for('the page Main Menu shows', 15, count=3)
    print('ok: every move heard, and the move that changes nothing silent')
finally:
    game.stop()
    game.close()
