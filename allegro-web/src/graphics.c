/* The graphics driver: the screen is a bitmap in the program's memory, and
 * the page copies whole frames of it to its canvas, on each animation frame
 * that has something new. A frame is whole when no drawing is under way: the
 * copy and every drawing call on the screen take turns on one lock, each
 * call from the first line it writes (or from acquire_bitmap) to its end. */
#include <pthread.h>
#include <sched.h>

#include "allegro.h"
#include "allegro/internal/aintern.h"
#include "aintweb.h"

BEGIN_GFX_DRIVER_LIST
   {  GFX_WEB, &gfx_web, TRUE  },
END_GFX_DRIVER_LIST

static pthread_mutex_t frame_lock = PTHREAD_MUTEX_INITIALIZER;
/* The page waits for the lock: a drawing thread lets it in before going on. */
static volatile int copy_waiting;
/* Bumped by every drawing call that ends: the page copies only new frames. */
static volatile int frame_version;
static int copied_version = -1;
static unsigned char *pixels;

/* Per thread: calls inside an acquire_bitmap, and a call's line in use. */
static __thread int drawing_depth;
static __thread int line_held;

static void start_drawing(void)
{
   if (drawing_depth++ > 0)
      return;
   while (__atomic_load_n(&copy_waiting, __ATOMIC_SEQ_CST))
      sched_yield();
   pthread_mutex_lock(&frame_lock);
}

static void end_drawing(void)
{
   if (--drawing_depth > 0)
      return;
   __atomic_add_fetch(&frame_version, 1, __ATOMIC_SEQ_CST);
   pthread_mutex_unlock(&frame_lock);
}

static uintptr_t web_line(BITMAP *bmp, int line)
{
   if (!line_held) {
      line_held = TRUE;
      start_drawing();
   }
   return (uintptr_t)bmp->line[line];
}

static void web_unline(BITMAP *bmp)
{
   (void)bmp;
   if (line_held) {
      line_held = FALSE;
      end_drawing();
   }
}

static void web_acquire(BITMAP *bmp)
{
   (void)bmp;
   start_drawing();
}

static void web_release(BITMAP *bmp)
{
   (void)bmp;
   end_drawing();
}

/* For the page, on its main thread: the frame's pixels, locked, or null when
 * there is nothing new or a drawing call goes on for longer than a frame
 * may wait. web_frame_end unlocks it. */
EMSCRIPTEN_KEEPALIVE const void *web_frame_begin(void)
{
   const double give_up = emscripten_get_now() + 8;
   if (!pixels || __atomic_load_n(&frame_version, __ATOMIC_SEQ_CST) == copied_version)
      return NULL;
   __atomic_store_n(&copy_waiting, TRUE, __ATOMIC_SEQ_CST);
   while (pthread_mutex_trylock(&frame_lock) != 0) {
      if (emscripten_get_now() > give_up) {
         __atomic_store_n(&copy_waiting, FALSE, __ATOMIC_SEQ_CST);
         return NULL;
      }
   }
   __atomic_store_n(&copy_waiting, FALSE, __ATOMIC_SEQ_CST);
   copied_version = frame_version;
   return pixels;
}

EMSCRIPTEN_KEEPALIVE void web_frame_end(void)
{
   pthread_mutex_unlock(&frame_lock);
}

static BITMAP *web_gfx_init(int w, int h, int v_w, int v_h, int color_depth)
{
   BITMAP *bmp;
   if (color_depth != 32 || (v_w != 0 && v_w != w) || (v_h != 0 && v_h != h)) {
      ustrzcpy(allegro_error, ALLEGRO_ERROR_SIZE, get_config_text("Unsupported screen format"));
      return NULL;
   }
   pixels = _AL_MALLOC((size_t)w * h * 4);
   if (!pixels)
      return NULL;
   /* The canvas's byte order, red first: the page adds only the alpha. */
   _rgb_r_shift_32 = 0;
   _rgb_g_shift_32 = 8;
   _rgb_b_shift_32 = 16;
   _rgb_a_shift_32 = 24;
   gfx_web.w = w;
   gfx_web.h = h;
   gfx_web.vid_mem = w * h * 4;
   bmp = _make_bitmap(w, h, (uintptr_t)pixels, &gfx_web, color_depth, w * 4);
   if (!bmp) {
      _AL_FREE(pixels);
      pixels = NULL;
      return NULL;
   }
   bmp->write_bank = bmp->read_bank = web_line;
   _screen_vtable.unwrite_bank = web_unline;
   _screen_vtable.acquire = web_acquire;
   _screen_vtable.release = web_release;
   allegro_web_present_start(pixels, w, h);
   return bmp;
}

static void web_gfx_exit(BITMAP *bmp)
{
   (void)bmp;
   allegro_web_stop(WEB_PRESENT);
   pthread_mutex_lock(&frame_lock);
   _AL_FREE(pixels);
   pixels = NULL;
   pthread_mutex_unlock(&frame_lock);
}

GFX_DRIVER gfx_web = {
   GFX_WEB,
   empty_string,
   empty_string,
   "Web canvas",
   web_gfx_init,
   web_gfx_exit,
   NULL,                      /* scroll */
   NULL,                      /* vsync */
   NULL,                      /* set_palette: 32 bits only */
   NULL, NULL, NULL,          /* request_scroll, poll_scroll, enable_triple_buffer */
   NULL, NULL, NULL, NULL,    /* video bitmaps */
   NULL, NULL,                /* system bitmaps */
   NULL, NULL, NULL, NULL,    /* the pointer is drawn by the library */
   NULL,                      /* drawing_mode */
   NULL, NULL,                /* save_video_state, restore_video_state */
   NULL,                      /* set_blender_mode */
   NULL,                      /* fetch_mode_list */
   0, 0,                      /* w, h: set at init */
   TRUE,                      /* linear */
   0, 0,                      /* bank_size, bank_gran */
   0,                         /* vid_mem: set at init */
   0,                         /* vid_phys_base */
   TRUE                       /* windowed */
};
