#!/usr/bin/env python3
# A LAN race from the menus alone, two games on one private network, each on an X server of
# its own: the host goes Multiplayer, LAN, Host a Game, through the event's pages to its lobby;
# the other finds the game on the game list and joins it; the host launches the race, and both
# race it (their computer drivers, the clock in time lapse) to its results, the same table on
# both. Each page on the way is captured and checked: lit, with text, no raw text id.
#   lan_menus_under_xvfb.py <kestrun> <xwd-to-png script> [pictures folder]
# Run by lan_menus.sh, which gives the host's X server in KESTRUN_HOST_DISPLAY and
# KESTRUN_HOST_XAUTHORITY (the joiner's is DISPLAY), on a network namespace of the test's own.
import os
import sys
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xvfb_game import Game  # noqa: E402

program, converter = sys.argv[1], sys.argv[2]
keep = sys.argv[3] if len(sys.argv) > 3 else None
ARGS = ['--front-end', '--ai-player', '--time-lapse', '20']
host_screen = {'DISPLAY': os.environ['KESTRUN_HOST_DISPLAY'], 'XAUTHORITY': os.environ['KESTRUN_HOST_XAUTHORITY']}
host = Game(program, converter, keep and keep + '/host', args=ARGS, extra=lambda _: host_screen)
joiner = Game(program, converter, keep and keep + '/joiner', args=ARGS)
games = [host, joiner]
checked = 0


def fail(why):
    for g, name in ((host, 'host'), (joiner, 'joiner')):
        print('--- the %s\'s log' % name)
        print('\n'.join(l for l in g.log().splitlines() if ' on row ' not in l and ' on the row ' not in l)[-5000:])
        print('--- the %s\'s output' % name)
        print(open(g.out_path).read()[-1500:])
    for g in games:
        g.close()
    print('FAIL: ' + why)
    sys.exit(1)


def lines(g, text):
    return [l for l in g.log().splitlines() if text in l]


def wait_for(g, text, seconds, count=1, output=False):
    end = time.time() + seconds
    while time.time() < end:
        if (open(g.out_path).read() if output else g.log()).count(text) >= count:
            return
        if g.proc.poll() is not None:
            fail('a game ended (%d) waiting for "%s"' % (g.proc.returncode, text))
        time.sleep(0.1)
    fail('no "%s" within %d s' % (text, seconds))


def check(g, page, name):
    """The page as drawn once it shows: lit, with text on it and no raw text id."""
    global checked
    texts = lines(g, 'the page %s shows: ' % page)[-1].split(' shows: ', 1)[1]
    if 'STR_' in texts:
        fail('%s: a raw text id is shown: %s' % (page, texts))

    def drawn(s):
        p = [s.pixel(x, y) for y in range(0, s.h, 4) for x in range(0, s.w, 4)]
        s.report = (sum(1 for r, gr, b in p if r + gr + b > 60), sum(1 for r, gr, b in p if r + gr + b > 500))
        return s.report[0] > 150 and s.report[1] > 40

    g.wait_until(name, drawn, 20, lambda s: '%s not drawn (%d lit, %d bright)' % ((page,) + s.report))
    checked += 1
    print('ok: %s: %s' % (page, texts))
    return texts


def go(g, page, keys, name):
    """The keys pressed; the page they lead to waited for, its keys taken, and checked."""
    shown = len(lines(g, 'the page %s shows: ' % page))
    ready = len(lines(g, 'the page %s takes its keys' % page))
    g.key(*keys)
    wait_for(g, 'the page %s shows: ' % page, 40, count=shown + 1)
    wait_for(g, 'the page %s takes its keys' % page, 40, count=ready + 1)
    time.sleep(0.5)
    return check(g, page, name)


def row(g, page, name):
    """Down (or Up, at the list's end) until the page says it is on the row of that name."""
    tag = 'the page %s is on the row ' % page
    key, last = 'Down', None
    for _ in range(30):
        now = lines(g, tag)
        if now and now[-1].endswith(tag + name):
            return
        g.key(key)
        end = time.time() + 3
        while time.time() < end and len(lines(g, tag)) == len(now):
            time.sleep(0.05)
        after = lines(g, tag)
        if len(after) > len(now) and after[-1] == last:
            key = 'Up' if key == 'Down' else 'Down'
        last = after[-1] if after else None
    fail('%s: no row %s' % (page, name))


def to_lan(g, who):
    for _ in range(40):
        at = lines(g, 'the main menu on row ')
        now = int(at[-1].rsplit(' ', 1)[1]) if at else 0
        if now == 7:
            break
        n = len(at)
        g.key('Down' if now < 7 else 'Up')
        end = time.time() + 10
        while time.time() < end and len(lines(g, 'the main menu on row ')) == n:
            time.sleep(0.05)
    go(g, 'Multiplayer Type', ['Return'], who + '-multiplayer')
    row(g, 'Multiplayer Type', 'LAN')
    go(g, 'Lan Main', ['Return'], who + '-lan')


def results(g):
    out = open(g.out_path).read()
    start = out.find('Race 1 on ')
    end = out.find('  lap record', start)
    return out[start:end if end >= 0 else len(out)] if start >= 0 else ''


try:
    # Both to the main menu first: a title left alone goes on to the attract mode.
    for g in games:
        g.through_title()
    # The host's route: its players, its rider, the event's kind and options, its lobby.
    to_lan(host, 'host')
    row(host, 'Lan Main', 'Host')
    go(host, 'Network Event Preferences LAN', ['Return'], 'host-preferences')
    row(host, 'Network Event Preferences LAN', 'Continue')
    go(host, 'Network Player Options', ['Return'], 'host-player')
    row(host, 'Network Player Options', 'Continue')
    go(host, 'Network Event Type', ['Return'], 'host-event-type')
    go(host, 'Network Event Options', ['Return'], 'host-event-options')
    row(host, 'Network Event Options', 'Continue')
    go(host, 'Network Lobby Host', ['Return'], 'host-lobby')
    # The joiner finds it on the game list and joins.
    to_lan(joiner, 'joiner')
    row(joiner, 'Lan Main', 'Search')
    searched = len(lines(joiner, 'the search for games ended'))
    go(joiner, 'Network Game List', ['Return'], 'joiner-game-list')
    wait_for(joiner, 'the search for games ended', 30, count=searched + 1)
    if not lines(joiner, 'the search for games ended')[-1].endswith(': 1 found'):
        fail('the game list did not find the host: %s' % lines(joiner, 'the search for games ended')[-1])
    time.sleep(1.0)
    check(joiner, 'Network Game List', 'joiner-game-found')
    go(joiner, 'Network Player Options', ['Return'], 'joiner-player')
    row(joiner, 'Network Player Options', 'Continue')
    go(joiner, 'Network Lobby Client', ['Return'], 'joiner-lobby')
    # The host launches once the joiner is in its lobby; both race to their results.
    time.sleep(2.0)
    host.shot('host-lobby-joined')
    # Launch asks first, No chosen: Yes.
    go(host, 'Popup', ['Return'], 'host-launch-question')
    moved = len(lines(host, 'the page Popup is on the row '))
    host.key('Up')
    wait_for(host, 'the page Popup is on the row ', 10, count=moved + 1)
    host.key('Return')
    for g in games:
        wait_for(g, 'race started from the lobby', 60)
    for g in games:
        wait_for(g, 'Race 1 on ', 240, output=True)
    # The results page over the race, before the computer-driven player leaves it.
    for g, who in ((host, 'host'), (joiner, 'joiner')):
        s = g.shot(who + '-results')
        p = [s.pixel(x, y) for y in range(0, s.h, 4) for x in range(0, s.w, 4)]
        if sum(1 for r, gr, b in p if r + gr + b > 500) < 40:
            fail('the %s\'s results are not drawn' % who)
    tables = [results(g) for g in games]
    if not tables[0] or tables[0] != tables[1]:
        fail('the results differ:\n%s\nagainst the host\'s\n%s' % (tables[1], tables[0]))
    if ', 2 laps' not in tables[0] or tables[0].count('Player') != 2:
        fail('not the race of the lobby, two players and two laps:\n%s' % tables[0])
    print(tables[0])
    print('ok: a LAN race from the menus, %d pages checked, the same results on both games' % checked)
finally:
    for g in games:
        g.close()
