// The AudioWorklet that plays the web platform's mixer (sound.c): 16-bit
// stereo frames from a ring in the program's shared memory. Where the mixer
// has fallen behind it plays silence rather than stale frames.
class AllegroMixer extends AudioWorkletProcessor {
  constructor() {
    super();
    this.port.onmessage = (e) => {
      const ring = e.data;
      this.samples = ring && new Int16Array(ring.memory, ring.ring, ring.frames * 2);
      this.positions = ring && new Int32Array(ring.memory, ring.positions, 2);
      this.frames = ring && ring.frames;
    };
  }

  process(inputs, outputs) {
    const [left, right] = outputs[0];
    if (!this.samples) return true;
    let played = Atomics.load(this.positions, 0);
    const written = Atomics.load(this.positions, 1);
    for (let i = 0; i < left.length; i++) {
      if (played === written) {
        left[i] = right[i] = 0;
        continue;
      }
      left[i] = this.samples[2 * played] / 32768;
      right[i] = this.samples[2 * played + 1] / 32768;
      played = (played + 1) % this.frames;
    }
    Atomics.store(this.positions, 0, played);
    return true;
  }
}

registerProcessor('allegro-mixer', AllegroMixer);
