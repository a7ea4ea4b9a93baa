#!/usr/bin/env python3
# A LAN race from the menus alone, two games on one private network, each on an X server of
# its own: the host goes Multiplayer, LAN, Host a Game, through the event's pages to its lobby;
# the other finds the host on the game list and goes back, then types on Direct Connect's
# keyboard an address that does not parse and a port out of range, each refused with its
# warning, then the address both games share, which finds the host, and joins it; the host
# launches the race, and both
# race it (their computer drivers, the clock in time lapse) to its results, the same table on
# both, and both come back to the lobby of the same game, where the joiner's Back asks whether
# to leave it. Each page on the way is captured and
# checked: lit, with text, no raw text id.
#   lan_menus_under_xvfb.py <kestrun> <xwd-to-png script> [pictures folder]
# Run by lan_menus.sh, which gives the host's X server in KESTRUN_HOST_DISPLAY and
# KESTRUN_HOST_XAUTHORITY (the joiner's is DISPLAY), on a network namespace of the test's own.
import os
import sys
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from menu_pair import Pair  # noqa: E402
from xvfb_game import Game  # noqa: E402

program, converter = sys.argv[1], sys.argv[2]
keep = sys.argv[3] if len(sys.argv) > 3 else None
ARGS = ['--front-end', '--ai-player', '--time-lapse', '20']
host_screen = {'DISPLAY': os.environ['KESTRUN_HOST_DISPLAY'], 'XAUTHORITY': os.environ['KESTRUN_HOST_XAUTHORITY']}
host = Game(program, converter, keep and keep + '/host', args=ARGS, extra=lambda _: host_screen)
joiner = Game(program, converter, keep and keep + '/joiner', args=ARGS)
games = [host, joiner]
pair = Pair(games, {id(host): 'host', id(joiner): 'joiner'})
fail, lines, wait_for, check, go, row = pair.fail, pair.lines, pair.wait_for, pair.check, pair.go, pair.row
results = pair.results


def type_host(g, text, page, name, texts=()):
    """On the number keyboard: what it holds erased, the text typed on the PC's keyboard, then
    the keyboard's Done (the last key of its last row); the page that follows checked."""
    for _ in range(24):
        g.xdo('key', 'BackSpace')
    g.xdo('type', '--delay', '60', text)
    time.sleep(0.3)
    return go(g, page, ['Down', 'Left', 'Return'], name, texts)


CARS = ['Buggy', 'Monster truck', 'Baja truck', 'Golf cart', 'Sand rail']


def every_car_listed(shown, who):
    """The game's vehicle lines, below its "Vehicles" label, name each of our five cars."""
    at = shown.index('Vehicles') + 1 if 'Vehicles' in shown else len(shown)
    listed = ', '.join(shown[at:]).split(', ')
    missing = [c for c in CARS if c not in listed]
    if missing:
        fail('the %s\'s lobby leaves %s out of the game\'s vehicles: %s' % (who, ', '.join(missing), ' | '.join(shown)))


def to_lan(g, who):
    pair.main_menu_row(g, 7)
    go(g, 'Multiplayer Type', ['Return'], who + '-multiplayer')
    row(g, 'Multiplayer Type', 'LAN')
    go(g, 'Lan Main', ['Return'], who + '-lan')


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
    shown = go(host, 'Network Lobby Host', ['Return'], 'host-lobby').split(' | ')
    # The game's and the riders' vehicles by name: our font has no icon glyphs for their codes.
    at = shown.index('Vehicles') + 1 if 'Vehicles' in shown else len(shown)
    if at >= len(shown) or not any(c.isalpha() for c in shown[at]) or any(t.isdigit() for t in shown):
        fail('the lobby does not name the vehicles: %s' % ' | '.join(shown))
    # The game allows the vehicles our riders race: cars, no bikes.
    if 'Buggy' not in shown[at] or 'bike' in ' '.join(shown):
        fail('the lobby allows other vehicles than ours: %s' % ' | '.join(shown))
    every_car_listed(shown, 'host')
    # The game list finds the host; back, and on Direct Connect's keyboard text that is no
    # address, then a port out of range, each refused on a warning over the keyboard; then the
    # address, which finds the game.
    to_lan(joiner, 'joiner')
    row(joiner, 'Lan Main', 'Search')
    pair.game_list(joiner, 'joiner-game-list', 'the host')
    time.sleep(1.0)
    check(joiner, 'Network Game List', 'joiner-game-found')
    pair.back_to(joiner, 'Lan Main', ['Escape'], 'joiner-lan-again')
    row(joiner, 'Lan Main', 'DirectConnect')
    go(joiner, 'Network Session Name', ['Return'], 'joiner-direct-connect', texts=['Connect to an address'])
    for typed, said, name in (('10.78.0.300', 'four numbers', 'joiner-bad-address'),
                              ('10.78.0.1:70000', '65535', 'joiner-bad-port')):
        type_host(joiner, typed, 'Popup', name, texts=[said])
        pair.back_to(joiner, 'Network Session Name', ['Return'], name + '-back')
    type_host(joiner, '10.78.0.1', 'Network Player Options', 'joiner-player')
    # The address alone is asked at the usual discovery port, where the host answers.
    searched = lines(joiner, 'the search for games goes to ')
    if not searched or not searched[-1].endswith(' goes to 10.78.0.1:11001'):
        fail('the typed address was not the one searched: %s' % (searched[-1:] or 'no search'))
    row(joiner, 'Network Player Options', 'Continue')
    every_car_listed(go(joiner, 'Network Lobby Client', ['Return'], 'joiner-lobby').split(' | '), 'joiner')
    # The host launches once the joiner is in its lobby; both race to their results.
    time.sleep(2.0)
    host.shot('host-lobby-joined')
    lobbies = ((host, 'Network Lobby Host', 'host'), (joiner, 'Network Lobby Client', 'joiner'))
    shown_before = {id(g): len(lines(g, 'the page %s shows: ' % page)) for g, page, _ in lobbies}
    keys_before = {id(g): len(lines(g, 'the page %s takes its keys' % page)) for g, page, _ in lobbies}
    pair.launch(host)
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
    # The results left, each game opens on its lobby of the same game, both riders in it.
    for g, page, who in lobbies:
        wait_for(g, 'the page %s shows: ' % page, 90, count=shown_before[id(g)] + 1)
        # Its keys taken, the menus' picture has replaced the race's.
        wait_for(g, 'the page %s takes its keys' % page, 40, count=keys_before[id(g)] + 1)
        time.sleep(1.5)
        after = check(g, page, who + '-lobby-after-race').split(' | ')
        if after.count('Buggy') < 2 or not any('Buggy,' in t for t in after):
            fail('the %s\'s lobby after the race lacks its riders or cars: %s' % (who, ' | '.join(after)))
        every_car_listed(after, who + ' after the race')
    # The joiner's Back asks whether to leave, in words that are the joiner's: not the host's
    # question of closing the game for everyone.
    go(joiner, 'Popup', ['Escape'], 'joiner-quit-question', texts=['Leave this game?', 'Yes', 'No'])
    print(tables[0])
    print('ok: a LAN race from the menus, %d pages checked, the same results on both games, both back in the lobby' % pair.checked)
finally:
    for g in games:
        g.close()
