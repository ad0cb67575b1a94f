// The page's start on the main thread, from a chromium trace: every task of the renderer's main thread
// longer than a threshold, from the navigation until the start screen has run for a while, with what
// ran inside it (scripts and their functions, WebAssembly compilation, layout, paint, the game's frames)
// and the page's own timing marks. Lighthouse (mobile) counts a task as blocking when, four times
// slower, it runs over 50 ms: the "x4" column. The trace is written to OUT/start-trace.json.
// Usage: node bench/web/trace.js [OUT] [--threshold MS] [--disable-gpu] [--seconds S] [--visit N]
//   --threshold MS  tasks of at least MS real milliseconds are listed (12.5 by default: 50 ms at x4)
//   --disable-gpu   composite on the CPU (the page's tests' mode) rather than through the software GL
//   --seconds S     how long the page runs after its start screen is up (2 by default)
//   --visit N       the Nth visit on the same profile (1 by default: a first visit; 2: the offline copy)
//   --site DIR      another build's site (build-web/site by default)
//   --profile       also sample the main thread's stacks and list, for each long task, the functions it
//                   spent the most time in (with a build linked with --profiling-funcs, the game's own)
'use strict';
const fs = require('fs');
const path = require('path');
const w = require('../../tests/web/browser');

const CATEGORIES = ['*', 'disabled-by-default-v8.gc', 'disabled-by-default-v8.wasm.detailed', 'devtools.timeline', 'disabled-by-default-devtools.timeline', 'v8', 'v8.execute',
                    'disabled-by-default-v8.compile', 'blink.user_timing', 'toplevel', 'loading', 'blink'];

// What a task did, as one line: its largest parts by time (children of the task, nested ones named
// by what they are).
function describe(task, events) {
  const inside = events.filter((e) => e.ts >= task.ts && e.ts + (e.dur || 0) <= task.ts + task.dur && e !== task && e.dur);
  const parts = new Map();
  for (const e of inside) {
    let name = e.name;
    const d = e.args && e.args.data;
    if (e.name === 'FunctionCall' && d) name = 'call ' + (d.functionName || '(anonymous)') + ' ' + (d.url || '').replace(/^.*\//, '');
    else if (e.name === 'EvaluateScript' && d) name = 'evaluate ' + (d.url || '').replace(/^.*\//, '');
    else if (e.name === 'TimerFire' || e.name === 'FireAnimationFrame' || e.name === 'XHRLoad' || e.name === 'EventDispatch')
      name = e.name + (d && d.type ? ' ' + d.type : '');
    else if (!/wasm|Wasm|Compile|compile|Layout|Paint|ParseHTML|GC|Parse|UpdateLayer|Commit|RunMicrotasks|Decode/.test(e.name))
      continue;
    parts.set(name, (parts.get(name) || 0) + e.dur / 1000);
  }
  if (parts.size === 0) // nothing the page ran: name the largest events inside
    for (const e of inside) parts.set(e.name, Math.max(parts.get(e.name) || 0, e.dur / 1000));
  return Array.from(parts.entries()).sort((a, b) => b[1] - a[1]).slice(0, 5)
    .map(([n, t]) => `${n} ${t.toFixed(1)}`).join('; ');
}

// The sampled stacks of the page's main thread: for each long task, the functions with the most time
// inside them (a function counted once per sample however deep it recurs).
function profileTasks(events, pid, tid, long, origin) {
  // The main thread's own profile (the service worker's thread is sampled in the same process).
  const profiles = new Map(events.filter((e) => e.pid === pid && e.tid === tid && e.name === 'Profile')
    .map((e) => [e.id, { time: e.args.data.startTime, nodes: new Map() }]));
  const samples = [];
  for (const e of events) {
    const profile = e.name === 'ProfileChunk' && e.pid === pid && profiles.get(e.id);
    if (!profile || !e.args || !e.args.data) continue;
    const d = e.args.data;
    const p = d.cpuProfile || {};
    for (const n of p.nodes || []) profile.nodes.set(n.id, n);
    const ids = p.samples || [];
    const deltas = d.timeDeltas || [];
    for (let i = 0; i < ids.length; ++i) {
      profile.time += deltas[i] || 0;
      samples.push({ ts: profile.time, id: ids[i], nodes: profile.nodes });
    }
  }
  if (!samples.length) {
    console.log('no stack samples in the trace');
    return;
  }
  // C++ names without their parameters and template arguments.
  const name = function (n) {
    let f = n.callFrame.functionName || '(anonymous)';
    for (let i = 0; i < 8 && /<[^<>]*>/.test(f); ++i) f = f.replace(/<[^<>]*>/g, '');
    return f.replace(/\(.*\)( const)?$/, '()').replace(/std::__2::/g, 'std::');
  };
  for (const task of long) {
    const inside = samples.filter((s) => s.ts >= task.ts && s.ts < task.ts + task.dur);
    const counts = new Map();
    for (const s of inside) {
      const seen = new Set();
      for (let n = s.nodes.get(s.id); n; n = s.nodes.get(n.parent)) {
        const f = name(n);
        if (seen.has(f)) continue;
        seen.add(f);
        counts.set(f, (counts.get(f) || 0) + 1);
      }
    }
    const top = Array.from(counts.entries()).filter(([f]) => !/^\((root|program|anonymous)\)$/.test(f))
      .sort((a, b) => b[1] - a[1]).slice(0, 25);
    console.log(`task at ${((task.ts - origin) / 1000).toFixed(0)} ms (${(task.dur / 1000).toFixed(0)} ms, ${inside.length} samples): ` +
                top.map(([f, c]) => `${f} ${Math.round((100 * c) / Math.max(1, inside.length))}%`).join(', '));
  }
}

(async function () {
  const { argv, flag, value } = require('./args')(process.argv.slice(2));
  const threshold = Number(value('--threshold', '12.5'));
  const seconds = Number(value('--seconds', '2'));
  const visits = Number(value('--visit', '1'));
  const cpu = flag('--disable-gpu');
  const sampling = flag('--profile');
  const site = value('--site', null);
  const out = path.resolve(argv[0] || path.join(w.BUILD, 'shots'));
  fs.mkdirSync(out, { recursive: true });
  const profile = w.tempProfile('trace');
  const server = await w.serve(site ? { site: path.resolve(site) } : {});
  // Composited through the software GL (as Lighthouse's browser), or on the CPU (the tests' browser).
  const chrome = await w.launch(profile, [], { gpu: !cpu });
  try {
    for (let visit = 1; visit <= visits; ++visit) {
      const page = await w.phonePage(chrome, []);
      const last = visit === visits;
      if (last) await page.tracing.start({ path: path.join(out, 'start-trace.json'), categories: CATEGORIES.concat(sampling ? ['disabled-by-default-v8.cpu_profiler'] : []) });
      await page.goto(server.url, { waitUntil: 'load' });
      await w.waitForScreen(page, 'start', 60);
      await w.sleep(seconds * 1000);
      if (!last) {
        await w.waitFor('the offline copy', 60, () => page.evaluate(() => !!navigator.serviceWorker.controller));
        await page.close();
        continue;
      }
      await page.tracing.stop();
      await page.close();
    }
  } finally {
    await chrome.close().catch(() => {});
    await server.stop();
    fs.rmSync(profile, { recursive: true, force: true });
  }
  const trace = JSON.parse(fs.readFileSync(path.join(out, 'start-trace.json'), 'utf8'));
  const events = trace.traceEvents || trace;
  // The page's renderer: the process whose main thread ran the navigation's document.
  const names = events.filter((e) => e.name === 'thread_name' && e.args && e.args.name === 'CrRendererMain');
  const tasksOf = (t) => events.filter((e) => e.pid === t.pid && e.tid === t.tid && e.ph === 'X' &&
                                                (e.name === 'RunTask' || e.name === 'ThreadControllerImpl::RunTask'));
  const ranGame = (t) => events.some((e) => e.pid === t.pid && e.tid === t.tid && e.name === 'EvaluateScript' &&
                                             /vantage-web\.js/.test((e.args && e.args.data && e.args.data.url) || ''));
  const main = names.filter(ranGame).map((t) => ({ t: t, tasks: tasksOf(t) }))[0];
  if (!main) throw new Error('no renderer in the trace ran vantage-web.js');
  const own = events.filter((e) => e.pid === main.t.pid && e.tid === main.t.tid);
  const navigation = own.filter((e) => e.name === 'navigationStart' && e.args && e.args.data &&
                                       /^http/.test(e.args.data.documentLoaderURL || '')).pop();
  const origin = navigation ? navigation.ts : Math.min(...main.tasks.map((e) => e.ts));
  const marks = own.filter((e) => e.cat && e.cat.includes('blink.user_timing') && (e.ph === 'R' || e.ph === 'I' || e.ph === 'n' || e.ph === 'b'))
    .filter((e) => /^vantage/.test(e.name));
  // A task inside another (the scheduler's and the thread's own wrapper) is the same task.
  main.tasks.sort((a, b) => a.ts - b.ts || b.dur - a.dur);
  let end = -Infinity;
  main.tasks = main.tasks.filter(function (e) {
    if (e.ts < end) return false;
    end = e.ts + e.dur;
    return true;
  });
  const long = main.tasks.filter((e) => e.dur / 1000 >= threshold && e.ts >= origin).sort((a, b) => a.ts - b.ts);
  const all = main.tasks.filter((e) => e.ts >= origin);
  const blocking = all.reduce((s, e) => s + Math.max(0, (e.dur / 1000) * 4 - 50), 0);
  console.log(`main-thread tasks from the navigation: ${all.length}, of ${threshold} ms or more: ${long.length}; ` +
              `blocking time at x4 (sum of x4 - 50 ms): ${blocking.toFixed(0)} ms${cpu ? ' (--disable-gpu)' : ''}`);
  console.log('    start    real      x4  inside (ms)');
  for (const e of long)
    console.log(`${((e.ts - origin) / 1000).toFixed(0).padStart(8)} ${(e.dur / 1000).toFixed(1).padStart(7)} ${(e.dur / 250).toFixed(0).padStart(7)}  ${describe(e, own)}`);
  if (sampling) profileTasks(events, main.t.pid, main.t.tid, long, origin);
  const seen = new Set();
  const listed = marks.filter((m) => !seen.has(m.name) && seen.add(m.name));
  if (listed.length)
    console.log('marks: ' + listed.map((m) => `${m.name} ${((m.ts - origin) / 1000).toFixed(0)}`).join(', '));
})().catch(function (e) {
  console.error(e);
  process.exitCode = 1;
});
