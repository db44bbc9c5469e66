/* What the web platform's drivers share. The program runs on a thread of its
 * own (emscripten's PROXY_TO_PTHREAD); the page's main thread only moves
 * events, frames and sound, through the functions the drivers export to it
 * and the JavaScript library allegro-web.js. */
#ifndef AINTWEB_H
#define AINTWEB_H

#include <emscripten.h>

#define SYSTEM_WEB    AL_ID('W','E','B','S')
#define TIMER_WEB     AL_ID('W','E','B','T')
#define KEYBOARD_WEB  AL_ID('W','E','B','K')
#define MOUSE_WEB     AL_ID('W','E','B','M')
#define GFX_WEB       AL_ID('W','E','B','G')
#define DIGI_WEB      AL_ID('W','E','B','D')

extern SYSTEM_DRIVER system_web;
extern TIMER_DRIVER timer_web;
extern KEYBOARD_DRIVER keyboard_web;
extern MOUSE_DRIVER mouse_web;
extern GFX_DRIVER gfx_web;
extern DIGI_DRIVER digi_web;

/* Sleeps the calling thread; emscripten's select() ignores its timeout. */
void _web_sleep_ms(unsigned int ms);

/* Waits until *flag is no longer 0: the main thread sets it and wakes us. */
void _web_wait_for(volatile int *flag);

/* allegro-web.js: each runs on the page's main thread. A part started is
 * stopped by allegro_web_stop. */
typedef enum WEB_PART { WEB_PRESENT, WEB_KEYBOARD, WEB_MOUSE, WEB_AUDIO } WEB_PART;
void allegro_web_stop(WEB_PART part);
void allegro_web_show_message(const char *text, volatile int *answered);
void allegro_web_present_start(const void *pixels, int width, int height);
void allegro_web_keyboard_start(void);
void allegro_web_mouse_start(void);
int allegro_web_audio_rate(void);
void allegro_web_audio_start(void *ring, int frames, volatile int *positions);

#endif
