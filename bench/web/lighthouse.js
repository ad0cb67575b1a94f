// Lighthouse 11 (from build-web/npm) against the site, mobile (its default: simulated slow 4G and a 4x
// slower CPU), on a fresh profile, and what its report says about the page's start: the scores, the
// metrics, the largest paint's element, the long tasks, the main thread's work and each script's boot.
//
// With no GPU on the machine, chromium draws WebGL and composites the page through its software GL in
// the GPU process; `softwareCompositing` (--disable-gpu) composites on the CPU instead, which reads every
// WebGL frame back on the page's main thread: long tasks no phone has, counted as blocking time.
'use strict';
const fs = require('fs');
const path = require('path');
const { execFileSync } = require('child_process');
const w = require('../../tests/web/browser');

// Runs Lighthouse once; the parsed report (also written to `report`).
async function run(report, softwareCompositing, options) {
  const server = await w.serve(options);
  const profile = w.tempProfile('lighthouse');
  try {
    const flags = ['--headless', '--disable-quic', '--no-first-run', '--disable-background-networking',
                   '--disable-component-update', '--disable-sync', '--enable-unsafe-swiftshader', '--use-angle=swiftshader',
                   '--user-data-dir=' + profile].concat(softwareCompositing ? ['--disable-gpu'] : []);
    if (process.getuid && process.getuid() === 0) flags.push('--no-sandbox');
    execFileSync(process.execPath, [path.join(w.BUILD, 'npm/node_modules/lighthouse/cli/index.js'), server.url,
                                    '--quiet', '--output=json', '--output-path=' + report, '--chrome-flags=' + flags.join(' ')],
                 { env: Object.assign({}, process.env, { CHROME_PATH: w.chromium() }), stdio: ['ignore', 'ignore', 'inherit'],
                   timeout: 240000 });
    return JSON.parse(fs.readFileSync(report, 'utf8'));
  } finally {
    await server.stop();
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

// One line: the scores and the metrics that make the performance score.
function summary(r) {
  const scores = Object.values(r.categories).map((c) => c.id + ' ' + Math.round(c.score * 100)).join(', ');
  const a = (id) => (r.audits[id] ? r.audits[id].displayValue : '?');
  return `${scores} (first paint ${a('first-contentful-paint')}, largest paint ${a('largest-contentful-paint')}, ` +
         `total blocking time ${a('total-blocking-time')}, speed index ${a('speed-index')}, layout shift ${a('cumulative-layout-shift')}, ` +
         `interactive ${a('interactive')}, script boot ${a('bootup-time')})`;
}

const short = (url) => (typeof url === 'string' ? url.replace(/^https?:\/\/[^/]+\//, '/') : String(url));
const ms = (v) => (typeof v === 'number' ? v.toFixed(0).padStart(6) + ' ms' : '     ?');

// The start as Lighthouse saw it, as text: the largest paint's element, the long tasks (as simulated on
// the slower CPU), the main thread's work by kind and each script's time.
function details(r) {
  const out = [];
  const items = (id) => ((r.audits[id] && r.audits[id].details && r.audits[id].details.items) || []);
  const lcp = items('largest-contentful-paint-element');
  for (const item of lcp) {
    if (item.items) {
      for (const sub of item.items) {
        if (sub.node) out.push(`  largest paint: ${sub.node.snippet} (${sub.node.nodeLabel})`);
        else if (sub.phase) out.push(`    ${sub.phase.padEnd(20)} ${ms(sub.timing)}`);
      }
    } else if (item.node) {
      out.push(`  largest paint: ${item.node.snippet} (${item.node.nodeLabel})`);
    }
  }
  const tasks = items('long-tasks');
  out.push(`  long tasks: ${tasks.length}, ${tasks.reduce((s, t) => s + Math.max(0, t.duration - 50), 0).toFixed(0)} ms over 50 ms in all`);
  out.push('    start      length  script');
  for (const t of tasks) out.push(`    ${ms(t.startTime)} ${ms(t.duration)}  ${short(t.url)}`);
  const work = items('mainthread-work-breakdown');
  out.push('  main-thread work: ' + work.map((g) => `${g.groupLabel} ${g.duration.toFixed(0)} ms`).join(', '));
  const boot = items('bootup-time');
  out.push('  script time: ' + boot.map((b) => `${short(b.url)} ${b.total.toFixed(0)} ms (run ${b.scripting.toFixed(0)}, parse+compile ${b.scriptParseCompile.toFixed(0)})`).join(', '));
  const marks = items('user-timings').filter((m) => m.timingType === 'Mark');
  if (marks.length) out.push('  the page\'s marks (unthrottled): ' + marks.map((m) => `${m.name} ${m.startTime.toFixed(0)} ms`).join(', '));
  return out.join('\n');
}

module.exports = { run, summary, details };
