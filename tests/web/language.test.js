// The page speaks the browser's language: a browser that prefers Austrian German gets the game's texts
// and the page's own words in German (the start screen read from the game's probe, the page's from its
// elements); ?language=pt plays in Portuguese whatever the browser prefers, for that visit only; a
// browser of a language the game does not ship gets English; a language chosen in the settings is the
// page's at once and the game's on the next visit.
'use strict';
const w = require('./browser');

// Opens the settings from the start screen and presses the language row once (English: German next).
async function nextLanguage(page, state) {
  // A tap while the start screen still eases in may go unheard: tap again until the panel is up.
  const settings = async () => {
    const p = await w.probe(page);
    return p && p.texts.some((x) => x.text === 'English') ? p : null;
  };
  for (let i = 0; i < 10 && !(await settings()); ++i) {
    await w.tapText(page, state, '⚙');
    await w.sleep(1000);
  }
  state = await w.waitFor('the settings', 5, settings);
  await w.tapText(page, state, 'English');
  await w.waitFor('the choice kept', 20, () => page.evaluate(() => window.VantagePage.language() === 'de' &&
                                                                      window.VantagePage.syncCount() > 0 &&
                                                                      window.VantagePage.syncIdle()));
}

async function visit(browser, url, languages, act) {
  const errors = [];
  const page = await w.phonePage(browser, errors);
  await page.evaluateOnNewDocument(function (list) {
    Object.defineProperty(navigator, 'languages', { get: function () { return list; } });
    Object.defineProperty(navigator, 'language', { get: function () { return list[0]; } });
  }, languages);
  await page.goto(url);
  let state = await w.waitForScreen(page, 'start', 60);
  if (act) {
    await act(page, state);
    state = await w.probe(page);
  }
  const words = await page.evaluate(function () {
    return { lang: document.documentElement.lang, page: window.VantagePage.language(),
             tagline: document.querySelector('[data-text="start.tagline"]').textContent,
             label: document.getElementById('canvas').getAttribute('aria-label'),
             kept: window.localStorage.getItem('vantage.language') };
  });
  await page.close();
  return { texts: state.texts.map(function (t) { return t.text; }), words: words, errors: errors };
}

(async function () {
  const server = await w.serve();
  const browser = await w.launch(w.tempProfile('language'));
  const t = w.checker('language');
  try {
    const de = await visit(browser, server.url, ['de-AT', 'en-US']);
    t.check(de.texts.indexOf('Tippe irgendwo, um zu starten') >= 0, 'the start screen is in German', de.texts);
    t.check(de.words.lang === 'de' && de.words.page === 'de', 'the page says it is in German', JSON.stringify(de.words));
    t.check(de.words.tagline === 'dreh die Welt, bis der Weg erscheint', 'the page\'s own words are German', JSON.stringify(de.words));
    t.check(de.words.label === 'Das Spiel', 'the canvas is named in German', JSON.stringify(de.words));
    t.check(de.errors.length === 0, 'no errors', de.errors);

    const pt = await visit(browser, server.url + '?language=pt', ['de-AT', 'en-US']);
    t.check(pt.texts.indexOf('Toque para começar') >= 0, '?language=pt plays in Portuguese', pt.texts);
    t.check(pt.words.page === 'pt', 'the page follows the game into Portuguese', JSON.stringify(pt.words));
    t.check(pt.words.kept === 'de', 'a language from the address is for that visit only', JSON.stringify(pt.words));

    const ja = await visit(browser, server.url, ['ja-JP']);
    t.check(ja.texts.indexOf('Tap anywhere to start') >= 0, 'an unshipped language gets English', ja.texts);
    t.check(ja.words.page === 'en', 'the page follows the game into English', JSON.stringify(ja.words));

    // Chosen in the settings: the page's words follow at once, and the next visit plays in it whatever
    // the browser prefers.
    const chosen = await visit(browser, server.url, ['ja-JP'], nextLanguage);
    t.check(chosen.texts.indexOf('Deutsch') >= 0 && chosen.texts.indexOf('Sprache') >= 0,
            'the settings are in German at once', chosen.texts);
    t.check(chosen.words.page === 'de' && chosen.words.label === 'Das Spiel' && chosen.words.kept === 'de',
            'the page\'s words follow the choice', JSON.stringify(chosen.words));
    const back = await visit(browser, server.url, ['ja-JP']);
    t.check(back.texts.indexOf('Tippe irgendwo, um zu starten') >= 0, 'the next visit plays in German', back.texts);
    t.check(back.errors.length === 0 && chosen.errors.length === 0, 'no errors', back.errors.concat(chosen.errors));
  } finally {
    await browser.close();
    server.stop();
  }
  t.done();
})().catch(function (e) {
  console.error(e);
  process.exit(1);
});
