"""Two tabs of the game ending their games at the same moment: they write one
at a time, each re-reading the table first, so that both records are kept."""
import unittest

import devtools
import expected
from game_page import Game, Site

# Two scores below 0 at its foot: two games lost without a hit both enter it.
TABLE = expected.LOW_TABLE.replace(b'TETE......20\n', b'TETE......-5\n')
# Whichever tab writes first, the two new rows in the order they were kept,
# the older above, below the eight rows that stay.
KEPT_TOP = TABLE[:TABLE.index(b'TETE')]


class TwoTabs(unittest.TestCase):

    def test_two_tabs_ending_at_once_keep_both_records(self):
        with Site() as site, devtools.Browser() as browser, \
                Game(browser, site) as first, Game(browser, site) as second:
            first.store_table(TABLE)
            for game in (first, second):
                game.start()
            for game in (first, second):
                game.await_menu()
                game.start_unplayed_game()
            for game, name in ((first, 'ana'), (second, 'bia')):
                game.go_to_name_entry()
                game.type_name(name)
            for game in (first, second):
                game.key_down('Enter')
            for game in (first, second):
                game.key_up('Enter')

            def both_kept():
                table = first.stored_table()
                return table is not None and b'ana' in table and b'bia' in table
            first.await_screen('both records in the browser', both_kept, 20)
            kept = first.stored_table()
            self.assertTrue(kept.startswith(KEPT_TOP), kept)
            self.assertIn(kept[len(KEPT_TOP):], (b'ana.......0\nbia.......0\n', b'bia.......0\nana.......0\n'))
            for game in (first, second):
                self.assertFalse(game.page.evaluate('!!document.querySelector("dialog[open]")'))


if __name__ == '__main__':
    unittest.main()
