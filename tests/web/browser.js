// What the page's tests share: the site's server, a phone-sized headless chromium on a given profile,
// the console watched for errors, the game's probe, taps, the adaptive drag that plays a level with real
// touch events, and the pixel check of a text on a screenshot.
'use strict';
const path = require('path');
const fs = require('fs');
const { spawn } = require('child_process');

const ROOT = path.resolve(__dirname, '../..');
const BUILD = path.resolve(process.env.VANTAGE_WEB_BUILD_DIR || path.join(ROOT, 'build-web'));
const SITE = path.join(BUILD, 'site');
const puppeteer = require(path.join(BUILD, 'npm/node_modules/puppeteer-core'));

const PHONE = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
const USER_AGENT = 'Mozilla/5.0 (Linux; Android 14; Phone) AppleWebKit/537.36 (KHTML, like Gecko) ' +
                   'Chrome/120.0 Mobile Safari/537.36';

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// A static server of the site on a free port of 127.0.0.1: the project's own (app/web/serve.js), or with
// `plain` Python's http.server, a server that knows nothing of the site (no compressed copies, no
// cache headers beyond Last-Modified). `requests` lists what it was asked for: { method, path, status,
// bytes } (the body's bytes on the wire; null from the plain server).
function serve(options) {
  options = options || {};
  const site = options.site || SITE;
  return new Promise(function (resolve, reject) {
    const child = options.plain
      ? spawn('python3', ['-u', '-m', 'http.server', '--bind', '127.0.0.1', '--directory', site, '0'],
              { stdio: ['ignore', 'pipe', 'pipe'] })
      : spawn(process.execPath, [path.join(ROOT, 'app/web/serve.js'), site, '0', '--log'],
              { stdio: ['ignore', 'pipe', 'inherit'] });
    const requests = [];
    let out = '', url = null;
    const read = function (chunk) {
      out += chunk;
      let m;
      if (!url && (m = /at (http:\/\/127\.0\.0\.1:\d+\/)|port (\d+)/.exec(out))) {
        url = m[1] || 'http://127.0.0.1:' + m[2] + '/';
        resolve({ url: url, stop: stop, requests: requests });
      }
      let newline;
      while ((newline = out.indexOf('\n')) >= 0) {
        const line = out.slice(0, newline);
        out = out.slice(newline + 1);
        const own = /^(GET|HEAD|POST|PUT) (\S+) (\d+) (\d+)/.exec(line);
        const plain = /"(GET|HEAD|POST|PUT) (\S+) HTTP\/[\d.]+" (\d+)/.exec(line);
        const r = own || plain;
        if (r) requests.push({ method: r[1], path: r[2], status: Number(r[3]), bytes: own ? Number(r[4]) : null });
      }
    };
    child.stdout.on('data', read);
    if (child.stderr) child.stderr.on('data', read);
    let exited = false;
    child.once('exit', () => { exited = true; });
    const stop = () => new Promise(function (done) {
      if (exited) return done();
      child.once('exit', () => done());
      child.kill();
    });
    child.once('exit', (code) => { if (!url) reject(new Error('the server stopped (' + code + '): ' + out)); });
  });
}

// Debian's chromium: VANTAGE_CHROMIUM if set, else the first chromium on PATH.
function chromium() {
  if (process.env.VANTAGE_CHROMIUM) return process.env.VANTAGE_CHROMIUM;
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const file = path.join(dir, name);
      try {
        fs.accessSync(file, fs.constants.X_OK);
        return file;
      } catch (e) { /* not here */ }
    }
  }
  throw new Error('no chromium on PATH (install it with bash scripts/web-setup.sh, or set VANTAGE_CHROMIUM)');
}

// Headless chromium on a profile folder of its own, talking to nothing but the page (no sync, updates
// or background requests); WebGL through its software renderer. `extra` adds flags. The page is
// composited on the CPU (--disable-gpu) unless `options.gpu`: then through the software GL in chromium's
// GPU process, as Lighthouse's browser does.
async function launch(profile, extra, options) {
  const gpu = !!(options && options.gpu);
  const args = (gpu ? [] : ['--disable-gpu']).concat(['--disable-quic', '--no-first-run', '--disable-background-networking',
                '--disable-component-update', '--disable-sync', '--autoplay-policy=no-user-gesture-required',
                '--enable-unsafe-swiftshader', '--use-angle=swiftshader', '--ignore-gpu-blocklist']).concat(extra || []);
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox'); // chromium refuses root otherwise
  return puppeteer.launch({ executablePath: chromium(), headless: true, userDataDir: profile, args: args,
                            defaultViewport: null });
}

// A phone-sized page whose console errors and page errors are kept in `errors`.
async function phonePage(browser, errors, lines) {
  const page = await browser.newPage();
  await page.setUserAgent(USER_AGENT);
  await page.setViewport(PHONE);
  page.on('console', function (message) {
    const text = message.text();
    if (lines) lines.push(text);
    if (message.type() === 'error') errors.push(text);
  });
  page.on('pageerror', (error) => errors.push(String(error)));
  return page;
}

async function probe(page) {
  return page.evaluate(() => (window.VantagePage ? window.VantagePage.probe() : null));
}

async function waitFor(what, seconds, check) {
  const end = Date.now() + seconds * 1000;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > end) throw new Error('timed out waiting for ' + what);
    await sleep(100);
  }
}

async function waitForScreen(page, screen, seconds) {
  return waitFor('the ' + screen + ' screen', seconds, async function () {
    const p = await probe(page);
    return p && p.screen === screen && p.buttons.length > 0 ? p : null;
  });
}

// A finger tap at the middle of the screen's largest button.
async function tapButton(page, state) {
  const b = state.buttons.slice().sort((a, c) => c.w * c.h - a.w * a.h)[0];
  await page.touchscreen.tap(b.x + b.w / 2, b.y + b.h / 2);
}

// A finger tap at the middle of the smallest button that holds the text `label` (a settings row, the
// pause screen's "Resume"); throws naming what is on screen when there is none.
async function tapText(page, state, label) {
  const t = state.texts.find((x) => x.text === label);
  const b = t && state.buttons.filter((x) => t.x + 1 >= x.x && t.x < x.x + x.w && t.y + 1 >= x.y && t.y < x.y + x.h)
    .sort((a, c) => a.w * a.h - c.w * c.h)[0];
  if (!b) throw new Error('no button "' + label + '" on screen: ' + state.texts.map((x) => x.text).join(', '));
  await page.touchscreen.tap(b.x + b.w / 2, b.y + b.h / 2);
}

// Plays the level on screen with real touch events, as a player does: it reads the view's angles, drags
// and watches what the drag did. It learns which way a drag turns each angle, pushes towards the target
// with a rate that slows near it, lifts the finger when close and slow, and lets the game snap the view.
// Returns once the level-complete screen is up. `onStep` sees each state (for screenshots).
async function playLevelByTouch(page, seconds, onStep) {
  const end = Date.now() + seconds * 1000;
  let down = false, finger = null, last = null;
  const sign = [0, 0]; // which way a move of the finger along x (yaw) and y (pitch) turns the view
  const gain = 2.0, maxStep = 14;
  for (;;) {
    if (Date.now() > end) throw new Error('the level was not completed by touch in ' + seconds + ' s');
    const state = await probe(page);
    if (onStep) await onStep(state);
    if (state && state.screen === 'complete') {
      if (down) await page.touchscreen.touchEnd();
      return state;
    }
    const p = state && state.puzzle;
    if (!p) {
      if (down) { await page.touchscreen.touchEnd(); down = false; }
      last = null;
      await sleep(50);
      continue;
    }
    const errY = p.lock[1] ? 0 : (p.yClamp >= 180 ? ((((p.target[1] - p.view[1]) % 360) + 540) % 360) - 180
                                                  : p.target[1] - p.view[1]);
    const errX = p.lock[0] ? 0 : p.target[0] - p.view[0];
    const now = Date.now();
    if (Math.abs(errX) < p.range * 0.5 && Math.abs(errY) < p.range * 0.5) {
      if (down) { await page.touchscreen.touchEnd(); down = false; }
      last = null;
      await sleep(50);
      continue;
    }
    if (!down || !last || last.stage !== p.stage) {
      if (down) await page.touchscreen.touchEnd();
      finger = { x: Math.min(Math.max(p.at[0], 100), 290), y: Math.min(Math.max(p.at[1], 200), 640) };
      await page.touchscreen.touchStart(finger.x, finger.y);
      down = true;
      last = { stage: p.stage, view: p.view, time: now, move: [0, 0] };
      await sleep(30);
      continue;
    }
    // What the last move did: the rates of both angles, and which way each axis answers a move.
    const dt = Math.max(0.016, (now - last.time) / 1000);
    const rate = [(p.view[1] - last.view[1]) / dt, (p.view[0] - last.view[0]) / dt];
    for (let a = 0; a < 2; ++a)
      if (Math.abs(last.move[a]) > 2 && Math.abs(rate[a]) > 3) sign[a] = Math.sign(rate[a] * last.move[a]);
    const want = [Math.max(-120, Math.min(120, gain * errY)), Math.max(-120, Math.min(120, gain * errX))];
    const move = [0, 0];
    for (let a = 0; a < 2; ++a) {
      if ((a === 0 && p.lock[1]) || (a === 1 && p.lock[0])) continue;
      const push = (want[a] - rate[a]) * 0.08;
      move[a] = Math.max(-maxStep, Math.min(maxStep, (sign[a] || 1) * push));
    }
    let next = { x: finger.x + move[0], y: finger.y + move[1] };
    if (next.x < 20 || next.x > 370 || next.y < 60 || next.y > 784) {
      await page.touchscreen.touchEnd(); // out of room: lift and land again
      down = false;
      continue;
    }
    finger = next;
    await page.touchscreen.touchMove(finger.x, finger.y);
    last = { stage: p.stage, view: p.view, time: now, move: move };
    await sleep(16);
  }
}

// Takes a screenshot and runs `read(g, ratio, ...args)` in the page on it: g is a 2-D context holding
// the screenshot's device pixels, ratio the device pixels per CSS pixel. Returns what `read` returns.
async function readScreenshot(page, read, ...args) {
  const shot = await page.screenshot({ encoding: 'base64' });
  return page.evaluate(async function (shot, source, args) {
    const image = new Image();
    image.src = 'data:image/png;base64,' + shot;
    await image.decode();
    const canvas = document.createElement('canvas');
    canvas.width = image.width;
    canvas.height = image.height;
    const g = canvas.getContext('2d', { willReadFrequently: true });
    g.drawImage(image, 0, 0);
    return (0, eval)('(' + source + ')')(g, image.width / window.innerWidth, ...args);
  }, shot, read.toString(), args);
}

// Which of `candidates` a screenshot shows in the rectangles of the screen's texts: each candidate is
// drawn by the page's own text routine at the text's size, centred as the game centres it, and laid
// over the screenshot's pixels that stand out from the rectangle's background. The best overlap wins.
async function readTextByPixels(page, state, candidates) {
  return readScreenshot(page, function (g, ratio, texts, candidates) {
    let best = { text: null, score: 0 };
    // The game's sizes are in the canvas's pixels, which may be fewer than the screenshot's.
    const scale = ratio / (document.getElementById('canvas').width / window.innerWidth);
    for (const t of texts) {
      for (const c of candidates) {
        const ref = window.VantagePage.renderText(c, Math.round(t.px * scale));
        const x0 = Math.round(t.x * ratio + (t.w * ratio - ref.width) / 2);
        const y0 = Math.round(t.y * ratio + (t.h * ratio - ref.height) / 2);
        if (x0 < 2 || y0 < 2 || x0 + ref.width + 2 > g.canvas.width || y0 + ref.height + 2 > g.canvas.height) continue;
        const px = g.getImageData(x0 - 2, y0 - 2, ref.width + 4, ref.height + 4);
        const W = ref.width + 4;
        const back = [px.data[0], px.data[1], px.data[2]];
        for (let dy = -2; dy <= 2; ++dy) {
          for (let dx = -2; dx <= 2; ++dx) {
            let both = 0, either = 0;
            for (let y = 0; y < ref.height; ++y) {
              for (let x = 0; x < ref.width; ++x) {
                const r = ref.data[(y * ref.width + x) * 4 + 3] > 110;
                const i = ((y + 2 + dy) * W + (x + 2 + dx)) * 4;
                const d = Math.abs(px.data[i] - back[0]) + Math.abs(px.data[i + 1] - back[1]) +
                          Math.abs(px.data[i + 2] - back[2]);
                const s = d > 90;
                if (r && s) ++both;
                if (r || s) ++either;
              }
            }
            const score = either ? both / either : 0;
            if (score > best.score) best = { text: c, score: score };
          }
        }
      }
    }
    return best;
  }, state.texts.filter((t) => t.px > 0), candidates);
}

// One browser on a fresh profile and a server for a part of a test: `body({ server, browser, errors })`
// runs, everything is closed and removed after it, and the part fails when it throws or when the
// console showed an error. `options` go to serve().
async function session(t, what, options, body) {
  const profile = tempProfile(what.replace(/\W+/g, '-').slice(0, 20));
  const server = await serve(options);
  const browser = await launch(profile);
  const errors = [];
  try {
    await body({ server: server, browser: browser, errors: errors });
  } catch (e) {
    t.check(false, what + ': ran to its end', e.stack);
  } finally {
    await browser.close().catch(() => {});
    await server.stop();
    fs.rmSync(profile, { recursive: true, force: true });
  }
  t.check(errors.length === 0, what + ': the console shows no error', errors.slice(0, 5).join(' | '));
}

function levelCandidates() {
  const out = [];
  for (let n = 1; n <= 12; ++n) out.push('Level ' + n);
  return out;
}

// A small check list: each failure is printed, the process fails at the end.
function checker(name) {
  let failures = 0;
  return {
    check: function (ok, what, detail) {
      if (ok) console.log('ok: ' + what + (detail !== undefined && detail !== '' ? ' (' + detail + ')' : ''));
      else { ++failures; console.log('FAIL: ' + what + (detail !== undefined ? ' (' + detail + ')' : '')); }
    },
    done: function () {
      console.log(name + ': ' + (failures ? failures + ' failure(s)' : 'all passed'));
      process.exitCode = failures ? 1 : 0;
    },
  };
}

function tempProfile(name) {
  return fs.mkdtempSync(path.join(require('os').tmpdir(), 'vantage-' + name + '-'));
}

module.exports = { ROOT, BUILD, SITE, PHONE, sleep, serve, chromium, launch, phonePage, probe, waitFor, waitForScreen, tapButton, tapText,
                   playLevelByTouch, readScreenshot, readTextByPixels, levelCandidates, checker, tempProfile, session };
