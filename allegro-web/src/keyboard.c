/* The keyboard driver: the page's key events, by the key's place on the
 * keyboard (KeyboardEvent.code), as Allegro's scancodes. The character a
 * key types comes from the page as the X11 driver gets it from the input
 * method: a composed character (a dead key, then a letter) as one, a dead
 * key or a modifier as no character at all, a key that types none as 0. */
#include "allegro.h"
#include "allegro/internal/aintern.h"
#include "aintweb.h"

_DRIVER_INFO _keyboard_driver_list[] = {
   {  KEYBOARD_WEB, &keyboard_web, TRUE  },
   {  0,            NULL,            0     }
};

typedef struct WEB_KEY {
   const char *code;
   int scancode;
} WEB_KEY;

static const WEB_KEY web_keys[] = {
   { "KeyA", KEY_A }, { "KeyB", KEY_B }, { "KeyC", KEY_C }, { "KeyD", KEY_D },
   { "KeyE", KEY_E }, { "KeyF", KEY_F }, { "KeyG", KEY_G }, { "KeyH", KEY_H },
   { "KeyI", KEY_I }, { "KeyJ", KEY_J }, { "KeyK", KEY_K }, { "KeyL", KEY_L },
   { "KeyM", KEY_M }, { "KeyN", KEY_N }, { "KeyO", KEY_O }, { "KeyP", KEY_P },
   { "KeyQ", KEY_Q }, { "KeyR", KEY_R }, { "KeyS", KEY_S }, { "KeyT", KEY_T },
   { "KeyU", KEY_U }, { "KeyV", KEY_V }, { "KeyW", KEY_W }, { "KeyX", KEY_X },
   { "KeyY", KEY_Y }, { "KeyZ", KEY_Z },
   { "Digit0", KEY_0 }, { "Digit1", KEY_1 }, { "Digit2", KEY_2 }, { "Digit3", KEY_3 },
   { "Digit4", KEY_4 }, { "Digit5", KEY_5 }, { "Digit6", KEY_6 }, { "Digit7", KEY_7 },
   { "Digit8", KEY_8 }, { "Digit9", KEY_9 },
   { "Numpad0", KEY_0_PAD }, { "Numpad1", KEY_1_PAD }, { "Numpad2", KEY_2_PAD },
   { "Numpad3", KEY_3_PAD }, { "Numpad4", KEY_4_PAD }, { "Numpad5", KEY_5_PAD },
   { "Numpad6", KEY_6_PAD }, { "Numpad7", KEY_7_PAD }, { "Numpad8", KEY_8_PAD },
   { "Numpad9", KEY_9_PAD },
   { "F1", KEY_F1 }, { "F2", KEY_F2 }, { "F3", KEY_F3 }, { "F4", KEY_F4 },
   { "F5", KEY_F5 }, { "F6", KEY_F6 }, { "F7", KEY_F7 }, { "F8", KEY_F8 },
   { "F9", KEY_F9 }, { "F10", KEY_F10 }, { "F11", KEY_F11 }, { "F12", KEY_F12 },
   { "Escape", KEY_ESC }, { "Backquote", KEY_TILDE }, { "Minus", KEY_MINUS },
   { "Equal", KEY_EQUALS }, { "Backspace", KEY_BACKSPACE }, { "Tab", KEY_TAB },
   { "BracketLeft", KEY_OPENBRACE }, { "BracketRight", KEY_CLOSEBRACE },
   { "Enter", KEY_ENTER }, { "Semicolon", KEY_SEMICOLON }, { "Quote", KEY_QUOTE },
   { "Backslash", KEY_BACKSLASH }, { "IntlBackslash", KEY_BACKSLASH2 },
   { "Comma", KEY_COMMA }, { "Period", KEY_STOP }, { "Slash", KEY_SLASH },
   { "IntlRo", KEY_ABNT_C1 }, { "IntlYen", KEY_YEN }, { "Space", KEY_SPACE },
   { "Insert", KEY_INSERT }, { "Delete", KEY_DEL }, { "Home", KEY_HOME },
   { "End", KEY_END }, { "PageUp", KEY_PGUP }, { "PageDown", KEY_PGDN },
   { "ArrowLeft", KEY_LEFT }, { "ArrowRight", KEY_RIGHT }, { "ArrowUp", KEY_UP },
   { "ArrowDown", KEY_DOWN }, { "NumpadDivide", KEY_SLASH_PAD },
   { "NumpadMultiply", KEY_ASTERISK }, { "NumpadSubtract", KEY_MINUS_PAD },
   { "NumpadAdd", KEY_PLUS_PAD }, { "NumpadDecimal", KEY_DEL_PAD },
   { "NumpadComma", KEY_DEL_PAD }, { "NumpadEnter", KEY_ENTER_PAD },
   { "NumpadEqual", KEY_EQUALS_PAD }, { "PrintScreen", KEY_PRTSCR }, { "Pause", KEY_PAUSE },
   { "ShiftLeft", KEY_LSHIFT }, { "ShiftRight", KEY_RSHIFT },
   { "ControlLeft", KEY_LCONTROL }, { "ControlRight", KEY_RCONTROL },
   { "AltLeft", KEY_ALT }, { "AltRight", KEY_ALTGR }, { "MetaLeft", KEY_LWIN },
   { "MetaRight", KEY_RWIN }, { "ContextMenu", KEY_MENU }, { "ScrollLock", KEY_SCRLOCK },
   { "NumLock", KEY_NUMLOCK }, { "CapsLock", KEY_CAPSLOCK },
   { NULL, 0 }
};

/* For the page: the table above, read once when it starts listening. */
EMSCRIPTEN_KEEPALIVE const WEB_KEY *web_key_table(void)
{
   return web_keys;
}

/* For the page, on its main thread, as the X11 driver calls them from its
 * event thread. `character` is -1 for a key that puts nothing in the buffer. */
EMSCRIPTEN_KEEPALIVE void web_key_down(int scancode, int character)
{
   if (keyboard_driver != &keyboard_web)
      return;
   _handle_key_press(scancode >= KEY_MODIFIERS ? -1 : character, scancode);
}

EMSCRIPTEN_KEEPALIVE void web_key_up(int scancode)
{
   if (keyboard_driver != &keyboard_web)
      return;
   _handle_key_release(scancode);
}

/* The page lost the keyboard: every key held is let go, as on X11. */
EMSCRIPTEN_KEEPALIVE void web_keys_released(void)
{
   int scancode;
   if (keyboard_driver != &keyboard_web)
      return;
   for (scancode = 0; scancode < KEY_MAX; scancode++) {
      if (key[scancode])
         _handle_key_release(scancode);
   }
}

static int web_keyboard_init(void)
{
   allegro_web_keyboard_start();
   return 0;
}

static void web_keyboard_exit(void)
{
   allegro_web_stop(WEB_KEYBOARD);
}

KEYBOARD_DRIVER keyboard_web = {
   KEYBOARD_WEB,
   empty_string,
   empty_string,
   "Web keyboard",
   FALSE,                     /* the page repeats a held key itself */
   web_keyboard_init,
   web_keyboard_exit,
   NULL, NULL, NULL, NULL, NULL, NULL, NULL
};
