// The page as a player first meets it, from the local server, in headless chromium (a fresh profile
// each run): the bytes downloaded until the first screen is whole, the time to that screen, the time
// from the first drop to its sound (on the audio context's clock: the release, and the first frame
// of the page's output that is not silent), and the tab's memory with seven performers.
//   bench/web/measure.sh [RUNS]   (serves build/web and runs this once per run)
//   node bench/web/measure.cjs URL
const puppeteer = require('puppeteer-core');
const { execFileSync } = require('child_process');

const url = process.argv[2];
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
  await page.setViewport({ width: 1280, height: 720 });
  const log = [];
  page.on('console', (m) => log.push({ text: m.text(), at: Date.now() }));
  const cdp = await page.createCDPSession();
  await cdp.send('Network.enable');
  await cdp.send('Network.setCacheDisabled', { cacheDisabled: true });
  let bytes = 0;
  cdp.on('Network.loadingFinished', (e) => { bytes += e.encodedDataLength; });

  const opened = Date.now();
  await page.goto(url, { waitUntil: 'load', timeout: 120000 });
  const whole = (l) => l.text.startsWith('[info] App => the first frame with every picture drawn');
  await waitFor(async () => log.some(whole), 60000);
  const firstScreen = log.find(whole).at - opened;
  const firstScreenBytes = bytes;

  const locate = (name) => page.evaluate((name) => {
    const xy = Module._malloc(8);
    const found = Module.ccall('quibblo_locate', 'number', ['string', 'number'], [name, xy]);
    const at = { x: Module.HEAPF32[xy >> 2], y: Module.HEAPF32[(xy >> 2) + 1] };
    Module._free(xy);
    return found ? at : null;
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

  // The first tap starts the page's sound; the tap node's copies say when the first sound plays.
  await page.evaluate(() => {
    window.firstSound = null;
    const listen = () => {
      const tap = Module.quibbloAudio.tap;
      if (!tap) return setTimeout(listen, 5);
      tap.port.onmessage = (e) => {
        const first = e.data.left.findIndex((v) => v !== 0);
        if (window.firstSound === null && window.dropAt !== null && first >= 0) window.firstSound = e.data.frame + first;
      };
      tap.port.postMessage('start');
    };
    window.addEventListener('pointerdown', () => { if (window.dropAt === undefined) { window.dropAt = null; listen(); } }, true);
    // The first release on the stage is the first drop: from it to its sound.
    // Both on the audio context's clock: the frame it was at when the release came, and the first frame
    // of the tap's copy that is not silent.
    window.addEventListener('pointerup', () => {
      const context = Module.quibbloAudio.context;
      if (window.armed && window.dropAt === null) window.dropAt = context.currentTime * context.sampleRate;
    }, true);
  });
  const accept = await settled('AcceptButton');
  await page.mouse.click(accept.x, accept.y);
  const stage = await settled('Stage1Button');
  await page.mouse.click(stage.x, stage.y);
  await settled('LoopIcon 1');
  await page.evaluate(() => { window.armed = true; });
  // Seven performers, one icon of each group and more, onto the seven characters.
  const icons = [1, 6, 11, 16, 2, 7, 12];
  const guys = [2, 5, 3, 4, 6, 7, 1];
  for (let i = 0; i < icons.length; i++) {
    const a = await settled('LoopIcon ' + icons[i]);
    const b = await settled('IdleGuy ' + guys[i]);
    if (!a || !b) continue;
    await page.mouse.move(a.x, a.y);
    await page.mouse.down();
    for (let k = 1; k <= 8; k++) { await page.mouse.move(a.x + (b.x - a.x) * k / 8, a.y + (b.y - a.y) * k / 8); await sleep(16); }
    await page.mouse.up();
    await sleep(300);
  }
  await sleep(12000);  // every performer in, past a loop start
  const sound = await page.evaluate(() =>
    window.firstSound === null ? null : (window.firstSound - window.dropAt) / Module.quibbloAudio.context.sampleRate * 1000);
  const performers = log.filter((l) => /^\[info\] Drop Loop \d+ to/.test(l.text)).length;
  const wasm = await page.evaluate(() => Module.HEAP8.buffer.byteLength / 1048576);
  const metrics = await page.metrics();
  const result = {
    firstScreenMB: +(firstScreenBytes / 1048576).toFixed(1),
    firstScreenSeconds: +(firstScreen / 1000).toFixed(2),
    dropToFirstSoundMs: sound === null ? null : +sound.toFixed(1),
    performers,
    wasmMemoryMB: +wasm.toFixed(0),
    jsHeapMB: +(metrics.JSHeapUsedSize / 1048576).toFixed(0),
    rendererResidentMB: +rendererMegabytes(browser.process().pid).toFixed(0),
  };
  console.log(JSON.stringify(result));
  if (performers < icons.length) console.error(log.filter((l) => /Drop|error|warning/.test(l.text)).map((l) => l.text).join('\n'));
  await browser.close();
})();
