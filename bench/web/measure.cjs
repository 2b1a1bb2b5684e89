// The page as a player first meets it, from the local server, in headless chromium (a fresh profile
// each run): the bytes downloaded until the first screen is whole, the time to that screen, the time
// from the first drop to its sound, the quanta of silence the page played because its sound fell behind
// once it had played a second (and those from the first drop's sound on), and the tab's memory with
// seven performers.
// The drop's time is the release's own `timeStamp` (when the browser took the input), put on the audio
// context's clock, against the first frame of the page's output that is not silent: a busy main thread
// runs the release's handler late, and the handler's own time would hide that wait.
//   bench/web/measure.sh [RUNS] [measure.cjs] [PRESET]   (serves build/web and runs this twice per run)
//   node bench/web/measure.cjs URL [SECONDS] [PRESET]   (SECONDS: how long after the stage opens the
//   first drop comes; 0 by default, while the stage's clips are still being decoded. PRESET: desktop, a
//   1280x720 window driven by the mouse, or phone, a Pixel 5 held in landscape, by touch alone, its CPU
//   four times slower)
const puppeteer = require('puppeteer-core');
const { execFileSync } = require('child_process');
const fs = require('fs');
const path = require('path');
const audioCheck = require('../../tests/web/audio_check.cjs');

const url = process.argv[2];
const dropAfter = Number(process.argv[3] || 0);
const preset = process.argv[4] || 'desktop';
if (preset !== 'desktop' && preset !== 'phone') throw new Error('no preset ' + preset + ' (desktop or phone)');
const phone = preset === 'phone';
// The clips the page plays, as the desktop build made them (the page packs the same files).
const assets = process.env.QUIBBLO_WEB_ASSETS || path.join(__dirname, '../../build/release/assets');
function clipFile(name) {
  const music = path.join(assets, 'music');
  for (const stage of fs.readdirSync(music)) {
    const file = path.join(music, stage, name + '.flac');
    if (fs.existsSync(file)) return file;
  }
  throw new Error('no clip named ' + name + ' in ' + music);
}
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
async function waitFor(predicate, ms) {
  for (const end = Date.now() + ms; Date.now() < end; await sleep(20)) if (await predicate()) return true;
  return false;
}

// Resident memory of the browser's renderer processes (the page's tab and its workers), in MB.
function rendererMegabytes(browserPid) {
  const rows = execFileSync('ps', ['-e', '-o', 'pid=,ppid=,rss=,args='], { encoding: 'utf8' }).trim().split('\n');
  const procs = rows.map((r) => r.trim().split(/\s+/)).map(([pid, ppid, rss, ...args]) =>
    ({ pid: Number(pid), ppid: Number(ppid), rss: Number(rss), args: args.join(' ') }));
  const ours = new Set([browserPid]);
  for (let grown = true; grown;) {
    grown = false;
    for (const p of procs) if (!ours.has(p.pid) && ours.has(p.ppid)) { ours.add(p.pid); grown = true; }
  }
  return procs.filter((p) => ours.has(p.pid) && p.args.includes('--type=renderer'))
    .reduce((s, p) => s + p.rss, 0) / 1024;
}

(async () => {
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist'],
  });
  const page = await browser.newPage();
  if (phone) {
    await page.emulate({
      viewport: { width: 851, height: 393, deviceScaleFactor: 2.75, isMobile: true, hasTouch: true, isLandscape: true },
      userAgent: 'Mozilla/5.0 (Linux; Android 11; Pixel 5) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0.0.0 Mobile Safari/537.36',
    });
  } else {
    await page.setViewport({ width: 1280, height: 720 });
  }
  const log = [];
  page.on('console', (m) => log.push({ text: m.text(), at: Date.now() }));
  const cdp = await page.createCDPSession();
  await cdp.send('Network.enable');
  await cdp.send('Network.setCacheDisabled', { cacheDisabled: true });
  if (phone) await cdp.send('Emulation.setCPUThrottlingRate', { rate: 4 });
  let bytes = 0;
  cdp.on('Network.loadingFinished', (e) => { bytes += e.encodedDataLength; });

  const opened = Date.now();
  await page.goto(url, { waitUntil: 'load', timeout: 120000 });
  const whole = (l) => l.text.startsWith('[info] App => the first frame with every picture drawn');
  await waitFor(async () => log.some(whole), 60000);
  const firstScreen = log.find(whole).at - opened;
  const firstScreenBytes = bytes;

  // Where the game draws NAME, in CSS pixels of the page.
  const locate = (name) => page.evaluate((name) => {
    const xy = Module._malloc(8);
    const found = Module.ccall('quibblo_locate', 'number', ['string', 'number'], [name, xy]);
    const x = Module.HEAPF32[xy >> 2], y = Module.HEAPF32[(xy >> 2) + 1];
    Module._free(xy);
    const box = Module.canvas.getBoundingClientRect();
    return found ? { x: box.left + x * box.width / Module.canvas.width, y: box.top + y * box.height / Module.canvas.height } : null;
  }, name);
  const settled = async (name) => {
    let at = null, before = null;
    await waitFor(async () => {
      before = at;
      at = await locate(name);
      return at && before && Math.hypot(at.x - before.x, at.y - before.y) < 0.5;
    }, 15000);
    return at;
  };

  // The first drop that made a performer, from its release to the first sample of its loop in what the
  // page played. The loop is found in the tap's copies by its samples (the clip's own file, among the
  // assets), since other sounds may be playing then: the pick-up's, a second and a half long, goes on
  // under every drop. A start that came too late is heard from the sample at which the mix caught up
  // with it, and that sample is its sound.
  const firstDropHeard = async () => {
    const drop = log.find((l) => /^\[info\] Drop Loop \d+ to/.test(l.text));
    const page_ = await page.evaluate((dropWall) => {
      const rate = Module.quibbloAudio.context.sampleRate;
      const release = dropWall === null ? undefined : window.releases.filter((r) => r.wall <= dropWall).pop();
      const base = {
        rate,
        release: release || null,
        // The page's first second of sound may find the game not yet feeding it: only the later ones count.
        behind: window.fellBehind.filter((frame) => frame >= rate).length,
        fellBehind: window.fellBehind,
        baseLatencyMs: Module.quibbloAudio.context.baseLatency * 1000,
        // The frames the game keeps queued ahead of the worklet (a page that keeps a fixed queue does not say).
        queued: Module.quibbloAudio.queuedFrames ? Module.quibbloAudio.queuedFrames() : null,
      };
      if (!release) return base;
      // What the page played from 50 ms before the release to 6 s after it (a clip still decoding makes its
      // start wait), mono.
      const from = Math.floor(release.at - 0.05 * rate), frames = 6 * rate;
      const pcm = new Float32Array(frames);
      for (const c of window.heard) {
        for (let i = 0; i < c.mono.length; i++) {
          const k = c.frame + i - from;
          if (k >= 0 && k < frames) pcm[k] = c.mono[i];
        }
      }
      let text = '';
      const bytes = new Uint8Array(pcm.buffer);
      for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
      return Object.assign(base, { from, pcm: btoa(text) });
    }, drop ? drop.at : null);
    const result = { sound: null, waited: null, skipped: null, behind: page_.behind, behindInMix: null,
      baseLatencyMs: page_.baseLatencyMs, queued: page_.queued };
    if (!page_.pcm) return result;
    const bytes = Buffer.from(page_.pcm, 'base64');
    const played = new Float32Array(bytes.buffer, bytes.byteOffset, bytes.length / 4);
    const icon = Number(/Drop Loop (\d+)/.exec(drop.text)[1]);
    const clip = audioCheck.readSound(clipFile('p' + String(icon).padStart(2, '0') + '_loop1'), 1);
    // Its first quarter second, found within 2 s of the release first (later performers join further on),
    // then within all 6; a start that waited for its clip, and was begun that far in to keep the beat, is
    // found by a later quarter second of it.
    let start = null;
    for (const into of [0, 1, 2]) {
      const head = clip.subarray(into * page_.rate, (into + 0.25) * page_.rate);
      let found = audioCheck.locate(played.subarray(0, 2 * page_.rate), head);
      if (found.score < 0.9) found = audioCheck.locate(played, head);
      if (found.score >= 0.9) { start = found.offset - into * page_.rate; break; }
    }
    if (start === null) return result;
    // Its first sample heard: the start itself, unless the start came late and the mix began it that far
    // in. The loop's own part of what played (at its gain) is there from the first 256-frame stretch that it
    // explains: what it leaves unexplained (another sound, the pick-up's tail) is under a quarter of it.
    let xy = 0, yy = 0;
    for (let i = Math.max(0, -start); i < page_.rate / 4; i++) { xy += played[start + i] * clip[i]; yy += clip[i] * clip[i]; }
    const gain = yy > 0 ? xy / yy : 0;
    let onset = null;
    for (let f = Math.max(0, -start); onset === null && f < 3 * page_.rate; f += 16) {
      let rest = 0, own = 0;
      for (let i = f; i < f + 256; i++) {
        const y = gain * clip[i];
        rest += (played[start + i] - y) ** 2;
        own += y * y;
      }
      if (own > 0 && rest < own / 4) onset = start + f;
    }
    if (onset === null) return result;
    const at = page_.from + onset;
    result.sound = (at - page_.release.at) / page_.rate * 1000;
    result.skipped = (onset - start) / page_.rate * 1000;
    result.waited = page_.release.waitedMs;
    // Those a player hears: in the mix, from the first drop's sound on.
    result.behindInMix = page_.fellBehind.filter((frame) => frame >= at).length;
    return result;
  };

  // The first tap starts the page's sound; the tap node's copies are what the page played (kept from the
  // first drop on), and the output node tells each quantum of silence it played because the game's sound
  // was not there in time.
  await page.evaluate(() => {
    window.releases = [];
    window.heard = [];
    window.fellBehind = [];
    const listen = () => {
      const { tap, output } = Module.quibbloAudio;
      if (!tap || !output) return setTimeout(listen, 5);
      tap.port.onmessage = (e) => {
        // Twelve seconds from the first drop on at most: the loop the first performer starts is in there.
        if (!window.armed || window.heard.length >= 12 * 375) return;
        const mono = new Float32Array(e.data.left.length);
        for (let i = 0; i < mono.length; i++) mono[i] = (e.data.left[i] + e.data.right[i]) / 2;
        window.heard.push({ frame: e.data.frame, mono });
      };
      output.port.onmessage = (e) => window.fellBehind.push(e.data);
      tap.port.postMessage('start');
      output.port.postMessage('start');
    };
    window.addEventListener('pointerdown', () => { if (!window.listening) { window.listening = true; listen(); } }, true);
    // Each drop's release on the audio context's clock: it came at its event's timeStamp, which the
    // handler (run later by a busy main thread) puts on that clock by how long ago it was. Date.now() tells
    // it from the game's log line of the drop that made a performer (a drop that missed its character
    // makes none; the drops are 300 ms apart).
    window.addEventListener('pointerup', (e) => {
      const context = Module.quibbloAudio.context;
      if (!window.armed) return;
      const waited = Math.max(0, performance.now() - e.timeStamp) / 1000;
      window.releases.push({ at: (context.currentTime - waited) * context.sampleRate, waitedMs: waited * 1000, wall: Date.now() - waited * 1000 });
    }, true);
  });
  const press = async (at) => {
    if (phone) await page.touchscreen.tap(at.x, at.y);
    else await page.mouse.click(at.x, at.y);
  };
  // A drag as a player's finger or mouse makes it: down, eight moves a frame apart, up.
  const drag = async (a, b) => {
    const step = (k) => [a.x + (b.x - a.x) * k / 8, a.y + (b.y - a.y) * k / 8];
    if (phone) await page.touchscreen.touchStart(a.x, a.y);
    else { await page.mouse.move(a.x, a.y); await page.mouse.down(); }
    for (let k = 1; k <= 8; k++) {
      if (phone) await page.touchscreen.touchMove(...step(k));
      else await page.mouse.move(...step(k));
      await sleep(16);
    }
    if (phone) await page.touchscreen.touchEnd();
    else await page.mouse.up();
  };
  await press(await settled('AcceptButton'));
  await press(await settled('Stage1Button'));
  await settled('LoopIcon 1');
  await sleep(dropAfter * 1000);
  await page.evaluate(() => { window.armed = true; });
  // Seven performers, one icon of each group and more, onto the seven characters.
  const icons = [1, 6, 11, 16, 2, 7, 12];
  const guys = [2, 5, 3, 4, 6, 7, 1];
  for (let i = 0; i < icons.length; i++) {
    const a = await settled('LoopIcon ' + icons[i]);
    const b = await settled('IdleGuy ' + guys[i]);
    if (!a || !b) continue;
    await drag(a, b);
    await sleep(300);
  }
  await sleep(12000);  // every performer in, past a loop start
  const heard = await firstDropHeard();
  const sound = heard.sound;
  const performers = log.filter((l) => /^\[info\] Drop Loop \d+ to/.test(l.text)).length;
  const wasm = await page.evaluate(() => Module.HEAP8.buffer.byteLength / 1048576);
  const metrics = await page.metrics();
  const result = {
    firstScreenMB: +(firstScreenBytes / 1048576).toFixed(1),
    firstScreenSeconds: +(firstScreen / 1000).toFixed(2),
    preset,
    dropAfterSeconds: dropAfter,
    dropToFirstSoundMs: sound === null ? null : +sound.toFixed(1),
    releaseHandlerLateMs: heard.waited === null ? null : +heard.waited.toFixed(1),
    firstLoopSkippedMs: heard.skipped === null ? null : +heard.skipped.toFixed(1),
    performers,
    underrunsAfterFirstSecond: heard.behind,
    underrunsInTheMix: heard.behindInMix,
    contextBaseLatencyMs: +heard.baseLatencyMs.toFixed(1),
    queuedFrames: heard.queued,
    wasmMemoryMB: +wasm.toFixed(0),
    jsHeapMB: +(metrics.JSHeapUsedSize / 1048576).toFixed(0),
    rendererResidentMB: +rendererMegabytes(browser.process().pid).toFixed(0),
  };
  console.log(JSON.stringify(result));
  if (performers < icons.length) console.error(log.filter((l) => /Drop|error|warning/.test(l.text)).map((l) => l.text).join('\n'));
  await browser.close();
})();
