// The game's page in headless chromium as a phone (390 x 844 CSS pixels at 3 device pixels each, touch):
// it paints its start before it asks for the game's files, starts and shows "Level 1" (read from a
// screenshot's pixels), a tap starts the level, the bot plays three levels in the page, the level
// reached survives closing the browser, the second visit works with the server gone and the network
// off, and the console shows no error on the way.
'use strict';
const fs = require('fs');
const w = require('./browser');

(async function () {
  const t = w.checker('web page test');
  const profile = w.tempProfile('page');
  const errors = [];
  const server = await w.serve();
  let browser = await w.launch(profile);
  try {
    // ---- First visit: the start screen, then a tap ----
    let page = await w.phonePage(browser, errors);
    await page.goto(server.url + '?events', { waitUntil: 'load' });
    let state = await w.waitForScreen(page, 'start', 60);
    const size = await page.evaluate(() => [document.getElementById('canvas').width,
                                            document.getElementById('canvas').height]);
    t.check(size[0] === 780 && size[1] === 1688, 'the canvas draws at 2 pixels per CSS pixel on a phone of 3',
            size.join(' x '));
    // The painted start is on the screen before the game's files are asked for: its first contentful
    // paint comes before the packed assets' and the game script's requests (the WebAssembly is asked
    // for by a worker made at the same moment, in the worker's own timeline).
    const order = await page.evaluate(function () {
      const paint = performance.getEntriesByName('first-contentful-paint')[0];
      return { paint: paint ? paint.startTime : null,
               asked: performance.getEntriesByType('resource').filter((e) => /vantage-web\.(js|data)$/.test(e.name))
                 .map((e) => ({ file: e.name.replace(/^.*\//, ''), at: e.startTime })) };
    });
    t.check(order.paint !== null && ['vantage-web.js', 'vantage-web.data'].every((f) => order.asked.some((e) => e.file === f)) &&
            order.asked.every((e) => e.at >= order.paint),
            'the page paints its start before it asks for the game\'s files', JSON.stringify(order));
    // A phone with a notch and a home bar: the game's safe area leaves out the page's insets.
    const cdp = await page.createCDPSession();
    const insets = await cdp.send('Emulation.setSafeAreaInsetsOverride', { insets: { top: 47, bottom: 34 } })
      .then(() => true, () => false);
    if (insets) {
      const inset = await w.waitFor('the safe area', 10, async function () {
        const p = await w.probe(page);
        return p && p.safeArea.y === 47 ? p.safeArea : null;
      }).catch(() => null);
      t.check(inset && inset.x === 0 && inset.w === 390 && inset.h === 844 - 47 - 34,
              'the safe-area insets become the game\'s safe area', JSON.stringify(inset));
      await cdp.send('Emulation.setSafeAreaInsetsOverride', { insets: {} });
      state = await w.waitFor('the whole screen again', 10, async function () {
        const p = await w.probe(page);
        return p && p.safeArea.y === 0 && p.safeArea.h === 844 ? p : null;
      });
      await w.sleep(300); // a frame laid out on it
      state = await w.probe(page);
    } else {
      console.log('note: this chromium cannot emulate safe-area insets; that check is skipped');
    }
    let read = await w.readTextByPixels(page, state, w.levelCandidates());
    t.check(read.text === 'Level 1' && read.score > 0.5, 'the start screen shows "Level 1" on a screenshot',
            JSON.stringify(read));
    const silent = await page.evaluate(() => window.VantagePage.soundBuffers);
    t.check(silent === 0, 'no sound before the first touch', silent + ' buffers');
    await w.tapButton(page, state);
    const started = await w.waitFor('the level to start', 30, async function () {
      const p = await w.probe(page);
      return p && p.screen !== 'start' ? p : null;
    }).catch(() => null);
    t.check(started !== null, 'a tap on the start screen starts the level');
    await w.sleep(500);
    const sound = await page.evaluate(() => window.VantagePage.soundBuffers);
    t.check(sound > 0, 'after the first touch the game\'s sound goes to Web Audio', sound + ' buffers');
    // Hidden: the game stops and its store reaches the browser's storage; shown: it goes on.
    const setHidden = (hidden) => page.evaluate(function (hidden) {
      Object.defineProperty(document, 'hidden', { configurable: true, get: () => hidden });
      Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (hidden ? 'hidden' : 'visible') });
      document.dispatchEvent(new Event('visibilitychange'));
    }, hidden);
    const syncsBefore = await page.evaluate(() => window.VantagePage.syncCount());
    await setHidden(true);
    const paused = await w.waitFor('the pause', 10, async function () {
      const p = await w.probe(page);
      const synced = await page.evaluate((n) => window.VantagePage.syncIdle() && window.VantagePage.syncCount() > n,
                                         syncsBefore);
      return p && p.paused && synced ? p : null;
    }).catch(() => null);
    await w.sleep(500);
    const still = await w.probe(page);
    t.check(paused !== null && still.time === paused.time,
            'a hidden page pauses the game and stores its data in the browser', paused && still.time - paused.time);
    // Shown again: the pause screen it opened waits for the player, and its "Resume" goes on.
    await setHidden(false);
    await w.sleep(500);
    const shown = await w.probe(page);
    t.check(!shown.paused && shown.time === still.time && shown.texts.some((x) => x.text === 'Resume'),
            'a page shown again waits on the pause screen', shown.time - still.time);
    await w.tapText(page, shown, 'Resume').catch((e) => t.check(false, 'the pause screen has "Resume"', e.message));
    // The next frames may be slow to come on a busy machine: the game has a few seconds to go on.
    const resumed = await w.waitFor('the game going on', 10, async function () {
      const p = await w.probe(page);
      return p && !p.paused && p.time > still.time ? p : null;
    }).catch(() => null);
    t.check(resumed !== null, 'its "Resume" resumes the game');
    // The service worker has kept the game's files once it is ready.
    await page.evaluate(() => navigator.serviceWorker.ready);
    // Installable: chromium finds nothing missing in the manifest, icons and service worker.
    const installability = await cdp.send('Page.getInstallabilityErrors').catch((e) => ({ error: String(e) }));
    t.check(Array.isArray(installability.installabilityErrors) && installability.installabilityErrors.length === 0,
            'the page can be added to the home screen', JSON.stringify(installability));
    await page.close();

    // ---- The bot plays three levels in the page ----
    const lines = [];
    page = await w.phonePage(browser, errors, lines);
    await page.goto(server.url + '?autoplay&levels=3&events', { waitUntil: 'load' });
    const end = await w.waitFor('three levels', 240, () => page.evaluate(() => {
      const p = window.VantagePage;
      return p.state === 'exit' && p.syncIdle() && p.syncCount() > 0 ? { code: p.exitCode } : null;
    })).catch((e) => ({ error: String(e) }));
    const completed = lines.filter((l) => /"event":"LevelComplete"/.test(l)).length;
    t.check(end.code === 0 && completed === 3, 'the bot plays three levels in the page and the game ends cleanly',
            JSON.stringify(end) + ', ' + completed + ' completed');
    await page.close();
    await browser.close();

    // ---- Second visit on the same profile, with no server and the network off ----
    await server.stop();
    browser = await w.launch(profile);
    page = await w.phonePage(browser, errors);
    await page.setOfflineMode(true);
    let loaded = true;
    await page.goto(server.url + '?events', { waitUntil: 'load' }).catch(function (e) {
      loaded = false;
      t.check(false, 'the page loads offline', String(e));
    });
    if (loaded) {
      state = await w.waitForScreen(page, 'start', 60).catch(() => null);
      t.check(state !== null, 'the page starts offline from its own copy');
      if (state) {
        t.check(state.level === 3, 'CurrentLevel survives closing the browser', state.level);
        read = await w.readTextByPixels(page, state, w.levelCandidates());
        t.check(read.text === 'Level 4', 'the start screen of the second visit shows "Level 4"', JSON.stringify(read));
      }
    }
    await browser.close();
    browser = null;
  } catch (e) {
    t.check(false, 'the page test ran to its end', e.stack);
  } finally {
    if (browser) await browser.close().catch(() => {});
    await server.stop().catch(() => {});
    fs.rmSync(profile, { recursive: true, force: true });
  }
  t.check(errors.length === 0, 'the console shows no error', errors.slice(0, 5).join(' | '));
  t.done();
})();
