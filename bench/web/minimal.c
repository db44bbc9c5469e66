/* The floor of the web benchmark's start-up: a program with the game's
 * thread and canvas set-up (its own thread, a frame of its memory copied to
 * the canvas by the page's main thread) that shows one frame and nothing else. */
#include <emscripten.h>
#include <stdlib.h>
#include <string.h>

enum { WIDTH = 800, HEIGHT = 600 };

int main(void)
{
   unsigned char *frame = malloc(WIDTH * HEIGHT * 4);
   if (!frame)
      return 1;
   memset(frame, 0xff, WIDTH * HEIGHT * 4);  /* white, opaque */
   MAIN_THREAD_EM_ASM({
      const canvas = document.querySelector('canvas');
      const image = new ImageData(new Uint8ClampedArray(HEAPU8.slice($0, $0 + $1 * $2 * 4)), $1, $2);
      canvas.getContext('2d', { alpha: false }).putImageData(image, 0, 0);
   }, frame, WIDTH, HEIGHT);
   free(frame);
   return 0;
}
