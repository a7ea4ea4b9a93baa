#!/usr/bin/env python3
# menu_figures.py [build dir]: the menu's figures on this machine, run by hand on a virtual X
# server at 1024x768 (the software renderer):
#   xvfb-run -a -s "-screen 0 1024x768x24" bench/menu_figures.py build/dev
# The real game is driven through its menu by the pad of its test hook (KESTRUN_TEST_PAD=stdin)
# and leaves its races with Esc (xdotool); the times are those at which the game's log tells
# of each step:
# - from launch to the first frame drawn (the splash, after the front end's own five-second
#   loading screen) and to the main menu's first frame (A pressed as soon as the splash shows),
#   best and median of three launches after one that warms the driver's shader cache;
# - the menu's frame rate (the front end tells it every 150 frames) and the game's peak
#   resident memory in the menu before any race, with what it is made of: the resident pages
#   by mapping (the GL driver's code, the other libraries, the heap and other private memory,
#   shared images) and the game's own figures at the front end's load (the heap in use and
#   free, blocks mapped on their own);
# - from the press of A on Start to the race's first frame, for each of ten races on the
#   valley (the first after launch, then nine more after a round trip each: the race left
#   through its pause menu), the resident memory two seconds into each of them, and the game's
#   own figures each time the menu is back (the heap, the device's textures and buffers, the
#   sounds' PCM, the archives).
# The machine's load comes first: a loaded machine gives slower figures.
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, 'build', 'test'))
game = os.path.join(build, 'apps', 'kestrun', 'kestrun')
if 'DISPLAY' not in os.environ:
    sys.exit('run it on an X server: xvfb-run -a -s "-screen 0 1024x768x24" %s' % ' '.join(sys.argv))
work = tempfile.mkdtemp()
env = dict(os.environ, XDG_RUNTIME_DIR=work + '/runtime', XDG_CONFIG_HOME=work + '/config',
           XDG_DATA_HOME=work + '/share', KESTRUN_TRACE='debug', KESTRUN_TEST_PAD='stdin',
           MESA_SHADER_CACHE_DIR=work + '/shader-cache', SDL_VIDEODRIVER='x11', ALSOFT_DRIVERS='null')
os.makedirs(env['XDG_RUNTIME_DIR'])
print('== load:', open('/proc/loadavg').read().strip())


games = []
# Races from the menu, each left through the pause menu back to it.
Trips = 10


class Game:
    def __init__(self):
        games.append(self)
        self.log_path = work + '/game.log'
        self.start = time.monotonic()
        self.proc = subprocess.Popen([game], env=env, stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                                     stderr=open(self.log_path, 'w'))
        self.read = 0
        self.lines = []  # (time seen, line)

    def poll(self):
        with open(self.log_path) as f:
            f.seek(self.read)
            text = f.read()
        # Only whole lines; the rest is read again.
        end = text.rfind('\n') + 1
        self.read += len(text[:end].encode())
        now = time.monotonic()
        self.lines += [(now, line) for line in text[:end].splitlines()]

    # The time (since launch) the n-th line with the text was seen, waiting for it.
    def wait(self, text, count=1, seconds=30):
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            self.poll()
            seen = [t for t, line in self.lines if text in line]
            if len(seen) >= count:
                return seen[count - 1] - self.start
            if self.proc.poll() is not None:
                sys.exit('the game ended waiting for "%s"' % text)
            time.sleep(0.002)
        sys.exit('no "%s" within %d s' % (text, seconds))

    def pad(self, button):
        for verb in ('press', 'release'):
            self.proc.stdin.write(('%s %s\n' % (verb, button)).encode())
            self.proc.stdin.flush()
            time.sleep(0.1)

    # A pressed from the splash until the main menu's first frame: a press in the frame the
    # splash or the title came in may come before it listens. The time of the menu's frame.
    def to_menu(self, seconds=30):
        end = time.monotonic() + seconds
        since = self.count("the main menu's first frame drawn")
        while time.monotonic() < end:
            self.pad('a')
            shown = time.monotonic() + 1.5
            while time.monotonic() < shown:
                if self.count("the main menu's first frame drawn") > since:
                    return self.wait("the main menu's first frame drawn", count=since + 1)
                time.sleep(0.01)
        sys.exit('no main menu within %d s of the splash' % seconds)

    def count(self, text):
        self.poll()
        return sum(1 for _, line in self.lines if text in line)

    def memory(self, field):
        for line in open('/proc/%d/status' % self.proc.pid):
            if line.startswith(field + ':'):
                return int(line.split()[1]) / 1024.0
        return 0.0

    # The resident set by kind of mapping, in MiB.
    def mappings(self):
        kinds = {}
        name = None
        for line in open('/proc/%d/smaps' % self.proc.pid):
            fields = line.split()
            if re.match(r'^[0-9a-f]+-[0-9a-f]+ ', line):
                path = fields[5] if len(fields) > 5 else ''
                base = os.path.basename(path)
                if base.startswith(('libLLVM', 'swrast_dri', 'libgallium', 'libGLX_mesa', 'libglapi')):
                    name = 'GL driver code'
                elif path.startswith('/SYSV') or 'rw-s' in fields[1]:
                    name = 'shared (window image)'
                elif path.startswith('/'):
                    name = 'other libraries and the program'
                else:
                    name = 'heap and private'
            elif fields[0] == 'Rss:':
                kinds[name] = kinds.get(name, 0.0) + int(fields[1]) / 1024.0
        return kinds

    def end(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()


def best_median(values):
    return 'best %.0f ms, median %.0f ms' % (min(values) * 1000, statistics.median(values) * 1000)


try:
    print('== launch to the first frame drawn and to the main menu\'s first frame')
    firsts, menus = [], []
    for run in range(4):
        g = Game()
        first = g.wait('first frame presented')
        menu = g.to_menu()
        g.end()
        if run:  # the first warms the shader cache
            firsts.append(first)
            menus.append(menu)
    print('first frame drawn (the splash, after the 5 s loading screen): ' + best_median(firsts))
    print('the main menu\'s first frame (A pressed at the splash):       ' + best_median(menus))

    g = Game()
    g.wait('first frame presented')
    g.to_menu()
    print('== the menu')
    time.sleep(6)
    g.poll()
    rates = [int(m.group(1)) for _, line in g.lines for m in [re.search(r'150 frames in (\d+) ms', line)] if m]
    if rates:
        print('frame rate: %.1f frames/s (%s ms for 150 frames)' % (150000.0 / statistics.median(rates),
                                                                     ', '.join(map(str, rates))))
    print('peak resident memory in the menu, before any race: %.1f MiB' % g.memory('VmHWM'))
    print('  resident now by mapping: ' + ', '.join('%s %.1f' % (k, v) for k, v in
                                                    sorted(g.mappings().items(), key=lambda kv: -kv[1])))
    told = [line for _, line in g.lines if 'memory with the front end loaded' in line]
    if told:
        print('  the game at the front end\'s load: ' + told[-1].split('loaded: ', 1)[1])
    print('== from A on Start to the race\'s first frame (valley, the buggy), its resident memory, and ten '
          'round trips (the race left by its pause menu: Quit, Yes)')
    rss = []
    for race in range(Trips):
        # Down to Start (row 4), by the rows the menu tells.
        time.sleep(0.5)
        for _ in range(12):
            g.poll()
            rows = [line for _, line in g.lines if 'the main menu on row ' in line]
            if rows and rows[-1].rstrip().endswith('row 4'):
                break
            g.pad('dpdown')
            time.sleep(0.3)
        time.sleep(0.3)
        g.poll()
        pressed = time.monotonic() - g.start
        g.pad('a')
        started = g.wait('race started from the menu', count=race + 1)
        drawn = g.wait("the race's first frame drawn", count=race + 1)
        time.sleep(2)
        rss.append(g.memory('VmRSS'))
        print('race %d: %.0f ms from A (%.0f ms once the menu\'s rows are out), resident %.1f MiB' %
              (race + 1, (drawn - pressed) * 1000, (drawn - started) * 1000, rss[-1]))
        # Up wraps round from the pause menu's first line to its last, Quit; its question opens
        # on No. Each page is waited for before its buttons.
        g.pad('start')
        g.wait('the race paused', count=race + 1)
        g.wait('the page Pause Main Activity takes its keys', count=race + 1)
        g.pad('dpup')
        time.sleep(0.15)
        g.pad('a')
        g.wait('the page Popup takes its keys', count=race + 1)
        g.pad('dpup')
        time.sleep(0.3)
        g.pad('a')
        g.wait('back to the menu', count=race + 1)
        g.wait("the main menu's first frame drawn", count=race + 2)
        g.wait('memory with the front end loaded', count=race + 2)
        told = [line for _, line in g.lines if 'memory with the front end loaded' in line][-1]
        print('  back in the menu: ' + told.split('loaded: ', 1)[1])
    print('after %d round trips: %+.1f MiB resident against the first race (%+.1f against the second); '
          'peak resident %.1f MiB' % (Trips - 1, rss[-1] - rss[0], rss[-1] - rss[1], g.memory('VmHWM')))
    g.end()
finally:
    # A run cut short leaves no game behind.
    for g in games:
        g.end()
    shutil.rmtree(work, ignore_errors=True)
