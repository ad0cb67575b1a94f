// The site as hosts serve it and players reach it: a link carrying a chat app's or a social network's
// parameters plays; a first visit asks for each file once, from the project's server and from a plain
// static server; the sound's context, suspended by the browser, runs again after a gesture and after the
// page comes back; a new version of the site is offered on the start screen or between levels, never
// mid-level, and restarting into it keeps the player's progress.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { execFileSync } = require('child_process');
const w = require('./browser');

const FOREIGN = '?utm_source=chat&utm_medium=social&fbclid=IwAR0abc-_x&levels=x#gclid=123';

// Waits until the page is served by its service worker with every file of the site in its copy.
async function offlineReady(page) {
  return w.waitFor('the offline copy', 60, () => page.evaluate(async function () {
    if (!navigator.serviceWorker.controller) return null;
    const names = (await caches.keys()).filter((n) => n.startsWith('vantage-'));
    if (names.length !== 1) return null;
    const kept = await (await caches.open(names[0])).keys();
    return { cache: names[0], files: kept.length };
  }));
}

// The paths a server was asked for more than once, with their counts.
function repeats(requests) {
  const counts = {};
  for (const r of requests) {
    const p = r.path.split('?')[0].replace(/\/$/, '/index.html');
    counts[p] = (counts[p] || 0) + 1;
  }
  return Object.keys(counts).filter((p) => counts[p] > 1).map((p) => p + ' x' + counts[p]);
}

async function firstVisit(t, what, plain) {
  await w.session(t, what, { plain: plain }, async function ({ server, browser, errors }) {
    const lines = [];
    const page = await w.phonePage(browser, errors, lines);
    await page.goto(server.url + FOREIGN, { waitUntil: 'load' });
    const state = await w.waitForScreen(page, 'start', 60).catch(() => null);
    const pageState = await page.evaluate(() => window.VantagePage.state);
    if (!plain) {
      t.check(state !== null && pageState === 'running', 'a link with foreign parameters plays', pageState);
      t.check(lines.some((l) => /ignored: .*utm_source.*fbclid.*levels=x.*gclid/.test(l)),
              'the parameters that are not the game\'s are named on the console, and only there',
              lines.filter((l) => /ignored/.test(l)).join(' | '));
    }
    const kept = await offlineReady(page).catch(() => null);
    await w.sleep(500); // anything late
    const sw = JSON.parse(fs.readFileSync(path.join(w.SITE, 'sw.js'), 'utf8').match(/const FILES = ({[^}]*})/)[1]);
    t.check(kept && kept.files === Object.keys(sw).length, what + ': the offline copy holds every file',
            JSON.stringify(kept));
    const twice = repeats(server.requests);
    t.check(server.requests.length > 0 && twice.length === 0, what + ': a first visit asks for each file once',
            twice.length ? twice.join(', ') : server.requests.length + ' requests');
  });
}

// The browser starts the sound suspended (as some do even after a gesture) and suspends it again
// when the page is hidden: a tap and the page's return make it run.
async function soundResumes(t) {
  await w.session(t, 'sound', {}, async function ({ server, browser, errors }) {
    const page = await w.phonePage(browser, errors);
    await page.evaluateOnNewDocument(function () {
      const Real = window.AudioContext;
      window.AudioContext = function (options) {
        const context = new Real(options);
        context.suspend();
        return context;
      };
    });
    await page.goto(server.url, { waitUntil: 'load' });
    await w.waitForScreen(page, 'start', 60);
    await page.touchscreen.tap(20, 420); // a part of the screen with no button
    const running = () => page.evaluate(() => window.VantagePage.audioState() === 'running');
    t.check(await w.waitFor('the sound', 10, running).catch(() => false),
            'a context made suspended runs after the first gesture');
    await page.evaluate(() => window.VantagePage.audioContext().suspend());
    const setHidden = (hidden) => page.evaluate(function (hidden) {
      Object.defineProperty(document, 'hidden', { configurable: true, get: () => hidden });
      Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (hidden ? 'hidden' : 'visible') });
      document.dispatchEvent(new Event('visibilitychange'));
    }, hidden);
    await setHidden(true);
    await setHidden(false);
    t.check(await w.waitFor('the sound again', 10, running).catch(() => false),
            'the sound runs again when the page comes back from the background');
  });
}

// Two versions of the site, made from the same build with different labels; the server's folder
// switches from the first to the second while a level is played.
async function update(t) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'vantage-versions-'));
  const make = (label) => execFileSync(process.execPath, [path.join(w.ROOT, 'app/web/make-site.js'), w.BUILD,
                                                          '--site', path.join(dir, label), '--label', label]);
  make('one');
  make('two');
  const live = path.join(dir, 'live');
  fs.cpSync(path.join(dir, 'one'), live, { recursive: true });
  await w.session(t, 'update', { site: live }, async function ({ server, browser, errors }) {
    const page = await w.phonePage(browser, errors);
    await page.goto(server.url, { waitUntil: 'load' });
    let state = await w.waitForScreen(page, 'start', 60);
    await offlineReady(page);
    await w.tapButton(page, state);
    await w.waitFor('the level', 20, async () => ((await w.probe(page)) || {}).screen === 'other');
    // The second version goes up while the level is played.
    fs.rmSync(live, { recursive: true, force: true });
    fs.cpSync(path.join(dir, 'two'), live, { recursive: true });
    await page.evaluate(() => window.VantagePage.worker.update());
    await w.waitFor('the second version to install', 60, () => page.evaluate(() => !!window.VantagePage.worker.waiting));
    await w.sleep(1500);
    t.check(!(await page.evaluate(() => window.VantagePage.updateOffered())), 'a new version is not offered mid-level');
    const done = await w.playLevelByTouch(page, 180).catch((e) => ({ error: String(e) }));
    t.check(done.screen === 'complete', 'the level is played to its end by touch', done.error);
    const offered = await w.waitFor('the offer', 10, () => page.evaluate(() => window.VantagePage.updateOffered()))
      .catch(() => false);
    t.check(offered, 'the new version is offered between levels');
    const box = await page.evaluate(function () {
      const r = document.getElementById('restart').getBoundingClientRect();
      return { x: r.x + r.width / 2, y: r.y + r.height / 2 };
    });
    await Promise.all([page.waitForNavigation({ waitUntil: 'load', timeout: 30000 }),
                       page.touchscreen.tap(box.x, box.y)]);
    state = await w.waitForScreen(page, 'start', 60).catch(() => null);
    const label = await page.evaluate(() => window.VantagePage.label);
    t.check(label === 'two', 'the restart runs the new version', label);
    t.check(state && state.level === 1, 'the progress made before the restart is kept', state && state.level);
  });
  fs.rmSync(dir, { recursive: true, force: true });
}

(async function () {
  // Parts by name (node site.test.js visit sound update); all of them by default.
  const only = process.argv.slice(2);
  const run = (name) => only.length === 0 || only.includes(name);
  const t = w.checker('web site test');
  if (run('visit')) {
    await firstVisit(t, 'the project\'s server', false);
    await firstVisit(t, 'a plain static server', true);
  }
  if (run('sound')) await soundResumes(t);
  if (run('update')) await update(t);
  t.done();
})();
