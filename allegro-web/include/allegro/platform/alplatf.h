/* The platform the web build of Allegro is: a Unix as emscripten's libc
 * presents it, with pthreads and no assembler. What Allegro's CMake would
 * generate for a platform, written by hand: the drivers are ours
 * (allegro-web/src). */
#define ALLEGRO_UNIX

/* These are always defined now. */
#define ALLEGRO_NO_ASM
#define ALLEGRO_USE_C
