/* The system driver of the web platform: the library's mutexes on pthreads,
 * the message box as a dialog of the page, sleeping and yielding. */
#define _GNU_SOURCE  /* program_invocation_short_name */
#include <emscripten/threading.h>
#include <errno.h>
#include <limits.h>
#include <math.h>
#include <pthread.h>
#include <sched.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include "allegro.h"
#include "allegro/internal/aintern.h"
#include "aintweb.h"

_DRIVER_INFO _system_driver_list[] = {
   {  SYSTEM_WEB,  &system_web,  TRUE  },
   {  SYSTEM_NONE, &system_none, FALSE },
   {  0,           NULL,         0     }
};

void _web_sleep_ms(unsigned int ms)
{
   struct timespec left = { ms / 1000, (long)(ms % 1000) * 1000000L };
   while (nanosleep(&left, &left) != 0 && errno == EINTR) {
   }
}

void _web_wait_for(volatile int *flag)
{
   while (!__atomic_load_n(flag, __ATOMIC_SEQ_CST))
      emscripten_futex_wait((void *)flag, 0, INFINITY);
}

static int web_init(void)
{
   os_type = OSTYPE_UNIX;
   os_multitasking = TRUE;
   return 0;
}

static void web_exit(void)
{
}

/* The program's folder is the one it starts in: the page puts the program's
 * files there. */
static void web_get_executable_name(char *output, int size)
{
   char folder[PATH_MAX];
   if (!getcwd(folder, sizeof folder))
      strcpy(folder, "/");
   do_uconvert(folder, U_UTF8, output, U_CURRENT, size);
   put_backslash(output);
   ustrzcat(output, size, uconvert_ascii(program_invocation_short_name, folder));
}

/* Blocks, as a message box does, until the player has answered it. */
static void web_message(AL_CONST char *msg)
{
   char *text = _AL_MALLOC_ATOMIC(ALLEGRO_MESSAGE_SIZE);
   volatile int answered = 0;
   if (!text)
      return;
   do_uconvert(msg, U_CURRENT, text, U_UTF8, ALLEGRO_MESSAGE_SIZE);
   allegro_web_show_message(text, &answered);
   _web_wait_for(&answered);
   _AL_FREE(text);
}

static int web_desktop_color_depth(void)
{
   return 32;
}

static void web_yield_timeslice(void)
{
   sched_yield();
}

/* The library locks its mutexes again from the thread that holds them. */
static void *web_create_mutex(void)
{
   pthread_mutexattr_t attributes;
   pthread_mutex_t *mutex = _AL_MALLOC(sizeof *mutex);
   if (!mutex) {
      *allegro_errno = ENOMEM;
      return NULL;
   }
   pthread_mutexattr_init(&attributes);
   pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
   pthread_mutex_init(mutex, &attributes);
   pthread_mutexattr_destroy(&attributes);
   return mutex;
}

static void web_destroy_mutex(void *handle)
{
   pthread_mutex_destroy(handle);
   _AL_FREE(handle);
}

static void web_lock_mutex(void *handle)
{
   pthread_mutex_lock(handle);
}

static void web_unlock_mutex(void *handle)
{
   pthread_mutex_unlock(handle);
}

SYSTEM_DRIVER system_web = {
   SYSTEM_WEB,
   empty_string,
   empty_string,
   "Web",
   web_init,
   web_exit,
   web_get_executable_name,
   NULL,                      /* find_resource: the program's folder is searched first */
   NULL,                      /* set_window_title */
   NULL,                      /* set_close_button_callback */
   web_message,
   NULL,                      /* assert */
   NULL,                      /* save_console_state */
   NULL,                      /* restore_console_state */
   NULL,                      /* create_bitmap */
   NULL,                      /* created_bitmap */
   NULL,                      /* create_sub_bitmap */
   NULL,                      /* created_sub_bitmap */
   NULL,                      /* destroy_bitmap */
   NULL,                      /* read_hardware_palette */
   NULL,                      /* set_palette_range */
   NULL,                      /* get_vtable */
   NULL,                      /* set_display_switch_mode */
   NULL,                      /* display_switch_lock */
   web_desktop_color_depth,
   NULL,                      /* get_desktop_resolution */
   NULL,                      /* get_gfx_safe_mode */
   web_yield_timeslice,
   web_create_mutex,
   web_destroy_mutex,
   web_lock_mutex,
   web_unlock_mutex,
   NULL,                      /* gfx_drivers: the lists below */
   NULL,                      /* digi_drivers */
   NULL,                      /* midi_drivers */
   NULL,                      /* keyboard_drivers */
   NULL,                      /* mouse_drivers */
   NULL,                      /* joystick_drivers */
   NULL                       /* timer_drivers */
};
