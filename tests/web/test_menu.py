"""The page before and after its one click: the menu on the canvas pixel for
pixel as the Linux build composes it, the arrows, and Enter on New game."""
import unittest

import devtools
import expected
from game_page import Game, Site, assert_answers, linux_menu


def differences(shown, reference):
    """How many pixels differ, and the first of them, or '' when none."""
    if len(shown) != len(reference):
        return f'{len(shown)} bytes against {len(reference)}'
    differing = [i // 4 for i in range(0, len(shown), 4) if shown[i:i + 3] != reference[i:i + 3]]
    if not differing:
        return ''
    first = differing[0]
    return (f'{len(differing)} pixels differ, the first at ({first % expected.WIDTH}, {first // expected.WIDTH}):'
            f' {tuple(shown[4 * first:4 * first + 3])} against {tuple(reference[4 * first:4 * first + 3])}')


class Menu(unittest.TestCase):

    def test_one_click_shows_the_menu_as_on_linux_and_the_arrows_and_enter_work(self):
        reference = linux_menu()
        self.assertEqual(len(reference), expected.WIDTH * expected.HEIGHT * 4, 'the Linux game showed no menu')
        with Site() as site, devtools.Browser() as browser, Game(browser, site) as game:
            page = game.page
            self.assertEqual(page.evaluate('document.documentElement.lang'), 'pt-BR')
            self.assertEqual(page.evaluate('document.title'), 'Tiro ao Balão')
            self.assertTrue(page.evaluate('crossOriginIsolated'))
            # One canvas, 800 x 600, shown whole at 4:3 from the load on: its own
            # box is the picture, the frame around it lies outside.
            self.assertEqual(page.evaluate('document.querySelectorAll("canvas").length'), 1)
            self.assertEqual(page.evaluate('[document.querySelector("canvas").width, document.querySelector("canvas").height]'),
                             [800, 600])
            left, top, width, height = game.canvas_box()
            self.assertAlmostEqual(width / height, 4 / 3, delta=0.01)
            self.assertGreater(width, 800)  # scaled to the 1280 x 1024 window
            assert_answers(self, game, 'its first frame, before the click')

            game.start()
            shown = []
            game.await_screen('the menu drawn as on Linux',
                              lambda: not shown.append(game.frame()) and not differences(shown[-1], reference))
            # The last whole frame, opaque, as the page's own PNG gives it.
            width, height, pixels = devtools.png_pixels(page.evaluate('document.querySelector("canvas").toDataURL()'))
            self.assertEqual((width, height), (800, 600))
            self.assertEqual(differences(pixels, reference), '')
            self.assertTrue(all(pixels[i] == 255 for i in range(3, len(pixels), 4 * 997)), 'transparent pixels')
            assert_answers(self, game, 'the menu')

            # Held, the arrows move the box an entry a pass, to where it stops;
            # they never scroll the page.
            game.hold_until('Down', lambda: game.box() == expected.EXIT, 'the box down on Exit')
            game.hold_until('Up', lambda: game.box() == expected.NEW_GAME, 'the box back up on New game')
            self.assertEqual(game.box(), expected.NEW_GAME)
            self.assertEqual(page.evaluate('[scrollX, scrollY]'), [0, 0])
            game.move_mouse(780, 580)
            game.hold_until('Enter', game.in_play, 'a game after Enter on New game')
            self.assertEqual(game.hud(), (0, 5))
            assert_answers(self, game, 'the game')


if __name__ == '__main__':
    unittest.main()
