// A level played in the phone-sized page with real touch events from the browser: a tap on the start
// screen, then drags steered by what the screen shows (the view's angles against the target) until the
// level-complete screen comes up.
'use strict';
const fs = require('fs');
const w = require('./browser');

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
    const state = await w.waitForScreen(page, 'start', 60);
    await w.tapButton(page, state);
    const done = await w.playLevelByTouch(page, 180).catch((e) => ({ error: String(e) }));
    t.check(done.screen === 'complete', 'a level is completed by touch', JSON.stringify(done.error || ''));
    t.check(lines.some((l) => /"event":"LevelComplete","level":0/.test(l)), 'the game reports level 1 complete');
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
