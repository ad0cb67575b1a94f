// The game's interface stays out of a phone's notch and home bar, read from what is drawn: with
// emulated safe-area insets (portrait: top 47, bottom 34 CSS pixels), the strips the insets cover hold
// only the backdrop on every screen (start, in a level, level complete, pause, settings, about, level
// select), row by row: the backdrop's bands run across the screen, while a text, a button or the sound
// switch breaks a row. The texts the game lays out lie inside the safe area too. Held sideways (844 x 390, insets left and right 47,
// bottom 21), a phone shows a "turn your phone" screen whose drawing keeps inside the insets as well.
'use strict';
const fs = require('fs');
const path = require('path');
const w = require('./browser');

const PORTRAIT = { viewport: w.PHONE, insets: { top: 47, bottom: 34 } };
const LANDSCAPE = { viewport: Object.assign({}, w.PHONE, { width: 844, height: 390, isLandscape: true }),
                    insets: { left: 47, right: 47, bottom: 21 } };

// Rows of the screenshot (device pixels) inside the CSS-pixel band [from, to) of one axis whose
// pixels stray from the row's own median colour: a drawn interface element, not the backdrop.
async function brokenLines(page, band) {
  return w.readScreenshot(page, function (g, ratio, band) {
    const vertical = band.axis === 'x'; // a strip at the left or right: look at its columns
    const from = Math.ceil(band.from * ratio) + 1, to = Math.floor(band.to * ratio) - 1;
    const length = vertical ? g.canvas.height : g.canvas.width;
    const broken = [];
    for (let i = from; i < to; ++i) {
      const px = vertical ? g.getImageData(i, 0, 1, length).data : g.getImageData(0, i, length, 1).data;
      const channels = [[], [], []];
      for (let k = 0; k < length; ++k) for (let c = 0; c < 3; ++c) channels[c].push(px[k * 4 + c]);
      const median = channels.map((v) => v.slice().sort((a, b) => a - b)[v.length >> 1]);
      let odd = 0;
      for (let k = 0; k < length; ++k) {
        const d = Math.abs(px[k * 4] - median[0]) + Math.abs(px[k * 4 + 1] - median[1]) + Math.abs(px[k * 4 + 2] - median[2]);
        if (d > 60) ++odd;
      }
      if (odd > length * 0.005) broken.push(Math.round(i / ratio));
    }
    return broken;
  }, band);
}

function strips(shape) {
  const v = shape.viewport, i = shape.insets, out = [];
  if (i.top) out.push({ name: 'top', axis: 'y', from: 0, to: i.top });
  if (i.bottom) out.push({ name: 'bottom', axis: 'y', from: v.height - i.bottom, to: v.height });
  if (i.left) out.push({ name: 'left', axis: 'x', from: 0, to: i.left });
  if (i.right) out.push({ name: 'right', axis: 'x', from: v.width - i.right, to: v.width });
  return out;
}

async function checkDrawn(t, page, shape, what, shots) {
  await page.screenshot({ path: path.join(shots, what.replace(/\W+/g, '-') + '.png') });
  for (const s of strips(shape)) {
    const broken = await brokenLines(page, s);
    t.check(broken.length === 0, what + ': nothing but the backdrop is drawn under the ' + s.name + ' inset',
            broken.length ? 'lines at ' + broken.slice(0, 8).join(', ') + ' CSS px' : '');
  }
}

function textsInside(t, state, shape, what) {
  const v = shape.viewport, i = shape.insets;
  const outside = state.texts.filter((e) => e.text.trim() !== '' && e.px > 0 &&
    (e.y < (i.top || 0) - 0.5 || e.y + e.h > v.height - (i.bottom || 0) + 0.5));
  t.check(outside.length === 0, what + ': the texts the game lays out lie inside the safe area',
          outside.map((e) => JSON.stringify(e.text) + ' at ' + e.y.toFixed(0) + '..' + (e.y + e.h).toFixed(0)).join(', '));
}

async function open(browser, errors, shape, url) {
  const page = await w.phonePage(browser, errors);
  await page.setViewport(shape.viewport);
  const cdp = await page.createCDPSession();
  await cdp.send('Emulation.setSafeAreaInsetsOverride', { insets: shape.insets });
  await page.goto(url, { waitUntil: 'load' });
  return page;
}

(async function () {
  const t = w.checker('web insets test');
  const shots = path.join(w.BUILD, 'shots', 'insets');
  fs.mkdirSync(shots, { recursive: true });
  await w.session(t, 'portrait', {}, async function ({ server, browser, errors }) {
    const page = await open(browser, errors, PORTRAIT, server.url);
    let state = await w.waitForScreen(page, 'start', 60);
    t.check(state.safeArea.y === 47 && state.safeArea.h === 844 - 47 - 34, 'the insets reach the game',
            JSON.stringify(state.safeArea));
    await w.sleep(1500); // the screen's entrance
    state = await w.probe(page);
    textsInside(t, state, PORTRAIT, 'start screen');
    await checkDrawn(t, page, PORTRAIT, 'portrait start screen', shots);
    await w.tapButton(page, state);
    await w.waitFor('the level', 20, async () => ((await w.probe(page)) || {}).puzzle);
    await w.sleep(1500);
    state = await w.probe(page);
    textsInside(t, state, PORTRAIT, 'in a level');
    await checkDrawn(t, page, PORTRAIT, 'portrait in a level', shots);
    const done = await w.playLevelByTouch(page, 180).catch((e) => ({ error: String(e) }));
    t.check(done.screen === 'complete', 'the level is played to its end', done.error);
    if (done.screen === 'complete') {
      await w.sleep(1500);
      state = await w.probe(page);
      textsInside(t, state, PORTRAIT, 'level complete');
      await checkDrawn(t, page, PORTRAIT, 'portrait level complete', shots);
    }
    await page.close();
    // The screens over a level, each opened by the page's arguments a few seconds into the level.
    for (const screen of ['pause', 'settings', 'about', 'levels']) {
      const over = await open(browser, errors, PORTRAIT, server.url + '?level=12&open=' + screen);
      await w.waitFor('the first frame', 60, () => over.evaluate(() => window.VantagePage.frames > 0));
      await w.sleep(6000);
      state = await w.probe(over);
      textsInside(t, state, PORTRAIT, screen + ' screen');
      await checkDrawn(t, over, PORTRAIT, 'portrait ' + screen + ' screen', shots);
      await over.close();
    }
  });
  await w.session(t, 'landscape', {}, async function ({ server, browser, errors }) {
    const page = await open(browser, errors, LANDSCAPE, server.url);
    await w.waitFor('the first frame', 60, () => page.evaluate(() => window.VantagePage.frames > 0));
    await w.sleep(1000);
    const turn = await page.evaluate(function () {
      const e = document.getElementById('turn');
      return e && !e.hidden && getComputedStyle(e).display !== 'none' ? e.textContent.trim() : null;
    });
    t.check(turn !== null, 'a phone held sideways is asked to be turned', turn);
    await checkDrawn(t, page, LANDSCAPE, 'landscape phone', shots);
  });
  t.done();
})();
