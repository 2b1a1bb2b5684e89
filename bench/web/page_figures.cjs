// The stages' downloads, in headless chromium from the local server (a fresh profile): what the first
// screen downloads and the memory then, each stage's download (its size and time, and the memory with it
// open), and the next visit, served by the service worker. One JSON line each.
//   bench/web/measure.sh 1 page_figures.cjs
// QUIBBLO_WEB_THROUGHPUT (bytes a second) slows the network, past the service worker, to watch the bar.
// QUIBBLO_WEB_SEVEN=1 drops seven performers on each stage and adds the memory with them singing and on the
// menu after leaving: the WebAssembly memory never shrinks, so what a left stage let go shows as the next
// stage growing it less.
const puppeteer = require('puppeteer-core');

const [url] = process.argv.slice(2);
const throughput = process.env.QUIBBLO_WEB_THROUGHPUT;
const seven = process.env.QUIBBLO_WEB_SEVEN === '1';
const SEVEN = [1, 2, 6, 11, 12, 16, 17];
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const FIRST_FRAME = '[info] App => the first frame with every picture drawn';

(async () => {
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist'],
  });
  try {
    const page = await browser.newPage();
    await page.setViewport({ width: 1280, height: 720 });
    const log = [];
    page.on('console', (m) => log.push({ at: Date.now(), text: m.text() }));
    const network = await page.target().createCDPSession();
    await network.send('Network.enable');
    const received = new Map();
    network.on('Network.loadingFinished', (e) => received.set(e.requestId, e.encodedDataLength));
    const bytes = () => [...received.values()].reduce((s, n) => s + n, 0);
    if (throughput) {
      await page.setBypassServiceWorker(true);  // the worker's own fetches are not slowed
      await network.send('Network.emulateNetworkConditions',
        { offline: false, latency: 20, downloadThroughput: +throughput, uploadThroughput: +throughput });
    }
    const line = async (prefix, ms) => {
      for (const end = Date.now() + ms; Date.now() < end; await sleep(20)) {
        const found = log.find((l) => l.text.startsWith(prefix));
        if (found) return found;
      }
      throw new Error('no "' + prefix + '" in time');
    };
    const locate = async (name) => {
      const at = await page.evaluate((name) => {
        const xy = Module._malloc(8);
        const found = Module.ccall('quibblo_locate', 'number', ['string', 'number'], [name, xy]);
        const x = Module.HEAPF32[xy >> 2];
        const y = Module.HEAPF32[(xy >> 2) + 1];
        Module._free(xy);
        const box = Module.canvas.getBoundingClientRect();
        return found ? { x: box.left + x * box.width / Module.canvas.width, y: box.top + y * box.height / Module.canvas.height } : null;
      }, name);
      if (!at) throw new Error('nothing named ' + name + ' on screen');
      return at;
    };
    const tap = async (name) => {
      const at = await locate(name);
      await page.mouse.click(at.x, at.y);
    };
    const drag = async (from, to) => {
      const [a, b] = [await locate(from), await locate(to)];
      await page.mouse.move(a.x, a.y);
      await page.mouse.down();
      await page.mouse.move(b.x, b.y, { steps: 8 });
      await sleep(50);
      await page.mouse.up();
    };
    const memory = () => page.evaluate(() => wasmMemory.buffer.byteLength);

    const opened = Date.now();
    await page.goto(url, { waitUntil: 'load', timeout: 120000 });
    const frame = await line(FIRST_FRAME, 120000);
    console.log(JSON.stringify({ firstScreenBytes: bytes(), timeToFirstFrameMs: frame.at - opened,
      wasmMemoryBytes: await memory() }));

    await sleep(1500);  // the age gate's entrance
    await tap('AcceptButton');
    await sleep(1500);
    for (const stage of [1, 2, 4]) {
      await tap(`Stage${stage}Button`);
      await line(`[info] StageDownload => stage${stage} is ready`, 120000);
      const done = log.find((l) => l.text.startsWith(`[downloads] stage${stage}:`));
      await sleep(2500);  // the stage's clips decode
      const figures = { stage, download: done ? done.text : null, wasmMemoryBytes: await memory() };
      if (seven) {
        for (let i = 0; i < SEVEN.length; ++i) {
          await drag(`LoopIcon ${SEVEN[i]}`, `IdleGuy ${i + 1}`);
          await sleep(400);
        }
        await sleep(6000);
        figures.withSevenPerformersBytes = await memory();
      }
      await tap('ExitButton');
      await sleep(1500);
      if (seven) {
        figures.onTheMenuAfterBytes = await memory();
        figures.dropsSoFar = log.filter((l) => l.text.startsWith('[info] Drop Loop')).length;
        figures.releasesSoFar = log.filter((l) => l.text.startsWith('[info] Assets => let go')).length;
      }
      console.log(JSON.stringify(figures));
    }

    await sleep(2000);  // the service worker has kept the page's files by now
    log.length = 0;
    received.clear();
    const again = Date.now();
    await page.reload({ waitUntil: 'load', timeout: 120000 });
    const menu = await line(FIRST_FRAME, 120000);
    console.log(JSON.stringify({ nextVisitTimeToMenuMs: menu.at - again, nextVisitNetworkBytes: bytes(),
      servedByTheWorker: await page.evaluate(() => navigator.serviceWorker.controller !== null) }));
  } finally {
    await browser.close();
  }
})().catch((e) => {
  console.error(String(e && e.stack || e));
  process.exit(1);
});
