// A first visit as a phone on a mobile link makes it: a Pixel 5 held in landscape, touch alone, its CPU
// four times slower, 1.5 Mbps down with 150 ms round trips. One JSON line: the bytes over the wire and the
// time to the first usable screen (every picture of the menu drawn), what the service worker fetched over the
// same link before it (nothing: it installs behind the first screen), when the page's own loader was first
// painted, how long stage 1 took from its card's tap until it was playable (its row of characters up: it
// opens on its pictures), and until the clips of its loop bar's first icon and of all its icons were in.
//   bench/web/measure.sh 1 phone_figures.cjs
const puppeteer = require('puppeteer-core');
const path = require('path');
// Where the game draws an object, as the browser tests find it.
const { driver } = require(path.join(__dirname, '../../tests/web/page_session.cjs'));

const [url] = process.argv.slice(2);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const FIRST_FRAME = '[info] App => the first frame with every picture drawn';
const LINK = { offline: false, downloadThroughput: 1.5e6 / 8, uploadThroughput: 0.75e6 / 8, latency: 150 };

(async () => {
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist'],
  });
  try {
    // The service worker's own fetches (its install) share the phone's link too: slowed alike, and counted
    // while the first screen is still coming. Only what it asks for once the bench has attached to it is
    // seen: the page's server log shows what a worker asked for at once as it started.
    let workerWire = 0;
    let firstScreenDrawn = false;
    browser.on('targetcreated', async (target) => {
      if (target.type() !== 'service_worker') return;
      const session = await target.createCDPSession().catch(() => null);
      if (!session) return;
      // As the bytes come (a download still under way when the first screen is drawn counts for what came).
      session.on('Network.dataReceived', (e) => { if (!firstScreenDrawn) workerWire += e.encodedDataLength; });
      await session.send('Network.enable').catch(() => {});
      await session.send('Network.emulateNetworkConditions', LINK).catch(() => {});
    });
    const page = await browser.newPage();
    await page.emulate({
      viewport: { width: 851, height: 393, deviceScaleFactor: 2.75, isMobile: true, hasTouch: true, isLandscape: true },
      userAgent: 'Mozilla/5.0 (Linux; Android 11; Pixel 5) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0.0.0 Mobile Safari/537.36',
    });
    const log = [];
    page.on('console', (m) => log.push({ at: Date.now(), text: m.text() }));
    const cdp = await page.target().createCDPSession();
    await cdp.send('Network.enable');
    await page.setBypassServiceWorker(true);  // the worker's own fetches would not be slowed
    await cdp.send('Network.emulateNetworkConditions', LINK);
    await cdp.send('Emulation.setCPUThrottlingRate', { rate: 4 });
    let wire = 0;
    cdp.on('Network.loadingFinished', (e) => { wire += e.encodedDataLength; });
    const seen = async (predicate, ms) => {
      for (const end = Date.now() + ms; Date.now() < end; await sleep(100)) if (predicate()) return true;
      return false;
    };
    const started = Date.now();
    await page.goto(url, { waitUntil: 'domcontentloaded', timeout: 300000 });
    await seen(() => log.some((l) => l.text.startsWith(FIRST_FRAME)), 300000);
    firstScreenDrawn = true;
    const firstScreen = { seconds: (log.find((l) => l.text.startsWith(FIRST_FRAME)).at - started) / 1000, bytes: wire };
    const paint = await page.evaluate(() => {
      const first = performance.getEntriesByType('paint').find((p) => p.name === 'first-contentful-paint');
      return first ? first.startTime / 1000 : null;
    });
    // Stage 1 from its card, by touch.
    const locate = driver(page).locate;
    let at = null;
    await seen(() => false, 1500);  // the menu's entrance
    for (const name of ['AcceptButton', 'Stage1Button']) {
      for (let i = 0; i < 100 && !(at = await locate(name)); i++) await sleep(100);
      await page.touchscreen.tap(at.x, at.y);
      await sleep(1500);
    }
    const tapped = Date.now() - 1500;
    let playable = null;
    for (const end = Date.now() + 300000; Date.now() < end && !playable; await sleep(200))
      if (await locate('IdleGuy 7')) playable = (Date.now() - tapped) / 1000;
    const clipsIn = (n) => log.find((l) => l.text.startsWith('[downloads] stage1.p' + String(n).padStart(2, '0') + ': '));
    const clipsSeconds = (n) => clipsIn(n) ? +((clipsIn(n).at - tapped) / 1000).toFixed(1) : null;
    await seen(() => [...Array(20).keys()].every((i) => clipsIn(i + 1)), 120000);
    const allClips = [...Array(20).keys()].map((i) => clipsSeconds(i + 1));
    console.log(JSON.stringify({
      preset: 'Pixel 5 landscape, 4x CPU, 1.5 Mbps, 150 ms',
      firstScreenBytes: firstScreen.bytes,
      serviceWorkerBytesBeforeFirstScreen: workerWire,
      firstScreenSeconds: +firstScreen.seconds.toFixed(1),
      loaderPaintedSeconds: paint === null ? null : +paint.toFixed(2),
      stage1PlayableSeconds: playable === null ? null : +playable.toFixed(1),
      stage1FirstClipsSeconds: clipsSeconds(1),
      stage1AllClipsSeconds: allClips.includes(null) ? null : Math.max(...allClips),
    }));
  } finally {
    await browser.close();
  }
})();
