// The sound checks of the browser test: where a loop starts in a capture, to the sample, and how loud a
// stretch of a mix is (BS.1770 integrated loudness, in LUFS).
const { execFileSync } = require('child_process');

// In-place radix-2 FFT of re/im (length a power of two); `inverse` scales by 1/n.
function fft(re, im, inverse) {
  const n = re.length;
  for (let i = 1, j = 0; i < n; i++) {
    let bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) {
      [re[i], re[j]] = [re[j], re[i]];
      [im[i], im[j]] = [im[j], im[i]];
    }
  }
  for (let len = 2; len <= n; len <<= 1) {
    const angle = (inverse ? 2 : -2) * Math.PI / len;
    const wr = Math.cos(angle), wi = Math.sin(angle);
    for (let i = 0; i < n; i += len) {
      let cr = 1, ci = 0;
      for (let k = 0; k < len / 2; k++) {
        const a = i + k, b = a + len / 2;
        const tr = re[b] * cr - im[b] * ci, ti = re[b] * ci + im[b] * cr;
        re[b] = re[a] - tr; im[b] = im[a] - ti;
        re[a] += tr; im[a] += ti;
        const nr = cr * wr - ci * wi;
        ci = cr * wi + ci * wr;
        cr = nr;
      }
    }
  }
  if (inverse) for (let i = 0; i < n; i++) { re[i] /= n; im[i] /= n; }
}

// Where `template` lies in `signal` (both mono): the offset of the best normalised correlation, and that
// correlation (1: the very samples, scaled).
function locate(signal, template) {
  const m = template.length;
  let size = 1;
  while (size < signal.length + m) size <<= 1;
  const sr = new Float64Array(size), si = new Float64Array(size);
  const tr = new Float64Array(size), ti = new Float64Array(size);
  sr.set(signal);
  tr.set(template);
  fft(sr, si, false);
  fft(tr, ti, false);
  for (let i = 0; i < size; i++) {
    const r = sr[i] * tr[i] + si[i] * ti[i];  // signal times the template's conjugate
    const c = si[i] * tr[i] - sr[i] * ti[i];
    sr[i] = r; si[i] = c;
  }
  fft(sr, si, true);
  const energy = new Float64Array(signal.length + 1);
  for (let i = 0; i < signal.length; i++) energy[i + 1] = energy[i] + signal[i] * signal[i];
  const templateNorm = Math.sqrt(template.reduce((s, v) => s + v * v, 0));
  let best = -1, bestScore = -Infinity;
  for (let k = 0; k + m <= signal.length; k++) {
    const norm = Math.sqrt(energy[k + m] - energy[k]) * templateNorm;
    const score = norm > 0 ? sr[k] / norm : 0;
    if (score > bestScore) { bestScore = score; best = k; }
  }
  return { offset: best, score: bestScore };
}

// A sound file through sox, as float samples (interleaved when stereo).
function readSound(file, channels) {
  const raw = execFileSync('sox', [file, '-t', 'f32', '-c', String(channels), '-'], { maxBuffer: 1 << 29 });
  return new Float32Array(raw.buffer, raw.byteOffset, raw.length / 4);
}

// A clip file: its length in frames, and `frames` frames of it, mono, from `at`: the loudest such stretch
// that begins in its first four of them (a loop may begin almost silent, which no correlation can place).
function readClip(file, frames) {
  const all = readSound(file, 1);
  let at = 0, loudest = -1;
  for (let from = 0; from + frames <= Math.min(all.length, 4 * frames); from += frames / 4) {
    let energy = 0;
    for (let i = from; i < from + frames; i++) energy += all[i] * all[i];
    if (energy > loudest) { loudest = energy; at = from; }
  }
  return { frames: all.length, at, head: Float32Array.from(all.subarray(at, at + frames)) };
}

// Interleaved stereo to mono.
function mono(stereo) {
  const out = new Float32Array(stereo.length / 2);
  for (let i = 0; i < out.length; i++) out[i] = (stereo[2 * i] + stereo[2 * i + 1]) / 2;
  return out;
}

// BS.1770 integrated loudness of interleaved stereo at 48 kHz: K-weighted, 400 ms blocks overlapping by
// 75 %, gated at -70 LUFS and 10 LU below the ungated mean.
function loudness(stereo) {
  const frames = stereo.length / 2;
  const weighted = [new Float64Array(frames), new Float64Array(frames)];
  const stages = [
    { b: [1.53512485958697, -2.69169618940638, 1.19839281085285], a: [-1.69065929318241, 0.73248077421585] },
    { b: [1.0, -2.0, 1.0], a: [-1.99004745483398, 0.99007225036621] },
  ];
  for (let c = 0; c < 2; c++) {
    const y = weighted[c];
    for (let i = 0; i < frames; i++) y[i] = stereo[2 * i + c];
    for (const { b, a } of stages) {
      let x1 = 0, x2 = 0, y1 = 0, y2 = 0;
      for (let i = 0; i < frames; i++) {
        const x = y[i];
        const out = b[0] * x + b[1] * x1 + b[2] * x2 - a[0] * y1 - a[1] * y2;
        x2 = x1; x1 = x; y2 = y1; y1 = out;
        y[i] = out;
      }
    }
  }
  const block = 19200, hop = 4800;
  const powers = [];
  for (let start = 0; start + block <= frames; start += hop) {
    let p = 0;
    for (let c = 0; c < 2; c++) for (let i = start; i < start + block; i++) p += weighted[c][i] * weighted[c][i];
    powers.push(p / block);
  }
  const lufs = (p) => -0.691 + 10 * Math.log10(p);
  const mean = (list) => list.reduce((s, v) => s + v, 0) / list.length;
  const loudEnough = powers.filter((p) => lufs(p) > -70);
  const relative = lufs(mean(loudEnough)) - 10;
  return lufs(mean(loudEnough.filter((p) => lufs(p) > relative)));
}

module.exports = { locate, readSound, readClip, mono, loudness };
