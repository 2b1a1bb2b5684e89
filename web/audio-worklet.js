// The page's sound, on the browser's audio thread. "quibblo-output" plays the frames the game's mixer
// wrote into its ring in shared memory (see src/platform/web/WebAudioRing.h for the layout); the
// counters are frame counts that wrap at 2^32, one writer each: the game writes `written` and `look`,
// this processor `played`, `running`, `underruns`, and `lowest` with `lowestLook` (the fewest frames it
// found queued as a quantum began, during the game's look of that number). "quibblo-tap" passes its input through and, while
// asked to, posts copies of it to the page (the browser test listens to the page's output with it).

class QuibbloOutput extends AudioWorkletProcessor {
  constructor(options) {
    super();
    const o = options.processorOptions;
    this.words = new Int32Array(o.memory);
    this.samples = new Float32Array(o.memory, o.samples, o.capacity * 2);
    this.mask = o.capacity - 1;
    this.at = o.words;
    this.look = -1;
    this.lowest = 0;
    // While asked to, each quantum of silence played because the game fell behind is told to the page by
    // its frame: the browser test leaves those out of what the tap heard, to find the mixer's own samples.
    this.reporting = false;
    this.port.onmessage = (e) => {
      this.reporting = e.data === 'start';
    };
  }

  process(inputs, outputs) {
    const words = this.words;
    const at = this.at;
    const left = outputs[0][0];
    const right = outputs[0][1] || left;
    const frames = left.length;
    if (Atomics.load(words, at.running) === 0) Atomics.store(words, at.running, 1);
    const played = Atomics.load(words, at.played);
    const queued = (Atomics.load(words, at.written) - played) >>> 0;
    const look = Atomics.load(words, at.look);
    if (look !== this.look || queued < this.lowest) {
      this.look = look;
      this.lowest = queued;
      Atomics.store(words, at.lowest, queued);
      Atomics.store(words, at.lowestLook, look);
    }
    if (queued < frames) {
      // The game fell behind (or has not begun): silence, counted, and the clock does not move.
      left.fill(0);
      right.fill(0);
      Atomics.add(words, at.underruns, 1);
      if (this.reporting) this.port.postMessage(currentFrame);
      return true;
    }
    const samples = this.samples;
    for (let i = 0; i < frames; i++) {
      const k = ((played + i) & this.mask) * 2;
      left[i] = samples[k];
      right[i] = samples[k + 1];
    }
    Atomics.store(words, at.played, (played + frames) | 0);
    Atomics.notify(words, at.played);
    return true;
  }
}

class QuibbloTap extends AudioWorkletProcessor {
  constructor() {
    super();
    this.listening = false;
    this.port.onmessage = (e) => {
      this.listening = e.data === 'start';
    };
  }

  process(inputs, outputs) {
    const input = inputs[0];
    const output = outputs[0];
    for (let c = 0; c < output.length; c++) {
      if (input[c]) output[c].set(input[c]);
      else output[c].fill(0);
    }
    if (this.listening && input.length > 0) {
      const left = input[0].slice();
      const right = (input[1] || input[0]).slice();
      this.port.postMessage({ frame: currentFrame, left, right }, [left.buffer, right.buffer]);
    }
    return true;
  }
}

registerProcessor('quibblo-output', QuibbloOutput);
registerProcessor('quibblo-tap', QuibbloTap);
