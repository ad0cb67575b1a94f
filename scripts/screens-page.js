// The phone page's half of scripts/screens-shots.sh: the screens around the puzzle in headless
// chromium as a 390 x 844 phone (9:19.5) at 3 device pixels per CSS pixel, each from its own profile
// (a fresh data folder), opened by the page's arguments (?open=pause&level=12&language=de).
//   node scripts/screens-page.js OUT_DIR
'use strict';
const path = require('path');
const w = require('../tests/web/browser.js');

const SCREENS = ['start', 'pause', 'settings', 'about', 'levels', 'complete'];
const LANGUAGES = ['en', 'de'];

async function main() {
  const out = process.argv[2];
  if (!out) throw new Error('usage: node scripts/screens-page.js OUT_DIR');
  const server = await w.serve();
  try {
    for (const language of LANGUAGES) {
      for (const screen of SCREENS) {
        const browser = await w.launch(w.tempProfile('screens'));
        try {
          const errors = [];
          const page = await w.phonePage(browser, errors);
          const query = '?level=12&language=' + language + (screen === 'start' ? '' : '&open=' + screen);
          await page.goto(server.url + query);
          // The tour starts the level and opens the screen some frames of play later (many seconds
          // under a slow software renderer): wait for it, then for its entrance to settle.
          await w.waitFor('the ' + screen + ' screen', 120, async () => {
            const p = await w.probe(page);
            return p && p.screen === screen ? p : null;
          });
          await w.sleep(2000);
          const file = path.join(out, 'page_' + language + '_' + screen + '.png');
          await page.screenshot({ path: file });
          if (errors.length) console.log(file + ': errors on the console: ' + errors.join(' | '));
          else console.log(file);
        } finally {
          await browser.close();
        }
      }
    }
  } finally {
    await server.stop();
  }
}

main().catch((e) => { console.error('screens-page: ' + e.message); process.exit(1); });
