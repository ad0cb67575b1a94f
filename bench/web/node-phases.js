// Where the headless runner's time goes under node against the native runner: node's own start, the
// WebAssembly's compilation, the game's start (data files, the store, the first scene), the levels and
// the exit, each the median of ROUNDS interleaved rounds (native and node one after the other, so that a
// shared machine's load hits both alike). The start is a run of no levels; the levels are the run of
// LEVELS less that. Usage: node bench/web/node-phases.js [NATIVE_BUILD] [WEB_BUILD] [ROUNDS] [LEVELS]
// (build, build-web, 5 and 30 by default).
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { spawnSync } = require('child_process');

const root = path.join(__dirname, '..', '..');
const nativeRunner = path.resolve(root, process.argv[2] || 'build', 'app', 'vantage');
const webRunner = path.resolve(root, process.argv[3] || 'build-web', 'app', 'vantage.js');
const rounds = Number(process.argv[4] || 5);
const levels = Number(process.argv[5] || 30);
for (const f of [nativeRunner, webRunner]) {
  if (!fs.existsSync(f)) {
    console.error(`node-phases: ${f} is missing (build it first)`);
    process.exit(1);
  }
}
const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'vantage-phases-'));
const marksFile = path.join(tmp, 'marks.json');
// Loaded before the runner: the time node took to reach it, and the time of the exit event (written to
// a file: the runner closes its standard streams as it exits).
const preload = path.join(tmp, 'marks.js');
fs.writeFileSync(preload, `const { performance } = require('perf_hooks');
const fs = require('fs');
const start = performance.now();
process.on('exit', () => fs.writeFileSync(${JSON.stringify(marksFile)}, JSON.stringify({ start, exit: performance.now() })));
`);

let runs = 0;
function timed(command, args) {
  const dataDir = path.join(tmp, `data${runs++}`);
  const t0 = process.hrtime.bigint();
  const r = spawnSync(command, [...args, '--data-dir', dataDir], { stdio: ['ignore', 'ignore', 'pipe'] });
  const ms = Number(process.hrtime.bigint() - t0) / 1e6;
  if (r.status !== 0) {
    console.error(`node-phases: ${command} ${args.join(' ')} failed:\n${r.stderr}`);
    process.exit(1);
  }
  fs.rmSync(dataDir, { recursive: true, force: true });
  return ms;
}
const run = (n) => ['--headless', '--autoplay', '--levels', String(n), '--events'];
function native(n) {
  return timed(nativeRunner, run(n));
}
function web(n) {
  const wall = timed(process.execPath, ['--no-experimental-fetch', '-r', preload, webRunner, ...run(n)]);
  const marks = JSON.parse(fs.readFileSync(marksFile, 'utf8'));
  return { wall, start: marks.start, exit: marks.exit };
}
// The module compiled on its own, as the runner's start does it (node's default tiers).
function compile() {
  const script = `const b = require('fs').readFileSync(${JSON.stringify(webRunner.replace(/\.js$/, '.wasm'))});
const t = process.hrtime.bigint(); new WebAssembly.Module(b); console.log(Number(process.hrtime.bigint() - t) / 1e6);`;
  return Number(spawnSync(process.execPath, ['-e', script], { encoding: 'utf8' }).stdout);
}

const samples = {};
const add = (k, v) => (samples[k] = samples[k] || []).push(v);
for (let r = 0; r < rounds; r++) {
  const n0 = native(0), nl = native(levels);
  const w0 = web(0), wl = web(levels);
  const c = compile();
  add('native start', n0);
  add('native levels', nl - n0);
  add('native total', nl);
  add('node start', wl.start);
  add('compile', c);
  add('game start', w0.exit - w0.start - c);
  add('node levels', wl.exit - w0.exit);
  add('exit', wl.wall - wl.exit);
  add('node total', wl.wall);
}
fs.rmSync(tmp, { recursive: true, force: true });
const median = (k) => {
  const v = [...samples[k]].sort((a, b) => a - b);
  return v[Math.floor((v.length - 1) / 2)];
};
const f = (v) => (v === undefined ? '' : `${v.toFixed(0)} ms`);
const rows = [
  ['node starts (to the runner\'s script)', undefined, median('node start')],
  ['WebAssembly compiled', undefined, median('compile')],
  ['game start (instantiation, store, data files, first scene)', median('native start'), median('game start')],
  [`${levels} levels`, median('native levels'), median('node levels')],
  ['exit (after the exit event)', undefined, median('exit')],
  ['whole run', median('native total'), median('node total')],
];
console.log(`phases of --headless --autoplay --levels ${levels}, median of ${rounds} interleaved rounds:`);
console.log(`${'phase'.padEnd(62)}${'native'.padStart(10)}${'node'.padStart(10)}${'node / native'.padStart(15)}`);
for (const [name, a, b] of rows)
  console.log(`${name.padEnd(62)}${f(a).padStart(10)}${f(b).padStart(10)}${(a ? (b / a).toFixed(2) : '').padStart(15)}`);
