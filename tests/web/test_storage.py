"""A browser that stores nothing (one without IndexedDB): the game starts on
the table it came with, says that a new record could not be kept, and goes
on with the table as it stands."""
import unittest

import devtools
import expected
from game_page import Game, Site


class RefusedStorage(unittest.TestCase):

    def test_a_record_the_browser_refuses_is_reported_and_the_game_goes_on(self):
        with Site() as site, devtools.Browser() as browser, Game(browser, site) as game:
            # From the page's next load on, as in a browser without it.
            game.page.send('Page.addScriptToEvaluateOnNewDocument',
                           source='Object.defineProperty(window, "indexedDB", { get: () => undefined });')
            game.page.navigate(site.url)
            self.assertIsNone(game.page.evaluate('window.indexedDB'))
            game.start()
            game.await_menu()
            game.start_unplayed_game()
            game.shoot_until(20)
            game.go_to_name_entry()
            game.type_name('ana')
            game.tap('Enter')
            page = game.page
            page.wait_for('!!document.querySelector("dialog[open]")', 'the message of a record not kept', 20)
            self.assertEqual(page.evaluate('document.querySelector("dialog[open] p").textContent'),
                             expected.RECORD_NOT_KEPT)
            page.click(*page.evaluate('(() => { const r = document.querySelector("dialog[open] button")'
                                      '.getBoundingClientRect(); return [r.left + r.width / 2, r.top + r.height / 2]; })()'))
            game.await_table()
            frame = game.frame()
            self.assertEqual(game.row(8, 'grey', frame), 'TETE......|............20  ')
            self.assertEqual(game.row(9, 'yellow', frame), 'ana.......|............20  ')
            game.tap('Enter')
            game.await_menu()


if __name__ == '__main__':
    unittest.main()
