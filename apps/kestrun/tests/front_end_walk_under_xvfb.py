#!/usr/bin/env python3
# Every page of the front end as a player reaches it from the main menu, on an X server of its
# own (at 1024x768 in its ctest; any size by hand): from the splash to the main menu, to each page the
# menu opens and each page its hubs open, and back again, first with the keys, then with the
# mouse (the rows clicked where they are drawn, Back's key in the bar of hints); by the keys the
# profile's name pages too, and the key a page tells for the pad's X is pressed. Each page is
# captured with `xwd -root` once the game says it is on top and checked: lit, with text on
# it, not the page before, and none of the texts the game tells it shows a raw text id.
# Multiplayer's ways this build cannot take must say so on their page; the store answers a
# purchase in its popup; the cars' season begun shows its standings, sorted by the pad's Y; the
# season's week and the event's activities show the preview of their track (another's on a row
# of another). At
# the end a mix accepted on the audio options and the cars' season begun are there again after
# the game is quit and started anew, and an event set up page by page from the extras' hub is
# raced.
#   front_end_walk_under_xvfb.py [--lan] [--pad] <kestrun> <xwd-to-png script> [pictures folder]
# --lan: the game runs on a private network of its own (the test's namespace), where it may
# look for LAN games; without it the walk leaves the LAN search alone. --pad: a game
# controller walks instead of the keys and the mouse (the game's scripted pad on its standard
# input, KESTRUN_TEST_PAD=stdin): its D-pad moves, A accepts, B goes back.
import os
import sys
import time

# The shared helpers beside this script, without leaving compiled files in the sources.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xvfb_game import Game, interface_area, screen_box, to_screen  # noqa: E402
from xvfb_game import changed as pixels_changed  # noqa: E402

args = sys.argv[1:]
flags = [a for a in args if a.startswith('--')]
args = [a for a in args if not a.startswith('--')]
lan, use_pad = '--lan' in flags, '--pad' in flags
keep = args[2] if len(args) > 2 else None
game = Game(args[0], args[1], keep, pad=use_pad)
fail, wait_for, xdo = game.fail, game.wait_for, game.xdo

# Where things are drawn on the 640 x 480 interface: the main menu's rows 30 apart from y 100
# (their bars from x 70 to 350), a hub's 40 apart from y 130 (names from x 80; the extras'
# nine from y 100), and Back's key rightmost in the bar of hints along the foot.
def menu_row_y(row):
    return 100 + 30 * row


def hub_row_y(row, hub=None):
    return (100 if hub == 'Extras' else 130) + 40 * row


BACK_KEY = (600, 428)
# The main menu's rows of the pages, and what each page leads to: a hub's pages by their
# rows, Multiplayer's ways.
# A hub's row may be a hub itself: its page and its rows (the controls' presets, mappings and
# stunt mappings, whose first page chooses the vehicle).
CONTROLS = ['Controller Presets', 'Control mappings', ('Stunt Mapping Vehicle', ['Stunt Mappings Config'])]
OPTIONS = ['Game Settings', 'Video options', 'Audio Options', ('Controller Settings', CONTROLS)]
AUDIO_ROW = 2
EXTRAS = ['Cheat Codes', 'Credits', 'Game Statistics', 'Hall of Fame', 'Juke Box', 'Quick Race', 'Event Type',
          'Custom Tracks']
EVENT_ROW = 6
# The championships' hub: the nationals' and the supercross seasons, the challenges, the awards.
CHAMPIONSHIPS = ['Champ Continue', 'Champ Continue', 'Challenge List', 'Awards']
MENU = [(5, 'Championships', CHAMPIONSHIPS), (6, 'Store', 'store'), (7, 'Multiplayer Type', 'multiplayer'),
        (8, 'Profile', 'profile'), (9, 'Options', OPTIONS), (10, 'Extras', EXTRAS)]
# The pages with a key of their own along the foot for the pad's X, and what it does there:
# the defaults' question (its title), or the jukebox's next song played.
PAD_X = {'Control mappings': 'Default mappings', 'Stunt Mappings Config': 'Default stunts',
         'Juke Box': 'the jukebox plays song 1'}
PAD_X_KEY = 'c'
# The menus' key of the pad's Y: the standings' sort; the header of the names it lights first.
PAD_Y_KEY = 'x'
STANDINGS_NAME_HEADER = (172, 114, 236, 134)
# The profile page's rows of the name pages.
PROFILE_SAVE, PROFILE_CREATE = 1, 3
# Multiplayer Type's rows: split screen and online are not in this build and say so; the
# LAN leads to its hub, or says that there is no network.
SPLIT, ONLINE, LAN = 0, 1, 2
# The LAN hub's rows that lead to pages (the host's choices; the search, on a private network).
LAN_HOST, LAN_SEARCH = 1, 3

visited = []
# What some pages must show of their own content (the texts are the tables').
# The pages whose panel slides in before they take their keys.
SLIDING = {'Options', 'Extras', 'Profile', 'Multiplayer Type', 'Quick Race', 'Game Statistics'}
SHOWN = {'Game Statistics': ['General', 'Time played', 'Distance driven'],
         'Hall of Fame': ['BEST LAP TIME', '1. WWW', '--:--:--.--']}


# The awards' medals, drawn by the medal font in their own colours beside their lines (the
# interface's boxes of the pictures, and the pixels told as each).
MEDALS = {
    'Awards': [('gold', (450, 156, 486, 184), lambda r, g, b: r > 200 and 150 < g < 225 and b < 120),
               ('silver', (450, 196, 486, 224), lambda r, g, b: r > 150 and abs(r - g) < 24 and abs(g - b) < 28),
               ('bronze', (450, 236, 486, 264), lambda r, g, b: r > 140 and g < 150 and r - g > 50 and g > b)],
}


def medals_drawn(page, s):
    for what, box, test in MEDALS.get(page, []):
        n = s.count(s.ui_box(box), test, step=1)
        if n < 12:
            fail('%s: the %s medal is not drawn beside its line (%d pixels)' % (page, what, n))
        print('ok: %s: the %s medal drawn (%d pixels)' % (page, what, n))


def samples(s):
    return [s.pixel(x, y) for y in range(0, s.h, 4) for x in range(0, s.w, 4)]


# The title's place (the interface's x 30 to 330, y 30 to 80), every second pixel.
def title_samples(s):
    x0, y0, x1, y1 = s.ui_box((30, 30, 330, 80))
    return [s.pixel(x, y) for y in range(y0, y1, 2) for x in range(x0, x1, 2)]


def told(text):
    return game.log().count(text)


def shows_line(page):
    lines = [l for l in game.log().splitlines() if 'the page %s shows: ' % page in l]
    return lines[-1].split(' shows: ', 1)[1] if lines else ''


class Walk:
    def __init__(self, mouse):
        self.mouse = mouse
        self.before = self.title = None
        # The screen's size, from the first picture: the interface lies on it as the game
        # shows it, between bars when the screen is not 4:3.
        self.screen = None

    def point(self, x, y):
        return tuple(str(v) for v in to_screen(*self.screen, x, y))

    def click(self, x, y):
        sx, sy = self.point(x, y)
        xdo('mousemove', sx, sy)
        time.sleep(0.3)
        xdo('click', '1')
        # The next key or click a moment later; a wait on the game needs none.
        game.quiet_at = time.time() + 0.2

    def key(self, *names):
        game.key(*names)

    # Waits for the page to come on top (told once more than before), then for a picture of
    # it: lit, with text, unlike the page before.
    def arrive(self, page, since, name):
        wait_for('the page %s shows: ' % page, 40, count=since + 1)
        texts = shows_line(page)
        if 'STR_' in texts:
            fail('%s: a raw text id is shown: %s' % (page, texts))
        if not texts.strip():
            fail('%s: no text shown' % page)
        # A sliding page's rows come in with its panel: they are read once it takes its keys.
        if page not in SLIDING:
            self.shown(page, texts)
        before, title_before = self.before, self.title

        def drawn(s):
            p = samples(s)
            lit = sum(1 for r, g, b in p if r + g + b > 60)
            bright = sum(1 for r, g, b in p if r + g + b > 500)
            moved = sum(1 for a, b in zip(before or [], p) if sum(abs(x - y) for x, y in zip(a, b)) > 60)
            # Every page has a title of its own at the top left: the one before must be gone. Its
            # letters are told by their light alone: the menus' backgrounds cross-fade behind
            # them and change the dark pixels between, never into letters; a page on its way out
            # may dim a few of its letters, where a new title changes hundreds.
            title = title_samples(s)
            retitled = sum(1 for a, b in zip(title_before or [], title) if (sum(a) > 500) != (sum(b) > 500))
            s.report = (lit, bright, moved, retitled, len(p))
            return lit > 150 and bright > 40 and (before is None or (moved > 100 and retitled > 150))

        s = game.wait_until(name.replace(' ', '-'), drawn, 15,
                            lambda s: 'not drawn (%d lit, %d bright, %d changed, the title %d, of %d)' % s.report)
        if self.screen is None:
            self.screen = (s.w, s.h)
        self.before, self.title = samples(s), title_samples(s)
        visited.append(page)
        print('ok: %s%s (%d lit, %d bright, %d changed, the title %d, of %d samples)' %
              (page, ' by the mouse' if self.mouse else ' by the pad' if use_pad else '', *s.report))
        return s

    # From the page on top to the one its action leads to; a page whose panel slides in takes
    # its keys once the panel rests.
    def go(self, page, action, name):
        since, ready = told('the page %s shows: ' % page), told('the page %s takes its keys' % page)
        action()
        s = self.arrive(page, since, name)
        if page in SLIDING:
            wait_for('the page %s takes its keys' % page, 20, count=ready + 1)
            # Told again with its rows once it takes them.
            wait_for('the page %s shows: ' % page, 20, count=since + 2)
            self.shown(page, shows_line(page))
        return s

    @staticmethod
    def shown(page, texts):
        for text in SHOWN.get(page, []):
            if text not in texts:
                fail('%s: "%s" is not shown: %s' % (page, text, texts))

    def back(self, page, name):
        if self.mouse:
            return self.go(page, lambda: self.click(*BACK_KEY), name)
        return self.go(page, lambda: self.key('Escape'), name)

    def menu_to(self, row):
        """The main menu's row, by the keys or by pointing at it."""
        if self.mouse:
            # The row is chosen when the pointer comes onto its bar, which may still be sliding
            # in: the pointer comes again until the menu tells the row.
            sx, sy = self.point(200, menu_row_y(row))
            off = self.point(600, menu_row_y(row))
            for _ in range(30):
                n = told('the main menu on row %d' % row)
                xdo('mousemove', *off)
                time.sleep(0.1)
                xdo('mousemove', sx, sy)
                end = time.time() + 0.6
                while time.time() < end and told('the main menu on row %d' % row) == n:
                    time.sleep(0.1)
                if told('the main menu on row %d' % row) > n:
                    break
        else:
            for _ in range(40):
                at = [l for l in game.log().splitlines() if 'the main menu on row ' in l]
                now = int(at[-1].rsplit(' ', 1)[1]) if at else 0
                if now == row:
                    break
                n = told('the main menu on row')
                self.key('Down' if now < row else 'Up')
                # A menu just come takes its keys a moment after its first picture: a key it
                # did not take is pressed again, a row it took late is walked back.
                end = time.time() + 3
                while time.time() < end and told('the main menu on row') <= n:
                    time.sleep(0.05)
        wait_for('the main menu on row %d' % row, 10)

    def accept_row(self, x, y):
        if self.mouse:
            self.click(x, y)
        else:
            self.key('Return')

    def hub_to(self, at, row):
        """A hub's row from the row at, by the keys (the mouse points at it when it clicks)."""
        if not self.mouse:
            for _ in range(row - at):
                self.key('Down')
            for _ in range(at - row):
                self.key('Up')
        return row

    def hub(self, page, rows, name):
        at = 0
        for i, sub in enumerate(rows):
            sub, subrows = sub if isinstance(sub, tuple) else (sub, None)
            at = self.hub_to(at, i)
            arrived = self.go(sub, lambda: self.accept_row(150, hub_row_y(i, page)), '%s-%s' % (name, sub))
            medals_drawn(sub, arrived)
            if sub in PAD_X and not self.mouse and not use_pad:
                self.pad_x(sub, ('%s-%s' % (name, sub)).replace(' ', '-'))
            if subrows:
                self.hub(sub, subrows, '%s-%s' % (name, sub))
            self.back(page, '%s-back-from-%s' % (name, sub))

    def pad_x(self, page, name):
        """The page's own key for the pad's X told along its foot, and pressed: the defaults'
        question comes over the page (No, its first choice, goes back to it; Back leaves no
        popup), or the jukebox plays the next song."""
        foot = game.shot(name + '-foot')
        if foot.count(foot.ui_box((250, 438, 390, 462)), lambda r, g, b: r + g + b > 300) < 10:
            fail('%s: no key told for the pad\'s X along the foot' % page)
        what = PAD_X[page]
        if what.startswith('the jukebox'):
            # The jukebox plays nothing new in its first second.
            time.sleep(1.2)
            self.key('Down')
            n = told(what)
            self.key(PAD_X_KEY)
            wait_for(what, 10, count=n + 1)
            self.key('Up')
        else:
            n = told('the page Popup shows: %s' % what)
            self.key(PAD_X_KEY)
            wait_for('the page Popup shows: %s' % what, 10, count=n + 1)
            wait_for('the page Popup takes its keys', 10, count=told('the page Popup takes its keys'))
            time.sleep(0.5)
            game.shot(name + '-defaults-question')
            back = told('the page %s shows: ' % page)
            self.key('Return')
            wait_for('the page %s shows: ' % page, 15, count=back + 1)
            time.sleep(0.5)
        print('ok: %s tells its key for the pad\'s X, and the key works' % page)

    def profile(self, name):
        """The name pages, by the keys: Create's, then Save's under a new name (Yes to its
        question); each goes back to the profile page."""
        if self.mouse or use_pad:
            return
        self.hub_to(0, PROFILE_CREATE)
        self.go('Create Profile', lambda: self.key('Return'), name + '-create')
        self.back('Profile', name + '-back-from-create')
        self.hub_to(PROFILE_CREATE, PROFILE_SAVE)
        n = told('the page Popup shows: ')
        self.key('Return')
        wait_for('the page Popup shows: ', 15, count=n + 1)
        wait_for('the page Popup takes its keys', 15, count=told('the page Popup takes its keys'))
        self.go('Save Profile', lambda: self.key('Up', 'Return'), name + '-save-name')
        self.back('Profile', name + '-back-from-save-name')

    def multiplayer(self, name):
        page = 'Multiplayer Type'
        at = 0
        for row, why in ((SPLIT, 'STR_NET_WAY_UNAVAILABLE'), (ONLINE, 'STR_NET_ONLINE_UNAVAILABLE')):
            at = self.hub_to(at, row)
            n = told('the page %s says %s' % (page, why))
            self.accept_row(150, hub_row_y(row))
            wait_for('the page %s says %s' % (page, why), 15, count=n + 1)
            time.sleep(1.0)
            note = game.shot(('%s-%s' % (name, why)).replace(' ', '-'))
            # The note below the rows, in the selected colour.
            box = screen_box(*self.screen, (70, 290, 560, 325))
            if note.count(box, lambda r, g, b: r > 180 and g > 120 and b < 110) < 30:
                fail('%s: the note %s is not drawn' % (page, why))
            print('ok: %s says %s%s' % (page, why, ' by the mouse' if self.mouse else ''))
        at = self.hub_to(at, LAN)
        n_lan = told('the page Lan Main shows: ')
        n_none = told('the page %s says STR_NET_LAN_UNAVAILABLE' % page)
        self.accept_row(150, hub_row_y(LAN))
        end = time.time() + 20
        while time.time() < end:
            if told('the page Lan Main shows: ') > n_lan:
                break
            if told('the page %s says STR_NET_LAN_UNAVAILABLE' % page) > n_none:
                if lan:
                    fail('%s: no LAN on the private network' % page)
                print('ok: %s says there is no network for LAN play' % page)
                return
            time.sleep(0.2)
        self.arrive('Lan Main', n_lan, name + '-lan')
        at = 0
        ways = [(LAN_HOST, 'Network Event Preferences LAN')] + ([(LAN_SEARCH, 'Network Game List')] if lan else [])
        for row, sub in ways:
            at = self.hub_to(at, row)
            searches = told('the search for games ended')
            self.go(sub, lambda: self.accept_row(150, hub_row_y(row)), '%s-%s' % (name, sub))
            # The game list takes no keys while it looks for games on the network.
            if sub == 'Network Game List':
                wait_for('the search for games ended', 30, count=searches + 1)
                if os.environ.get('KESTRUN_WALK_LAN_HOST'):
                    # The game hosted on this machine is listed: its row holds the host's name.
                    if told('the search for games ended: 1 found') < 1:
                        fail('%s: the game list found no game of the host beside it' % sub)
                    box = screen_box(*self.screen, (60, 128, 400, 152))
                    game.wait_until('%s-%s-found' % (name, sub.replace(' ', '-')),
                                    lambda s: s.count(box, lambda r, g, b: r + g + b > 450) >= 40, 15,
                                    '%s: the found game\'s row is not drawn' % sub)
                    print('ok: %s lists the game hosted beside it' % sub)
            self.back('Lan Main', '%s-back-from-%s' % (name, sub))
        self.back(page, name + '-back-from-lan')

    def store(self, name, ready):
        """The Baja truck (owned from the start) asked for: the store says so in its popup,
        whose OK goes back to the store. Each waits until it takes its keys. The mouse
        clicks the truck's row and the popup's OK where it is drawn: the lowest text in the
        popup's middle."""
        wait_for('the page Store takes its keys', 20, count=ready + 1)
        asked = told('the page Popup takes its keys')
        if not self.mouse:
            self.key('Down', 'Down')
        shown = self.go('Popup', lambda: self.accept_row(120, 180), name + '-popup')
        wait_for('the page Popup takes its keys', 20, count=asked + 1)
        if not self.mouse:
            self.go('Store', lambda: self.key('Return'), name + '-after-popup')
            return
        x0, top, x1, bottom = shown.ui_box((280, 100, 360, 380))
        ok = next((y for y in range(bottom, top, -2)
                   if shown.count((x0, y, x1, y + 1), lambda r, g, b: r + g + b > 300, 1) > 2), None)
        if ok is None:
            fail('%s: no button drawn on the popup' % name)
        _, area_top, _, area_height = interface_area(shown.w, shown.h)
        self.go('Store', lambda: self.click(320, (ok - area_top) * 480.0 / area_height), name + '-after-popup-click')

    def run(self):
        for row, page, then in MENU:
            name = '%s%s' % ('mouse-' if self.mouse else '', page.replace(' ', '-'))
            self.menu_to(row)
            ready = told('the page %s takes its keys' % page)
            self.go(page, lambda: self.accept_row(200, menu_row_y(row)), name)
            if then == 'multiplayer':
                self.multiplayer(name)
            elif then == 'store':
                self.store(name, ready)
            elif then == 'profile':
                self.profile(name)
            elif then:
                self.hub(page, then, name)
            self.back('Main Menu', name + '-back')
            wait_for('the main menu on row %d' % row, 10)


# Where the vehicle's customization stands its machine (interface pixels).
STAND_BOX = (STAND_X0, STAND_Y0, STAND_X1, STAND_Y1) = (360, 110, 630, 400)
VEHICLE_ROW = 2


def customize(walk):
    """The vehicle row's page: its machine drawn on the stand, another one there once Right
    steps it, and the one accepted shown by the menu, which races it."""
    walk.menu_to(VEHICLE_ROW)
    before = shows_line('Main Menu')
    walk.go('Customize Vehicle', lambda: game.key('Return'), 'customize-vehicle')
    box = screen_box(*walk.screen, STAND_BOX)

    def stand(name):
        time.sleep(0.5)
        s = game.shot(name)
        pixels = [s.pixel(x, y) for y in range(box[1], box[3], 3) for x in range(box[0], box[2], 3)]
        lit = sum(1 for r, g, b in pixels if r + g + b > 90)
        if lit < 200:
            fail('the vehicle customization draws no machine on its stand (%d lit)' % lit)
        return pixels, lit

    first, lit = stand('customize-vehicle-stand')
    n = told('the vehicle customization shows vehicle')
    game.key('Right')
    wait_for('the vehicle customization shows vehicle', 10, count=n + 1)
    second, lit2 = stand('customize-vehicle-stepped')
    changed = sum(1 for a, b in zip(first, second) if sum(abs(x - y) for x, y in zip(a, b)) > 60)
    if changed < 300:
        fail('stepping the machine leaves the stand as it was (%d changed)' % changed)
    print('ok: the vehicle customization draws its machine (%d, then %d lit) and steps it (%d changed)' %
          (lit, lit2, changed))
    rider(walk)
    # Accept, the row after the rider's, which the page comes back on.
    n = told('the page Customize Vehicle is on the row Continue')
    game.key('Down')
    wait_for('the page Customize Vehicle is on the row Continue', 10, count=n + 1)
    walk.go('Main Menu', lambda: game.key('Return'), 'customize-vehicle-accepted')
    after = shows_line('Main Menu')
    if after == before:
        fail('the machine accepted is not the menu\'s: %s' % after)
    print('ok: the menu races the machine accepted: %s' % after)


# What the rider's customization shows of our catalogue: its rows, the own rider's gear set and
# items, and the note that our driver's figure does not wear the gear; the pro rider's note; the
# figure right of the rows.
RIDER_SHOWN = ['Rider', 'Own rider', 'Gear set', 'ZUV1', 'Helmet', 'Kestrun_helmet_01', 'Number', 'does not wear the gear yet']
RIDER_NOTE_BOX = (70, 388, 600, 412)
RIDER_FIGURE_BOX = (440, 170, 590, 380)


def rider(walk):
    """The vehicle page's rider row: the rider's customization, its rows and the note under
    them drawn; Left on its first row the pro rider, whose note says none rides the vehicle;
    Back asks about the change, Yes leaves for the vehicle's page."""
    n = told('the page Customize Vehicle is on the row Rider')
    game.key('Down')
    wait_for('the page Customize Vehicle is on the row Rider', 10, count=n + 1)
    walk.go('Customize Rider', lambda: game.key('Return'), 'customize-rider')
    shown = shows_line('Customize Rider')
    for text in RIDER_SHOWN:
        if text not in shown:
            fail('the rider customization does not show "%s": %s' % (text, shown))
    box = screen_box(*walk.screen, RIDER_NOTE_BOX)

    def note(name):
        time.sleep(0.5)
        s = game.shot(name)
        lit = s.count(box, lambda r, g, b: r + g + b > 200)
        if lit < 30:
            fail('%s: the note under the rows is not drawn (%d lit)' % (name, lit))
        return lit

    lit = note('customize-rider-note')
    figure = game.shot('customize-rider-figure').count(screen_box(*walk.screen, RIDER_FIGURE_BOX),
                                                        lambda r, g, b: r + g + b > 120)
    if figure < 1500:
        fail('the rider customization draws no figure right of its rows (%d lit)' % figure)
    print('ok: the rider customization draws the driver\'s figure (%d lit)' % figure)
    colour(walk)
    n = told('the rider customization shows the pro rider')
    game.key('Left')
    wait_for('the rider customization shows the pro rider', 10, count=n + 1)
    lit_pro = note('customize-rider-pro')
    print('ok: the rider customization shows its rows and its notes (%d, then %d lit)' % (lit, lit_pro))
    n = told('the page Popup takes its keys')
    walk.go('Popup', lambda: game.key('Escape'), 'customize-rider-leave')
    wait_for('the page Popup takes its keys', 15, count=n + 1)
    walk.go('Customize Vehicle', lambda: game.key('Up', 'Return'), 'customize-rider-left')


# The bar of hints along the foot of the front end's pages: each key's name in the bar's orange.
HINT_BAR = (300, 416, 620, 442)


def bar_keys(s):
    """The key names the bar shows: runs of orange columns, a key's letters closer together
    than two keys a hint's text apart."""
    x0, y0, x1, y1 = s.clip(s.ui_box(HINT_BAR))
    gap = 12 * (x1 - x0) / float(HINT_BAR[2] - HINT_BAR[0])
    runs, last = 0, None
    for x in range(x0, x1):
        if any((lambda r, g, b: r > 90 and r > 2 * g and b < 40)(*s.pixel(x, y)) for y in range(y0, y1)):
            if last is None or x - last > gap:
                runs += 1
            last = x
    return runs


def colour(walk):
    """The rows of the rider's gear down to the helmet: on the gear set's row the bar tells Back
    alone, on the helmet's, whose second colour is free, Back and Colour; Y wears that colour.
    Then up to the first row again."""
    told_row = 'the page Customize Rider is on the row '
    keys = {}
    for _ in range(4):
        n = told(told_row)
        game.key('Down')
        wait_for(told_row, 10, count=n + 1)
        row = [l.split(told_row, 1)[1].strip() for l in game.log().splitlines() if told_row in l][-1]
        time.sleep(0.5)
        keys[row] = bar_keys(game.shot('customize-rider-row-%s' % row.lower().replace(' ', '-')))
        if row == 'Helmet':
            break
    if keys.get('Helmet') != 2 or keys.get('Gear Set', 1) != 1:
        fail('the bar does not offer the helmet\'s colour on its row alone: %s' % keys)
    if use_pad:
        game.pad('y')
    else:
        game.key(PAD_Y_KEY)
    wait_for('the rider customization wears the colour Kestrun_helmet_02 on Helmet', 10)
    game.shot('customize-rider-colour')
    print('ok: the rider customization offers the helmet\'s colour in its bar (%s) and wears it' % keys)
    for _ in range(6):
        if [l for l in game.log().splitlines() if told_row in l][-1].strip().endswith('Rider Setting'):
            return
        n = told(told_row)
        game.key('Up')
        wait_for(told_row, 10, count=n + 1)
    fail('the rider customization never came back to its first row')


# Where the track preview stands on the pages that choose a track.
PREVIEW_BOX = (404, 120, 600, 267)


def swaps():
    """The sets the track preview has taken, as the game tells them (not their pictures' turns)."""
    return [l.split('the track preview shows ', 1)[1] for l in game.log().splitlines()
            if 'the track preview shows ' in l and ' picture ' not in l]


def preview(name, page, track):
    """The track's preview on the page once its pictures have come: a picture of many colours over
    the whole of its place."""
    end = time.time() + 10
    while not swaps() or swaps()[-1] != track:
        if time.time() > end:
            fail('%s: the preview does not show %s (%s)' % (page, track, swaps()[-1:]))
        time.sleep(0.1)

    def drawn(s):
        x0, y0, x1, y1 = s.ui_box(PREVIEW_BOX)
        colours = len(set(s.pixel(x, y) for y in range(y0, y1, 3) for x in range(x0, x1, 3)))
        lit = s.count((x0, y0, x1, y1), lambda r, g, b: r + g + b > 60, 3)
        area = len(range(y0, y1, 3)) * len(range(x0, x1, 3))
        s.report = (colours, lit, area)
        return colours >= 200 and lit >= area * 0.9
    s = game.wait_until(name, drawn, 15, lambda s: '%s: no track preview drawn (%d colours, %d of %d lit)' %
                        ((page,) + s.report))
    print('ok: %s shows the preview of %s (%d colours, %d of %d lit)' % ((page, track) + s.report))
    return s


def two_tracks(page, name, first, second):
    """The preview of the first row's track, then Down to the next row, of the second track: its
    pictures are drawn in place of the first's; Up back to the first row."""
    before = preview(name, page, first)
    game.key('Down')
    after = preview(name + '-other', page, second)
    box = after.ui_box(PREVIEW_BOX)
    moved = pixels_changed(before, after, box)
    if moved < (box[2] - box[0]) * (box[3] - box[1]) // 3:
        fail('%s: %s shows the picture of %s (%d pixels changed)' % (page, second, first, moved))
    print('ok: %s: the row of %s shows its preview (%d pixels changed)' % (page, second, moved))
    game.key('Up')
    preview(name + '-back', page, first)


def season(walk):
    """The cars' season of the nationals begun: its week's page asks the new season's question
    once, then shows week 1 on its track; Back leads out the way it came."""
    walk.menu_to(5)
    walk.go('Championships', lambda: game.key('Return'), 'season-hub')
    walk.go('Champ Continue', lambda: game.key('Return'), 'season-nationals')
    if 'Car' not in shows_line('Champ Continue'):
        fail('the nationals show no cars\' season: %s' % shows_line('Champ Continue'))
    walk.hub_to(0, 2)
    # The question comes over the week's page as it comes: the question is what is drawn.
    popups, weeks = told('the page Popup shows: '), told('the page Champ Options shows: ')
    game.key('Return')
    wait_for('the page Champ Options shows: ', 20, count=weeks + 1)
    walk.arrive('Popup', popups, 'season-new')
    # Its OK half a second after it came: an OK at once is seen to leave the question drawn over
    # the week, the screen no longer changing (the cause not found yet).
    time.sleep(0.5)
    walk.go('Champ Options', lambda: game.key('Return'), 'season-week-1')
    week = shows_line('Champ Options')
    if 'Week 1' not in week or 'Valley' not in week:
        fail('the season\'s first week is not told: %s' % week)
    print('ok: the cars\' season begun at week 1: %s' % week)
    preview('season-week-1-preview', 'Champ Options', 'Valley')
    # Its standings, the week's page's last row (Up from the first wraps there): week 1 not raced
    # yet; X sorts by the riders' names, whose header is lit then; Back returns to the week.
    walk.go('National Standings', lambda: game.key('Up', 'Return'), 'season-standings')
    table = shows_line('National Standings')
    if not all(t in table for t in ('National standings', 'Week 1', 'Not yet raced', 'Rider')):
        fail('the season\'s standings are not told: %s' % table)
    if use_pad:
        game.pad('y')
    else:
        game.key(PAD_Y_KEY)
    game.wait_until('season-standings-by-name',
                    lambda s: s.count(s.ui_box(STANDINGS_NAME_HEADER), lambda r, g, b: b > r + 40 and b > 150) > 8,
                    15, 'the names\' header is not lit by the sort')
    print('ok: the standings of week 1, sorted by the names')
    walk.back('Champ Options', 'season-standings-back')
    walk.back('Champ Continue', 'season-back')
    walk.back('Championships', 'season-back-hub')
    walk.back('Main Menu', 'season-back-menu')


def event(walk, race=False):
    """An event set up page by page from the extras' hub: a race, the first event the tracks
    hold, its first activity, the options (a car's three opponents) and the opponents'
    vehicles; back through each page to the event type, then the free rides' activities, and
    out to the menu. With race, "Start Event" races the event set up: its race is drawn."""
    walk.menu_to(10)
    walk.go('Extras', lambda: game.key('Return'), 'event-hub')
    walk.hub_to(0, EVENT_ROW)
    walk.go('Event Type', lambda: game.key('Return'), 'event-type')
    walk.go('Event Selection', lambda: game.key('Return'), 'event-selection')
    walk.go('Activity Selection', lambda: game.key('Return'), 'event-activity')
    if not race:
        # The first event's activities are the arena's.
        preview('event-activity-preview', 'Activity Selection', 'Arena')
    walk.go('Event Options', lambda: game.key('Return'), 'event-options')
    options = shows_line('Event Options')
    if 'Opponents | 3 |' not in options:
        fail('a car\'s event does not offer three opponents: %s' % options)
    walk.go('Opponent Vehicles', lambda: game.key('Down', 'Down', 'Down', 'Return'), 'event-opponents')
    if race:
        starts, frames = told('the event starts: '), told("the race's first frame drawn")
        # "Start Event" is the last line: up from the first, round the list.
        game.key('Up', 'Return')
        wait_for('the event starts: ', 20, count=starts + 1)
        wait_for("the race's first frame drawn", 90, count=frames + 1)
        game.wait_until('event-race',
                        lambda s: s.count((0, 0, s.w, s.h), lambda r, g, b: r + g + b > 90, 8) >= 200, 20,
                        lambda s: 'the event\'s race is not drawn (%d lit)' %
                        s.count((0, 0, s.w, s.h), lambda r, g, b: r + g + b > 90, 8))
        print('ok: the event set up races: %s' % [l for l in game.log().splitlines() if 'the event starts' in l][-1])
        return
    walk.back('Event Options', 'event-back-to-options')
    walk.back('Activity Selection', 'event-back-to-activity')
    walk.back('Event Selection', 'event-back-to-event')
    walk.back('Event Type', 'event-back-to-type')
    walk.go('Activity Selection', lambda: game.key('Down', 'Return'), 'event-free-ride')
    two_tracks('Activity Selection', 'event-free-ride-preview', 'Valley', 'Arena')
    walk.back('Event Type', 'event-back-from-free-ride')
    walk.back('Extras', 'event-back-hub')
    walk.back('Main Menu', 'event-back-menu')


try:
    if use_pad:
        wait_for('scripted pad on standard input', 30)
    wait_for('[Entry] info: running', 30)
    wait_for('first frame presented', 30)
    keys = Walk(mouse=False)
    # Enter (or A) goes on from the splash, through the start-up check, to the title, and
    # from the title to the menu.
    keys.go('Title', lambda: (time.sleep(0.5), game.key('Return')), 'title')
    keys.go('Main Menu', lambda: game.key('Return'), 'menu')
    keys.run()
    customize(keys)
    season(keys)
    if not use_pad:
        event(keys)
    if not use_pad:
        mouse = Walk(mouse=True)
        mouse.before, mouse.title, mouse.screen = keys.before, keys.title, keys.screen
        mouse.run()

    # The audio options' next mix, accepted: it is kept with the profile.
    def audio(walk, name):
        walk.menu_to(9)
        walk.go('Options', lambda: game.key('Return'), name + '-options')
        walk.hub_to(0, AUDIO_ROW)
        walk.go('Audio Options', lambda: game.key('Return'), name + '-audio')
        return shows_line('Audio Options')

    first = audio(keys, 'keep')
    if 'Game mix' not in first:
        fail('the audio options do not start on the game mix: %s' % first)
    saved = told('the profile saved')
    game.key('Right')
    keys.go('Options', lambda: game.key('Return'), 'keep-accepted')
    wait_for('the profile saved', 20, count=saved + 1)
    keys.back('Main Menu', 'keep-back')
    # Quit, by the keys.
    keys.menu_to(11)
    game.key('Return')
    code = game.wait_exit(60)
    if code != 0:
        fail('ended with %d after Quit' % code)
    # Started again on the same saves: the mix accepted is the one shown.
    game.start(run='again')
    # Through the title (a profile saved by the first run offered at the start: No).
    game.to_title()
    again = Walk(mouse=False)
    again.go('Main Menu', lambda: game.key('Return'), 'again-menu')
    shown = audio(again, 'again')
    if "Rock'n'roll mix" not in shown or 'Game mix' in shown:
        fail('the mix accepted before the restart is not kept: %s' % shown)
    print('ok: the mix accepted is kept after a restart')
    again.back('Options', 'again-audio-back')
    # The cars' season begun in the first run stands at its first week: no new season's question.
    again.back('Main Menu', 'again-options-back')
    again.menu_to(5)
    again.go('Championships', lambda: game.key('Return'), 'again-season-hub')
    again.go('Champ Continue', lambda: game.key('Return'), 'again-season-nationals')
    again.hub_to(0, 2)
    popups = told('the page Popup shows: ')
    again.go('Champ Options', lambda: game.key('Return'), 'again-season-week')
    time.sleep(2.0)
    if told('the page Popup shows: ') > popups or 'Week 1' not in shows_line('Champ Options'):
        fail('the season begun before the restart is not kept: %s' % shows_line('Champ Options'))
    print('ok: the season begun is kept after a restart')
    if not use_pad:
        again.back('Champ Continue', 'again-season-back')
        again.back('Championships', 'again-season-back-hub')
        again.back('Main Menu', 'again-season-back-menu')
        event(again, race=True)
    print('ok: %d pages reached and left, %d pictures, exit 0' % (len(visited), game.shots))
finally:
    game.close()
