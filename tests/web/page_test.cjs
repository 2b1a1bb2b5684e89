// The game in a real browser: Debian's chromium, headless, driven by puppeteer-core with real pointer
// events. It opens the page, passes the age gate (the tap that also starts the page's sound), picks
// stage 1, drags two loop icons onto characters, and checks the game's log lines (the console), a
// screenshot, and the sound the page played, heard through the tap on its audio graph. The preferences
// are saved once more when the tab is hidden, and three mixes are in the stored file after a reload.
// The same mix is made by the desktop program (a script, headless, --record and --audio-trace): the
// loops start on the same samples of their grid in both, and the two are as loud, within 0.1 LU.
//   node page_test.cjs URL OUTPUT_FOLDER DESKTOP_PROGRAM
const fs = require('fs');
const path = require('path');
const { execFileSync } = require('child_process');
const sound = require('./audio_check.cjs');
const { sleep, waitFor, openPage, driver, mix, storedPreferences, run } = require('./page_session.cjs');

const [url, outDir, program] = process.argv.slice(2);
const RATE = 48000;
// The clip a trace line names, among the built assets beside the desktop program.
function clipFile(name) {
  const music = path.join(path.dirname(program), 'assets', 'music');
  for (const stage of fs.readdirSync(music)) {
    const file = path.join(music, stage, name + '.flac');
    if (fs.existsSync(file)) return file;
  }
  throw new Error('no clip named ' + name + ' in ' + music);
}

// The same mix on the desktop: the scripted player does what the page test did, offline, to the sample.
function desktopMix() {
  const folder = path.join(outDir, 'desktop');
  fs.rmSync(folder, { recursive: true, force: true });
  fs.mkdirSync(path.join(folder, 'data'), { recursive: true });
  const script = path.join(folder, 'mix.txt');
  fs.writeFileSync(script, ['wait 1', 'tap AcceptButton', 'wait 1', 'tap Stage1Button', 'wait 1.5',
    'drag "LoopIcon 1" "IdleGuy 2"', 'wait 0.5', 'drag "LoopIcon 6" "IdleGuy 5"', 'wait 22'].join('\n') + '\n');
  const record = path.join(folder, 'mix.wav');
  const trace = path.join(folder, 'trace.txt');
  execFileSync(program, ['--headless', '--data', path.join(folder, 'data'), '--script', script, '--record', record,
    '--audio-trace', trace, '--seconds', '28'], { stdio: 'ignore' });
  const starts = fs.readFileSync(trace, 'utf8').trim().split('\n').map((l) => l.split('\t'))
    .filter((f) => f[1] === 'start').map((f) => ({ sample: Number(f[0]), clip: f[3] }));
  return { pcm: sound.readSound(record, 2), starts };
}

// The loops in the page's output: the first performer's first loop alone, then, on its next loop start,
// its second loop and the other performer's first, both on that very sample; on the start after that
// (the tab was hidden in between), its first loop and the other's second. The desktop's trace says the
// same of its own mix, and the two mixes are as loud over the loop both play.
function checkLoops(pcm, check) {
  const heard = sound.mono(pcm);
  const template = (clip) => sound.readClip(clipFile(clip), RATE);
  const first = template('p01_loop1');
  const loop = first.frames;
  // Within the first 12 s, which the first drop starts (its loop comes back later, with others on it).
  const start = sound.locate(heard.subarray(0, 12 * RATE), first.head).offset - first.at;
  // Heard alone, as it is: the clip's own samples over a whole second of it, on the found start, before
  // the other performer joins. Touch sounds come over parts of it (the second drag's pick-up, its drop's
  // on the beat, wherever the first loop's start puts them), so the second with the least of them counts.
  const clip = sound.readSound(clipFile('p01_loop1'), 1);
  let alone = -1;
  for (let from = 0; from + RATE <= Math.min(loop, 8 * RATE); from += RATE / 2) {
    let xy = 0, xx = 0, yy = 0;
    for (let i = from; i < from + RATE; i++) {
      const x = heard[start + i], y = clip[i];
      xy += x * y; xx += x * x; yy += y * y;
    }
    if (xx > 0 && yy > 0) alone = Math.max(alone, xy / Math.sqrt(xx * yy));
  }
  check(alone > 0.999, 'the first loop is heard alone, as it is, from sample ' + start + ' (correlation ' + alone.toFixed(5) + ')');
  // Each later start is looked for half a second either side of the sample the grid puts it on.
  const near = (clip, expected) => {
    const t = template(clip);
    const from = expected + t.at - RATE / 2;
    const found = sound.locate(heard.subarray(from, from + 2 * RATE), t.head);
    const at = found.offset + from - t.at;
    check(at === expected && found.score > 0.3,
      clip + ' starts on sample ' + expected + ' of the page\'s output (found ' + at +
      ', correlation ' + found.score.toFixed(3) + ')');
  };
  check(heard.length >= start + 2 * loop + 5 * RATE, 'the tap heard two loop starts after the first (' + heard.length + ' frames)');
  near('p06_loop1', start + loop);
  near('p01_loop2', start + loop);
  near('p06_loop2', start + 2 * loop);
  near('p01_loop1', start + 2 * loop);

  const desktop = desktopMix();
  const at = (clip, n) => desktop.starts.filter((s) => s.clip === clip)[n]?.sample;
  const d = at('p01_loop1', 0);
  const same = [['p06_loop1', 0, d + loop], ['p01_loop2', 0, d + loop], ['p06_loop2', 0, d + 2 * loop], ['p01_loop1', 1, d + 2 * loop]];
  for (const [clip, n, expected] of same) check(at(clip, n) === expected, 'on the desktop ' + clip + ' starts on sample ' + expected + ' (' + at(clip, n) + ')');
  const page = sound.loudness(pcm.subarray(2 * (start + loop), 2 * (start + 2 * loop)));
  const desk = sound.loudness(desktop.pcm.subarray(2 * (d + loop), 2 * (d + 2 * loop)));
  console.log('page test: the two performers\' loop: ' + page.toFixed(2) + ' LUFS in the page, ' + desk.toFixed(2) + ' LUFS on the desktop');
  check(Math.abs(page - desk) <= 0.1, 'the page\'s mix is as loud as the desktop\'s (' + page.toFixed(2) + ' and ' + desk.toFixed(2) + ' LUFS)');
}

run('page test', outDir, async (browser, check, log) => {
    const page = await openPage(browser, log);
    await page.goto(url, { waitUntil: 'load', timeout: 120000 });
    const seen = (line) => log.includes(line);
    check(await waitFor(async () => log.some((l) => l.startsWith('[info] AudioEngine => audio device open (audio-worklet')), 60000),
      'the page opened its audio worklet');

    const { locate, tap, drag } = driver(page);

    // A player taps what is drawn: the first frame with every picture drawn comes first.
    check(await waitFor(async () => log.some((l) => l.startsWith('[info] App => the first frame with every picture drawn')), 30000),
      'the page drew its first whole frame');
    const noticeShown = await page.evaluate(() => !document.getElementById('sound-notice').hidden);
    check(noticeShown, 'before the first tap the page says how to turn the sound on');
    await tap('AcceptButton');
    check(await waitFor(async () => (await locate('AcceptButton')) === null, 10000), 'the age gate closed on Accept');
    check(await waitFor(() => page.evaluate(() => Module.quibbloAudio.context.state === 'running'), 10000),
      'the first tap started the page\'s sound');
    check(await page.evaluate(() => document.getElementById('sound-notice').hidden), 'the sound notice went away');
    await waitFor(() => page.evaluate(() => Module.quibbloAudio.tap !== null), 10000);
    await page.evaluate(() => {
      window.heard = [];
      window.fellBehind = new Set();
      Module.quibbloAudio.tap.port.onmessage = (e) => window.heard.push(e.data);
      Module.quibbloAudio.output.port.onmessage = (e) => window.fellBehind.add(e.data);
      Module.quibbloAudio.tap.port.postMessage('start');
      Module.quibbloAudio.output.port.postMessage('start');
    });

    // Stage 1's files come when it is first picked. The first try is cut off: the card says so, and the
    // next tap fetches them again (past the service worker, so that the page's own requests are seen).
    await page.setBypassServiceWorker(true);
    await page.setRequestInterception(true);
    let cut = 0;
    const cutFirstPack = (request) => {
      if (/\/stages\/stage1\.[0-9a-f]+\.pack$/.test(request.url()) && cut++ === 0) request.abort('failed');
      else request.continue();
    };
    page.on('request', cutFirstPack);
    await tap('Stage1Button');
    check(await waitFor(async () => seen('[warning] StageDownload => the download of stage1 failed'), 30000),
      'a cut-off download is told on the card');
    check((await locate('LoopIcon 1')) === null, 'nothing half downloaded is opened');
    await tap('Stage1Button');
    check(await waitFor(async () => seen('[info] StageDownload => stage1 is ready'), 60000), 'the next tap fetched the stage');
    page.off('request', cutFirstPack);
    await page.setRequestInterception(false);
    await page.setBypassServiceWorker(false);
    await sleep(1500);
    await drag('LoopIcon 1', 'IdleGuy 2');
    await sleep(500);
    await drag('LoopIcon 6', 'IdleGuy 5');
    // The second performer joins at the first one's next loop start, 9.6 s after its first.
    await sleep(10500);
    await page.screenshot({ path: path.join(outDir, 'stage1-two-performers.png') });

    // Another tab in front: the browser calls no frame while the sound plays on. Back in front, the game
    // skips what it missed instead of racing through it, and answers the player at once.
    // Hidden, the page saves its preferences once more into its IndexedDB: a phone's browser may drop a
    // hidden tab without another word.
    const beforeHidden = await storedPreferences(page);
    const other = await browser.newPage();
    await other.bringToFront();
    check(await page.evaluate(() => document.visibilityState) === 'hidden', 'the page was hidden behind another tab');
    await sleep(3000);
    const whileHidden = await storedPreferences(page);
    check(beforeHidden !== null && whileHidden !== null && whileHidden.time > beforeHidden.time,
      'the hidden page saved its preferences (' + JSON.stringify([beforeHidden, whileHidden]) + ')');
    await page.bringToFront();
    await other.close();
    check(await waitFor(async () => log.some((l) => /^\[info\] WindowLoop => the page was shown again: [0-9.]+ s of missed ticks skipped$/.test(l)), 5000),
      'the game skipped the ticks it missed while hidden');
    // On to the loop start after the next: the grid the loops start on has not moved.
    await sleep(10500);

    check(seen('[info] Drop Loop 1 to  guy 2'), 'the first icon made a performer');
    check(seen('[info] Drop Loop 6 to  guy 5'), 'the second icon made a performer');
    for (const line of log) {
      // The cut-off download is the test's own doing.
      if (/^\[downloads\] stage1 failed|Failed to load resource/.test(line)) continue;
      check(!line.startsWith('[error]') && !line.startsWith('[pageerror]'), 'no error: ' + line);
    }

    // The sound: what the tap heard, written out for a listen. A quantum of silence played because the
    // game fell behind (a loaded machine) holds none of the mixer's samples: it is left out, so that the
    // loops are looked for on the mixer's own samples.
    const heard = await page.evaluate(() => {
      Module.quibbloAudio.tap.port.postMessage('stop');
      Module.quibbloAudio.output.port.postMessage('stop');
      const played = window.heard.filter((c) => !window.fellBehind.has(c.frame));
      const frames = played.reduce((n, c) => n + c.left.length, 0);
      const pcm = new Float32Array(frames * 2);
      let at = 0;
      for (const c of played) {
        for (let i = 0; i < c.left.length; i++, at++) { pcm[2 * at] = c.left[i]; pcm[2 * at + 1] = c.right[i]; }
      }
      let text = '';
      const bytes = new Uint8Array(pcm.buffer);
      for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
      return { rate: Module.quibbloAudio.context.sampleRate, pcm: btoa(text), behind: window.heard.length - played.length };
    });
    console.log('page test: ' + heard.behind + ' quanta of silence where the game fell behind, left out of the sound\'s checks');
    const bytes = Buffer.from(heard.pcm, 'base64');
    const pcm = new Float32Array(bytes.buffer, bytes.byteOffset, bytes.length / 4);
    fs.writeFileSync(path.join(outDir, 'page-output.f32'), bytes);
    check(heard.rate === RATE, 'the page plays at ' + RATE + ' Hz (' + heard.rate + ')');
    checkLoops(pcm, check);
    // The age gate's answer was stored: the page opened again goes straight to the menu.
    log.length = 0;
    const fromWorker = new Set();
    page.on('response', (r) => { if (r.fromServiceWorker()) fromWorker.add(new URL(r.url()).pathname.slice(1)); });
    await page.reload({ waitUntil: 'load', timeout: 120000 });
    check(await waitFor(async () => (await locate('Stage1Button')) !== null, 60000), 'the menu came back');
    await sleep(1000);
    check((await locate('AcceptButton')) === null, 'a player who passed the age gate does not meet it again');

    // The next visit: the service worker gives the page's files, and keeps a stage's download once fetched.
    check(await page.evaluate(() => navigator.serviceWorker.controller !== null), 'the service worker serves the page');
    check(fromWorker.has('index.wasm') && fromWorker.has('index.data'), 'the page came from the service worker\'s cache');
    await tap('Stage1Button');
    check(await waitFor(async () => seen('[info] StageDownload => stage1 is ready'), 60000), 'stage 1 was fetched again');
    const kept = await page.evaluate(async () => {
      const names = await caches.keys();
      const cache = await caches.open(names.find((n) => n.startsWith('quibblo-')));
      return (await cache.keys()).map((r) => new URL(r.url).pathname);
    });
    check(kept.some((p) => /^\/stages\/stage1\./.test(p)), 'the service worker keeps the stage\'s download');

    // A stage pack in the stored folder, as a player's would be: the page's own SVG renderer draws its art.
    const packFolder = path.join(path.dirname(program), 'packs', 'coral-cove');
    const files = [];
    const walk = (dir) => {
      for (const e of fs.readdirSync(dir, { withFileTypes: true })) {
        const full = path.join(dir, e.name);
        if (e.isDirectory()) walk(full);
        else files.push({ name: path.relative(packFolder, full), data: fs.readFileSync(full).toString('base64') });
      }
    };
    walk(packFolder);
    const stored = await page.evaluate(async (files) => {
      const FS = Module.FS;
      const root = '/libsdl/' + FS.readdir('/libsdl').filter((n) => n[0] !== '.')[0];
      const data = root + '/' + FS.readdir(root).filter((n) => n[0] !== '.')[0] + '/packs/coral-cove';
      for (const f of files) {
        const file = data + '/' + f.name;
        FS.mkdirTree(file.substring(0, file.lastIndexOf('/')));
        FS.writeFile(file, Uint8Array.from(atob(f.data), (c) => c.charCodeAt(0)));
      }
      Module.quibbloStorage.save();
      await Module.quibbloStorage.landed();
      return data;
    }, files);
    log.length = 0;
    await page.reload({ waitUntil: 'load', timeout: 120000 });
    check(await waitFor(async () => log.some((l) => l.startsWith('[info] App => the first frame with every picture drawn')), 30000),
      'the page came back with the pack in ' + stored);
    await tap('NextPage');
    await tap('PackCard 1');
    check(await waitFor(async () => (await locate('LoopIcon 1')) !== null, 15000), 'the pack\'s stage opened');
    // As on stage 1: the row of characters makes its entrance first (a drag that ends on a character
    // still rising to its place misses it).
    await sleep(1500);
    await drag('LoopIcon 1', 'IdleGuy 2');
    await sleep(2500);
    await page.screenshot({ path: path.join(outDir, 'pack-stage.png') });
    check(seen('[info] Drop Loop 1 to  guy 2'), 'the pack\'s first icon made a performer');
    for (const line of log) check(!line.startsWith('[error]') && !line.startsWith('[pageerror]'), 'no error on the pack\'s stage: ' + line);

    // Three mixes, each counted (no interstitial is due in a visit's first minutes) and saved as it ends;
    // the page opened again finds the count in its stored file.
    const drive = driver(page);
    const countBefore = ((await storedPreferences(page)) || { ints: {} }).ints.MixMusicCount || 0;
    await tap('StopAllLoopButton');
    check(await waitFor(async () => seen('[info] GameManager => HandleAllLoopsStopedEvent'), 10000), 'the first mix ended');
    await sleep(1500);  // the performer goes and its icon comes back
    check(await mix(drive, log, 2, 3), 'the second mix ended');
    await sleep(1500);
    check(await mix(drive, log, 3, 4), 'the third mix ended');
    log.length = 0;
    await page.reload({ waitUntil: 'load', timeout: 120000 });
    check(await waitFor(async () => log.some((l) => l.startsWith('[info] App => the first frame with every picture drawn')), 30000),
      'the page came back after the three mixes');
    const afterMixes = await storedPreferences(page);
    check(afterMixes !== null && afterMixes.ints.MixMusicCount === countBefore + 3,
      'the stored file holds the three mixes after a reload (' + countBefore + ' before; ' + JSON.stringify(afterMixes) + ')');
});
