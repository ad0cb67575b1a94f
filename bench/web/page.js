// The page as a phone (390 x 844 CSS pixels, 3 device pixels each, touch) in headless chromium's
// software renderer: screenshots of the start screen, a level being played by touch and the level's
// end into OUT (build-web/shots by default), then the frames per second the page draws while the bot
// plays, over a few seconds of real time. Usage: node bench/web/page.js [OUT]
'use strict';
const fs = require('fs');
const path = require('path');
const w = require('../../tests/web/browser');

(async function () {
  const out = path.resolve(process.argv[2] || path.join(w.BUILD, 'shots'));
  fs.mkdirSync(out, { recursive: true });
  const profile = w.tempProfile('shots');
  const server = await w.serve();
  const browser = await w.launch(profile);
  const errors = [];
  try {
    let page = await w.phonePage(browser, errors);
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

    page = await w.phonePage(browser, errors);
    await page.goto(server.url + '?autoplay', { waitUntil: 'load' });
    await w.waitFor('the first frame', 60, () => page.evaluate(() => window.VantagePage.frames > 0));
    await w.sleep(3000);
    const seconds = 6;
    const f0 = await page.evaluate(() => window.VantagePage.frames);
    const t0 = Date.now();
    await w.sleep(seconds * 1000);
    const f1 = await page.evaluate(() => window.VantagePage.frames);
    const fps = ((f1 - f0) * 1000) / (Date.now() - t0);
    console.log(`screenshots: ${['start.png', 'mid-level.png', 'level-complete.png'].map((f) => path.join(out, f)).join(' ')}`);
    console.log(`page frames per second at 390 x 844 (x3, software renderer), bot playing: ${fps.toFixed(1)}`);
    if (errors.length) console.log('console errors: ' + errors.join(' | '));
  } finally {
    await browser.close().catch(() => {});
    await server.stop();
    fs.rmSync(profile, { recursive: true, force: true });
  }
})().catch(function (e) {
  console.error(e);
  process.exitCode = 1;
});
