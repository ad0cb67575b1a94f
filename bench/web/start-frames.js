// The page's first moments as the screen showed them: every frame chromium produced from the
// navigation on (its screencast, at the phone's size), written to OUT/NNNN-Tms.png, with each frame's
// time from the first.
// Usage: node bench/web/start-frames.js [OUT] [--ms 1500] [--disable-gpu] [--site DIR]
//   --site DIR  another build's site (build-web/site by default)
'use strict';
const fs = require('fs');
const path = require('path');
const w = require('../../tests/web/browser');

(async function () {
  const { argv, flag, value } = require('./args')(process.argv.slice(2));
  const ms = Number(value('--ms', '1500'));
  const cpu = flag('--disable-gpu');
  const out = path.resolve(argv[0] || path.join(w.BUILD, 'shots', 'start-frames'));
  fs.rmSync(out, { recursive: true, force: true });
  fs.mkdirSync(out, { recursive: true });
  const profile = w.tempProfile('frames');
  const site = value('--site', null);
  const server = await w.serve(site ? { site: path.resolve(site) } : {});
  const chrome = await w.launch(profile, [], { gpu: !cpu });
  const frames = [];
  try {
    const page = await w.phonePage(chrome, []);
    const cdp = await page.createCDPSession();
    let started = null;
    cdp.on('Page.screencastFrame', function (f) {
      frames.push({ at: f.metadata.timestamp * 1000, data: f.data });
      cdp.send('Page.screencastFrameAck', { sessionId: f.sessionId }).catch(() => {});
    });
    // Half the phone's device pixels a side: enough to see the hand-over.
    await cdp.send('Page.startScreencast', { format: 'png', maxWidth: 585, maxHeight: 1266, everyNthFrame: 1 });
    started = Date.now();
    await page.goto(server.url, { waitUntil: 'load' });
    await w.sleep(Math.max(0, ms - (Date.now() - started)));
    await cdp.send('Page.stopScreencast');
    // The canvas's own frames, for comparison with what the screencast caught.
    const drawn = await page.evaluate(() => window.VantagePage && window.VantagePage.frames);
    console.log(`the game drew ${drawn} frames in the first ${ms} ms`);
    await page.close();
  } finally {
    await chrome.close().catch(() => {});
    await server.stop();
    fs.rmSync(profile, { recursive: true, force: true });
  }
  if (!frames.length) throw new Error('no frames came from the screencast');
  const zero = frames[0].at;
  for (const [i, f] of frames.entries()) {
    const name = `${String(i).padStart(4, '0')}-${Math.round(f.at - zero)}ms.png`;
    fs.writeFileSync(path.join(out, name), Buffer.from(f.data, 'base64'));
  }
  console.log(`${frames.length} frames in ${out}`);
})().catch(function (e) {
  console.error(e);
  process.exitCode = 1;
});
