"""The library's messages in the page: a picture missing from the package
gives its exact message in the page's dialog, and the end of the program
offers to play again."""
import unittest

import devtools
import expected
from game_page import Game, Site


class Messages(unittest.TestCase):

    def test_a_missing_picture_shows_its_message_then_the_end(self):
        with Site(removed=['images/mira.bmp']) as site, devtools.Browser() as browser, \
                Game(browser, site) as game:
            game.start()
            page = game.page
            page.wait_for('!!document.querySelector("dialog[open]")', 'the message dialog')
            self.assertEqual(page.evaluate('document.querySelector("dialog[open] p").textContent'),
                             expected.MISSING_CROSSHAIR)
            self.assertEqual(page.evaluate('document.querySelector("dialog[open] button").textContent'), 'OK')
            # Shown as it stands: the leading blanks and the line breaks too.
            self.assertEqual(page.evaluate('getComputedStyle(document.querySelector("dialog[open] p")).whiteSpace'),
                             'pre-wrap')
            # The program waits for the answer, as for a message box.
            self.assertTrue(page.evaluate('document.getElementById("ended").hidden'))
            box = page.evaluate('(() => { const r = document.querySelector("dialog[open] button")'
                                '.getBoundingClientRect(); return [r.left + r.width / 2, r.top + r.height / 2]; })()')
            page.click(*box)
            page.wait_for('!document.getElementById("ended").hidden', 'the end of the program')
            self.assertFalse(page.evaluate('!!document.querySelector("dialog[open]")'))
            self.assertEqual(page.evaluate('document.getElementById("again").textContent'), 'Jogar de novo')


if __name__ == '__main__':
    unittest.main()
