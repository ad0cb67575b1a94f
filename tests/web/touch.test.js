// Levels played in the phone-sized page with real touch events from the browser: a tap on the start
// screen, then drags steered by what the screen shows (the view's angles against the target) until the
// level-complete screen comes up, a tap on its button, and the next level, three times.
'use strict';
const fs = require('fs');
const w = require('./browser');

const LEVELS = 3;

(async function () {
  const t = w.checker('web touch test');
  const profile = w.tempProfile('touch');
  const errors = [];
  const lines = [];
  const server = await w.serve();
  const browser = await w.launch(profile);
  try {
    const page = await w.phonePage(browser, errors, lines);
    await page.goto(server.url + '?events', { waitUntil: 'load' });
    let state = await w.waitForScreen(page, 'start', 60);
    await w.tapButton(page, state);
    for (let level = 0; level < LEVELS; ++level) {
      const began = Date.now();
      const done = await w.playLevelByTouch(page, 180).catch((e) => ({ error: String(e) }));
      t.check(done.screen === 'complete', `level ${level + 1} is completed by touch`,
              done.error || ((Date.now() - began) / 1000).toFixed(1) + ' s');
      t.check(lines.some((l) => l.includes(`"event":"LevelComplete","level":${level}}`)),
              `the game reports level ${level + 1} complete`);
      if (done.error) break;
      if (level + 1 < LEVELS) {
        state = await w.waitForScreen(page, 'complete', 20);
        await w.sleep(800); // the screen's entrance
        await w.tapButton(page, await w.probe(page));
        await w.waitFor('the next level', 20, async function () {
          const p = await w.probe(page);
          return p && p.screen !== 'complete';
        });
      }
    }
  } catch (e) {
    t.check(false, 'the touch test ran to its end', e.stack);
  } finally {
    await browser.close().catch(() => {});
    await server.stop().catch(() => {});
    fs.rmSync(profile, { recursive: true, force: true });
  }
  t.check(errors.length === 0, 'the console shows no error', errors.slice(0, 5).join(' | '));
  t.done();
})();
