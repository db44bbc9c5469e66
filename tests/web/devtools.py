"""A small client of Chromium's DevTools protocol, over python3-websocket.

    with Browser() as browser:            # headless Chromium, a fresh profile
        page = browser.page(url)          # a tab, loaded
        page.evaluate('document.title')   # Runtime.evaluate, by value
        page.click(x, y); page.key('Enter')

Every wait has a time limit and says what it waited for when it runs out
(TimeoutError). The browser and its profile go with the `with`.
"""
import base64
import itertools
import json
import os
import shutil
import struct
import subprocess
import tempfile
import time
import urllib.request
import zlib

import websocket

CHROMIUM = os.environ.get('CHROMIUM', '/usr/bin/chromium')


class ProtocolError(RuntimeError):
    pass


class Session:
    """One target (a tab) of the browser, through a WebSocket of its own."""

    def __init__(self, url):
        self.socket = websocket.create_connection(url, timeout=60, suppress_origin=True)
        self.ids = itertools.count(1)
        self.events = []

    def send(self, method, **params):
        ident = next(self.ids)
        self.socket.send(json.dumps({'id': ident, 'method': method, 'params': params}))
        while True:
            message = json.loads(self.socket.recv())
            if message.get('id') == ident:
                if 'error' in message:
                    raise ProtocolError(f'{method}: {message["error"]}')
                return message.get('result', {})
            if 'method' in message:
                self.events.append(message)

    def wait_event(self, method, timeout=30):
        """The next event of that kind, among those since the last call."""
        end = time.monotonic() + timeout
        while True:
            for i, event in enumerate(self.events):
                if event['method'] == method:
                    del self.events[:i + 1]
                    return event['params']
            self.events.clear()
            left = end - time.monotonic()
            if left <= 0:
                raise TimeoutError(f'waited {timeout} s for the event {method}')
            self.socket.settimeout(left)
            try:
                message = json.loads(self.socket.recv())
            except websocket.WebSocketTimeoutException:
                continue
            finally:
                self.socket.settimeout(60)
            if 'method' in message:
                self.events.append(message)

    def close(self):
        self.socket.close()


class Page(Session):
    """A tab: JavaScript, input as the page gets it from a person, and waits."""

    def __init__(self, browser, target):
        super().__init__(target['webSocketDebuggerUrl'])
        self.browser = browser
        self.target = target['id']
        self.send('Page.enable')
        self.send('Runtime.enable')

    def navigate(self, url):
        """Loads the url, up to the page's load event."""
        self.events.clear()
        self.send('Page.navigate', url=url)
        self.wait_event('Page.loadEventFired')

    def evaluate(self, expression, awaited=False):
        result = self.send('Runtime.evaluate', expression=expression, returnByValue=True,
                           awaitPromise=awaited)
        if 'exceptionDetails' in result:
            raise ProtocolError(f'{expression}: {result["exceptionDetails"]}')
        return result['result'].get('value')

    def wait_for(self, expression, what, timeout=30, pause=0.05):
        """Waits until the expression is true in the page; returns its value."""
        end = time.monotonic() + timeout
        while True:
            value = self.evaluate(expression)
            if value:
                return value
            if time.monotonic() > end:
                raise TimeoutError(f'waited {timeout} s for {what}')
            time.sleep(pause)

    def mouse(self, kind, x, y, button='none', buttons=0):
        self.send('Input.dispatchMouseEvent', type=kind, x=x, y=y, button=button, buttons=buttons,
                  clickCount=1 if kind != 'mouseMoved' else 0)

    def click(self, x, y):
        self.mouse('mouseMoved', x, y)
        self.mouse('mousePressed', x, y, 'left', 1)
        self.mouse('mouseReleased', x, y, 'left', 0)

    def key_down(self, key, code, text='', key_code=0):
        self.send('Input.dispatchKeyEvent', type='keyDown' if text else 'rawKeyDown', key=key, code=code,
                  text=text, unmodifiedText=text, windowsVirtualKeyCode=key_code)

    def key_up(self, key, code, key_code=0):
        self.send('Input.dispatchKeyEvent', type='keyUp', key=key, code=code, windowsVirtualKeyCode=key_code)

    def close(self):
        super().close()
        self.browser.close_target(self.target)


class Browser:
    """Headless Chromium with a profile of its own, removed when it ends."""

    def __init__(self, arguments=(), profile=None):
        self.own_profile = profile is None
        self.profile = profile or tempfile.mkdtemp(prefix='tiro-chromium-')
        self.arguments = list(arguments)
        self.process = None

    def __enter__(self):
        self.start()
        return self

    def __exit__(self, *failure):
        self.stop()
        if self.own_profile:
            shutil.rmtree(self.profile, ignore_errors=True)

    def start(self):
        # A window larger than the page needs: events outside the viewport are
        # lost. As root, Chromium's sandbox cannot start.
        self.process = subprocess.Popen(
            [CHROMIUM, '--headless=new', '--remote-debugging-port=0', f'--user-data-dir={self.profile}',
             '--window-size=1280,1024', '--no-first-run', '--no-default-browser-check', '--no-sandbox',
             '--disable-background-timer-throttling', '--disable-renderer-backgrounding',
             '--disable-backgrounding-occluded-windows', *self.arguments, 'about:blank'],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
        port_file = os.path.join(self.profile, 'DevToolsActivePort')
        end = time.monotonic() + 30
        while not _read(port_file).count('\n') >= 1:
            if self.process.poll() is not None or time.monotonic() > end:
                raise RuntimeError('Chromium did not start its DevTools server')
            time.sleep(0.05)
        self.port = int(_read(port_file).split('\n')[0])

    def stop(self):
        if self.process and self.process.poll() is None:
            os.killpg(self.process.pid, 15)
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                os.killpg(self.process.pid, 9)
                self.process.wait()
        self.process = None

    def http(self, path, method='GET'):
        request = urllib.request.Request(f'http://127.0.0.1:{self.port}{path}', method=method)
        with urllib.request.urlopen(request, timeout=30) as response:
            return json.loads(response.read() or b'null')

    def page(self, url=None):
        """A new tab in a window of its own, so that every tab is shown and
        draws its animation frames; with the url loaded when one is given."""
        browser = Session(self.http('/json/version')['webSocketDebuggerUrl'])
        try:
            target = browser.send('Target.createTarget', url='about:blank', newWindow=True)['targetId']
        finally:
            browser.close()
        described = next(t for t in self.http('/json/list') if t['id'] == target)
        page = Page(self, described)
        if url:
            page.navigate(url)
        return page

    def close_target(self, target):
        try:
            self.http(f'/json/close/{target}')
        except Exception:
            pass


def _read(path):
    """The file's text, or '' while it is not there."""
    try:
        with open(path, encoding='utf-8') as file:
            return file.read()
    except FileNotFoundError:
        return ''


def png_pixels(data_url):
    """The RGBA bytes of a PNG data URL, as canvas.toDataURL() gives it: (width, height, bytes)."""
    png = base64.b64decode(data_url.split(',', 1)[1])
    if png[:8] != b'\x89PNG\r\n\x1a\n':
        raise ValueError('not a PNG')
    at, data, header = 8, [], None
    while at < len(png):
        length, kind = struct.unpack('>I4s', png[at:at + 8])
        if kind == b'IHDR':
            header = struct.unpack('>IIBBBBB', png[at + 8:at + 8 + length])
        elif kind == b'IDAT':
            data.append(png[at + 8:at + 8 + length])
        at += 12 + length
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace:
        raise ValueError(f'a PNG of a kind the canvas does not write: {header}')
    channels = 4 if colour == 6 else 3
    raw = zlib.decompress(b''.join(data))
    stride = width * channels
    out = bytearray()
    previous = bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                corner = previous[i - channels] if i >= channels else 0
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        previous = line
        if channels == 3:
            for x in range(width):
                out += line[3 * x:3 * x + 3] + b'\xff'
        else:
            out += line
    return width, height, bytes(out)
