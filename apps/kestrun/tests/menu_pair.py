# Two games walked through the front end together (the LAN and online races from the menus):
# their logs read, a page waited for and checked as drawn, a row found, the main menu moved, the
# the game list searched, the race launched, its results read, and on a failure both games' logs shown before the test stops.
import sys
import time


class Pair:
    def __init__(self, games, names, also=None):
        """games in order, names by game (id), also called on a failure after the games close."""
        self.games, self.names, self.also = games, names, also
        self.checked = 0

    def name(self, g):
        return self.names[id(g)]

    def fail(self, why):
        for g in self.games:
            print('--- the %s\'s log' % self.name(g))
            print('\n'.join(l for l in g.log().splitlines() if ' on row ' not in l and ' on the row ' not in l)[-5000:])
            print('--- the %s\'s output' % self.name(g))
            print(open(g.out_path).read()[-1500:])
            g.close()
        if self.also:
            self.also()
        print('FAIL: ' + why)
        sys.exit(1)

    def close(self):
        for g in self.games:
            g.close()

    @staticmethod
    def lines(g, text):
        return [l for l in g.log().splitlines() if text in l]

    def wait_for(self, g, text, seconds, count=1, output=False):
        end = time.time() + seconds
        while time.time() < end:
            if (open(g.out_path).read() if output else g.log()).count(text) >= count:
                return
            if g.proc.poll() is not None:
                self.fail('the %s ended (%d) waiting for "%s"' % (self.name(g), g.proc.returncode, text))
            time.sleep(0.1)
        self.fail('the %s: no "%s" within %d s' % (self.name(g), text, seconds))

    @staticmethod
    def drawn(s):
        p = [s.pixel(x, y) for y in range(0, s.h, 4) for x in range(0, s.w, 4)]
        s.report = (sum(1 for r, gr, b in p if r + gr + b > 60), sum(1 for r, gr, b in p if r + gr + b > 500))
        return s.report[0] > 150 and s.report[1] > 40

    def check(self, g, page, name, texts=()):
        """The page as drawn once it shows: lit, with text on it, no raw text id, the texts given.
        Its texts."""
        shown = self.lines(g, 'the page %s shows: ' % page)[-1].split(' shows: ', 1)[1]
        if 'STR_' in shown:
            self.fail('%s: a raw text id is shown: %s' % (page, shown))
        for text in texts:
            if text not in shown:
                self.fail('%s: "%s" is not among its texts: %s' % (page, text, shown))
        g.wait_until(name, self.drawn, 20, lambda s: '%s not drawn (%d lit, %d bright)' % ((page,) + s.report))
        self.checked += 1
        print('ok: %s: %s' % (page, shown))
        return shown

    def go(self, g, page, keys, name, texts=()):
        """The keys pressed; the page they lead to waited for, its keys taken, and checked."""
        shown = len(self.lines(g, 'the page %s shows: ' % page))
        ready = len(self.lines(g, 'the page %s takes its keys' % page))
        g.key(*keys)
        self.wait_for(g, 'the page %s shows: ' % page, 40, count=shown + 1)
        self.wait_for(g, 'the page %s takes its keys' % page, 40, count=ready + 1)
        time.sleep(0.5)
        return self.check(g, page, name, texts)

    def back_to(self, g, page, keys, name, texts=()):
        """The keys pressed on a page over it (a popup); the page beneath shown again and checked
        (it took its keys before: it tells only what it shows)."""
        shown = len(self.lines(g, 'the page %s shows: ' % page))
        g.key(*keys)
        self.wait_for(g, 'the page %s shows: ' % page, 40, count=shown + 1)
        time.sleep(0.5)
        return self.check(g, page, name, texts)

    def row(self, g, page, name):
        """Down (or Up, at the list's end) until the page says it is on the row of that name."""
        tag = 'the page %s is on the row ' % page
        key, last = 'Down', None
        for _ in range(30):
            now = self.lines(g, tag)
            if now and now[-1].endswith(tag + name):
                return
            g.key(key)
            end = time.time() + 3
            while time.time() < end and len(self.lines(g, tag)) == len(now):
                time.sleep(0.05)
            after = self.lines(g, tag)
            if len(after) > len(now) and after[-1] == last:
                key = 'Up' if key == 'Down' else 'Down'
            last = after[-1] if after else None
        self.fail('%s: no row %s' % (page, name))

    def main_menu_row(self, g, wanted):
        """Down or Up on the main menu until it says it is on that row (by number)."""
        for _ in range(40):
            at = self.lines(g, 'the main menu on row ')
            now = int(at[-1].rsplit(' ', 1)[1]) if at else 0
            if now == wanted:
                return
            n = len(at)
            g.key('Down' if now < wanted else 'Up')
            end = time.time() + 10
            while time.time() < end and len(self.lines(g, 'the main menu on row ')) == n:
                time.sleep(0.05)

    def game_list(self, g, name, what):
        """Return on a search row: the game list, its search ended with the one game there is."""
        searched = len(self.lines(g, 'the search for games ended'))
        self.go(g, 'Network Game List', ['Return'], name)
        self.wait_for(g, 'the search for games ended', 30, count=searched + 1)
        ended = self.lines(g, 'the search for games ended')[-1]
        if not ended.endswith(': 1 found'):
            self.fail('the game list did not find %s: %s' % (what, ended))

    def launch(self, host):
        """The host's lobby launches: it asks first, No chosen, so Up to Yes; the race started on
        every game."""
        self.go(host, 'Popup', ['Return'], 'host-launch-question')
        moved = len(self.lines(host, 'the page Popup is on the row '))
        host.key('Up')
        self.wait_for(host, 'the page Popup is on the row ', 10, count=moved + 1)
        host.key('Return')
        for g in self.games:
            self.wait_for(g, 'race started from the lobby', 60)

    @staticmethod
    def results(g):
        """The race's results table from the game's output, without its lap record."""
        out = open(g.out_path).read()
        start = out.find('Race 1 on ')
        end = out.find('  lap record', start)
        return out[start:end if end >= 0 else len(out)] if start >= 0 else ''
