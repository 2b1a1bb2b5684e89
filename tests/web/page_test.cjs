// The game in a real browser: Debian's chromium, headless, driven by puppeteer-core with real pointer
// events. It opens the page, passes the age gate (the tap that also starts the page's sound), picks
// stage 1, drags two loop icons onto characters, and checks the game's log lines (the console), a
// screenshot, and the sound the page played, heard through the tap on its audio graph.
//   node page_test.cjs URL OUTPUT_FOLDER
const fs = require('fs');
const path = require('path');
const { sleep, waitFor, openPage, driver, run } = require('./page_session.cjs');

const [url, outDir] = process.argv.slice(2);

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
      Module.quibbloAudio.tap.port.onmessage = (e) => window.heard.push(e.data);
      Module.quibbloAudio.tap.port.postMessage('start');
    });

    await tap('Stage1Button');
    await sleep(1500);
    await drag('LoopIcon 1', 'IdleGuy 2');
    await sleep(500);
    await drag('LoopIcon 6', 'IdleGuy 5');
    await sleep(4000);
    await page.screenshot({ path: path.join(outDir, 'stage1-two-performers.png') });

    check(seen('[info] Drop Loop 1 to  guy 2'), 'the first icon made a performer');
    check(seen('[info] Drop Loop 6 to  guy 5'), 'the second icon made a performer');
    for (const line of log) check(!line.startsWith('[error]') && !line.startsWith('[pageerror]'), 'no error: ' + line);

    // The sound: what the tap heard, written out for a listen (and a comparison with the desktop's
    // --record), and loud enough from the first drop on.
    const heard = await page.evaluate(() => {
      Module.quibbloAudio.tap.port.postMessage('stop');
      const frames = window.heard.reduce((n, c) => n + c.left.length, 0);
      const pcm = new Float32Array(frames * 2);
      let at = 0;
      for (const c of window.heard) {
        for (let i = 0; i < c.left.length; i++, at++) { pcm[2 * at] = c.left[i]; pcm[2 * at + 1] = c.right[i]; }
      }
      return { rate: Module.quibbloAudio.context.sampleRate, pcm: Array.from(pcm) };
    });
    const pcm = Float32Array.from(heard.pcm);
    fs.writeFileSync(path.join(outDir, 'page-output.f32'), Buffer.from(pcm.buffer));
    const second = heard.rate * 2;
    const last = pcm.subarray(Math.max(0, pcm.length - second * 2));
    const rms = Math.sqrt(last.reduce((s, v) => s + v * v, 0) / Math.max(1, last.length));
    check(pcm.length / 2 >= heard.rate * 5, 'the tap heard the page for the whole of the stage (' + pcm.length / 2 + ' frames)');
    check(rms > 0.01, 'the two performers are heard (rms ' + rms.toFixed(4) + ' over the last two seconds)');

    // The age gate's answer was stored: the page opened again goes straight to the menu.
    log.length = 0;
    await page.reload({ waitUntil: 'load', timeout: 120000 });
    check(await waitFor(async () => (await locate('Stage1Button')) !== null, 60000), 'the menu came back');
    await sleep(1000);
    check((await locate('AcceptButton')) === null, 'a player who passed the age gate does not meet it again');
});
