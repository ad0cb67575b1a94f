// The page's start as Lighthouse 11 (mobile) sees it, several times in one session: the scores and
// metrics of each run, the largest paint's element, the long tasks, the main thread's work and each
// script's time. The machine may be shared: only runs of the same session compare.
// Usage: node bench/web/start.js [OUT] [--runs N] [--cpu-compositing] [--plain]
//   OUT                 where the reports go (build-web/shots by default)
//   --runs N            runs (2 by default)
//   --cpu-compositing   also each run with --disable-gpu (compositing on the CPU)
//   --plain             served by Python's http.server instead of the project's server
//   --site DIR          another build's site (build-web/site by default), to compare two builds in one session
'use strict';
const fs = require('fs');
const path = require('path');
const w = require('../../tests/web/browser');
const lighthouse = require('./lighthouse');

(async function () {
  const { argv, flag, value } = require('./args')(process.argv.slice(2));
  const runs = Number(value('--runs', '2'));
  const cpu = flag('--cpu-compositing');
  const plain = flag('--plain');
  const site = value('--site', null);
  const out = path.resolve(argv[0] || path.join(w.BUILD, 'shots'));
  fs.mkdirSync(out, { recursive: true });
  const modes = cpu ? [false, true] : [false];
  for (let i = 1; i <= runs; ++i) {
    for (const software of modes) {
      const name = `lighthouse-start-${i}${software ? '-cpu' : ''}.json`;
      const r = await lighthouse.run(path.join(out, name), software, { plain: plain, site: site ? path.resolve(site) : undefined });
      console.log(`run ${i}${software ? ', software compositing (--disable-gpu)' : ''}${plain ? ', plain server' : ''}: ` +
                  lighthouse.summary(r));
      console.log(lighthouse.details(r));
    }
  }
})().catch(function (e) {
  console.error(e);
  process.exitCode = 1;
});
