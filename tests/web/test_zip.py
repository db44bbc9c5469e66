"""The zip of ./package-web: one folder, index.html at its root, every file
the page loads, the instruments the tunes use and the notices about them."""
import os
import re
import unittest
import zipfile

from game_page import linux_instruments

FOLDER = 'TiroAoBalao-1.0.0-web/'


class Zip(unittest.TestCase):

    def setUp(self):
        self.archive = zipfile.ZipFile(os.environ['WEB_ZIP'])
        self.names = set(self.archive.namelist())

    def tearDown(self):
        self.archive.close()

    def read(self, name):
        return self.archive.read(FOLDER + name)

    def test_one_folder_with_the_page_and_the_program(self):
        self.assertTrue(all(name.startswith(FOLDER) for name in self.names), sorted(self.names)[:5])
        for name in ('index.html', 'page.js', 'page.css', 'isolation.js', 'favicon.png', 'tiro-ao-balao.js',
                     'tiro-ao-balao.wasm', 'tiro-ao-balao.worker.js', 'allegro-audio.js', 'LICENSE.txt',
                     'NOTICES.txt', 'files.txt', 'allegro.cfg', 'docs/Register_File.dat', 'images/MENU2.bmp',
                     'sounds/z-velmora.mid'):
            self.assertIn(FOLDER + name, self.names)
        self.assertTrue(self.read('favicon.png').startswith(b'\x89PNG'))
        self.assertIn(b'<html lang="pt-BR">', self.read('index.html'))

    def test_every_file_the_page_loads_is_there(self):
        listed = self.read('files.txt').decode().split()
        self.assertIn('allegro.cfg', listed)
        self.assertIn('patches/default.cfg', listed)
        for name in listed:
            self.assertIn(FOLDER + name, self.names)

    def test_the_instruments_are_those_the_index_names_with_their_licence(self):
        self.assertIn(b'patches = patches/', self.read('allegro.cfg'))
        index = self.read('patches/default.cfg').decode()
        named = {line.split()[1] for line in index.splitlines() if re.match(r'\s*\d+\s+\S+\.pat', line)}
        shipped = {name[len(FOLDER + 'patches/'):] for name in self.names
                   if name.startswith(FOLDER + 'patches/') and name.endswith('.pat')}
        self.assertTrue(named)
        self.assertEqual(named, shipped)
        # Exactly those the Linux build loads for its tunes: they sound the same.
        self.assertEqual(shipped, linux_instruments())
        self.assertIn(b'GNU General Public License', self.read('patches/COPYRIGHT.txt'))
        self.assertIn(b'special exception', self.read('patches/COPYRIGHT.txt'))
        self.assertIn(b'GNU GENERAL PUBLIC LICENSE', self.read('patches/GPL-2.txt'))
        notices = self.read('NOTICES.txt')
        self.assertIn(b'General Public License, version 2 or later, with an exception', notices.replace(b'\n', b' '))


if __name__ == '__main__':
    unittest.main()
