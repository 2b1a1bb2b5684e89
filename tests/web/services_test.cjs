// The platform's services in a real browser page: the age gate and safe mode, sharing through the share
// sheet or the clipboard with its "copied" notice, links and the review prompt's store page in new tabs
// that get no handle on the game, the mixes counted and the prompt's answer in the page's stored file as
// they happen, and the stand-in ad SDK's test banner and interstitial drawn in the page. Each case is a fresh browser context, so each meets the age gate on a first visit.
//   node services_test.cjs URL OUTPUT_FOLDER
const path = require('path');
const { sleep, waitFor, openPage, driver, mix, storedPreferences, run } = require('./page_session.cjs');

const [url, outDir] = process.argv.slice(2);
const STORE_PAGE = 'https://play.google.com/store/apps/details?id=com.Tessarine.Quibblo';
// The message in the browser's language, English here (a Chinese player's is the game's Chinese one).
const SHARED_TEXT = 'Hey! Come and make music with me in Quibblo!\n' + STORE_PAGE;
const CREDITS_LINK = 'https://dejavu-fonts.github.io/';
// Interstitials are paced: none is due before this many seconds of the game's clock.
const INTERSTITIAL_DUE_SECONDS = 180;
const MIXES_BEFORE_REVIEW = 10;

// A first visit in its own browser context: the page loaded, its sound worklet open, the age gate up.
async function firstVisit(browser, check, log) {
  const context = await browser.createBrowserContext();
  await context.overridePermissions(new URL(url).origin, ['clipboard-read', 'clipboard-write']);
  const page = await openPage(context, log);
  await page.goto(url, { waitUntil: 'load', timeout: 120000 });
  check(await waitFor(async () => log.some((l) => l.startsWith('[info] AudioEngine => audio device open (audio-worklet')), 60000),
    'the page opened its audio worklet');
  // A player taps what is drawn: the first frame with every picture drawn comes first.
  check(await waitFor(async () => log.some((l) => l.startsWith('[info] App => the first frame with every picture drawn')), 30000),
    'the page drew its first whole frame');
  return { context, page, drive: driver(page), startedAt: Date.now() };
}

// The tab the game opens next, checked for its address and for having no handle on the game's page,
// then closed (the game's page is brought back to the front).
async function expectNewTab(browser, page, address, check, what) {
  const target = await browser.waitForTarget((t) => t.url() === address, { timeout: 10000 }).catch(() => null);
  check(target !== null, what + ' opened ' + address + ' in a new tab');
  if (!target) return;
  // The browser's own word on whether the tab can reach the window that opened it.
  const session = await browser.target().createCDPSession();
  const { targetInfos } = await session.send('Target.getTargets');
  await session.detach();
  const info = targetInfos.find((t) => t.type === 'page' && t.url === address);
  check(info !== undefined && info.canAccessOpener === false, what + ': the new tab cannot reach the game (' +
    JSON.stringify(info && { openerId: info.openerId, canAccessOpener: info.canAccessOpener }) + ')');
  const tab = await target.page();
  if (tab) await tab.close();
  await page.bringToFront();
}

run('services test', outDir, async (browser, check, log) => {
  const seen = (line) => log.includes(line);
  const shot = (page, name) => page.screenshot({ path: path.join(outDir, name + '.png') });
  const noErrors = () => {
    for (const line of log) check(!line.startsWith('[error]') && !line.startsWith('[pageerror]'), 'no error: ' + line);
  };

  // ---- the age gate decides safe mode: the age slider at its far end, then left at its lowest age ------
  {
    const { context, page, drive } = await firstVisit(browser, check, log);
    const handle = await drive.find('Handle');
    await page.mouse.move(handle.x, handle.y);
    await page.mouse.down();
    for (let x = handle.x; x < 1270; x += 40) await page.mouse.move(Math.min(x, 1270), handle.y);
    await page.mouse.up();
    await drive.tap('AcceptButton');
    await drive.tap('Stage1Button');
    check(await waitFor(async () => (await drive.locate('LoopIcon 999')) !== null, 10000),
      'an adult player meets the horror icon on stage 1');
    // The stage's pictures are decoded when first wanted: a moment for them before the picture.
    await drive.find('LoopIcon 999');
    await sleep(2500);
    await shot(page, 'adult-stage1');
    await context.close();
  }
  noErrors();
  log.length = 0;
  const { page, drive, startedAt } = await firstVisit(browser, check, log);
  await shot(page, 'age-gate');
  await drive.tap('AcceptButton');
  check(await waitFor(async () => (await drive.locate('AcceptButton')) === null, 10000), 'the age gate closed on Accept');
  await sleep(1500);  // the menu comes in

  // ---- sharing: the share sheet where the browser has one, else the clipboard and the notice -----------
  check(await page.evaluate(() => typeof navigator.share !== 'function'), 'this browser has no share sheet of its own');
  await page.evaluate(() => Object.defineProperty(navigator, 'share', {
    configurable: true,
    value: (data) => { window.sharedData = data; return Promise.resolve(); },
  }));
  await drive.tap('ShareButton');
  check(await waitFor(() => page.evaluate(() => window.sharedData !== undefined), 5000), 'the share sheet was asked');
  check((await page.evaluate(() => window.sharedData && window.sharedData.text)) === SHARED_TEXT,
    'the share sheet got the message and the link');
  check(seen("[info] Share => handed to the browser's share sheet"), 'the share through the sheet is logged');
  check(await waitFor(async () => seen('[info] Share => the share sheet is done'), 5000), 'the sheet\'s end is logged');
  await sleep(500);
  check((await drive.locate('ShareNotice')) === null, 'no "copied" notice when the share sheet took the text');

  await page.evaluate(() => delete navigator.share);
  await drive.tap('ShareButton');
  check(await waitFor(async () => (await drive.locate('ShareNotice')) !== null, 5000), 'the "copied" notice is shown');
  await shot(page, 'share-copied');
  check(seen('[info] Share => copied to the clipboard'), 'the copy is logged');
  check((await page.evaluate(() => navigator.clipboard.readText()).catch((e) => String(e))) === SHARED_TEXT,
    'the clipboard holds the message and the link');

  // ---- a link in the credits opens in a new tab ------------------------------------------------------------
  await sleep(3000);  // the notice goes
  await drive.tap('SettingsButton');
  await drive.tap('CreditsButton');
  await drive.tap('DejaVuLink');
  await expectNewTab(browser, page, CREDITS_LINK, check, 'the credits\' link');
  check(seen('[info] Open URL: ' + CREDITS_LINK), 'the link is logged');
  await page.keyboard.press('Escape');
  await sleep(400);
  await page.keyboard.press('Escape');

  // ---- safe mode (an age of 4) on stage 1, the test banner, and the review prompt after ten mixes -----
  await drive.tap('Stage1Button');
  await drive.find('LoopIcon 1');
  check((await drive.locate('LoopIcon 999')) === null, 'in safe mode stage 1 shows no horror icon');
  check(await waitFor(async () => (await drive.locate('AdBanner')) !== null, 20000), 'the test banner is shown on the stage');
  await shot(page, 'safe-mode-stage1-banner');
  for (let i = 0; i < MIXES_BEFORE_REVIEW; i++)
    check(await mix(drive, log, 1 + i, 1 + i % 5), 'mix ' + (i + 1) + ' ended');
  check(await waitFor(async () => seen('[info] GameManger => Show Review Panel'), 10000), 'the review prompt came');
  await drive.find('LikeButton');
  await shot(page, 'review-prompt');
  await drive.tap('LikeButton');
  // The page has no in-app review: the store's web page opens instead.
  await expectNewTab(browser, page, STORE_PAGE, check, 'the review prompt\'s "Love it!"');
  check(seen('[info] Open URL: market://details?id=com.Tessarine.Quibblo'), 'the store page is logged');
  check(await waitFor(async () => (await drive.locate('LikeButton')) === null, 5000), 'the review prompt closed');
  // The ten mixes and the answer are in the page's stored file as they happen (no setting changed, no
  // reload): the next visit neither asks again nor forgets the mixes.
  check(await waitFor(async () => {
    const stored = await storedPreferences(page);
    return stored !== null && stored.ints.MixMusicCount === MIXES_BEFORE_REVIEW && stored.ints.REVIEW === 1;
  }, 5000), 'the stored file holds the ten mixes and the answer (' + JSON.stringify(await storedPreferences(page)) + ')');

  // ---- an interstitial once one is due: a mix ended after that brings it; its close button closes it ----
  const wallAtDue = Date.now() + (INTERSTITIAL_DUE_SECONDS + 1 - await drive.gameTime()) * 1000;
  // By the game's clock, not the wall's: the page's clock can fall behind the wall's while nothing sounds.
  check(await waitFor(async () => (await drive.gameTime()) > INTERSTITIAL_DUE_SECONDS + 1, 400000),
    'the game\'s clock passed ' + INTERSTITIAL_DUE_SECONDS + ' s');
  console.log('services test: the game\'s clock reached ' + (INTERSTITIAL_DUE_SECONDS + 1) + ' s ' +
    ((Date.now() - wallAtDue) / 1000).toFixed(1) + ' s after it was due by the wall clock, ' +
    ((Date.now() - startedAt) / 1000).toFixed(1) + ' s after the page drew its first whole frame');
  check(await mix(drive, log, 11, 1), 'the mix after that ended');
  check(await waitFor(async () => (await drive.locate('AdCloseButton')) !== null, 10000), 'the test interstitial is shown');
  await shot(page, 'interstitial');
  // Its close control answers once the ad has opened, a moment after it is drawn, as a network's does.
  const shownAt = await drive.gameTime();
  await waitFor(async () => (await drive.gameTime()) > shownAt + 1, 10000);
  await drive.tap('AdCloseButton');
  check(await waitFor(async () => (await drive.locate('AdFullScreen')) === null, 5000), 'the interstitial closed');

  noErrors();
});
