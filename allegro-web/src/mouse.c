/* The mouse driver: the page's mouse events over the canvas, in the
 * screen's own pixels whatever size the canvas is shown at. */
#include <limits.h>

#include "allegro.h"
#include "allegro/internal/aintern.h"
#include "aintweb.h"

_DRIVER_INFO _mouse_driver_list[] = {
   {  MOUSE_WEB, &mouse_web, TRUE  },
   {  0,         NULL,         0     }
};

static int range_left, range_top, range_right = INT_MAX, range_bottom = INT_MAX;

/* For the page, on its main thread, as the X11 driver calls it from its
 * event thread: the pointer at (x, y) of the screen, buttons as mouse_b. */
EMSCRIPTEN_KEEPALIVE void web_mouse(int x, int y, int buttons)
{
   if (mouse_driver != &mouse_web)
      return;
   _mouse_x = MID(range_left, x, range_right);
   _mouse_y = MID(range_top, y, range_bottom);
   _mouse_b = buttons;
   _handle_mouse_input();
}

static int web_mouse_init(void)
{
   allegro_web_mouse_start();
   return 3;
}

static void web_mouse_exit(void)
{
   allegro_web_stop(WEB_MOUSE);
}

/* The page's pointer cannot be moved: the position only stands until it moves. */
static void web_mouse_position(int x, int y)
{
   _mouse_x = x;
   _mouse_y = y;
   _handle_mouse_input();
}

static void web_mouse_set_range(int x1, int y1, int x2, int y2)
{
   range_left = x1;
   range_top = y1;
   range_right = x2;
   range_bottom = y2;
   web_mouse_position(MID(x1, _mouse_x, x2), MID(y1, _mouse_y, y2));
}

MOUSE_DRIVER mouse_web = {
   MOUSE_WEB,
   empty_string,
   empty_string,
   "Web mouse",
   web_mouse_init,
   web_mouse_exit,
   NULL,                      /* poll */
   NULL,                      /* timer_poll */
   web_mouse_position,
   web_mouse_set_range,
   NULL,                      /* set_speed */
   NULL,                      /* get_mickeys */
   NULL,                      /* analyse_data */
   NULL,                      /* enable_hardware_cursor */
   NULL                       /* select_system_cursor */
};
