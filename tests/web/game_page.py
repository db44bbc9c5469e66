"""The game's page under test: the unpacked zip served on 127.0.0.1, the page
in headless Chromium, read through web_reader (the desktop tests' readers).

    with Site() as site, devtools.Browser() as browser, Game(browser, site) as game:
        game.start()                        # the load, then one click at the canvas's centre
        game.await_screen('the menu', lambda: game.box() == expected.NEW_GAME)

Configured by the environment CTest gives the tests: WEB_ZIP (the zip of
./package-web), WEB_READER (the reader program), TOOLS (web_server.py's folder).
"""
import base64
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
import zipfile
import zlib

sys.path.insert(0, os.environ.get('TOOLS', ''))
import web_server  # noqa: E402

import devtools  # noqa: E402
import expected  # noqa: E402

# Generous for a machine busy with the rest of the suite; a wait still ends.
LOSING = 90        # five balloons rising past the top (some 20 s), then the points screen
TABLE = 60         # ten rows at 200 ms a character (20 s)
ANSWER = 0.050     # the page answers the DevTools protocol within 50 ms of a blank tab, on every screen
STALL = 2          # and none of its answers waits for seconds

# Keys as a Brazilian (ABNT2) keyboard sends them: (key, code, text, Windows key code).
KEYS = {
    'Enter': ('Enter', 'Enter', '\r', 13),
    'Up': ('ArrowUp', 'ArrowUp', '', 38),
    'Down': ('ArrowDown', 'ArrowDown', '', 40),
}
# The keys that type each character: a dead key first for a composed one.
ABNT2 = {'ç': [('ç', 'Semicolon', 'ç', 186)],
         'ã': [('Dead', 'Quote', '', 222), ('ã', 'KeyA', 'ã', 65)]}


class Site:
    """The zip unpacked into a folder of its own and served from there."""

    def __init__(self, isolated=True, removed=()):
        self.isolated = isolated
        self.removed = removed

    def __enter__(self):
        self.root = tempfile.mkdtemp(prefix='tiro-web-')
        with zipfile.ZipFile(os.environ['WEB_ZIP']) as archive:
            archive.extractall(self.root)
            top = archive.namelist()[0].split('/')[0]
        self.folder = os.path.join(self.root, top)
        for relative in self.removed:
            os.remove(os.path.join(self.folder, relative))
        self.server = web_server.start(self.folder, self.isolated)
        self.url = f'http://127.0.0.1:{self.server.server_address[1]}/'
        return self

    def __exit__(self, *failure):
        self.server.shutdown()
        self.server.server_close()
        shutil.rmtree(self.root, ignore_errors=True)


class Reader:
    """web_reader, asked about frames written into a scratch folder."""

    def __init__(self, folder):
        self.scratch = tempfile.mkdtemp(prefix='tiro-frames-')
        self.process = subprocess.Popen([os.environ['WEB_READER'], folder], stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, text=True, encoding='latin-1')

    def ask(self, request, frame=None):
        if frame is not None:
            path = os.path.join(self.scratch, 'frame')
            with open(path, 'wb') as out:
                out.write(frame)
            request = request.replace('FRAME', path)
        self.process.stdin.write(request + '\n')
        self.process.stdin.flush()
        return self.process.stdout.readline().rstrip('\n')

    def close(self):
        self.process.stdin.close()
        self.process.wait(30)
        self.process.stdout.close()
        shutil.rmtree(self.scratch, ignore_errors=True)


def linux_instruments():
    """The instrument files the Linux build loads for its three tunes."""
    reader = Reader(os.environ['LINUX_GAME_DIR'])
    try:
        return set(reader.ask('linux_instruments').split())
    finally:
        reader.close()


def assert_answers(test, game, screen):
    typical, slowest = game.answers_in_time()
    test.assertLess(typical, ANSWER, f'the page on {screen}: its answers beyond a blank tab\'s')
    test.assertLess(slowest, STALL, f'the page on {screen}: its slowest answer')


def _round_trip(page):
    began = time.monotonic()
    page.evaluate('1')
    return time.monotonic() - began


def linux_menu():
    """The menu as the Linux build composes it, as raw RGBA."""
    reader = Reader(os.environ['LINUX_GAME_DIR'])
    try:
        out = os.path.join(reader.scratch, 'linux-menu')
        if reader.ask('linux_menu ' + out) != 'done':
            raise RuntimeError('the reader did not answer')
        with open(out, 'rb') as frame:
            return frame.read()
    finally:
        reader.close()


class Game:
    """One tab of the game's page, with what a test reads off its canvas."""

    def __init__(self, browser, site, page=None):
        self.browser = browser
        self.site = site
        self.page = page
        self.reader = None
        self.blank = None

    def __enter__(self):
        self.reader = Reader(self.site.folder)
        if self.page is None:
            self.page = self.browser.page(self.site.url)
        return self

    def __exit__(self, *failure):
        self.reader.close()
        self.page.close()
        if self.blank is not None:
            self.blank.close()

    # ---- the page
    def canvas_box(self):
        return self.page.evaluate('(() => { const r = document.querySelector("canvas").getBoundingClientRect();'
                                  ' return [r.left, r.top, r.width, r.height]; })()')

    def at(self, x, y):
        """The page's point over the frame's pixel (x, y)."""
        left, top, width, height = self.canvas_box()
        return left + (x + 0.5) * width / expected.WIDTH, top + (y + 0.5) * height / expected.HEIGHT

    def start(self):
        left, top, width, height = self.canvas_box()
        self.page.click(left + width / 2, top + height / 2)

    def frame(self):
        """The canvas's pixels, RGBA, as the page drew them last. Deflated for
        the way: the protocol's client is slow with megabytes."""
        data = self.page.evaluate(_FRAME, awaited=True)
        return zlib.decompress(base64.b64decode(data))

    def read(self, request, frame=None):
        return self.reader.ask(request, self.frame() if frame is None else frame)

    def box(self, frame=None):
        return int(self.read('box FRAME', frame))

    def in_play(self, frame=None):
        return self.read('in_play FRAME', frame) == '1'

    def hud(self, frame=None):
        return tuple(int(n) for n in self.read('hud FRAME', frame).split())

    def shows(self, picture, x=0, y=0, top=0, bottom=-1, frame=None):
        return self.read(f'picture FRAME {picture} {x} {y} {top} {bottom}', frame) == '1'

    def row(self, row, colour, frame=None):
        return self.read(f'row FRAME {expected.row_y(row)} {colour}', frame)

    def await_screen(self, what, holds, timeout=10, pause=0.05):
        """Waits until `holds()` is true; fails the test, saying what it waited for."""
        end = time.monotonic() + timeout
        while not holds():
            if time.monotonic() > end:
                raise AssertionError(f'waited {timeout} s for {what}')
            time.sleep(pause)

    def answers_in_time(self, count=11):
        """How the page answers DevTools round trips, in seconds: how much
        longer than a blank tab of the same browser it takes (the median of
        `count` pairs, each tab asked in turn), and its slowest trip. The blank
        tab, a site of its own in a renderer of its own, meets the machine's
        load but not the page's main thread: a suite busy on a small machine
        delays both (a single trip there takes up to some 300 ms), a main
        thread that the game holds only the page."""
        if self.blank is None:
            self.blank = self.browser.page('data:text/html,<title>-</title>')
        trips = [(_round_trip(self.page), _round_trip(self.blank)) for _ in range(count)]
        return statistics.median(page - blank for page, blank in trips), max(page for page, _ in trips)

    # ---- input
    def key_down(self, name):
        key, code, text, key_code = KEYS[name]
        self.page.key_down(key, code, text, key_code)

    def key_up(self, name):
        key, code, _, key_code = KEYS[name]
        self.page.key_up(key, code, key_code)

    def hold_until(self, name, holds, what, timeout=10):
        """Holds the key until the screen answers, then lets it go."""
        self.key_down(name)
        try:
            self.await_screen(what, holds, timeout)
        finally:
            self.key_up(name)

    def press_until(self, name, holds, what, timeout=10):
        """Short presses, each shorter than a pass of the game's 50 ms loops, so
        that each acts once at most, until the screen answers."""
        end = time.monotonic() + timeout
        while True:
            self.key_down(name)
            time.sleep(0.02)
            self.key_up(name)
            time.sleep(0.06)
            if holds():
                return
            if time.monotonic() > end:
                raise AssertionError(f'pressed {name} for {timeout} s, waiting for {what}')

    def tap(self, name):
        self.key_down(name)
        time.sleep(0.15)  # across at least two of the game's 50 ms polls
        self.key_up(name)

    def type_character(self, character):
        """As the keyboard sends it: its keys down and up, one after another."""
        for key, code, text, key_code in ABNT2.get(character, [(character, _code_of(character), character,
                                                                 ord(character.upper()))]):
            self.page.key_down(key, code, text, key_code)
            self.page.key_up(key, code, key_code)

    def move_mouse(self, x, y):
        self.page.mouse('mouseMoved', *self.at(x, y))

    def button(self, down, x, y):
        self.page.mouse('mousePressed' if down else 'mouseReleased', *self.at(x, y), 'left', 1 if down else 0)

    # ---- whole screens
    def await_menu(self):
        self.await_screen('the menu with the box on New game', lambda: self.box() == expected.NEW_GAME, 30)

    def start_unplayed_game(self):
        """From the menu, a game that nobody plays, lost some 20 s later."""
        self.move_mouse(780, 580)  # the crosshair far from where balloons rise
        self.hold_until('Enter', self.in_play, 'a game after Enter on New game')

    def shoot_until(self, score, timeout=60):
        """Shoots the balloons until the score is `score`, then parks the crosshair."""
        end = time.monotonic() + timeout
        pointer = (780, 580)
        while True:
            frame = self.frame()
            shown = self.hud(frame)[0]
            if shown >= score:
                break
            if time.monotonic() > end:
                raise AssertionError(f'{shown} points after {timeout} s of shooting, not {score}')
            target = self.read(f'balloon FRAME {pointer[0]} {pointer[1]}', frame)
            if target == 'none' or shown < 0:
                time.sleep(0.03)
                continue
            x, y = (int(n) for n in target.split())
            # The hit rectangle reaches 40 px left and 30 px above the sprite's
            # corner; aiming high leaves room for the rise before the next frame.
            pointer = (max(0, x - 5), max(0, y - 20))
            self.move_mouse(*pointer)
            self.button(True, *pointer)
            try:
                self.await_screen('a hit', lambda: self.hud()[0] > shown, 0.6)
            except AssertionError:
                pass
            finally:
                self.button(False, *pointer)
            pointer = (780, 580)
            self.move_mouse(*pointer)

    def await_points_screen(self):
        self.await_screen('the points screen after the lost game', lambda: self.read('points FRAME') == '1',
                          LOSING, pause=0.2)

    def go_to_name_entry(self):
        self.await_points_screen()
        self.tap('Enter')
        self.await_screen('the name entry', lambda: self.shows('images/WriteName.bmp', 0, 0, 320, 345))

    def type_name(self, name):
        """Each character, then the echo showing it, as a person types."""
        for i, character in enumerate(name):
            self.type_character(character)
            self.await_screen(f'the echo of {name[:i + 1]!r}',
                              lambda: self.read('echo FRAME').rstrip() == name[:i + 1])

    def await_table(self):
        self.await_screen('the table with its prompt', lambda: self.read('table FRAME') == '1', TABLE, pause=0.2)

    # ---- the player's table in the site's IndexedDB
    def stored_table(self):
        """The bytes the browser keeps, or None."""
        value = self.page.evaluate(_idb(f'''get({json.dumps(expected.TABLE_KEY)}).then((bytes) =>
            bytes === undefined ? null : Array.from(bytes))'''), awaited=True)
        return None if value is None else bytes(value)

    def store_table(self, table):
        self.page.evaluate(_idb(f'put({json.dumps(expected.TABLE_KEY)}, new Uint8Array({list(table)}))'),
                           awaited=True)


_FRAME = '''(async () => {
  const canvas = document.querySelector("canvas");
  const pixels = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
  const packed = new Uint8Array(await new Response(
    new Blob([pixels]).stream().pipeThrough(new CompressionStream("deflate"))).arrayBuffer());
  let text = "";
  for (let i = 0; i < packed.length; i += 0x8000) text += String.fromCharCode.apply(null, packed.subarray(i, i + 0x8000));
  return btoa(text);
})()'''


def _code_of(character):
    return 'Key' + character.upper() if character.isalpha() else 'Digit' + character


# The database as the page keeps it (expected.py), for the test to read and
# seed: `expression` evaluated with get(key) and put(key, bytes) at hand.
def _idb(expression):
    return _IDB + expression + '; })()'


_IDB = f'''(() => {{
  const open = () => new Promise((resolve, reject) => {{
    const request = indexedDB.open({json.dumps(expected.DATABASE)}, 1);
    request.onupgradeneeded = () => request.result.createObjectStore({json.dumps(expected.STORE)});
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error);
  }});
  const transact = (mode, work) => open().then((db) => new Promise((resolve, reject) => {{
    const t = db.transaction({json.dumps(expected.STORE)}, mode);
    let result;
    work(t.objectStore({json.dumps(expected.STORE)}), (value) => {{ result = value; }});
    t.oncomplete = () => {{ db.close(); resolve(result); }};
    t.onerror = t.onabort = () => {{ db.close(); reject(t.error); }};
  }}));
  const get = (key) => transact('readonly', (store, done) => {{
    const request = store.get(key);
    request.onsuccess = () => done(request.result);
  }});
  const put = (key, bytes) => transact('readwrite', (store) => store.put(bytes, key));
  return '''
