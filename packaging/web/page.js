// The game's page: the start picture until the first click, which starts the
// sound and the program; the program on the canvas; the library's messages
// as a dialog; and when the program has ended, a way to play again.
'use strict';
(function () {
  const canvas = document.getElementById('screen');
  const start = document.getElementById('start');
  const ended = document.getElementById('ended');
  const dialog = document.getElementById('message');
  // The program's folder in its own file system, and its working folder.
  const folder = '/tiro-ao-balao';

  function end(text) {
    if (text) document.getElementById('ended-text').textContent = text;
    start.hidden = true;
    ended.hidden = false;
  }
  document.getElementById('again').addEventListener('click', () => location.reload());

  // The program's threads share memory, which a browser allows only to a
  // page isolated from other sites. A host that cannot send the headers for
  // it gets them from our service worker, from the page's next load on.
  if (!window.crossOriginIsolated) {
    if (!('serviceWorker' in navigator) || navigator.serviceWorker.controller) {
      end('Este navegador não consegue abrir o jogo a partir deste endereço.');
      return;
    }
    navigator.serviceWorker.register('isolation.js')
      .then(() => navigator.serviceWorker.ready)
      .then(() => location.reload(), () => end('Este navegador não consegue abrir o jogo a partir deste endereço.'));
    return;
  }

  // Until the program draws, the canvas shows the game's own start picture:
  // the menu's background as the game shows it, black where it is see-through.
  const picture = new Image();
  picture.onload = () => {
    const context = canvas.getContext('2d', { alpha: false });
    context.drawImage(picture, 0, 0, canvas.width, canvas.height);
    const frame = context.getImageData(0, 0, canvas.width, canvas.height);
    const pixels = new Uint32Array(frame.data.buffer);
    for (let i = 0; i < pixels.length; i++) {
      if (pixels[i] === 0xffff00ff) pixels[i] = 0xff000000;  // the mask colour, magenta
    }
    context.putImageData(frame, 0, 0);
  };
  picture.src = 'images/MENU2.bmp';

  // Every file of the game's folder, fetched while the program loads. One
  // the host does not have stays missing, as on the desktop: the game says so.
  const files = fetch('files.txt')
    .then((response) => (response.ok ? response.text() : ''))
    .then((list) => Promise.all(list.split('\n').filter(Boolean).map((name) =>
      fetch(name).then((response) => (response.ok ? response.arrayBuffer() : null), () => null)
        .then((bytes) => bytes && [name, new Uint8Array(bytes)]))))
    .catch(() => []);

  // Browsers start sound only after a gesture: the click that starts the game.
  const clicked = new Promise((resolve) => {
    start.addEventListener('click', () => {
      Module.audioContext = new AudioContext();
      start.hidden = true;
      resolve();
    }, { once: true });
  });

  window.Module = {
    canvas,
    thisProgram: folder + '/tiro-ao-balao',
    preRun: [() => {
      Module.addRunDependency('files');
      files.then((found) => {
        Module.FS.mkdirTree(folder);
        for (const file of found) {
          if (!file) continue;
          const [name, bytes] = file;
          const path = folder + '/' + name;
          Module.FS.mkdirTree(path.slice(0, path.lastIndexOf('/')));
          Module.FS.writeFile(path, bytes);
        }
        Module.FS.chdir(folder);
        Module.removeRunDependency('files');
      });
      Module.addRunDependency('click');
      clicked.then(() => Module.removeRunDependency('click'));
    }],
    // The library's message box: the text exactly, and OK.
    allegroMessage: (text) => new Promise((resolve) => {
      document.getElementById('message-text').textContent = text;
      dialog.addEventListener('close', resolve, { once: true });
      dialog.showModal();
    }),
    onExit: () => end(),
    onAbort: () => end(),
  };
  const program = document.createElement('script');
  program.src = 'tiro-ao-balao.js';
  document.body.appendChild(program);
})();
