"""The page's sound: after the click, its output is not silent during the
menu's tune. A tap on what the page sends to the speakers measures it."""
import unittest

import devtools
from game_page import Game, Site

# Installed before the page's own scripts: every node the page connects to
# its speakers also feeds an analyser, whose loudest sample is kept.
TAP = '''
window.loudest = 0;
const connect = AudioNode.prototype.connect;
AudioNode.prototype.connect = function (target, ...rest) {
  if (target instanceof AudioDestinationNode) {
    const analyser = target.context.createAnalyser();
    const samples = new Float32Array(analyser.fftSize);
    connect.call(this, analyser);
    setInterval(() => {
      analyser.getFloatTimeDomainData(samples);
      for (const sample of samples) window.loudest = Math.max(window.loudest, Math.abs(sample));
    }, 10);
  }
  return connect.call(this, target, ...rest);
};
'''


class Sound(unittest.TestCase):

    def test_the_menu_tune_is_heard_after_the_click(self):
        with Site() as site, devtools.Browser() as browser, Game(browser, site) as game:
            game.page.send('Page.addScriptToEvaluateOnNewDocument', source=TAP)
            game.page.navigate(site.url)
            game.start()
            game.await_menu()
            # Nothing but the tune plays in the menu while no key is pressed.
            game.page.wait_for('window.loudest > 0.02', 'the menu tune on the page\'s output', 15)


if __name__ == '__main__':
    unittest.main()
