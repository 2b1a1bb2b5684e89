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

const url = process.argv[2];
const dropAfter = Number(process.argv[3] || 0);
const preset = process.argv[4] || 'desktop';
if (preset !== 'desktop' && preset !== 'phone') throw new Error('no preset ' + preset + ' (desktop or phone)');
const phone = preset === 'phone';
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

  // The first tap starts the page's sound; the tap node's copies say when the first sound plays, and the
  // output node tells each quantum of silence it played because the game's sound was not there in time.
  await page.evaluate(() => {
    window.firstSound = null;
    window.releases = [];
    window.fellBehind = [];
    const listen = () => {
      const { tap, output } = Module.quibbloAudio;
      if (!tap || !output) return setTimeout(listen, 5);
      tap.port.onmessage = (e) => {
        const first = e.data.left.findIndex((v) => v !== 0);
        if (window.firstSound === null && window.releases.length > 0 && first >= 0 && e.data.frame + first >= window.releases[0].at)
          window.firstSound = e.data.frame + first;
      };
      output.port.onmessage = (e) => window.fellBehind.push(e.data);
      tap.port.postMessage('start');
      output.port.postMessage('start');
    };
    window.addEventListener('pointerdown', () => { if (!window.listening) { window.listening = true; listen(); } }, true);
    // The first drop that makes a performer: from its release to its sound, both on the audio context's
    // clock. A release came at its event's timeStamp, which the handler (run later by a busy main thread)
    // puts on that clock by how long ago it was; the sound at the first frame of the tap's copy that is
    // not silent. The drop the sound answers is the last release before it (a drop that missed its
    // character, one still rising to its place, makes no sound; the drops are 300 ms apart).
    window.addEventListener('pointerup', (e) => {
      const context = Module.quibbloAudio.context;
      if (!window.armed || window.firstSound !== null) return;
      const waited = Math.max(0, performance.now() - e.timeStamp) / 1000;
      window.releases.push({ at: (context.currentTime - waited) * context.sampleRate, waitedMs: waited * 1000 });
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
  const heard = await page.evaluate(() => {
    const release = window.releases.filter((r) => window.firstSound !== null && r.at <= window.firstSound).pop();
    const rate = Module.quibbloAudio.context.sampleRate;
    return {
      sound: release ? (window.firstSound - release.at) / rate * 1000 : null,
      waited: release ? release.waitedMs : null,
      // The page's first second of sound may find the game not yet feeding it: only the later ones count.
      behind: window.fellBehind.filter((frame) => frame >= rate).length,
      // Those a player hears: in the mix, from the first drop's sound on.
      behindInMix: window.firstSound === null ? null : window.fellBehind.filter((frame) => frame >= window.firstSound).length,
      baseLatencyMs: Module.quibbloAudio.context.baseLatency * 1000,
      // The frames the game keeps queued ahead of the worklet (a page that keeps a fixed queue does not say).
      queued: Module.quibbloAudio.queuedFrames ? Module.quibbloAudio.queuedFrames() : null,
    };
  });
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
