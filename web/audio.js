// The page's audio graph, built when the game opens its audio device (WebAudioOutput): the game's
// output processor, through a tap, to the speakers. Browsers start a page's audio only on a gesture, so
// the context is resumed on the player's first tap or key, and the page says so until then.
Module['quibbloAudio'] = {
  context: null,
  output: null,
  tap: null,
  ready: null,

  // The words of the game's ring (src/platform/web/WebAudioRing.h), as indices of 32-bit words.
  words: null,

  // The frames the game keeps queued ahead of the worklet, which grow after an underrun.
  queuedFrames: function () {
    const self = Module['quibbloAudio'];
    return self.words ? Atomics.load(new Int32Array(wasmMemory.buffer), self.words.fill) : 0;
  },

  // Answers the frames the device plays at a time (what the game's ring must hold at least), or -1
  // where the page cannot play.
  open: function (samples, written, played, running, underruns, fill, look, lowest, lowestLook, capacity, rate) {
    if (typeof AudioWorkletNode === 'undefined' || typeof SharedArrayBuffer === 'undefined' ||
        !(wasmMemory.buffer instanceof SharedArrayBuffer))
      return -1;
    const self = Module['quibbloAudio'];
    const context = new AudioContext({ sampleRate: rate, latencyHint: 'interactive' });
    self.context = context;
    const words = {
      written: written >> 2, played: played >> 2, running: running >> 2, underruns: underruns >> 2, fill: fill >> 2,
      look: look >> 2, lowest: lowest >> 2, lowestLook: lowestLook >> 2,
    };
    self.words = words;
    self.ready = context.audioWorklet.addModule('audio-worklet.js').then(function () {
      self.output = new AudioWorkletNode(context, 'quibblo-output', {
        numberOfInputs: 0,
        numberOfOutputs: 1,
        outputChannelCount: [2],
        processorOptions: { memory: wasmMemory.buffer, samples: samples, capacity: capacity, words: words },
      });
      self.tap = new AudioWorkletNode(context, 'quibblo-tap', { outputChannelCount: [2] });
      self.output.connect(self.tap).connect(context.destination);
    }).catch(function (e) {
      err('The page cannot play sound: ' + e);
    });
    const notice = document.getElementById('sound-notice');
    // A phone or tablet has no keys to press: its player is only asked to tap.
    if (notice && window.matchMedia && window.matchMedia('(pointer: coarse)').matches)
      notice.textContent = 'Tap to turn the sound on';
    const start = function () {
      if (context.state !== 'running') context.resume();
    };
    const gestures = ['pointerdown', 'keydown', 'touchend'];
    gestures.forEach(function (type) { window.addEventListener(type, start, true); });
    context.onstatechange = function () {
      if (context.state !== 'running') return;
      if (notice) notice.hidden = true;
      gestures.forEach(function (type) { window.removeEventListener(type, start, true); });
    };
    if (notice) notice.hidden = context.state === 'running';
    // The device's buffer (0 where the browser does not say): the game's ring holds that much to begin
    // with, and grows from there as the device needs.
    return Math.max(0, Math.round((context.baseLatency || 0) * rate));
  },

  close: function () {
    const self = Module['quibbloAudio'];
    if (self.output) self.output.disconnect();
    if (self.tap) self.tap.disconnect();
    if (self.context) self.context.close();
    self.context = self.output = self.tap = null;
  },
};
