// The page's side of the web platform (emscripten --js-library). Every
// function here runs on the page's main thread, called by a driver from the
// program's thread; the listeners and the animation frames they set up call
// back into the drivers (graphics.c, keyboard.c, mouse.c, sound.c).
//
// What the page gives the platform, on Module:
//   canvas          the <canvas> the screen is shown on
//   allegroMessage  (text) => Promise, settled when the player has answered
//   audioContext    an AudioContext the player's gesture started (none: silence)
mergeInto(LibraryManager.library, {
  $allegroWeb: {
    // What each started part (aintweb.h's WEB_PART) stops with.
    stops: {},
    // Adds the listeners, [target, type, handler] each, until the part stops.
    listen: function (part, listeners) {
      listeners.forEach(function (l) { l[0].addEventListener(l[1], l[2]); });
      allegroWeb.stops[part] = function () {
        listeners.forEach(function (l) { l[0].removeEventListener(l[1], l[2]); });
      };
    },
  },

  allegro_web_stop__proxy: 'sync',
  allegro_web_stop__sig: 'vi',
  allegro_web_stop__deps: ['$allegroWeb'],
  allegro_web_stop: function (part) {
    if (allegroWeb.stops[part]) allegroWeb.stops[part]();
    delete allegroWeb.stops[part];
  },

  allegro_web_show_message__proxy: 'async',
  allegro_web_show_message__sig: 'vii',
  allegro_web_show_message: function (text, answered) {
    function done() {
      Atomics.store(HEAP32, answered >> 2, 1);
      Atomics.notify(HEAP32, answered >> 2);
    }
    Promise.resolve(Module['allegroMessage'](UTF8ToString(text))).then(done, done);
  },

  // Whole frames only: web_frame_begin hands out the screen while no
  // drawing call is under way, and only when one has ended since the last.
  allegro_web_present_start__proxy: 'sync',
  allegro_web_present_start__sig: 'viii',
  allegro_web_present_start__deps: ['$allegroWeb'],
  allegro_web_present_start: function (pixels, width, height) {
    var canvas = Module['canvas'];
    if (canvas.width !== width) canvas.width = width;
    if (canvas.height !== height) canvas.height = height;
    var context = canvas.getContext('2d', { alpha: false });
    var image = context.createImageData(width, height);
    var target = new Uint32Array(image.data.buffer);
    var count = width * height;
    var request;
    function frame() {
      var at = _web_frame_begin();
      if (at) {
        var source = HEAPU32.subarray(at >> 2, (at >> 2) + count);
        // The screen leaves the alpha byte at 0; the canvas shows it opaque.
        for (var i = 0; i < count; i++) target[i] = source[i] | 0xff000000;
        _web_frame_end();
        context.putImageData(image, 0, 0);
      }
      request = requestAnimationFrame(frame);
    }
    request = requestAnimationFrame(frame);
    allegroWeb.stops[0 /* WEB_PRESENT */] = function () { cancelAnimationFrame(request); };
  },

  // The keys by their place (KeyboardEvent.code); the character as the X11
  // driver gets it: -1 for a dead key (the letter after it brings the
  // composed character), 0 for a key that types none or one typed with Alt.
  allegro_web_keyboard_start__proxy: 'sync',
  allegro_web_keyboard_start__sig: 'v',
  allegro_web_keyboard_start__deps: ['$allegroWeb'],
  allegro_web_keyboard_start: function () {
    var scancodes = new Map();
    for (var entry = _web_key_table() >> 2; HEAP32[entry]; entry += 2) {
      scancodes.set(UTF8ToString(HEAP32[entry]), HEAP32[entry + 1]);
    }
    var named = { Enter: 13, Backspace: 8, Tab: 9, Escape: 27, Delete: 127 };
    function character(e) {
      if (e.key === 'Dead') return -1;
      var points = Array.from(e.key);
      var c = points.length === 1 ? points[0].codePointAt(0) : (named[e.key] || 0);
      if (e.getModifierState('AltGraph')) return c;
      if (e.altKey) return 0;
      if (e.ctrlKey && c >= 0x40 && c < 0x80) return c & 0x1f;
      return c;
    }
    function down(e) {
      var scancode = scancodes.get(e.code);
      if (scancode === undefined) return;
      _web_key_down(scancode, character(e));
      // Nothing the game takes scrolls or navigates the page; the browser's
      // own shortcuts (with Ctrl or Meta, the function keys) still work.
      if (!e.ctrlKey && !e.metaKey && !/^F[0-9]+$/.test(e.code)) e.preventDefault();
    }
    function up(e) {
      var scancode = scancodes.get(e.code);
      if (scancode !== undefined) _web_key_up(scancode);
    }
    function lost() { _web_keys_released(); }
    allegroWeb.listen(1 /* WEB_KEYBOARD */, [[window, 'keydown', down], [window, 'keyup', up], [window, 'blur', lost]]);
  },

  // Over the canvas, in the screen's pixels whatever size it is shown at. A
  // button let go outside the canvas is let go too.
  allegro_web_mouse_start__proxy: 'sync',
  allegro_web_mouse_start__sig: 'v',
  allegro_web_mouse_start__deps: ['$allegroWeb'],
  allegro_web_mouse_start: function () {
    var canvas = Module['canvas'];
    var bits = [1, 4, 2];  // mouse_b's bits of the left, middle and right buttons
    var buttons = 0, x = 0, y = 0;
    function place(e) {
      var box = canvas.getBoundingClientRect();
      x = Math.floor((e.clientX - box.left) * canvas.width / box.width);
      y = Math.floor((e.clientY - box.top) * canvas.height / box.height);
    }
    function moved(e) {
      place(e);
      _web_mouse(x, y, buttons);
    }
    function pressed(e) {
      buttons |= bits[e.button] || 0;
      moved(e);
      e.preventDefault();
    }
    function released(e) {
      buttons &= ~(bits[e.button] || 0);
      if (e.target === canvas) place(e);
      _web_mouse(x, y, buttons);
    }
    function lost() {
      buttons = 0;
      _web_mouse(x, y, buttons);
    }
    function menu(e) { e.preventDefault(); }
    allegroWeb.listen(2 /* WEB_MOUSE */, [[canvas, 'mousemove', moved], [canvas, 'mousedown', pressed], [canvas, 'contextmenu', menu],
                          [window, 'mouseup', released], [window, 'blur', lost]]);
  },

  allegro_web_audio_rate__proxy: 'sync',
  allegro_web_audio_rate__sig: 'i',
  allegro_web_audio_rate: function () {
    var context = Module['audioContext'];
    return context ? context.sampleRate : 0;
  },

  // The worklet reads the ring straight from the program's memory.
  allegro_web_audio_start__proxy: 'sync',
  allegro_web_audio_start__sig: 'viii',
  allegro_web_audio_start__deps: ['$allegroWeb'],
  allegro_web_audio_start: function (ring, frames, positions) {
    var context = Module['audioContext'];
    var node = context.audioWorklet.addModule(locateFile('allegro-audio.js')).then(function () {
      var player = new AudioWorkletNode(context, 'allegro-mixer', { numberOfInputs: 0, outputChannelCount: [2] });
      player.port.postMessage({ memory: wasmMemory.buffer, ring: ring, frames: frames, positions: positions });
      player.connect(context.destination);
      return player;
    });
    allegroWeb.stops[3 /* WEB_AUDIO */] = function () {
      node.then(function (player) {
        player.disconnect();
        player.port.postMessage(null);
      });
    };
  },
});
