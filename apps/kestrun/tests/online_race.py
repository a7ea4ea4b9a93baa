#!/usr/bin/env python3
# Two games race each other through the online service, headless on loopback: kestrun-service
# runs on its embedded store in a folder of the test's; both games' online settings name it.
# One signs in and hosts a race of Arena (its game listed on the service, refreshed while it
# waits), the other signs in, finds that game in the service's list and joins it at the address
# the list gives; both race it to its end (each its own racer by the computer driver, the clock
# in time-lapse) and report it. The results tables must be the same on both, and the service's
# leaderboard of the track and each player's figures must show the race: two rows, the winner
# first, one race each, one win between them. Each game rides a vehicle of its own, and both
# race both riders in them.
#   online_race.py <kestrun> <kestrun-service>
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import service_wire  # noqa: E402

program, service_program = sys.argv[1:3]
work = tempfile.mkdtemp()
base = {k: v for k, v in os.environ.items() if k not in ('XDG_CONFIG_HOME', 'XDG_DATA_HOME', 'XDG_RUNTIME_DIR')}
base.update(SDL_VIDEODRIVER='offscreen', ALSOFT_DRIVERS='null')
os.makedirs(work + '/service')
service = service_wire.Service(service_program, work + '/service', base)
games = []


def fail(why):
    for g in games:
        if g.poll() is None:
            g.kill()
    service.stop()
    print('FAIL: ' + why)
    for i in range(len(games)):
        print('game %d said:\n%s%s' % (i, read(i, 'out')[-3000:], read(i, 'err')[-3000:]))
    print('the service said:\n' + service.said()[-2000:])
    shutil.rmtree(work, ignore_errors=True)
    sys.exit(1)


def read(i, what):
    try:
        return open('%s/%s%d' % (work, what, i)).read()
    except OSError:
        return ''


names = ['hoster', 'joiner']
# Each its own vehicle: the other's records tell it, and both race both riders in them.
vehicles = ['baja', 'sandrail']
roles = [['Arena', '--laps', '1', '--lan-host', '2', '--vehicle', vehicles[0]],
         ['--lan-join', '--vehicle', vehicles[1]]]
start = time.time()
for i, name in enumerate(names):
    home = '%s/home%d' % (work, i)
    os.makedirs(home + '/.config/kestrun')
    with open(home + '/.config/kestrun/online.cfg', 'w') as f:
        f.write(service.settings())
    env = dict(base, HOME=home, KESTRUN_ONLINE_PASSWORD='password-%s' % name)
    games.append(subprocess.Popen([program] + roles[i] + ['--online', name, '--ai-player', '--races', '1',
                                                          '--time-lapse', '8'],
                                  stdout=open('%s/out%d' % (work, i), 'w'), stderr=open('%s/err%d' % (work, i), 'w'),
                                  env=env))
for i, g in enumerate(games):
    try:
        code = g.wait(300)
    except subprocess.TimeoutExpired:
        fail('game %d did not end within five minutes' % i)
    if code != 0:
        fail('game %d ended with %d' % (i, code))
took = time.time() - start


# The table alone: a lap record line follows it only where that machine's own racer set one,
# and the link's figures are each machine's own.
def table(i):
    m = re.search(r'^Race 1.*?(?=^  lap record|^LAN racers|\Z)', read(i, 'out'), re.S | re.M)
    return m.group(0) if m else ''


if not table(0):
    fail('the host printed no results')
if table(0) != table(1):
    fail('the joiner\'s results differ from the host\'s')
grid = 'online lobby: the grid: ' + ', '.join('%s in the %s' % nv for nv in zip(names, vehicles))
for i in range(2):
    out = read(i, 'out')
    if grid not in out:
        fail('game %d does not race each rider in its own vehicle ("%s")' % (i, grid))
    if 'online: signed in as %s' % names[i] not in out:
        fail('game %d did not sign in' % i)
    if 'online: 1 race report(s) delivered, 0 waiting' not in out:
        fail('game %d did not report its race' % i)

# The service's records of the race, as a third account reads them.
watcher = [('name', 'watcher'), ('password', 'password-watcher')]
answers = service.calls([(service_wire.CREATE_ACCOUNT, watcher), (service_wire.SIGN_IN, watcher),
                         (service_wire.LEADERBOARD, [('track', 'Arena'), ('count', '10')])] +
                        [(service_wire.PLAYER_STATS, [('name', n)]) for n in names])[2:]
status, _, board = answers[0]
if status != 0 or len(board) != 2:
    fail('the leaderboard of Arena is not both racers: %s' % [answers[0]])
if [r['rank'] for r in board] != ['1', '2'] or sorted(r['name'] for r in board) != names:
    fail('the leaderboard\'s rows are not both players ranked: %s' % board)
if int(board[0]['best']) > int(board[1]['best']):
    fail('the leaderboard is not fastest first: %s' % board)
wins = 0
for n, (status, stats, _) in zip(names, answers[1:]):
    if status != 0 or stats.get('races') != '1':
        fail('%s\'s figures do not show one race: %s' % (n, stats))
    wins += int(stats['wins'])
if wins != 1:
    fail('the two players\' figures hold %d wins, not one' % wins)
service.stop()
shutil.rmtree(work, ignore_errors=True)
print(table(0), end='')
print('leaderboard of Arena: ' + ', '.join('%s %s %s ms' % (r['rank'], r['name'], r['best']) for r in board))
print('two games online: signed in, hosted, found, joined, raced and reported in %.1f s' % took)
