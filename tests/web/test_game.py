"""A whole game in the page: balloons shot, the five lives lost, the points
screen, a name with ç and ã typed through the page's keyboard events, the
table with the new row, kept in the browser: a reload of the page shows it
on the records screen. On every screen, the page answers within 50 ms of a
blank tab. Exit ends the program, and the page offers to play again."""
import unittest

import devtools
import expected
from game_page import Game, Site, assert_answers

NAME = 'Conceição'
# The fresh table with the new record of 20 points in its last row.
KEPT = expected.FRESH_TABLE.replace(b'ZECA......10\n', 'Conceição.20\n'.encode('latin-1'))


class WholeGame(unittest.TestCase):

    def assertAnswers(self, game, screen):
        assert_answers(self, game, screen)

    def test_a_game_with_a_record_the_table_and_the_record_after_a_reload(self):
        with Site() as site, devtools.Browser() as browser:
            with Game(browser, site) as game:
                game.start()
                game.await_menu()
                self.assertAnswers(game, 'the menu')
                game.start_unplayed_game()
                game.shoot_until(20)
                self.assertAnswers(game, 'the game')
                game.await_points_screen()
                self.assertAnswers(game, 'the points screen, waiting for Enter')
                game.tap('Enter')
                game.await_screen('the name entry', lambda: game.shows('images/WriteName.bmp', 0, 0, 320, 345))
                self.assertAnswers(game, 'the name entry')
                game.type_name(NAME)
                game.tap('Enter')
                game.await_screen('the table being drawn', lambda: game.row(0, 'grey').startswith('M'))
                self.assertAnswers(game, 'the table being drawn')
                game.await_table()
                self.assertAnswers(game, 'the table, waiting for Enter')
                frame = game.frame()
                self.assertEqual(game.row(0, 'grey', frame), 'MARIA.....|............300 ')
                self.assertEqual(game.row(8, 'grey', frame), 'TETE......|............20  ')
                self.assertEqual(game.row(9, 'yellow', frame), 'Conceição.|............20  ')
                # Committed by the time the prompt shows.
                self.assertEqual(game.stored_table(), KEPT)
                game.tap('Enter')  # the table ends when Enter is let go
                game.await_menu()

            # The same profile, the page loaded afresh: the record is on the records screen.
            with Game(browser, site) as game:
                game.start()
                game.await_menu()
                game.press_until('Down', lambda: game.box() == expected.RECORDS, 'the box on Records')
                game.hold_until('Enter', lambda: game.row(1, 'grey').startswith('M'), 'the records screen')
                self.assertAnswers(game, 'the records screen')
                game.await_table()
                self.assertEqual(game.row(10, 'grey'), 'Conceição.|............20  ')
                self.assertEqual(game.row(1, 'grey'), 'MARIA.....|............300 ')

                # Exit ends the program; the page offers to play again, from the start picture.
                game.tap('Enter')
                game.press_until('Down', lambda: game.box() == expected.EXIT, 'the box on Exit')
                game.tap('Enter')
                page = game.page
                page.wait_for('!document.getElementById("ended").hidden', 'the page saying the game has ended')
                page.events.clear()
                page.evaluate('document.getElementById("again").click()')
                page.wait_event('Page.loadEventFired')
                self.assertFalse(page.evaluate('document.getElementById("start").hidden'))


if __name__ == '__main__':
    unittest.main()
