#!/usr/bin/python3
"""The web benchmark (run by hand, after ./package-web; for the native frame
figure, after ./test too):

    bench/web/web_bench.py [BUILD_WEB [BUILD]]     (build-web and build by default)

Reports, in headless Chromium from 127.0.0.1:
  - start-up: from the navigation to the menu's first frame on the canvas
    (one click at the load event), against a minimal emscripten page with the
    same thread and canvas set-up (bench/web/minimal.c), each the median of
    five loads with a fresh profile, and their ratio (goal: 1.5 at most);
  - one frame of play in the browser (bench/web/frame_bench.cpp) against the
    native build's (build/bench/frame_bench);
  - the download: every file of the page's folder gzip'd (goal: under 3 MB).
"""
import gzip
import json
import os
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, 'tests', 'web'))
sys.path.insert(0, os.path.join(ROOT, 'tools'))
import devtools  # noqa: E402
import web_server  # noqa: E402

LOADS = 5
# A pixel of the menu's selection box around New game, in its blue; the
# minimal page's frame is white.
MENU_PIXEL, MENU_COLOUR = (250, 280), [80, 80, 255, 255]
MINIMAL_PIXEL, MINIMAL_COLOUR = (0, 0), [255, 255, 255, 255]


def pixel(page, x, y):
    return page.evaluate(f'Array.from(document.querySelector("canvas").getContext("2d")'
                         f'.getImageData({x}, {y}, 1, 1).data)')


def first_frame(url, at, colour, click):
    """Seconds from the navigation to the frame's pixel showing the colour."""
    with devtools.Browser() as browser:
        page = browser.page()
        page.events.clear()
        began = time.monotonic()
        page.send('Page.navigate', url=url)
        if click:
            page.wait_event('Page.loadEventFired')
            box = page.evaluate('(() => { const r = document.querySelector("canvas").getBoundingClientRect();'
                                ' return [r.left + r.width / 2, r.top + r.height / 2]; })()')
            page.click(*box)
        end = began + 30
        while time.monotonic() < end:
            try:
                if pixel(page, *at) == colour:
                    return time.monotonic() - began
            except devtools.ProtocolError:
                pass  # the page before its canvas
        raise TimeoutError(f'no frame at {url} within 30 s')


def startup(game, minimal):
    shown = statistics.median(first_frame(game, MENU_PIXEL, MENU_COLOUR, True) for _ in range(LOADS))
    floor = statistics.median(first_frame(minimal, MINIMAL_PIXEL, MINIMAL_COLOUR, False) for _ in range(LOADS))
    print(f'start-up: menu {shown * 1000:.0f} ms, minimal page {floor * 1000:.0f} ms, '
          f'ratio {shown / floor:.2f} (goal: 1.5 at most)')


def web_frame(url):
    with devtools.Browser() as browser:
        page = browser.page(url)
        page.evaluate('document.querySelector("#start").click()')
        end = time.monotonic() + 60
        while time.monotonic() < end:
            for event in page.events:
                if event['method'] == 'Runtime.consoleAPICalled':
                    text = ' '.join(str(a.get('value', '')) for a in event['params']['args'])
                    if text.startswith('frame bench:'):
                        return float(text.split()[2])
            page.events.clear()
            page.evaluate('1')
            time.sleep(0.2)
    raise TimeoutError('the frame benchmark printed nothing within 60 s')


def native_frame(build):
    program = os.path.join(build, 'bench', 'frame_bench')
    if not os.path.exists(program):
        return None
    report = json.loads(subprocess.run([program, '--benchmark_filter=BM_Frame', '--benchmark_format=json'],
                                       check=True, capture_output=True, text=True).stdout)
    return report['benchmarks'][0]['real_time']


def download(folder):
    sizes = []
    for top, _, files in os.walk(folder):
        for name in files:
            path = os.path.join(top, name)
            with open(path, 'rb') as f:
                sizes.append((len(gzip.compress(f.read(), 9)), os.path.relpath(path, folder)))
    total = sum(size for size, _ in sizes)
    print(f'download: {len(sizes)} files, {total / 1e6:.2f} MB gzip\'d (goal: under 3 MB); the largest:')
    for size, name in sorted(sizes, reverse=True)[:6]:
        print(f'  {size / 1e3:8.0f} KB  {name}')


def main(arguments):
    build_web = os.path.abspath(arguments[0] if arguments else os.path.join(ROOT, 'build-web'))
    build = os.path.abspath(arguments[1] if len(arguments) > 1 else os.path.join(ROOT, 'build'))
    environment = dict(os.environ, NODE_PATH='/usr/share/nodejs')
    subprocess.run(['cmake', '--build', build_web, '--target', 'web_bench_minimal', 'web_frame_bench'],
                   check=True, env=environment, stdout=subprocess.DEVNULL)
    servers = {name: web_server.start(folder) for name, folder in (
        ('game', os.path.join(build_web, 'game')), ('minimal', os.path.join(build_web, 'bench', 'minimal')),
        ('frame', os.path.join(build_web, 'bench', 'frame')))}
    url = {name: f'http://127.0.0.1:{server.server_address[1]}/' for name, server in servers.items()}
    startup(url['game'], url['minimal'])
    web = web_frame(url['frame'])
    native = native_frame(build)
    print(f'frame of play: {web:.2f} ms in the browser' +
          (f', {native:.2f} ms native, ratio {web / native:.1f}' if native else ' (no native build to compare)'))
    download(os.path.join(build_web, 'game'))
    for server in servers.values():
        server.shutdown()


if __name__ == '__main__':
    main(sys.argv[1:])
