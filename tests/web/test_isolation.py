"""From a host that sends no isolation headers, the page's service worker
adds them: after its first load the page is isolated and the game plays."""
import unittest

import devtools
from game_page import Game, Site


class Isolation(unittest.TestCase):

    def test_the_service_worker_makes_the_page_work_without_the_headers(self):
        with Site(isolated=False) as site, devtools.Browser() as browser, Game(browser, site) as game:
            # The first load installs the worker and loads the page again.
            game.page.wait_for('crossOriginIsolated && !!navigator.serviceWorker.controller',
                               'the page loaded again, isolated by its service worker', 30)
            game.page.wait_for('document.readyState === "complete"', 'the isolated page loaded')
            game.start()
            game.await_menu()


if __name__ == '__main__':
    unittest.main()
