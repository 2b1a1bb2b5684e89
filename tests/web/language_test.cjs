// The page in the browser's language: a browser that asks for Japanese gets the loader's words, the age
// gate and the menu in Japanese, with the Japanese texts and font fetched only then (not on an English
// player's first screen), and the Language row's choice kept over the browser's on the next visit.
//   node language_test.cjs URL OUTPUT_FOLDER
const path = require('path');
const { waitFor, openPage, driver, run } = require('./page_session.cjs');

const [url, outDir] = process.argv.slice(2);

// A page whose browser asks for `languages` (its navigator.languages and Accept-Language), in a fresh
// profile of its own; what it fetched, by file, is in `fetched`.
async function pageIn(browser, languages, log) {
  const context = await browser.createBrowserContext();
  const page = await openPage(context, log);
  const cdp = await page.target().createCDPSession();
  await cdp.send('Network.enable');
  await cdp.send('Emulation.setUserAgentOverride', { userAgent: await browser.userAgent(), acceptLanguage: languages });
  const fetched = {};
  const names = {};
  cdp.on('Network.requestWillBeSent', (e) => { names[e.requestId] = new URL(e.request.url).pathname.split('/').pop(); });
  cdp.on('Network.loadingFinished', (e) => { fetched[names[e.requestId]] = (fetched[names[e.requestId]] || 0) + e.encodedDataLength; });
  return { context, page, fetched };
}

run('language test', outDir, async (browser, check, log) => {
  const ja = await pageIn(browser, 'ja-JP,ja', log);
  await ja.page.goto(url, { waitUntil: 'domcontentloaded', timeout: 120000 });
  // The loader's own words come in a small file of their own, for a browser not in English.
  await waitFor(async () => (await ja.page.evaluate(() => document.querySelector('#turn p').textContent)) !== 'Turn your phone to play', 10000);
  const loader = await ja.page.evaluate(() => ({ lang: document.documentElement.lang, status: document.getElementById('status').textContent,
    turn: document.querySelector('#turn p').textContent }));
  check(loader.lang === 'ja' && loader.turn === 'スマホを横にして遊んでね', 'the loader speaks Japanese (' + JSON.stringify(loader) + ')');
  check(await waitFor(async () => log.some((l) => l === '[info] Language => ja'), 60000), 'the game shows Japanese once its font is in');
  check(log.some((l) => l.startsWith('[info] Language => ja waits for its texts (lang-ja)')), 'the Japanese texts and font are fetched when Japanese is chosen');
  await driver(ja.page).find('AcceptButton');
  await waitFor(async () => log.some((l) => l.startsWith('[info] App => the first frame with every picture drawn')), 60000);
  await ja.page.screenshot({ path: path.join(outDir, 'ja-age-gate.png') });
  const font = Object.keys(ja.fetched).find((n) => n.startsWith('lang-ja.'));
  check(!!font, 'the Japanese texts and font came as their own download (' + Object.keys(ja.fetched).join(', ') + ')');

  // The settings' choice is kept for this browser, over its language: German from the Language row.
  const drive = driver(ja.page);
  await drive.tap('AcceptButton');
  await drive.tap('SettingsButton');
  for (let i = 0; i < 5; i++) await drive.tap('LanguageButton');  // ja -> zh-CN -> en -> es -> pt-BR -> fr
  await drive.tap('LanguageButton');  // de
  check(await waitFor(async () => log.some((l) => l === '[info] Language => de'), 10000), 'the row switches to German at once');
  await ja.page.evaluate(() => Module.ccall('quibblo_flush', null, [], []));
  const before = log.length;
  await ja.page.reload({ waitUntil: 'domcontentloaded' });
  const again = await ja.page.evaluate(() => document.documentElement.lang);
  check(again === 'de', 'the loader keeps the chosen language on the next visit (' + again + ')');
  check(await waitFor(async () => log.slice(before).some((l) => l === '[info] Language => de'), 60000),
    'the game keeps the chosen language over the browser\'s on the next visit');
  await ja.context.close();

  // A browser in English fetches no Japanese or Chinese font.
  const en = await pageIn(browser, 'en-US,en', log);
  await en.page.goto(url, { waitUntil: 'load', timeout: 120000 });
  check(await waitFor(async () => log.some((l) => l.startsWith('[info] App => the first frame with every picture drawn')), 60000),
    'the English page draws its first frame');
  check(!Object.keys(en.fetched).some((n) => n.startsWith('lang-')), 'an English player fetches no language\'s texts or font (' +
    Object.keys(en.fetched).join(', ') + ')');
  await en.context.close();
});
