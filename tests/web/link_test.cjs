// A shared mix opened in the page: the desktop program keeps a mix and makes its link (--share-link);
// a first visit opens the page on that link, meets the age gate as any visit does, and then the page
// fetches the stage's files and plays the mix with the replay bar and its "Make your own" button. The
// loops start on the same samples, counted from the first, as in the kept mix's replay on the desktop
// (its --audio-trace), and nothing of the shared mix is kept in the page's mixes. A damaged link opens
// the menu with its notice.
//   node link_test.cjs URL OUTPUT_FOLDER DESKTOP_PROGRAM
const fs = require('fs');
const path = require('path');
const { execFileSync } = require('child_process');
const sound = require('./audio_check.cjs');
const { sleep, waitFor, openPage, driver, run } = require('./page_session.cjs');

const [url, outDir, program] = process.argv.slice(2);
const RATE = 48000;

function clipFile(name) {
  const music = path.join(path.dirname(program), 'assets', 'music');
  for (const stage of fs.readdirSync(music)) {
    const file = path.join(music, stage, name + '.flac');
    if (fs.existsSync(file)) return file;
  }
  throw new Error('no clip named ' + name + ' in ' + music);
}

// The kept mix on the desktop: its link, and the loop starts of its replay.
function keptMix() {
  const folder = path.join(outDir, 'desktop');
  fs.rmSync(folder, { recursive: true, force: true });
  fs.mkdirSync(path.join(folder, 'data'), { recursive: true });
  fs.writeFileSync(path.join(folder, 'data', 'prefs.json'), JSON.stringify({ int: { GDPR: 1, PLAYER_YEAR_OLD: 30 } }));
  const script = path.join(folder, 'mix.txt');
  fs.writeFileSync(script, ['wait 0.4', 'tap RecordButton', 'drag "LoopIcon 1" "IdleGuy 2"', 'wait 0.5',
    'drag "LoopIcon 6" "IdleGuy 5"', 'wait 26', 'tap RecordButton'].join('\n') + '\n');
  const data = ['--data', path.join(folder, 'data')];
  execFileSync(program, ['--headless', ...data, '--stage', '1', '--script', script, '--seconds', '30'], { stdio: 'ignore' });
  const mixes = path.join(folder, 'data', 'mixes');
  const kept = path.join(mixes, fs.readdirSync(mixes).find((n) => n.endsWith('.json')));
  const link = execFileSync(program, ['--share-link', kept], { encoding: 'utf8' }).trim();
  const trace = path.join(folder, 'trace.txt');
  execFileSync(program, ['--headless', ...data, '--replay', kept, '--audio-trace', trace], { stdio: 'ignore' });
  const starts = fs.readFileSync(trace, 'utf8').trim().split('\n').map((l) => l.split('\t'))
    .filter((f) => f[1] === 'start').map((f) => ({ sample: Number(f[0]), clip: f[3] }));
  return { link, starts, seconds: JSON.parse(fs.readFileSync(kept, 'utf8')).actions.slice(-1)[0].tick / 240 };
}

// The tap on the page's audio graph, from now on.
async function listen(page) {
  await waitFor(() => page.evaluate(() => Module.quibbloAudio.tap !== null), 10000);
  await page.evaluate(() => {
    window.heard = [];
    window.fellBehind = new Set();
    Module.quibbloAudio.tap.port.onmessage = (e) => window.heard.push(e.data);
    Module.quibbloAudio.output.port.onmessage = (e) => window.fellBehind.add(e.data);
    Module.quibbloAudio.tap.port.postMessage('start');
    Module.quibbloAudio.output.port.postMessage('start');
  });
}

// What the tap heard (without the quanta the game fell behind on), mono.
async function heard(page) {
  const pcm = await page.evaluate(() => {
    Module.quibbloAudio.tap.port.postMessage('stop');
    Module.quibbloAudio.output.port.postMessage('stop');
    const played = window.heard.filter((c) => !window.fellBehind.has(c.frame));
    const frames = played.reduce((n, c) => n + c.left.length, 0);
    const out = new Float32Array(frames * 2);
    let at = 0;
    for (const c of played) for (let i = 0; i < c.left.length; i++, at++) { out[2 * at] = c.left[i]; out[2 * at + 1] = c.right[i]; }
    let text = '';
    const bytes = new Uint8Array(out.buffer);
    for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(text);
  });
  const bytes = Buffer.from(pcm, 'base64');
  fs.writeFileSync(path.join(outDir, 'link-output.f32'), bytes);
  return sound.mono(new Float32Array(bytes.buffer, bytes.byteOffset, bytes.length / 4));
}

run('link test', outDir, async (browser, check, log) => {
  const mix = keptMix();
  const payload = mix.link.slice(mix.link.indexOf('#mix=') + 5);
  check(/^[A-Za-z0-9_-]+$/.test(payload) && mix.link.length <= 600, 'the desktop made a short link: ' + mix.link);
  check(mix.starts.length >= 4, 'the replay on the desktop started ' + mix.starts.length + ' loops');

  const page = await openPage(browser, log);
  await page.goto(url + '#mix=' + payload, { waitUntil: 'load', timeout: 120000 });
  const { locate, tap } = driver(page);
  check(await waitFor(async () => log.some((l) => l.startsWith('[info] App => the first frame with every picture drawn')), 60000),
    'the page drew its first whole frame');
  await sleep(1500);
  check(!log.some((l) => l.startsWith('[info] Shared mix => playing')), 'nothing plays before the age is known');
  await tap('AcceptButton');
  await listen(page);
  check(await waitFor(async () => log.some((l) => l.startsWith('[info] Shared mix => playing a mix of Sunset Hills')), 60000),
    'the page fetched the stage and played the shared mix');
  await sleep(3000);
  check((await locate('PlayOwnButton')) !== null, 'the replay bar offers its "Make your own" button');
  await page.screenshot({ path: path.join(outDir, 'link-replay.png') });
  // To the mix's end: two loop starts after the first (9.6 s each on stage 1), the last a few seconds before it.
  await sleep((mix.seconds - 2) * 1000);
  const pcm = await heard(page);

  // The first loop of the replay, found in the page's output; every later start counted from it.
  const first = mix.starts[0];
  const template = (clip) => sound.readClip(clipFile(clip), RATE);
  const t0 = template(first.clip);
  const start = sound.locate(pcm.subarray(0, 20 * RATE), t0.head).offset - t0.at;
  check(start >= 0, first.clip + ' is heard in the page (from sample ' + start + ')');
  let compared = 0;
  for (const s of mix.starts.slice(1)) {
    compared++;
    const expected = start + s.sample - first.sample;
    const t = template(s.clip);
    if (expected + t.at + 2 * RATE > pcm.length) { compared--; continue; }  // past what was heard
    const from = expected + t.at - RATE / 2;
    const found = sound.locate(pcm.subarray(from, from + 2 * RATE), t.head);
    const at = found.offset + from - t.at;
    check(at === expected && found.score > 0.3, s.clip + ' starts on sample ' + expected +
      ' of the page\'s output, as in the replay on the desktop (found ' + at + ', correlation ' + found.score.toFixed(3) + ')');
  }
  console.log('link test: ' + compared + ' of ' + (mix.starts.length - 1) + ' later loop starts compared with the replay\'s, from ' + first.clip + ' on sample ' + start);
  check(compared >= 3, 'three loop starts or more after the first were heard (' + compared + ')');
  const kept = await page.evaluate(() => {
    const FS = Module.FS;
    const names = [];
    const walk = (dir) => {
      for (const n of FS.readdir(dir)) {
        if (n === '.' || n === '..') continue;
        const full = dir + '/' + n;
        if (FS.isDir(FS.stat(full).mode)) walk(full);
        else names.push(full);
      }
    };
    walk('/libsdl');
    return names.filter((n) => /\/mixes\//.test(n));
  });
  check(kept.length === 0, 'the shared mix is not kept in the page\'s mixes (' + kept.join(', ') + ')');
  for (const line of log) check(!line.startsWith('[error]') && !line.startsWith('[pageerror]'), 'no error: ' + line);

  // Links that cannot be played: the menu with its notice, one line that says what was wrong, and the page
  // goes on (a second link in the same tab starts the page again on it).
  const stored = (bytes) => Buffer.from(Uint8Array.from(bytes)).toString('base64url');
  // Stage 1, seed 7, 240 ticks a second, lead 96, no names, no start; a drop on character 99, the end.
  const drop99 = stored([1, 0, 2, 7, 0xf0, 1, 0x60, 0, 0, 0, 0, 0, 0, 2, 0, 0, 99, 1, 6, 100]);
  for (const [what, payloadOf, reason] of [['cut short', payload.slice(0, 9), 'it is cut short'],
    ['a drop on character 99', drop99, 'action 1: "guy" is 99, not from 1 to 64']]) {
    log.length = 0;
    await page.goto(url + '#mix=' + payloadOf, { waitUntil: 'load', timeout: 120000 });
    check(await waitFor(async () => log.some((l) => l.startsWith('[error] Cannot open the shared mix: ' + reason)), 60000),
      what + ': refused with its reason');
    check(await waitFor(async () => (await locate('Stage1Button')) !== null, 10000), what + ': the menu is up');
    await sleep(1000);
    await page.screenshot({ path: path.join(outDir, 'link-' + what.replace(/ /g, '-') + '.png') });
    check(log.filter((l) => l.startsWith('[error]')).length === 1, what + ': one line says what was wrong');
    check(!log.some((l) => l.startsWith('[pageerror]')), what + ': the page goes on');
    check(!log.some((l) => l.startsWith('[info] Shared mix => playing')), what + ': nothing plays');
  }
});
