// The page as a phone (390 x 844 CSS pixels, 3 device pixels each, touch) in headless chromium's
// software renderer: screenshots of the start screen, a level being played by touch and the level's
// end into OUT (build-web/shots by default); the bytes a first visit puts on the wire (every request the
// server answered, on a fresh profile); the frame times while a level is played by touch, drawn at the
// default pixel ratio (at most 2) and at the phone's full 3 in the same run; and Lighthouse 11's scores
// (mobile), compositing through the software GL and on the CPU. Usage: node bench/web/page.js [OUT]
'use strict';
const fs = require('fs');
const path = require('path');
const w = require('../../tests/web/browser');
const lh = require('./lighthouse');

// Frame times from the browser's animation frames while `seconds` of a level are played by touch.
async function frameTimes(browser, server, query, seconds) {
  const errors = [];
  const page = await w.phonePage(browser, errors);
  await page.evaluateOnNewDocument(function () {
    window.__frameTimes = [];
    let last = null;
    const tick = function (t) {
      if (last !== null) window.__frameTimes.push(t - last);
      last = t;
      requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);
  });
  await page.goto(server.url + query, { waitUntil: 'load' });
  const start = await w.waitForScreen(page, 'start', 60);
  await w.tapButton(page, start);
  await w.waitFor('the level', 20, async () => ((await w.probe(page)) || {}).puzzle);
  await w.sleep(1000);
  await page.evaluate(() => { window.__frameTimes = []; });
  await w.playLevelByTouch(page, seconds).catch(() => null); // stops after `seconds`, level done or not
  const times = await page.evaluate(() => window.__frameTimes.slice());
  const size = await page.evaluate(() => [document.getElementById('canvas').width, document.getElementById('canvas').height]);
  await page.close();
  times.sort((a, b) => a - b);
  const at = (q) => times[Math.min(times.length - 1, Math.floor(q * times.length))];
  const total = times.reduce((a, b) => a + b, 0);
  return { fps: (times.length * 1000) / total, median: at(0.5), p95: at(0.95), frames: times.length, size: size, errors: errors };
}

async function firstVisitBytes() {
  const profile = w.tempProfile('bytes');
  const server = await w.serve();
  const browser = await w.launch(profile);
  try {
    const page = await w.phonePage(browser, []);
    await page.goto(server.url, { waitUntil: 'load' });
    await w.waitForScreen(page, 'start', 60);
    await w.waitFor('the offline copy', 60, () => page.evaluate(() => !!navigator.serviceWorker.controller));
    await w.sleep(1000);
    return { requests: server.requests.length, bytes: server.requests.reduce((a, r) => a + (r.bytes || 0), 0) };
  } finally {
    await browser.close().catch(() => {});
    await server.stop();
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

// Lighthouse 11 (bench/web/lighthouse.js): its scores and the metrics behind the performance score.
async function lighthouse(out, softwareCompositing) {
  const report = path.join(out, softwareCompositing ? 'lighthouse-software-compositing.json' : 'lighthouse.json');
  return lh.summary(await lh.run(report, softwareCompositing));
}

(async function () {
  const out = path.resolve(process.argv[2] || path.join(w.BUILD, 'shots'));
  fs.mkdirSync(out, { recursive: true });
  const profile = w.tempProfile('shots');
  const server = await w.serve();
  const browser = await w.launch(profile);
  const errors = [];
  try {
    const page = await w.phonePage(browser, errors);
    await page.goto(server.url, { waitUntil: 'load' });
    const start = await w.waitForScreen(page, 'start', 60);
    await page.screenshot({ path: path.join(out, 'start.png') });
    await w.tapButton(page, start);
    let mid = null;
    await w.playLevelByTouch(page, 180, async function (state) {
      if (!mid && state && state.puzzle) mid = Date.now();
      if (mid && mid > 0 && Date.now() - mid > 1500) {
        await page.screenshot({ path: path.join(out, 'mid-level.png') });
        mid = -1;
      }
    });
    await w.sleep(1500); // the screen's entrance
    await page.screenshot({ path: path.join(out, 'level-complete.png') });
    await page.close();
    console.log(`screenshots: ${['start.png', 'mid-level.png', 'level-complete.png'].map((f) => path.join(out, f)).join(' ')}`);

    // The same level played by touch at the default ratio and at the phone's full one, one after the
    // other: only the comparison in one run means anything on a shared machine.
    const rounds = [];
    for (const [name, query] of [['default (at most 2)', ''], ['full (3)', '?dpr=3']])
      rounds.push(Object.assign({ name: name }, await frameTimes(browser, server, query, 12)));
    for (const r of rounds)
      console.log(`page frames at 390 x 844 x 3, software renderer, played by touch, pixel ratio ${r.name}: canvas ` +
                  `${r.size.join(' x ')}, ${r.fps.toFixed(1)} fps, median ${r.median.toFixed(1)} ms, p95 ${r.p95.toFixed(1)} ms ` +
                  `(${r.frames} frames)`);
    if (errors.length) console.log('console errors: ' + errors.join(' | '));
  } finally {
    await browser.close().catch(() => {});
    await server.stop();
    fs.rmSync(profile, { recursive: true, force: true });
  }
  const visit = await firstVisitBytes();
  console.log(`first visit on the wire (the project's server, brotli): ${visit.bytes} B in ${visit.requests} requests ` +
              `(${(visit.bytes / 1024).toFixed(0)} KiB)`);
  const failed = (e) => 'failed: ' + e.message.split('\n')[0];
  console.log('lighthouse 11, mobile: ' + await lighthouse(out, false).catch(failed));
  console.log('lighthouse 11, mobile, software compositing (--disable-gpu): ' + await lighthouse(out, true).catch(failed));
})().catch(function (e) {
  console.error(e);
  process.exitCode = 1;
});
