/* The Unix configuration of the web build: what emscripten's libc has.
 * No X, no sound system, no modules: every driver is in allegro-web/src. */

#define ALLEGRO_COLOR8
#define ALLEGRO_COLOR16
#define ALLEGRO_COLOR24
#define ALLEGRO_COLOR32

#define ALLEGRO_HAVE_DIRENT_H
#define ALLEGRO_HAVE_INTTYPES_H
#define ALLEGRO_HAVE_STDINT_H
#define ALLEGRO_HAVE_SYS_STAT_H
#define ALLEGRO_HAVE_SYS_TIME_H

#define ALLEGRO_HAVE_MEMCMP
#define ALLEGRO_HAVE_MKSTEMP
#define ALLEGRO_HAVE_POSIX_MONOTONIC_CLOCK
#define ALLEGRO_HAVE_SCHED_YIELD
#define ALLEGRO_HAVE_SYSCONF

#define ALLEGRO_LITTLE_ENDIAN
#define ALLEGRO_NO_ASM

/* The mixer's and the timer's locks are real: the program, its timer and
 * its mixer run on threads of their own. */
#define ALLEGRO_HAVE_LIBPTHREAD
#define ALLEGRO_USE_CONSTRUCTOR

#define RETSIGTYPE void
