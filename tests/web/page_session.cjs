// What the browser tests share: Debian's chromium, headless, driven by puppeteer-core; the game's page
// with its console kept; presses and drags aimed at the objects the page says it draws
// (quibblo_locate), with real pointer events; a mix; the preference file the page keeps in IndexedDB; and
// the failures gathered into one report.
const puppeteer = require('puppeteer-core');
const fs = require('fs');
const path = require('path');

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Polls until `predicate` holds; false after `ms`.
async function waitFor(predicate, ms) {
  for (const end = Date.now() + ms; Date.now() < end; await sleep(100)) {
    if (await predicate()) return true;
  }
  return false;
}

function launch() {
  return puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist'],
  });
}

// A 1280x720 page that keeps its console lines (and uncaught errors) in `log`.
async function openPage(context, log) {
  const page = await context.newPage();
  await page.setViewport({ width: 1280, height: 720 });
  page.on('console', (m) => log.push(m.text()));
  page.on('pageerror', (e) => log.push('[pageerror] ' + e.message));
  return page;
}

// Presses and drags by object name on `page`, and the game's clock.
function driver(page) {
  // Where the game draws an object, in the page's CSS pixels; null while it is not there.
  const locate = (name) => page.evaluate((name) => {
    const xy = Module._malloc(8);
    const found = Module.ccall('quibblo_locate', 'number', ['string', 'number'], [name, xy]);
    const x = Module.HEAPF32[xy >> 2];
    const y = Module.HEAPF32[(xy >> 2) + 1];
    Module._free(xy);
    if (!found) return null;
    const box = Module.canvas.getBoundingClientRect();
    return { x: box.left + x * box.width / Module.canvas.width, y: box.top + y * box.height / Module.canvas.height };
  }, name).catch(() => null);  // null too while the page (re)loads
  // Where an object has come to rest: panels and cards move in with a tween, so a press aimed at
  // where they were would miss.
  const find = async (name) => {
    let at = null;
    let before = null;
    await waitFor(async () => {
      before = at;
      at = await locate(name);
      return at !== null && before !== null && Math.hypot(at.x - before.x, at.y - before.y) < 0.5;
    }, 15000);
    if (!at) throw new Error('nothing named "' + name + '" on screen');
    return at;
  };
  const tap = async (name) => {
    const at = await find(name);
    await page.mouse.click(at.x, at.y);
  };
  const drag = async (from, to) => {
    const a = await find(from);
    const b = await find(to);
    await page.mouse.move(a.x, a.y);
    await page.mouse.down();
    for (let i = 1; i <= 12; i++) {
      await page.mouse.move(a.x + (b.x - a.x) * i / 12, a.y + (b.y - a.y) * i / 12);
      await sleep(16);
    }
    await page.mouse.up();
  };
  // The game's clock, in seconds.
  const gameTime = () => page.evaluate(() => Module.ccall('quibblo_game_time', 'number', [], []));
  return { locate, find, tap, drag, gameTime };
}

// One mix: an icon onto a character, then the stop-all button; resolves once the game saw the mix end.
async function mix(drive, log, icon, guy) {
  const ends = () => log.filter((l) => l === '[info] GameManager => HandleAllLoopsStopedEvent').length;
  const before = ends();
  await drive.drag('LoopIcon ' + icon, 'IdleGuy ' + guy);
  await sleep(1000);
  await drive.tap('StopAllLoopButton');
  return waitFor(async () => ends() > before, 10000);
}

// The preference file as the page keeps it for the next visit, in its IndexedDB (where the page's
// storage copies SDL's preference folder): its time and its ints, or null while there is none.
function storedPreferences(page) {
  return page.evaluate(() => new Promise((resolve) => {
    const open = indexedDB.open('/libsdl');
    open.onerror = () => resolve(null);
    open.onsuccess = () => {
      const db = open.result;
      if (!db.objectStoreNames.contains('FILE_DATA')) { db.close(); resolve(null); return; }
      const files = db.transaction(['FILE_DATA'], 'readonly').objectStore('FILE_DATA');
      const keys = files.getAllKeys();
      keys.onsuccess = () => {
        const name = keys.result.find((k) => /\/prefs\.json$/.test(k));
        if (!name) { db.close(); resolve(null); return; }
        const entry = files.get(name);
        entry.onsuccess = () => {
          db.close();
          const text = new TextDecoder().decode(entry.result.contents);
          resolve({ time: entry.result.timestamp.getTime(), ints: JSON.parse(text).int || {} });
        };
      };
    };
  })).catch(() => null);  // null too while the page (re)loads
}

// Runs `body(browser, check, log)` in a fresh browser, writes the console lines to OUT/console.log and
// reports: exit status 1 with every failed check listed.
async function run(name, outDir, body) {
  fs.mkdirSync(outDir, { recursive: true });
  const failures = [];
  const check = (ok, what) => { if (!ok) failures.push(what); };
  const log = [];
  const browser = await launch();
  try {
    await body(browser, check, log);
  } catch (e) {
    failures.push(String(e && e.stack || e));
    // What the page showed when it went wrong.
    const pages = await browser.pages();
    if (pages.length) await pages[pages.length - 1].screenshot({ path: path.join(outDir, 'failure.png') }).catch(() => {});
  } finally {
    fs.writeFileSync(path.join(outDir, 'console.log'), log.join('\n') + '\n');
    await browser.close();
  }
  if (failures.length) {
    console.error(name + ': ' + failures.length + ' failed:\n  ' + failures.join('\n  '));
    process.exit(1);
  }
  console.log(name + ': passed');
}

module.exports = { sleep, waitFor, openPage, driver, mix, storedPreferences, run };
