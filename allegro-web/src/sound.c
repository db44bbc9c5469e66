/* The digital sound driver: Allegro's own mixer, on a thread of its own,
 * fills a ring of 16-bit stereo frames in the program's memory that the
 * page's AudioWorklet (allegro-audio.js) plays. The tunes go through the
 * library's own synthesiser (DIGMID) into the same mixer. */
#include <pthread.h>

#include "allegro.h"
#include "allegro/internal/aintern.h"
#include "aintweb.h"

BEGIN_DIGI_DRIVER_LIST
   {  DIGI_WEB,  &digi_web,  TRUE  },
END_DIGI_DRIVER_LIST

BEGIN_MIDI_DRIVER_LIST
   MIDI_DRIVER_DIGMID
END_MIDI_DRIVER_LIST

/* One block is what the mixer makes at a time, about 11 ms; the ring holds
 * 16 of them, and the mixer keeps it at most 4 blocks ahead of the player,
 * which is as late as a sound may start. */
#define BLOCK_FRAMES  512
#define RING_FRAMES   (16 * BLOCK_FRAMES)
#define AHEAD_FRAMES  (4 * BLOCK_FRAMES)

static short *ring;
/* [0] the next frame the worklet plays, [1] the next the mixer writes. */
static volatile int positions[2];
static pthread_t mixer;
static volatile int mixing;

static int frames_ahead(void)
{
   const int played = __atomic_load_n(&positions[0], __ATOMIC_SEQ_CST);
   return (positions[1] - played + RING_FRAMES) % RING_FRAMES;
}

static void *mix(void *unused)
{
   (void)unused;
   while (__atomic_load_n(&mixing, __ATOMIC_SEQ_CST)) {
      while (frames_ahead() + BLOCK_FRAMES <= AHEAD_FRAMES) {
         _mix_some_samples((uintptr_t)(ring + 2 * positions[1]), 0, TRUE);
         __atomic_store_n(&positions[1], (positions[1] + BLOCK_FRAMES) % RING_FRAMES, __ATOMIC_SEQ_CST);
      }
      _web_sleep_ms(2);
   }
   return NULL;
}

static int web_digi_detect(int input)
{
   return !input && allegro_web_audio_rate() > 0;
}

static int web_digi_init(int input, int voices)
{
   if (input)
      return -1;
   ring = _AL_MALLOC_ATOMIC(RING_FRAMES * 2 * sizeof *ring);
   if (!ring)
      return -1;
   positions[0] = positions[1] = 0;
   digi_web.voices = voices;
   if (_mixer_init(BLOCK_FRAMES * 2, allegro_web_audio_rate(), TRUE, TRUE, &digi_web.voices) != 0) {
      _AL_FREE(ring);
      ring = NULL;
      return -1;
   }
   mixing = TRUE;
   if (pthread_create(&mixer, NULL, mix, NULL) != 0) {
      mixing = FALSE;
      _mixer_exit();
      _AL_FREE(ring);
      ring = NULL;
      return -1;
   }
   allegro_web_audio_start(ring, RING_FRAMES, positions);
   return 0;
}

static void web_digi_exit(int input)
{
   if (input)
      return;
   allegro_web_stop(WEB_AUDIO);
   __atomic_store_n(&mixing, FALSE, __ATOMIC_SEQ_CST);
   pthread_join(mixer, NULL);
   _mixer_exit();
   _AL_FREE(ring);
   ring = NULL;
}

static int web_digi_buffer_size(void)
{
   return BLOCK_FRAMES;
}

DIGI_DRIVER digi_web = {
   DIGI_WEB,
   empty_string,
   empty_string,
   "Web Audio",
   0,
   0,
   MIXER_MAX_SFX,
   MIXER_DEF_SFX,

   web_digi_detect,
   web_digi_init,
   web_digi_exit,
   NULL,
   NULL,

   NULL,
   NULL,
   web_digi_buffer_size,
   _mixer_init_voice,
   _mixer_release_voice,
   _mixer_start_voice,
   _mixer_stop_voice,
   _mixer_loop_voice,

   _mixer_get_position,
   _mixer_set_position,

   _mixer_get_volume,
   _mixer_set_volume,
   _mixer_ramp_volume,
   _mixer_stop_volume_ramp,

   _mixer_get_frequency,
   _mixer_set_frequency,
   _mixer_sweep_frequency,
   _mixer_stop_frequency_sweep,

   _mixer_get_pan,
   _mixer_set_pan,
   _mixer_sweep_pan,
   _mixer_stop_pan_sweep,

   _mixer_set_echo,
   _mixer_set_tremolo,
   _mixer_set_vibrato,
   0, 0,
   0,
   0,
   0,
   0,
   0,
   0
};
