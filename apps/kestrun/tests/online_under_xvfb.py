#!/usr/bin/env python3
# Online play as a player reaches it, on an X server of its own (run under `xvfb-run` at
# 1024x768): kestrun-service runs on loopback on its embedded store in a folder of the test's,
# with the certificate it makes; the game's online settings name it and pin that certificate's
# fingerprint. From the main menu: Multiplayer, Online, the user agreement (cancelled once, then
# accepted), the account page; the name and the
# password typed on their keyboard; "Create an account" (the service makes it and signs in),
# its popup answered; "Network Main"; the scoreboards, whose ranking asks the service for two
# tracks; Friends, whose list the service gives (none yet). Then "Log Off" signs out and
# Multiplayer comes back; between the visits the test's own client of the service makes a
# second account and adds it to the player's friends; the second visit signs in with the same
# account, opens the friend list (the friend's row and status), its menu, and removes the
# friend (asked, Yes), which the service confirms, and after its Log Off Back leads to the
# main menu. Each page is captured and checked: lit, with text, no raw text
# id among the texts the game says it shows.
#   online_under_xvfb.py <kestrun> <kestrun-service> <xwd-to-png script> [pictures folder]
import os
import sys
import tempfile
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import service_wire  # noqa: E402
from xvfb_game import Game  # noqa: E402

program, service_program, converter = sys.argv[1:4]
keep = sys.argv[4] if len(sys.argv) > 4 else None

# The service, on a port the system picks, in a data folder of its own.
try:
    service = service_wire.Service(service_program, tempfile.mkdtemp(), os.environ)
except RuntimeError as e:
    print('FAIL: %s' % e)
    sys.exit(1)


def online_settings(work):
    folder = work + '/config/kestrun'
    os.makedirs(folder, exist_ok=True)
    with open(folder + '/online.cfg', 'w') as f:
        f.write(service.settings())
    return {}


def service_calls(calls):
    """Requests to the service, the certificate pinned as the game pins it; the answers' status
    and fields."""
    try:
        return [(status, got) for status, got, _ in service.calls(calls)]
    except RuntimeError as e:
        fail(str(e))


game = Game(program, converter, keep, extra=online_settings)
fail, wait_for = game.fail, game.wait_for


def told(text):
    return game.log().count(text)


def shows_line(page):
    lines = [l for l in game.log().splitlines() if 'the page %s shows: ' % page in l]
    return lines[-1].split(' shows: ', 1)[1] if lines else ''


def lit(s):
    p = [s.pixel(x, y) for y in range(0, s.h, 4) for x in range(0, s.w, 4)]
    return sum(1 for r, g, b in p if r + g + b > 60), sum(1 for r, g, b in p if r + g + b > 500)


def arrive(page, since, name, texts=()):
    """The page on top (told once more than before), its texts, then a picture of it drawn."""
    wait_for('the page %s shows: ' % page, 40, count=since + 1)
    shown = shows_line(page)
    if 'STR_' in shown:
        fail('%s: a raw text id is shown: %s' % (page, shown))
    for text in texts:
        if text not in shown:
            fail('%s: "%s" is not among its texts: %s' % (page, text, shown))
    s = game.wait_until(name, lambda s: lit(s)[0] > 150 and lit(s)[1] > 40, 15, '%s: not drawn' % page)
    time.sleep(0.5)
    print('ok: %s (%d lit, %d bright)' % ((page,) + lit(s)))
    return s


def go(page, keys, name, texts=()):
    since = told('the page %s shows: ' % page)
    game.key(*keys)
    return arrive(page, since, name, texts)


def type_on_keyboard(text, title, name):
    """The account page's row opens the keyboard: what it holds erased, the text typed on the PC's
    keyboard, then its Done key."""
    go('Name Or Password Keyboard', ['Return'], name)
    time.sleep(0.5)
    for _ in range(24):
        game.xdo('key', 'BackSpace')
    game.xdo('type', '--delay', '80', text)
    time.sleep(0.3)
    game.shot(name + '-typed')
    since = told('the page Enter Name And Password shows: ')
    # Done: the last key of the last row (the cursor wraps there from the row's first).
    game.key('Down', 'Down', 'Down', 'Left', 'Return')
    arrive('Enter Name And Password', since, name + '-done')
    time.sleep(1.0)


NAME, PASSWORD = 'rider7', 'secret42'
FRIEND = 'kel_ash'
try:
    game.through_title()
    wait_for('the main menu on row', 60)
    for _ in range(40):
        at = [l for l in game.log().splitlines() if 'the main menu on row ' in l]
        if at and int(at[-1].rsplit(' ', 1)[1]) == 7:
            break
        n = told('the main menu on row')
        game.key('Down')
        wait_for('the main menu on row', 10, count=n + 1)
    go('Multiplayer Type', ['Return'], '1-multiplayer')
    for visit in (1, 2):
        if visit == 2:
            # A friend for the player: an account of its own, online (create 2, sign in 3, its
            # presence 30), added while signed in as the player (sign in 3, add a friend 32).
            said = service_calls([(service_wire.CREATE_ACCOUNT, [('name', FRIEND), ('password', 'friend42')]),
                                  (service_wire.SIGN_IN, [('name', FRIEND), ('password', 'friend42')]),
                                  (service_wire.SET_PRESENCE, [('status', '1'), ('text', 'kestrun')]),
                                  (service_wire.SIGN_IN, [('name', NAME), ('password', PASSWORD)]),
                                  (service_wire.ADD_FRIEND, [('name', FRIEND)])])
            if [status for status, _ in said] != [0, 0, 0, 0, 0]:
                fail('the friend was not added on the service: %s' % said)
        # Online shows the user agreement first: on the first visit it is cancelled once (back
        # to Multiplayer), then accepted, which goes on with the sign-in's account page.
        go('Net EULA', ['Down', 'Return'], '%d-agreement' % visit, texts=['User agreement', 'Kestrun online play is offered'])
        if visit == 1:
            go('Multiplayer Type', ['Escape'], '1-agreement-cancelled')
            go('Net EULA', ['Return'], '1-agreement-again')
        go('Enter Name And Password', ['Return'], '%d-account' % visit)
        if visit == 1:
            type_on_keyboard(NAME, 'Your name', '1-name')
            game.key('Down', 'Down')
            type_on_keyboard(PASSWORD, 'Your password', '1-password')
            if NAME not in shows_line('Enter Name And Password'):
                fail('the account page does not show the name typed: ' + shows_line('Enter Name And Password'))
            if '*' * len(PASSWORD) not in shows_line('Enter Name And Password'):
                fail('the account page does not show the password as stars: ' +
                     shows_line('Enter Name And Password'))
            if PASSWORD in shows_line('Enter Name And Password'):
                fail('the account page shows the password')
            # The page comes back on its first row; the create row is the fifth.
            game.key('Down', 'Down', 'Down', 'Down')
            asking = told('asks to create the account')
        else:
            # The account page keeps what was typed; its sign-in row is the fourth.
            game.key('Down', 'Down', 'Down')
            asking = told('asks to log in')
        answers = told('the online service as %s' % NAME)
        game.key('Return')
        wait_for('asks to create the account' if visit == 1 else 'asks to log in', 10, count=asking + 1)
        # The service's answer, then the chart's popup that says so, with its one button.
        wait_for('the online service as %s' % NAME, 30, count=answers + 1)
        told_line = [l for l in game.log().splitlines() if 'the online service as %s' % NAME in l][-1]
        if ('account made' in told_line) != (visit == 1):
            fail('visit %d: the service answered: %s' % (visit, told_line))
        time.sleep(1.0)
        game.wait_until('%d-signed-in' % visit, lambda s: lit(s)[1] > 40, 15, 'the popup is not drawn')
        print('ok: visit %d: %s' % (visit, told_line.split('] ', 1)[-1]))
        go('Network Main', ['Return'], '%d-network-main' % visit, texts=['Host', 'Scoreboards'])
        if visit == 1:
            # The scoreboards: the ranking of the first track asked of the service (no race
            # reported yet: none), the next track's by Right, and back to the hub.
            go('Online Scoreboard', ['Down', 'Down', 'Down', 'Down', 'Return'], '1-scoreboards',
               texts=['Race times', 'My scores'])
            asked = told('the scoreboard of ')
            go('Race Time Ranking Page', ['Return'], '1-ranking')
            wait_for('the scoreboard of ', 20, count=asked + 1)
            first = [l for l in game.log().splitlines() if 'the scoreboard of ' in l][-1]
            if ': 0 rows' not in first or 'failed' in first:
                fail('the first ranking: ' + first)
            time.sleep(1.2)
            game.shot('1-ranking-answered')
            game.key('Right')
            wait_for('the scoreboard of ', 20, count=asked + 2)
            second = [l for l in game.log().splitlines() if 'the scoreboard of ' in l][-1]
            if second.split('the scoreboard of ')[1].split(':')[0] == first.split('the scoreboard of ')[1].split(':')[0]:
                fail('Right did not change the track: ' + second)
            print('ok: the rankings of two tracks asked: %s; %s' % (first.split('] ', 1)[-1], second.split('] ', 1)[-1]))
            go('Online Scoreboard', ['Escape'], '1-back-to-scoreboards')
            go('Network Main', ['Escape'], '1-back-to-network-main')
            # Friends, the row above: the list asked of the service (a new account has none),
            # said on the popup, and back to the hub.
            asked = told('the friend list: ')
            since = told('the page Popup Network Get Friend List shows: ')
            game.key('Up', 'Return')
            wait_for('the page Popup Network Get Friend List shows: ', 20, count=since + 1)
            wait_for('the friend list: ', 20, count=asked + 1)
            answer = [l for l in game.log().splitlines() if 'the friend list: ' in l][-1]
            if 'the friend list: 0 friends' not in answer:
                fail('the friend list of a new account: ' + answer)
            time.sleep(0.5)
            # The popup's panel with its line and its button, on a dark screen.
            game.wait_until('1-no-friends', lambda s: lit(s)[1] > 10, 15, 'the no-friends popup is not drawn')
            print('ok: ' + answer.split('] ', 1)[-1])
            go('Network Main', ['Return'], '1-back-from-friends')
        else:
            # Friends, clicked where it is drawn (the fourth row): the list with the friend the
            # service added, online, its row's green mark, then its menu and Remove, asked and
            # answered Yes.
            since = told('the page Network Friend List shows: ')
            for _ in range(3):
                game.xdo('mousemove', '300', '200')
                time.sleep(0.2)
                game.xdo('mousemove', str(int(150 * 1.6)), str(int(250 * 1.6)))
                time.sleep(0.4)
                game.xdo('click', '1')
                time.sleep(1.5)
                if told('the page Network Friend List shows: ') > since:
                    break
            arrive('Network Friend List', since, '2-friend-list', texts=[FRIEND, 'Friends', 'Online'])
            game.wait_until('2-friend-online-mark', lambda s: sum(
                1 for y in range(0, s.h, 2) for x in range(0, s.w // 2, 2)
                if s.pixel(x, y)[1] > s.pixel(x, y)[0] + 60 and s.pixel(x, y)[1] > s.pixel(x, y)[2] + 40) > 4,
                10, 'the online friend has no green mark on its row')
            go('Network Friend Menu', ['Return'], '2-friend-menu', texts=[FRIEND, 'Remove friend'])
            removed = told('taken off the list: done')
            go('Popup', ['Return'], '2-remove-question', texts=['Warning', 'Yes', 'No'])
            game.key('Up', 'Return')
            wait_for('the friend %s taken off the list: done' % FRIEND, 20, count=removed + 1)
            print('ok: the friend removed from the menu, the service confirmed it')
            time.sleep(0.5)
            game.wait_until('2-no-friends-left', lambda s: lit(s)[1] > 10, 15, 'the no-friends popup is not drawn')
            go('Network Main', ['Return'], '2-back-from-friends')
        # Log Off, the hub's last row: asked (Yes above No, which is chosen), signed out,
        # told, then Multiplayer again.
        # The hub keeps the row it left on: Log Off is clicked where it is drawn (the sixth row,
        # 40 apart from y 130 of the 640 x 480 interface, on this 1024 x 768 screen).
        since_popup = told('the page Popup Network Log Off shows: ')
        for _ in range(3):
            game.xdo('mousemove', '300', '400')
            time.sleep(0.2)
            game.xdo('mousemove', str(int(150 * 1.6)), str(int(330 * 1.6)))
            time.sleep(0.4)
            game.xdo('click', '1')
            time.sleep(1.0)
            if told('the page Popup Network Log Off shows: ') > since_popup:
                break
        arrive('Popup Network Log Off', since_popup, '%d-log-off' % visit, texts=['Sign out', 'Yes', 'No'])
        since = told('the page Multiplayer Type shows: ')
        game.key('Up', 'Return')
        for _ in range(8):
            time.sleep(1.5)
            if told('the page Multiplayer Type shows: ') > since:
                break
            game.shot('%d-signed-out-told' % visit)
            game.key('Return')
        arrive('Multiplayer Type', since, '%d-signed-out' % visit)
    # Multiplayer was gone back to, not pushed again over the hub: Back leads to the main menu.
    since = told('the main menu on row')
    game.key('Escape')
    wait_for('the main menu on row', 15, count=since + 1)
    print('ok: Back from Multiplayer after signing out leads to the main menu')
    log = game.log()
    for what in ('online play on the service at', 'the page Enter Name And Password asks to create the account',
                 'the page Enter Name And Password asks to log in'):
        if what not in log:
            fail('the log does not tell "%s"' % what)
    print('online: signed up, in and out on the service, from the menu')
finally:
    game.close()
    service.stop()
