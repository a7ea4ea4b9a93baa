#!/usr/bin/env python3
# An online race from the menus alone, two games on one private network, each on an X server of
# its own, and kestrun-service on its embedded store started by the test: each game goes
# Multiplayer, Online, accepts the agreement and makes its account on the account page (the
# name and password typed on its keyboard), which signs it in; the host goes Host through the
# event's pages (a game search ID typed on its keyboard), its game hosted and listed on the
# service, to its lobby; the other types that ID on the search, looks at its preferred vehicles,
# searches the service's game list, finds the game and joins it. The host launches; both race
# (their computer drivers, the clock in time lapse) to the same results and come back to the
# lobby of the same game; the service's leaderboard and each player's figures show the race.
# Then the hoster invites the joiner, who leaves the game for the hub, is asked about the
# invitation on the hub's popup, accepts it and goes on to the rider of the hoster's game (its
# password not asked), back to the hub, and finds a game behind a password marked on its game
# list. Each page on the way is captured and checked: lit, with text, no raw text id.
#   online_menus_under_xvfb.py <kestrun> <kestrun-service> <xwd-to-png script> [pictures folder]
# Run by lan_menus.sh, which gives the host's X server in KESTRUN_HOST_DISPLAY and
# KESTRUN_HOST_XAUTHORITY (the joiner's is DISPLAY), on a network namespace of the test's own.
import os
import re
import sys
import tempfile
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import service_wire  # noqa: E402
from menu_pair import Pair  # noqa: E402
from xvfb_game import Game  # noqa: E402

program, service_program, converter = sys.argv[1:4]
keep = sys.argv[4] if len(sys.argv) > 4 else None
service = service_wire.Service(service_program, tempfile.mkdtemp(), os.environ)
ARGS = ['--front-end', '--ai-player', '--time-lapse', '20']
host_screen = {'DISPLAY': os.environ['KESTRUN_HOST_DISPLAY'], 'XAUTHORITY': os.environ['KESTRUN_HOST_XAUTHORITY']}


def online_settings(screen):
    def write(work):
        os.makedirs(work + '/config/kestrun', exist_ok=True)
        open(work + '/config/kestrun/online.cfg', 'w').write(service.settings())
        return screen
    return write


host = Game(program, converter, keep and keep + '/host', args=ARGS, extra=online_settings(host_screen))
joiner = Game(program, converter, keep and keep + '/joiner', args=ARGS, extra=online_settings({}))
games = [host, joiner]
names = {id(host): 'hoster', id(joiner): 'joiner'}


def service_said():
    print('--- the service\'s output\n' + service.said()[-2000:])
    service.stop()


pair = Pair(games, names, also=service_said)
fail, lines, wait_for, check, go, row = pair.fail, pair.lines, pair.wait_for, pair.check, pair.go, pair.row
drawn, results = pair.drawn, pair.results


def type_on_keyboard(g, text, name):
    """The account page's row opens its keyboard: what it holds erased, the text typed on the PC's
    keyboard, then the keyboard's Done (the last key of the last row)."""
    go(g, 'Name Or Password Keyboard', ['Return'], name)
    for _ in range(24):
        g.xdo('key', 'BackSpace')
    g.xdo('type', '--delay', '60', text)
    time.sleep(0.3)
    go(g, 'Enter Name And Password', ['Down', 'Down', 'Down', 'Left', 'Return'], name + '-done')


def type_number(g, text, page, name, texts=()):
    """On the number keyboard: what it holds erased, the text typed on the PC's keyboard, then
    the keyboard's Done (the last key of its last row); the page that follows checked."""
    for _ in range(12):
        g.xdo('key', 'BackSpace')
    g.xdo('type', '--delay', '60', text)
    time.sleep(0.3)
    return go(g, page, ['Down', 'Left', 'Return'], name, texts)


def sign_up(g):
    """Multiplayer, Online, the agreement accepted, an account made on the service: Network Main."""
    who = names[id(g)]
    pair.main_menu_row(g, 7)
    go(g, 'Multiplayer Type', ['Return'], who + '-multiplayer')
    row(g, 'Multiplayer Type', 'Online')
    go(g, 'Net EULA', ['Return'], who + '-agreement')
    go(g, 'Enter Name And Password', ['Return'], who + '-account')
    type_on_keyboard(g, who, who + '-name')
    g.key('Down', 'Down')
    type_on_keyboard(g, 'password-' + who, who + '-password')
    # Back on its first row: the create row is the fifth.
    answered = len(lines(g, 'the online service as %s' % who))
    g.key('Down', 'Down', 'Down', 'Down', 'Return')
    wait_for(g, 'the online service as %s' % who, 30, count=answered + 1)
    said = lines(g, 'the online service as %s' % who)[-1]
    if 'account made' not in said:
        fail('the %s\'s account: %s' % (who, said))
    time.sleep(1.0)
    g.wait_until(who + '-signed-in', lambda s: drawn(s) or s.report[1] > 40, 15, 'the sign-in popup is not drawn')
    go(g, 'Network Main', ['Return'], who + '-network-main', texts=['Host', 'Search'])


try:
    start = time.time()
    for g in games:
        g.through_title()
    for g in games:
        sign_up(g)
    # The host's route: the event's preferences, its rider, the event's kind and options; the
    # game hosted on the service, then its lobby.
    row(host, 'Network Main', 'Host')
    go(host, 'Network Event Preferences', ['Return'], 'host-preferences')
    row(host, 'Network Event Preferences', 'Game Search ID')
    go(host, 'Network Session Name', ['Return'], 'host-search-id', texts=['Game Search ID'])
    type_number(host, '4242', 'Network Event Preferences', 'host-preferences-with-id', texts=['4242'])
    row(host, 'Network Event Preferences', 'Continue')
    go(host, 'Network Player Options', ['Return'], 'host-player')
    row(host, 'Network Player Options', 'Continue')
    go(host, 'Network Event Type', ['Return'], 'host-event-type')
    go(host, 'Network Event Options', ['Return'], 'host-event-options')
    row(host, 'Network Event Options', 'Continue')
    lobby = len(lines(host, 'the page Network Lobby Host shows: '))
    host.key('Return')
    wait_for(host, 'the page Network Lobby Host shows: ', 40, count=lobby + 1)
    wait_for(host, 'the page Network Lobby Host takes its keys', 40, count=lobby + 1)
    check(host, 'Network Lobby Host', 'host-lobby', texts=['hoster'])
    # The joiner searches the service's list (no criteria), finds the game and joins it.
    row(joiner, 'Network Main', 'Search')
    go(joiner, 'Network Optimatch', ['Return'], 'joiner-match-search')
    # The host's search ID typed (the PC's keyboard types only digits here; other text from the
    # keyboard's own keys is refused by the headless tests).
    row(joiner, 'Network Optimatch', 'Game Search ID')
    go(joiner, 'Network Session Name', ['Return'], 'joiner-search-id')
    type_number(joiner, '4242', 'Network Optimatch', 'joiner-match-search-with-id', texts=['4242'])
    # The vehicles looked for, by their names, each allowed; left as they are.
    row(joiner, 'Network Optimatch', 'Preferred Vehicles')
    go(joiner, 'Network Vehicle Filter Search', ['Return'], 'joiner-preferred-vehicles',
       texts=['125 cc', 'Buggy', 'Sand', 'Allowed'])
    go(joiner, 'Network Optimatch', ['Escape'], 'joiner-match-search-back')
    row(joiner, 'Network Optimatch', 'Search')
    pair.game_list(joiner, 'joiner-game-list', 'the host')
    time.sleep(1.0)
    check(joiner, 'Network Game List', 'joiner-game-found')
    go(joiner, 'Network Player Options', ['Return'], 'joiner-player')
    row(joiner, 'Network Player Options', 'Continue')
    lobby = len(lines(joiner, 'the page Network Lobby Client shows: '))
    joiner.key('Return')
    wait_for(joiner, 'the page Network Lobby Client shows: ', 40, count=lobby + 1)
    wait_for(joiner, 'the page Network Lobby Client takes its keys', 40, count=lobby + 1)
    check(joiner, 'Network Lobby Client', 'joiner-lobby', texts=['hoster'])
    time.sleep(2.0)
    host.shot('host-lobby-joined')
    lobbies = {id(host): 'Network Lobby Host', id(joiner): 'Network Lobby Client'}
    back = {id(g): len(lines(g, 'the page %s takes its keys' % lobbies[id(g)])) for g in games}
    pair.launch(host)
    for g in games:
        wait_for(g, 'Race 1 on ', 240, output=True)
    for g in games:
        g.shot(names[id(g)] + '-results')
    tables = [results(g) for g in games]
    if not tables[0] or tables[0] != tables[1]:
        fail('the results differ:\n%s\nagainst the host\'s\n%s' % (tables[1], tables[0]))
    if tables[0].count('hoster') != 1 or tables[0].count('joiner') != 1:
        fail('not the race of the lobby, its two players:\n%s' % tables[0])
    # Both back in the lobby of the same game after the results, both players in it.
    for g in games:
        wait_for(g, 'the page %s takes its keys' % lobbies[id(g)], 120, count=back[id(g)] + 1)
        time.sleep(1.0)
        check(g, lobbies[id(g)], names[id(g)] + '-lobby-after-the-race', texts=['hoster', 'joiner'])
    # The service's records of the race, as a third account reads them.
    track = re.match(r'Race 1 on ([^,]+),', tables[0]).group(1)
    watcher = [('name', 'watcher'), ('password', 'password-watcher')]
    answers = service.calls([(service_wire.CREATE_ACCOUNT, watcher), (service_wire.SIGN_IN, watcher),
                             (service_wire.LEADERBOARD, [('track', track), ('count', '10')])] +
                            [(service_wire.PLAYER_STATS, [('name', n)]) for n in ('hoster', 'joiner')])[2:]
    status, _, board = answers[0]
    if status != 0 or sorted(r['name'] for r in board) != ['hoster', 'joiner']:
        fail('the leaderboard of %s is not both racers: %s' % (track, answers[0]))
    wins = 0
    for status, stats, _ in answers[1:]:
        if status != 0 or stats.get('races') != '1':
            fail('a player\'s figures do not show one race: %s' % stats)
        wins += int(stats['wins'])
    if wins != 1:
        fail('the two players\' figures hold %d wins, not one' % wins)
    # An invitation: the hoster (the test's own client signed in as it) makes the joiner a
    # friend and invites it; the joiner, on the hub once it left the game, is asked about it.
    said = service.calls([(service_wire.SIGN_IN, [('name', 'hoster'), ('password', 'password-hoster')]),
                          (service_wire.ADD_FRIEND, [('name', 'joiner')]),
                          (service_wire.INVITE, [('name', 'joiner'), ('text', 'qvfa05pc:hoster')])])
    if [status for status, _, _ in said] != [0, 0, 0]:
        fail('the invitation was not sent: %s' % said)
    # The joiner leaves the game (its question's Yes) for the online hub, still signed in.
    go(joiner, 'Popup', ['Escape'], 'joiner-quit-question')
    moved = len(lines(joiner, 'the page Popup is on the row '))
    joiner.key('Up')
    wait_for(joiner, 'the page Popup is on the row ', 10, count=moved + 1)
    # The host closes its game too (its question's Yes): back in its lobby it would go on
    # listing its own game over the one the test lists for it below.
    go(host, 'Popup Network Host Close Session', ['Escape'], 'host-close-question')
    moved = len(lines(host, 'the page Popup Network Host Close Session is on the row '))
    host.key('Up')
    wait_for(host, 'the page Popup Network Host Close Session is on the row ', 10, count=moved + 1)
    go(host, 'Network Main', ['Return'], 'host-network-main-after-the-game')
    # A game behind a password, listed on the service by the test's own client as the hoster
    # (its only game there): the invitation leads to it, the game list marks it.
    said = service.calls([(service_wire.SIGN_IN, [('name', 'hoster'), ('password', 'password-hoster')]),
                          (service_wire.HOST_GAME, [('port', '7000'), ('private', ''), ('k_gamename', 'qvfa05pc'),
                                                    ('k_hostname', 'hoster'), ('k_sessiontype', '0'), ('k_vehiclemask', '0'),
                                                    ('k_password', '1')])])
    if [status for status, _, _ in said] != [0, 0]:
        fail('the game with a password was not listed: %s' % said)
    go(joiner, 'Network Main', ['Return'], 'joiner-network-main-again')
    # The invitation comes with the hub's next look at the service (every 10 s): the hub asks
    # about it on a popup; Accept (Up from Decline) finds the hoster's game on the service and
    # goes on to the rider, its password not asked; back from there to the hub.
    wait_for(joiner, 'an invitation to a game asked about', 25)
    time.sleep(0.5)
    check(joiner, 'Popup', 'joiner-invitation', texts=['hoster', 'Invites you to a game', 'Accept', 'Decline'])
    moved = len(lines(joiner, 'the page Popup is on the row '))
    joiner.key('Up')
    wait_for(joiner, 'the page Popup is on the row ', 10, count=moved + 1)
    go(joiner, 'Network Player Options', ['Return'], 'joiner-invitation-accepted')
    go(joiner, 'Network Main', ['Escape'], 'joiner-network-main-after-the-invitation')
    # The game list marks the game behind its password, right of its name in the hot colour.
    # The hub is back on its first row, while the last row it told is the one left.
    moved = len(lines(joiner, 'the page Network Main is on the row '))
    joiner.key('Down')
    wait_for(joiner, 'the page Network Main is on the row ', 10, count=moved + 1)
    row(joiner, 'Network Main', 'Search')
    go(joiner, 'Network Optimatch', ['Return'], 'joiner-match-search-again')
    # Back on its first row, while the last row it told is the one left: one Down to be told.
    moved = len(lines(joiner, 'the page Network Optimatch is on the row '))
    joiner.key('Down')
    wait_for(joiner, 'the page Network Optimatch is on the row ', 10, count=moved + 1)
    row(joiner, 'Network Optimatch', 'Search')
    pair.game_list(joiner, 'joiner-game-list-again', 'the game')

    def marked(s):
        s.report = sum(1 for y in range(0, s.h, 2) for x in range(s.w * 3 // 4, s.w, 2)
                       if s.pixel(x, y)[0] > 150 and s.pixel(x, y)[1] > 90 and s.pixel(x, y)[2] < 90)
        return s.report > 60

    joiner.wait_until('joiner-locked-game', marked, 15, lambda s: 'the locked game has no mark (%d)' % s.report)
    print(tables[0])
    print('ok: an online race from the menus in %.0f s, %d pages checked, the same results on both games, '
          'on the service\'s leaderboard of %s' % (time.time() - start, pair.checked, track))
finally:
    for g in games:
        g.close()
    service.stop()
