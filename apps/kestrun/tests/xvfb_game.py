# The real game on an X server of its own, as the xvfb scripts drive it: started with saves of
# its own, waited on through its log, played with xdotool's keys and the mouse or with the
# game's scripted pad (KESTRUN_TEST_PAD=stdin, platform/input/scripted_pad.h) on its standard
# input, and its screen captured with `xwd -root`. The scripts wait for log lines or for the
# picture to change, never for a fixed time alone: a loaded machine draws slowly.
import os
import runpy
import shutil
import subprocess
import sys
import tempfile
import time
import types

# The pad's buttons for the keys, by SDL's names.
PAD_BUTTONS = {'Up': 'dpup', 'Down': 'dpdown', 'Left': 'dpleft', 'Right': 'dpright', 'Return': 'a',
               'Escape': 'b'}


def load_converter(path):
    """The xwd-to-png script's functions (read_xwd, write_png): a script without a .py ending."""
    return types.SimpleNamespace(**runpy.run_path(path))


def interface_area(w, h):
    """Where the 640 x 480 interface lies on a screen of w x h pixels (left, top, width, height):
    the game shows its 4:3 picture whole and centred, with bars at the sides of a wider screen
    or above and below a taller one (the inverse of its window-to-interface mapping)."""
    if w * 480 > h * 640:
        width = (h * 640 + 240) // 480
        return (w - width) // 2, 0, width, h
    if w * 480 < h * 640:
        height = (w * 480 + 320) // 640
        return 0, (h - height) // 2, w, height
    return 0, 0, w, h


def to_screen(w, h, x, y):
    """An interface point on a screen of w x h pixels."""
    left, top, width, height = interface_area(w, h)
    return int(left + x * width / 640.0), int(top + y * height / 480.0)


def screen_box(w, h, box):
    """An interface box (x0, y0, x1, y1) on a screen of w x h pixels."""
    return to_screen(w, h, box[0], box[1]) + to_screen(w, h, box[2], box[3])


class Shot:
    """One `xwd -root` capture: its size and rows of RGB bytes."""

    def __init__(self, game, name):
        game.shots += 1
        path = '%s/%02d-%s.xwd' % (game.work, game.shots, name)
        with open(path, 'wb') as f:
            subprocess.run(['xwd', '-root', '-silent'], stdout=f, check=True, env=game.env)
        self.name = name
        self.w, self.h, self.rows = game.xwd.read_xwd(path)
        os.remove(path)
        if game.keep and (game.shots - 1) % game.keep_every == 0:
            os.makedirs(game.keep, exist_ok=True)
            game.xwd.write_png('%s/%02d-%s.png' % (game.keep, game.shots, name), self.w, self.h, self.rows)

    def pixel(self, x, y):
        row = self.rows[y]
        return row[3 * x], row[3 * x + 1], row[3 * x + 2]

    def count(self, box, test, step=2):
        """How many pixels of the box (x0, y0, x1, y1), sampled every step-th one, pass the test."""
        x0, y0, x1, y1 = self.clip(box)
        n, stride = 0, 3 * step
        for y in range(y0, y1, step):
            part = self.rows[y][3 * x0:3 * x1]
            n += sum(1 for p in zip(part[0::stride], part[1::stride], part[2::stride]) if test(*p))
        return n

    def region(self, box):
        x0, y0, x1, y1 = self.clip(box)
        return [bytes(self.rows[y][3 * x0:3 * x1]) for y in range(y0, y1)]

    def ui_box(self, box):
        """An interface box on this screen."""
        return screen_box(self.w, self.h, box)

    def clip(self, box):
        x0, y0, x1, y1 = box
        return max(x0, 0), max(y0, 0), min(x1, self.w), min(y1, self.h)


def changed(a, b, box):
    """How many pixels of the box differ between two pictures."""
    n = 0
    for x, y in zip(a.region(box), b.region(box)):
        if x != y:
            n += sum(1 for p, q in zip(zip(x[0::3], x[1::3], x[2::3]), zip(y[0::3], y[1::3], y[2::3])) if p != q)
    return n


class Game:
    """One run of the game. settings: lines for its registry (Kestrun.reg) before it starts; extra: a
    function of the run's folder giving more of its environment (files it names go in that folder);
    keep: a folder for the pictures, of which every keep_every-th is written there."""

    def __init__(self, program, converter=None, keep=None, pad=False, args=(), settings=(), extra=None,
                 keep_every=1):
        self.xwd = load_converter(converter) if converter else None
        self.keep, self.keep_every, self.use_pad, self.shots = keep, keep_every, pad, 0
        self.quiet_at = 0.0
        self.work = tempfile.mkdtemp()
        self.env = dict(os.environ, XDG_RUNTIME_DIR=self.work + '/runtime', XDG_CONFIG_HOME=self.work + '/config',
                        XDG_DATA_HOME=self.work + '/share', KESTRUN_TRACE='info', MESA_SHADER_CACHE_DISABLE='true',
                        SDL_VIDEODRIVER='x11', ALSOFT_DRIVERS='null')
        if pad:
            self.env['KESTRUN_TEST_PAD'] = 'stdin'
        if extra:
            self.env.update(extra(self.work))
        os.makedirs(self.env['XDG_RUNTIME_DIR'], exist_ok=True)
        if settings:
            os.makedirs(self.env['XDG_CONFIG_HOME'] + '/Zuv', exist_ok=True)
            open(self.env['XDG_CONFIG_HOME'] + '/Zuv/Kestrun.reg', 'w').write(''.join(s + '\n' for s in settings))
        self.program = program
        self.start(args)

    def start(self, args=(), run='game'):
        """Starts the program (again, on the same saves, with run naming its log)."""
        stem = '%s/%s' % (self.work, run)
        self.log_path, self.out_path = stem + '.log', stem + '.out'
        self.proc = subprocess.Popen([self.program] + list(args), env=self.env, stdout=open(self.out_path, 'w'),
                                     stderr=open(self.log_path, 'w'),
                                     stdin=subprocess.PIPE if self.use_pad else None)

    def log(self):
        # What a key did is read once its gap is over, as before a next key.
        self.settle()
        return open(self.log_path).read()

    def fail(self, why):
        print('FAIL: ' + why)
        print('--- game log')
        print(self.log()[-8000:])
        print('--- game output')
        print(open(self.out_path).read()[-2000:])
        self.stop(kill=True)
        sys.exit(1)

    def wait_for(self, text, seconds, count=1, output=False):
        """Until the log (or with output the standard output) holds the text count times."""
        path = self.out_path if output else self.log_path
        end = time.time() + seconds
        while time.time() < end:
            if open(path).read().count(text) >= count:
                return
            if self.proc.poll() is not None:
                self.fail('the game ended (%d) waiting for "%s"' % (self.proc.returncode, text))
            time.sleep(0.05)
        self.fail('no "%s" within %d s' % (text, seconds))

    def shot(self, name):
        self.settle()
        return Shot(self, name)

    def wait_until(self, name, test, seconds, why):
        """Captures until a picture passes the test; that picture. Fails with why after seconds."""
        end = time.time() + seconds
        while True:
            s = Shot(self, name)
            if test(s):
                return s
            if time.time() > end or self.proc.poll() is not None:
                self.fail('%s: %s' % (name, why(s) if callable(why) else why))
            time.sleep(0.1)

    def xdo(self, *args):
        self.settle()
        subprocess.run(['xdotool'] + list(args), check=True, env=self.env)

    def settle(self):
        """Waits out the gap the last key or button asked for before the next one, a picture
        taken or the log read: keys come that far apart, but a wait on the game after a key
        (wait_for, wait_until) needs no gap before it."""
        left = self.quiet_at - time.time()
        if left > 0:
            time.sleep(left)

    def pad(self, button, gap=0.12):
        # The pad's state is read once a frame: the press held for a frame, the release too.
        self.settle()
        for verb in ('press', 'release'):
            self.proc.stdin.write(('%s %s\n' % (verb, button)).encode())
            self.proc.stdin.flush()
            if verb == 'press':
                time.sleep(gap)
        self.quiet_at = time.time() + gap

    def key(self, *names, gap=0.15):
        """Keys by xdotool's names, or on a pad game the pad's buttons for them, gap apart."""
        for name in names:
            if self.use_pad:
                self.pad(PAD_BUTTONS[name])
                self.quiet_at += gap
            else:
                self.xdo('key', '--delay', '60', name)
                self.quiet_at = time.time() + gap

    def to_title(self, press=None, seconds=60):
        """From the start to the title as a player goes: press (Enter, or the pad's A, unless
        given) on the splash, and the start-up check's offer to load a saved profile answered No."""
        press = press or (lambda: self.key('Return'))
        self.wait_for('first frame presented', seconds)
        press()
        end, offers = time.time() + seconds, 0
        while 'the page Title shows' not in self.log():
            told = self.log().count('the page PopupTRC shows')
            if told > offers:
                offers = told
                self.key('Down')
                press()
            if time.time() > end or self.proc.poll() is not None:
                self.fail('no title within %d s' % seconds)
            time.sleep(0.1)

    def through_title(self, press=None, seconds=60):
        """From the start through the title to the main menu's first frame."""
        press = press or (lambda: self.key('Return'))
        since = self.log().count("the main menu's first frame drawn")
        self.to_title(press, seconds)
        end = time.time() + seconds
        # A press in the frame the title came in may come before it listens: again until the menu.
        while self.log().count("the main menu's first frame drawn") <= since:
            press()
            shown = time.time() + 3
            while time.time() < shown and self.log().count("the main menu's first frame drawn") <= since:
                if self.proc.poll() is not None:
                    self.fail('the game ended (%d) on the title' % self.proc.returncode)
                time.sleep(0.1)
            if time.time() > end:
                self.fail('no main menu within %d s of the title' % seconds)

    def wait_exit(self, seconds):
        try:
            return self.proc.wait(seconds)
        except subprocess.TimeoutExpired:
            self.fail('still running %d s after Quit' % seconds)

    def stop(self, kill=False):
        if self.proc.poll() is None:
            if kill:
                self.proc.kill()
            else:
                self.proc.terminate()
                try:
                    self.proc.wait(20)
                except subprocess.TimeoutExpired:
                    self.proc.kill()

    def close(self):
        self.stop(kill=True)
        shutil.rmtree(self.work, ignore_errors=True)
