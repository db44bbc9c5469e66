/* The timer driver: a thread that hands the library the time gone by, and
 * rest() as a real sleep of the calling thread. */
#include <pthread.h>
#include <time.h>

#include "allegro.h"
#include "allegro/internal/aintern.h"
#include "aintweb.h"

_DRIVER_INFO _timer_driver_list[] = {
   {  TIMER_WEB, &timer_web, TRUE  },
   {  0,         NULL,       0     }
};

static pthread_t ticker;
static volatile int ticking;

static long long microseconds_now(void)
{
   struct timespec now;
   clock_gettime(CLOCK_MONOTONIC, &now);
   return (long long)now.tv_sec * 1000000 + now.tv_nsec / 1000;
}

/* Counts from the start, so that no rounding adds up to a drift. */
static void *tick(void *unused)
{
   const long long start = microseconds_now();
   long long handed = 0;
   long delay = 0;
   (void)unused;
   while (__atomic_load_n(&ticking, __ATOMIC_SEQ_CST)) {
      long long due;
      /* At least a millisecond: the library asks for less when it is idle. */
      _web_sleep_ms(MAX(1, (unsigned int)(delay * 1000 / TIMERS_PER_SECOND)));
      due = (microseconds_now() - start) * TIMERS_PER_SECOND / 1000000;
      delay = _handle_timer_tick((int)(due - handed));
      handed = due;
   }
   return NULL;
}

static int web_timer_init(void)
{
   ticking = TRUE;
   if (pthread_create(&ticker, NULL, tick, NULL) != 0) {
      ticking = FALSE;
      return -1;
   }
   return 0;
}

static void web_timer_exit(void)
{
   __atomic_store_n(&ticking, FALSE, __ATOMIC_SEQ_CST);
   pthread_join(ticker, NULL);
}

static void web_rest(unsigned int ms, void (*callback)(void))
{
   if (callback) {
      const long long end = microseconds_now() + (long long)ms * 1000;
      while (microseconds_now() < end)
         callback();
   }
   else {
      _web_sleep_ms(ms);
   }
}

TIMER_DRIVER timer_web = {
   TIMER_WEB,
   empty_string,
   empty_string,
   "Web timer",
   web_timer_init,
   web_timer_exit,
   NULL, NULL, NULL, NULL,     /* the library's own queue of timers */
   NULL, NULL,                 /* no retrace to simulate */
   web_rest
};
