// A mix kept and the page reloaded at once, over and over, on a slowed-down page (the browser's CPU
// throttling, as on a cheap phone or a busy machine): the page said "Mix kept!", so the next visit finds
// the mix in its stored folder, every time. The age gate's answer likewise, the page reloaded the moment
// the gate closed; and a mix kept just before the tab is closed.
//   node keep_test.cjs URL OUTPUT_FOLDER DESKTOP_PROGRAM   (QUIBBLO_KEEP_ROUNDS, QUIBBLO_KEEP_THROTTLE)
const { sleep, waitFor, openPage, driver, run } = require('./page_session.cjs');

const [url, outDir] = process.argv.slice(2);
const ROUNDS = Number(process.env.QUIBBLO_KEEP_ROUNDS || 6);
const THROTTLE = Number(process.env.QUIBBLO_KEEP_THROTTLE || 4);

// The names of the kept mixes in the page's IndexedDB, where the next visit reads them from.
function storedMixes(page) {
  return page.evaluate(() => new Promise((resolve) => {
    const open = indexedDB.open('/libsdl');
    open.onerror = () => resolve(null);
    open.onsuccess = () => {
      const db = open.result;
      if (!db.objectStoreNames.contains('FILE_DATA')) { db.close(); resolve([]); return; }
      const keys = db.transaction(['FILE_DATA'], 'readonly').objectStore('FILE_DATA').getAllKeys();
      keys.onsuccess = () => {
        db.close();
        resolve(keys.result.filter((k) => /\/mixes\/[^/]+\.json$/.test(k)).map((k) => k.replace(/^.*\//, '')));
      };
    };
  }));
}

run('keep test', outDir, async (browser, check, log) => {
  const page = await openPage(browser, log);
  const cdp = await page.target().createCDPSession();
  const slow = () => cdp.send('Emulation.setCPUThrottlingRate', { rate: THROTTLE });
  const { locate, tap, drag } = driver(page);
  const firstFrame = () => waitFor(async () => log.some((l) => l.startsWith('[info] App => the first frame with every picture drawn')), 120000);
  const reload = async () => {
    log.length = 0;
    await page.reload({ waitUntil: 'load', timeout: 180000 });
    await slow();
    check(await firstFrame(), 'the page came back after a reload');
  };

  await slow();
  await page.goto(url, { waitUntil: 'load', timeout: 180000 });
  check(await firstFrame(), 'the page drew its first whole frame');
  await tap('AcceptButton');
  check(await waitFor(async () => (await locate('AcceptButton')) === null, 20000), 'the age gate closed on Accept');
  await reload();
  await sleep(2000);
  check((await locate('AcceptButton')) === null, 'the age gate\'s answer was kept over a reload at once');

  let lost = 0;
  const kept = [];
  for (let round = 1; round <= ROUNDS; round++) {
    if ((await locate('AcceptButton')) !== null) await tap('AcceptButton');  // asked again: counted above
    await tap('Stage1Button');
    if (!await waitFor(async () => (await locate('LoopIcon 1')) !== null, 60000)) {
      check(false, 'round ' + round + ': stage 1 opened');
      await page.screenshot({ path: require('path').join(outDir, 'failure.png') });
      break;
    }
    await sleep(2000);  // the characters' entrance
    const before = log.filter((l) => l.startsWith('[info] MixRecorder => kept the mix')).length;
    await tap('RecordButton');
    await drag('LoopIcon 1', 'IdleGuy 2');
    await sleep(1000);
    await tap('RecordButton');
    if (!await waitFor(async () => log.filter((l) => l.startsWith('[info] MixRecorder => kept the mix')).length > before, 20000)) {
      check(false, 'round ' + round + ': the mix was kept');
      break;
    }
    const line = log.filter((l) => l.startsWith('[info] MixRecorder => kept the mix')).pop();
    kept.push(line.replace(/^.*\//, ''));
    // The player leaves the moment the page says the mix is kept.
    await reload();
    const stored = (await storedMixes(page)) || [];
    const missing = kept.filter((name) => !stored.includes(name));
    if (missing.length) {
      lost++;
      console.log('keep test: round ' + round + ': lost ' + missing.join(', '));
      kept.splice(0, kept.length, ...kept.filter((name) => stored.includes(name)));
    }
  }
  // The tab closed the moment the mix was kept: a new tab finds it.
  await tap('Stage1Button');
  check(await waitFor(async () => (await locate('LoopIcon 1')) !== null, 60000), 'stage 1 opened before the tab is closed');
  await sleep(2000);
  const before = log.length;
  await tap('RecordButton');
  await drag('LoopIcon 1', 'IdleGuy 2');
  await sleep(1000);
  await tap('RecordButton');
  check(await waitFor(async () => log.slice(before).some((l) => l.startsWith('[info] MixRecorder => kept the mix')), 20000),
    'the mix was kept before the tab is closed');
  const last = (log.slice(before).find((l) => l.startsWith('[info] MixRecorder => kept the mix')) || '').replace(/^.*\//, '');
  await page.close();
  const next = await openPage(browser, log);
  await next.goto(url, { waitUntil: 'load', timeout: 180000 });
  const afterClose = (await storedMixes(next)) || [];
  check(last !== '' && afterClose.includes(last), 'the mix kept just before the tab was closed is stored (' + last + ' in ' + JSON.stringify(afterClose) + ')');

  console.log('keep test: ' + lost + ' of ' + ROUNDS + ' kept mixes lost over a reload at once (CPU slowed ' + THROTTLE + 'x)');
  check(lost === 0, lost + ' of ' + ROUNDS + ' kept mixes were gone after a reload at once');
  for (const line of log) check(!line.startsWith('[error]') && !line.startsWith('[pageerror]'), 'no error: ' + line);
});
