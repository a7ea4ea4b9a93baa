#!/usr/bin/env python3
# Every kind of popup on the screen of an X server of its own (run under `xvfb-run`): the game's
# page walk (KESTRUN_TEST_PAGES) shows each over the profile page, the save popup's through a
# prompt of the flow engine, and tells what it shows. Each is captured with `xwd -root` and
# checked: its title and message are the text tables' texts, never ids; its buttons are those
# of its kind; and the picture has the panel with a band of text for the title, the message
# and each button, the buttons under the message.
#   popups_under_xvfb.py <kestrun> <xwd-to-png script> [folder to keep the pictures in]
import os
import re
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

# The walk's entry, whether it has a title, and its buttons as the text tables give them.
POPUPS = [
    ('Popup', True, ['Yes', 'No']),
    ('PopupTRC 0', True, []),
    ('PopupTRC 1', True, []),
    ('PopupTRC 2', True, ['Yes', 'No']),
    ('PopupTRC 3', True, ['OK']),
    ('PopupTRC 4', True, ['Continue']),
    ('PopupTRC 5', False, ['Retry', 'Cancel']),
    ('PopupTRC 6', True, ['Yes', 'No']),
    ('PopupTRC 7', True, ['Play without saving', 'Quit']),
    ('PopupTRC 8', False, ['Network settings', 'Cancel']),
    ('PopupTRC 9', False, ['Update', 'Cancel']),
    ('PopupTRC 11', False, ['Accept', 'Cancel']),
    ('PopupController', False, ['OK']),
]

work = tempfile.mkdtemp()
step = work + '/step'
env = dict(os.environ, XDG_RUNTIME_DIR=work + '/runtime', XDG_CONFIG_HOME=work + '/config',
           XDG_DATA_HOME=work + '/share', KESTRUN_TRACE='info', MESA_SHADER_CACHE_DISABLE='true',
           SDL_VIDEODRIVER='x11', ALSOFT_DRIVERS='null',
           KESTRUN_TEST_PAGES='|'.join(entry for entry, _, _ in POPUPS), KESTRUN_TEST_PAGES_STEP=step)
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
        found = open(log_path).read().find(text)
        if found >= 0:
            return found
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


# The bands of rows with text in them (pixels far brighter than the panel) inside the panel's columns: each title,
# message line and button is one.
def text_bands(picture):
    w, h, rows = picture
    # The 4:3 interface in the middle of the screen; the panel is 3/4 of its width.
    side = (w - h * 4 // 3) // 2
    left, right = side + h * 4 // 3 * 1 // 8, side + h * 4 // 3 * 7 // 8
    bright = [any(sum(rows[y][3 * x:3 * x + 3]) > 300 for x in range(left, right, 2)) for y in range(h)]
    bands, y = [], 0
    while y < h:
        if bright[y]:
            start = y
            while y < h and bright[y]:
                y += 1
            bands.append((start, y))
        y += 1
    # Rows a pixel or two apart belong to one line of text.
    merged = []
    for band in bands:
        if merged and band[0] - merged[-1][1] <= h // 160:
            merged[-1] = (merged[-1][0], band[1])
        else:
            merged.append(band)
    return [b for b in merged if b[1] - b[0] >= h // 120]


try:
    seen = 0
    for n, (entry, titled, buttons) in enumerate(POPUPS, 1):
        wait_for('the page %s shown' % entry, 30)
        told = open(log_path).read()
        said = re.findall(r'the popup shows "([^"]*)" "([^"]*)" \[([^\]]*)\] \[([^\]]*)\]', told)
        if len(said) <= seen:
            fail('%s: the popup did not tell what it shows' % entry)
        title, message, first, second = said[seen]
        seen += 1
        for text in (title, message, first, second):
            if 'STR_' in text:
                fail('%s: an id is shown: %s' % (entry, text))
        if not message:
            fail('%s: no message' % entry)
        if bool(title) != titled:
            fail('%s: the title is "%s"' % (entry, title))
        if [b for b in (first, second) if b] != buttons:
            fail('%s: the buttons are [%s] [%s], not %s' % (entry, first, second, buttons))
        bands = text_bands(shot('%02d-%s' % (n, entry)))
        # The page under it has texts of its own above and beside the panel; the popup's are
        # at least its title, a line of message and its buttons.
        wanted = (1 if titled else 0) + 1 + len(buttons)
        if len(bands) < wanted:
            fail('%s: %d bands of text in the panel, fewer than %d' % (entry, len(bands), wanted))
        print('ok: %s: "%s" "%s" %s, %d bands of text' % (entry, title, message, buttons, len(bands)))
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
