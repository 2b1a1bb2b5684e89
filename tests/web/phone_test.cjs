// The page on a phone: a Pixel 5 held in landscape (851x393 CSS px, touch alone, no mouse), as a player
// who taps their way in. The page installs (chromium's own installability check), says "tap" rather than
// "press a key", goes full screen by the browser's own API from its button and from the settings' switch,
// follows the document when the browser's gesture leaves full screen, stores no window size or place,
// asks for the phone to be turned when it is held upright, and keeps its controls clear of a notch (the
// menu's gear in the screen's corner, the stage's corner buttons), its backgrounds reaching the edges.
//   node phone_test.cjs URL OUTPUT_FOLDER
const path = require('path');
const { sleep, waitFor, driver, run } = require('./page_session.cjs');

const [url, outDir] = process.argv.slice(2);
const PIXEL_5_LANDSCAPE = { width: 851, height: 393, deviceScaleFactor: 2.75, isMobile: true, hasTouch: true, isLandscape: true };
const PIXEL_5_AGENT = 'Mozilla/5.0 (Linux; Android 11; Pixel 5) AppleWebKit/537.36 (KHTML, like Gecko) ' +
  'Chrome/120.0.0.0 Mobile Safari/537.36';
// The smallest touch area a thumb is sure of.
const TOUCH_TARGET = 44;
// What a first visit may bring over the network before its first screen is whole: 12 s at 1.5 Mbps, less
// what the round trips take.
const FIRST_SCREEN_BYTES = 2.5e6;

// Taps by object name with a finger, where the game draws the object.
function fingers(page) {
  const drive = driver(page);
  return {
    ...drive,
    tap: async (name) => {
      const at = await drive.find(name);
      await page.touchscreen.tap(at.x, at.y);
    },
  };
}

const fullscreen = (page) => page.evaluate(() => !!document.fullscreenElement);

// A phone's notch, as a page would have it from env(safe-area-inset-*): the page's --safe-* insets, which
// the browser's own are unless set, in CSS px. The game's controls keep clear of them.
const NOTCH = { left: 47, top: 0, right: 47, bottom: 21 };
async function setInsets(page, insets) {
  await page.evaluate((insets) => {
    for (const side of ['left', 'top', 'right', 'bottom']) {
      if (insets) document.documentElement.style.setProperty('--safe-' + side, insets[side] + 'px');
      else document.documentElement.style.removeProperty('--safe-' + side);
    }
  }, insets);
  await sleep(500);  // the page tells the game, which moves its controls on its next tick
}
// body() with the notch in place; the insets are taken away again after.
async function withNotch(page, body) {
  await setInsets(page, NOTCH);
  try {
    return await body();
  } finally {
    await setInsets(page, null);
  }
}

// The size of an object's touch area in CSS px; null while it is not there.
const touchSize = (page, name) => page.evaluate((name) => {
  const wh = Module._malloc(8);
  const found = Module.ccall('quibblo_touch_size', 'number', ['string', 'number'], [name, wh]);
  const w = Module.HEAPF32[wh >> 2];
  const h = Module.HEAPF32[(wh >> 2) + 1];
  Module._free(wh);
  if (!found) return null;
  const r = Module.canvas.getBoundingClientRect();
  return { width: w * r.width / Module.canvas.width, height: h * r.height / Module.canvas.height };
}, name).catch(() => null);

run('phone test', outDir, async (browser, check, log) => {
  // The browser's own profile, not a private context: a private one can install nothing.
  const page = await browser.newPage();
  page.on('console', (m) => log.push(m.text()));
  page.on('pageerror', (e) => log.push('[pageerror] ' + e.message));
  await page.emulate({ viewport: PIXEL_5_LANDSCAPE, userAgent: PIXEL_5_AGENT });
  const cdp = await page.target().createCDPSession();
  await cdp.send('Network.enable');
  let wire = 0;
  const encodings = {};
  cdp.on('Network.responseReceived', (e) => {
    encodings[new URL(e.response.url).pathname.split('/').pop()] = e.response.headers['content-encoding'] ||
      e.response.headers['Content-Encoding'] || '';
  });
  cdp.on('Network.loadingFinished', (e) => { wire += e.encodedDataLength; });
  await page.goto(url, { waitUntil: 'load', timeout: 120000 });
  check(await waitFor(async () => log.some((l) => l.startsWith('[info] App => the first frame with every picture drawn')), 60000),
    'the page drew its first whole frame');
  const firstScreen = wire;
  check(firstScreen <= FIRST_SCREEN_BYTES, 'the first screen came in ' + (firstScreen / 1e6).toFixed(2) + ' MB over the wire (at most ' +
    FIRST_SCREEN_BYTES / 1e6 + ')');
  check(encodings['index.wasm'] === 'br' && encodings['index.data'] === 'br', 'the page\'s big files come compressed (' +
    JSON.stringify(encodings) + ')');
  console.log('phone test: the first screen took ' + (firstScreen / 1e6).toFixed(2) + ' MB over the wire');
  const finger = fingers(page);
  const shot = (name) => page.screenshot({ path: path.join(outDir, name + '.png') });

  // ---- installable ------------------------------------------------------------------------------------------
  const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
  check(installabilityErrors.length === 0, 'the page can be installed (' + JSON.stringify(installabilityErrors) + ')');
  const manifest = await page.evaluate(() => fetch('manifest.webmanifest').then((r) => r.json()));
  check(manifest.display === 'fullscreen' && manifest.orientation === 'landscape', 'the app opens full screen, in landscape');
  check(manifest.icons.some((i) => i.purpose === 'maskable'), 'the app has a maskable icon');
  check(await page.evaluate(() => !!document.querySelector('meta[name="theme-color"]')), 'the page names its theme colour');

  // ---- the first tap --------------------------------------------------------------------------------------------
  const notice = await page.evaluate(() => document.getElementById('sound-notice').textContent);
  check(notice === 'Tap to turn the sound on', 'a phone is asked to tap, not to press a key ("' + notice + '")');
  const button = await page.evaluate(() => {
    const b = document.getElementById('fullscreen');
    const r = b.getBoundingClientRect();
    return { hidden: b.hidden, x: r.x, y: r.y, width: r.width, height: r.height };
  });
  check(!button.hidden, 'the page shows its full-screen button');
  check(button.width >= TOUCH_TARGET && button.height >= TOUCH_TARGET, 'the full-screen button fits a thumb (' +
    button.width + 'x' + button.height + ')');
  await finger.tap('AcceptButton');
  check(await waitFor(async () => (await finger.locate('AcceptButton')) === null, 10000), 'the age gate closed on a tap');

  // ---- the menu's gear: in the screen's corner, clear of a notch ------------------------------------------------
  {
    const viewW = await page.evaluate(() => innerWidth);
    const gear = await finger.find('SettingsButton');
    // 110 canvas units in from the right edge, the canvas 1080 units to the screen's 393 CSS px.
    const fromCorner = 110 * PIXEL_5_LANDSCAPE.height / 1080;
    check(Math.abs(viewW - gear.x - fromCorner) < 2, 'the gear sits by the screen\'s right edge on a wide phone (' +
      (viewW - gear.x).toFixed(1) + ' CSS px in, ' + fromCorner.toFixed(1) + ' wanted)');
    const moved = await withNotch(page, async () => finger.find('SettingsButton'));
    check(Math.abs(gear.x - moved.x - NOTCH.right) < 1.5 && Math.abs(gear.y - moved.y) < 1.5,
      'with a notch the gear moves in by the right inset (' + JSON.stringify({ gear, moved }) + ')');
    const gearTouch = await touchSize(page, 'SettingsButton');
    check(gearTouch && gearTouch.width >= TOUCH_TARGET && gearTouch.height >= TOUCH_TARGET, 'the gear fits a thumb (' +
      JSON.stringify(gearTouch) + ')');
  }

  // ---- full screen from the page's button, left by the browser's gesture -----------------------------------------
  await page.touchscreen.tap(button.x + button.width / 2, button.y + button.height / 2);
  check(await waitFor(() => fullscreen(page), 5000), 'the full-screen button puts the page in full screen');
  check(await page.evaluate(() => document.getElementById('fullscreen').hidden ||
    getComputedStyle(document.getElementById('fullscreen')).display === 'none'), 'the button goes while in full screen');
  await shot('fullscreen-button');
  await page.evaluate(() => document.exitFullscreen());
  check(await waitFor(async () => !(await fullscreen(page)), 5000), 'the browser\'s gesture leaves full screen');

  // ---- the settings' switch follows the document ----------------------------------------------------------------
  await finger.tap('SettingsButton');
  await finger.tap('FullscreenToggle');
  check(await waitFor(() => fullscreen(page), 5000), 'the settings\' switch puts the page in full screen');
  await sleep(500);
  await shot('fullscreen-settings');
  await page.evaluate(() => document.exitFullscreen());
  check(await waitFor(async () => !(await fullscreen(page)), 5000), 'full screen left by the browser');
  await sleep(500);  // a frame or two: the switch shows what is
  // A switch still showing On would be turned off by this tap and ask for nothing.
  await finger.tap('FullscreenToggle');
  check(await waitFor(() => fullscreen(page), 5000), 'after the browser left full screen the switch showed Off, and a tap goes full screen again');
  await page.evaluate(() => document.exitFullscreen());
  await waitFor(async () => !(await fullscreen(page)), 5000);

  // ---- nothing of the window is stored --------------------------------------------------------------------------
  await sleep(2000);
  const stored = await page.evaluate(() => {
    const FS = Module.FS;
    const folder = FS.readdir('/libsdl').filter((n) => n[0] !== '.')[0];
    const root = '/libsdl/' + folder;
    const game = FS.readdir(root).filter((n) => n[0] !== '.')[0];
    try {
      return FS.readFile(root + '/' + game + '/prefs.json', { encoding: 'utf8' });
    } catch (e) {
      return '';
    }
  }).catch((e) => 'unreadable: ' + e);
  check(stored.includes('GDPR'), 'the page stored the age gate\'s answer (' + stored + ')');
  check(!/Window(X|Y|Width|Height|Fullscreen)/.test(stored), 'the page stores no window size, place or full screen (' + stored + ')');

  // ---- held upright: the page asks for the phone to be turned ----------------------------------------------------
  const turnShown = () => page.evaluate(() => getComputedStyle(document.getElementById('turn')).display !== 'none');
  check(!(await turnShown()), 'no turn screen in landscape');
  await page.setViewport({ ...PIXEL_5_LANDSCAPE, width: PIXEL_5_LANDSCAPE.height, height: PIXEL_5_LANDSCAPE.width, isLandscape: false });
  await sleep(500);
  check(await turnShown(), 'held upright, the page asks for the phone to be turned');
  await shot('portrait');
  await page.setViewport(PIXEL_5_LANDSCAPE);
  await sleep(500);
  check(!(await turnShown()), 'turned back, the game is there again');

  // ---- the screen filled, the stage laid out for thumbs -----------------------------------------------------------
  {
    const box = await page.evaluate(() => {
      const r = Module.canvas.getBoundingClientRect();
      return { x: r.left, y: r.top, width: r.width, height: r.height, viewW: innerWidth, viewH: innerHeight };
    });
    check(Math.abs(box.x) < 1 && Math.abs(box.y) < 1 && Math.abs(box.width - box.viewW) < 1 && Math.abs(box.height - box.viewH) < 1,
      'the canvas fills the ' + box.viewW + 'x' + box.viewH + ' viewport (' + JSON.stringify(box) + ')');
    // The settings are still open from the full-screen checks: closed with the card's own button.
    if (await finger.locate('FullscreenToggle')) {
      await finger.tap('CloseButton');
      await waitFor(async () => (await finger.locate('FullscreenToggle')) === null, 5000);
      await sleep(500);
    }
    if (!(await finger.locate('LoopIcon 1'))) await finger.tap('Stage1Button');
    await finger.find('LoopIcon 1');
    await sleep(1000);
    let smallest = Infinity;
    let measured = 0;
    for (const name of [...Array.from({ length: 20 }, (_, i) => 'LoopIcon ' + (i + 1)), 'LoopIcon 999', 'ExitButton',
      'RecordButton', 'AutoMixButton']) {
      const size = await touchSize(page, name);
      if (!size) continue;
      measured += 1;
      smallest = Math.min(smallest, size.width, size.height);
    }
    check(measured >= 20, 'the stage\'s loop icons and buttons are measured (' + measured + ')');
    check(smallest >= TOUCH_TARGET, 'the smallest touch area of the stage\'s icons and buttons is ' + smallest.toFixed(1) +
      ' CSS px (at least ' + TOUCH_TARGET + ')');
    console.log('phone test: the smallest touch area on the stage is ' + smallest.toFixed(1) + ' CSS px');
    await shot('stage-landscape');

    // ---- a notch: the stage's corner buttons keep clear of it, its background still reaches the edges ------------
    const corners = ['ExitButton', 'RecordButton', 'AutoMixButton', 'StopAllLoopButton'];
    const before = {};
    for (const name of corners) before[name] = await finger.find(name);
    const inward = { ExitButton: [NOTCH.left, 0], RecordButton: [-NOTCH.right, 0], AutoMixButton: [-NOTCH.right, 0],
      StopAllLoopButton: [-NOTCH.right, -NOTCH.bottom] };
    await withNotch(page, async () => {
      check(JSON.stringify(await page.evaluate(() => Module.quibbloScreen.safeArea())) ===
        JSON.stringify([NOTCH.left, NOTCH.top, NOTCH.right, NOTCH.bottom]), 'the page told the game the notch\'s insets');
      for (const name of corners) {
        const at = await finger.find(name);
        const [dx, dy] = inward[name];
        check(Math.abs(at.x - before[name].x - dx) < 1.5 && Math.abs(at.y - before[name].y - dy) < 1.5,
          name + ' moves in by its sides\' insets (' + JSON.stringify({ before: before[name], at }) + ')');
      }
      const background = await touchSize(page, 'Background');
      check(background && background.width >= box.viewW - 1 && background.height >= box.viewH - 1,
        'the stage\'s background still reaches every edge (' + JSON.stringify(background) + ')');
      const button = await page.evaluate(() => document.getElementById('fullscreen').getBoundingClientRect().left);
      check(Math.abs(button - 8 - NOTCH.left) < 1, 'the page\'s full-screen button keeps clear of the notch too (' + button + ')');
      await shot('stage-notch');
    });
    const back = await finger.find('ExitButton');
    check(Math.abs(back.x - before.ExitButton.x) < 1.5, 'the notch gone, the buttons go back to the edges');
  }
});

// ---- a stage on a mobile link: it opens on its pictures, its clips stream in behind it ----------------------------
// Its own browser, the link slowed to 1.5 Mbps with 150 ms round trips once the menu is up: stage 1 opens
// before its performers' clips are in; the first performer's clips come first; a performer dropped before
// its clips shows its ring, moves them to the front, and joins on a loop start after they arrive.
run('phone test (streamed clips)', path.join(outDir, 'streaming'), async (browser, check, log) => {
  const LINK = { offline: false, downloadThroughput: 1.5e6 / 8, uploadThroughput: 0.75e6 / 8, latency: 150 };
  const LOOP_SECONDS = 60 / 100 * 16;  // stage 1: 100 beats a minute, 16 beats a loop
  const page = await browser.newPage();
  page.on('console', (m) => log.push(m.text()));
  page.on('pageerror', (e) => log.push('[pageerror] ' + e.message));
  await page.emulate({ viewport: PIXEL_5_LANDSCAPE, userAgent: PIXEL_5_AGENT });
  const cdp = await page.target().createCDPSession();
  await cdp.send('Network.enable');
  await page.setBypassServiceWorker(true);  // the worker's own fetches would not be slowed
  await page.goto(url, { waitUntil: 'load', timeout: 120000 });
  check(await waitFor(async () => log.some((l) => l.startsWith('[info] App => the first frame with every picture drawn')), 60000),
    'the page drew its first whole frame');
  const finger = fingers(page);
  // A drag by a finger; `picked` is called once the icon is on its way (the drag has begun).
  const touchDrag = async (from, to, picked = () => {}) => {
    const a = await finger.find(from);
    const b = await finger.find(to);
    await page.touchscreen.touchStart(a.x, a.y);
    for (let i = 1; i <= 12; i++) {
      await page.touchscreen.touchMove(a.x + (b.x - a.x) * i / 12, a.y + (b.y - a.y) * i / 12);
      if (i === 3) picked();
      await sleep(16);
    }
    await page.touchscreen.touchEnd();
  };
  const clipsIn = () => log.map((l) => /^\[downloads\] stage1\.p(\d+): /.exec(l)).filter((m) => m).map((m) => +m[1]);
  const line = (start) => log.find((l) => l.startsWith(start));
  await finger.tap('AcceptButton');
  check(await waitFor(async () => (await finger.locate('AcceptButton')) === null, 10000), 'the age gate closed on a tap');

  await cdp.send('Network.emulateNetworkConditions', LINK);
  const tapped = Date.now();
  await finger.tap('Stage1Button');
  check(await waitFor(async () => (await finger.locate('IdleGuy 7')) !== null, 60000), 'stage 1 opened on the slow link');
  const opened = (Date.now() - tapped) / 1000;
  check(clipsIn().length < 20, 'the stage opened before its clips were in (' + clipsIn().length + ' of 20 performers\' clips in)');
  check(!!line('[downloads] stage1: '), 'its pictures were in when it opened');
  console.log('phone test: stage 1 opened ' + opened.toFixed(1) + ' s after its card\'s tap, with ' + clipsIn().length + ' performers\' clips in');

  check(await waitFor(async () => clipsIn().includes(1), 30000), 'the clips of the first icon of the bar came first (' + clipsIn() + ')');
  check(clipsIn()[0] === 1, 'the first clips in were the first icon\'s (' + clipsIn() + ')');
  await touchDrag('LoopIcon 1', 'IdleGuy 1');
  check(await waitFor(async () => log.includes('[info] Drop Loop 1 to  guy 1'), 5000), 'icon 1 was dropped by touch');
  check(!clipsIn().includes(20), 'the last icon\'s clips were not in yet (' + clipsIn() + ')');
  let inAtPickUp = 0;
  await touchDrag('LoopIcon 20', 'IdleGuy 5', () => { inAtPickUp = clipsIn().length; });
  check(await waitFor(async () => log.includes('[info] Stage => loop icon 20 waits for its clips on guy 5'), 5000),
    'icon 20 dropped before its clips waits for them');
  await page.screenshot({ path: path.join(outDir, 'streaming', 'waiting-for-clips.png') });
  check(await waitFor(async () => !!line('[info] Stage => loop icon 20 joins on the loop start'), 60000), 'its performer joined');
  const order = clipsIn();
  // Behind at most the download under way when it was picked up.
  check(order.indexOf(20) <= inAtPickUp + 1, 'its clips moved to the front of the queue (' + inAtPickUp +
    ' in at the pick-up, then in order: ' + order + ')');
  const joined = /joins on the loop start ([0-9.]+) loops into the rhythm, ([0-9.]+) s after its clips came/
    .exec(line('[info] Stage => loop icon 20 joins on the loop start') || '');
  const loops = joined ? +joined[1] : NaN;
  const after = joined ? +joined[2] : NaN;
  check(Math.abs(loops - Math.round(loops)) < 0.001 && Math.round(loops) >= 1,
    'the performer joined on a loop start of the rhythm (' + loops + ' loops in)');
  check(after <= LOOP_SECONDS, 'on the first loop start after its clips came (' + after + ' s after)');
  check(!log.some((l) => /^\[error\]/.test(l) && /music\/stage1/.test(l)), 'no clip was loaded before it was in');
});

// Its own browser, a first visit by touch alone: an adult's age set on the gate's slider, stage 1, and the
// ghost dropped before stage 2 was ever opened: the horror stage stands (the player is not sent to the
// menu). Then the link goes away and the page is loaded again: it opens from the service worker's copy,
// remembers the age, and stage 1 opens offline.
run('phone test (the ghost on a first visit, then offline)', path.join(outDir, 'ghost'), async (browser, check, log) => {
  const page = await browser.newPage();
  page.on('console', (m) => log.push(m.text()));
  page.on('pageerror', (e) => log.push('[pageerror] ' + e.message));
  await page.emulate({ viewport: PIXEL_5_LANDSCAPE, userAgent: PIXEL_5_AGENT });
  const firstFrame = () => waitFor(async () => log.some((l) => l.startsWith('[info] App => the first frame with every picture drawn')), 60000);
  await page.goto(url, { waitUntil: 'load', timeout: 120000 });
  check(await firstFrame(), 'the page drew its first whole frame');
  const finger = fingers(page);
  const touchDrag = async (a, b) => {
    await page.touchscreen.touchStart(a.x, a.y);
    for (let i = 1; i <= 12; i++) {
      await page.touchscreen.touchMove(a.x + (b.x - a.x) * i / 12, a.y + (b.y - a.y) * i / 12);
      await sleep(16);
    }
    await page.touchscreen.touchEnd();
  };
  const slider = await finger.find('YearOldSlider');
  await touchDrag(slider, { x: slider.x + 120, y: slider.y });
  await sleep(300);
  await finger.tap('AcceptButton');
  check(await waitFor(async () => (await finger.locate('AcceptButton')) === null, 10000), 'the age gate closed on a tap');
  await finger.tap('Stage1Button');
  check(await waitFor(async () => (await finger.locate('LoopIcon 999')) !== null, 60000), 'stage 1 opened with its ghost');
  await sleep(1500);  // the row of characters rises into place
  await touchDrag(await finger.find('LoopIcon 999'), await finger.find('IdleGuy 3'));
  check(await waitFor(async () => log.includes('[info] Stage => SpawnTheBeatboxerForHorrorMode()'), 90000),
    'the ghost on a first visit builds the horror stage (its files come while the cover waits)');
  await sleep(2000);
  await page.screenshot({ path: path.join(outDir, 'ghost', 'horror-stage.png') });
  check(!log.some((l) => l.includes('are not in yet: no stage is made')), 'no stage was refused for its files');
  check((await finger.locate('Stage1Button')) === null, 'the player is on the horror stage, not on the menu');

  // Offline: the page and its stages come from the service worker's copy.
  await page.setOfflineMode(true);
  log.length = 0;
  await page.reload({ waitUntil: 'load', timeout: 120000 });
  check(await firstFrame(), 'offline, the page opens again');
  check((await finger.locate('AcceptButton')) === null, 'the age is remembered: no gate');
  await finger.tap('Stage1Button');
  check(await waitFor(async () => (await finger.locate('IdleGuy 7')) !== null, 30000), 'offline, stage 1 opens');
  await page.screenshot({ path: path.join(outDir, 'ghost', 'offline-stage.png') });
  await page.setOfflineMode(false);
});
