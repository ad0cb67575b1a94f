// The page speaks the browser's language: a browser that prefers Austrian German gets the game's texts
// and the page's own words in German (the start screen read from the game's probe, the page's from its
// elements); ?language=pt plays in Portuguese whatever the browser prefers; a browser of a language the
// game does not ship gets English.
'use strict';
const w = require('./browser');

async function visit(browser, url, languages) {
  const errors = [];
  const page = await w.phonePage(browser, errors);
  await page.evaluateOnNewDocument(function (list) {
    Object.defineProperty(navigator, 'languages', { get: function () { return list; } });
    Object.defineProperty(navigator, 'language', { get: function () { return list[0]; } });
  }, languages);
  await page.goto(url);
  const state = await w.waitForScreen(page, 'StartScreen', 60);
  const words = await page.evaluate(function () {
    return { lang: document.documentElement.lang, page: window.VantagePage.language(),
             tagline: document.querySelector('[data-text="start.tagline"]').textContent,
             label: document.getElementById('canvas').getAttribute('aria-label') };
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
    t.check(de.words.lang === 'de' && de.words.page === 'de', 'the page says it is in German', de.words);
    t.check(de.words.tagline === 'dreh die Welt, bis der Weg erscheint', 'the page\'s own words are German', de.words);
    t.check(de.words.label === 'Das Spiel', 'the canvas is named in German', de.words);
    t.check(de.errors.length === 0, 'no errors', de.errors);

    const pt = await visit(browser, server.url + '?language=pt', ['de-AT', 'en-US']);
    t.check(pt.texts.indexOf('Toque para começar') >= 0, '?language=pt plays in Portuguese', pt.texts);
    t.check(pt.words.page === 'pt', 'the page follows the game into Portuguese', pt.words);

    const ja = await visit(browser, server.url, ['ja-JP']);
    t.check(ja.texts.indexOf('Tap anywhere to start') >= 0, 'an unshipped language gets English', ja.texts);
    t.check(ja.words.page === 'en', 'the page follows the game into English', ja.words);
  } finally {
    await browser.close();
    server.stop();
  }
  t.done();
})().catch(function (e) {
  console.error(e);
  process.exit(1);
});
