// The page's half of the game (the other half is vantage-web.js, compiled from C++): arguments, the
// data folder's copy in the browser's storage, sound, vibration, text, the page's metrics, offline use.
'use strict';
(function () {
  const TEXTS = @PAGE_TEXTS@;
  const status = document.getElementById('status');
  const start = document.getElementById('start');
  const insets = document.getElementById('insets');

  // ---- Sound: Web Audio, made on the first gesture (browsers allow sound only after one) ----
  // A browser may start the context suspended, or suspend it in the background: every gesture and every
  // return to the page asks it to run again until it does.
  const RATE = 44100;
  let audio = null;
  let nextTime = 0;
  function startAudio() {
    if (!audio) {
      const Context = window.AudioContext || window.webkitAudioContext;
      if (!Context) return;
      try {
        audio = new Context({ sampleRate: RATE });
      } catch (e) {
        audio = new Context();
      }
    }
    if (audio.state !== 'running' && audio.state !== 'closed')
      audio.resume().catch(function () {}); // refused without a gesture: the next one tries again
  }

  // ---- The data folder: copied to IndexedDB after each save; a copy asked for during one follows it ----
  let syncing = false, pending = false, syncs = 0;
  function syncData(fs) {
    if (syncing) { pending = true; return; }
    syncing = true;
    fs.syncfs(false, function (error) {
      syncing = false;
      if (error) console.error('vantage: the saved data could not be stored in the browser (' + error + ')');
      else ++syncs;
      if (pending) { pending = false; syncData(fs); }
    });
  }

  // ---- The page's arguments: ?autoplay&levels=3 or #autoplay&levels=3 ----
  // Only the game's documented arguments are read; anything else in the address (a chat app's
  // utm_source, a social network's fbclid) is left alone with a note on the console, as is an argument
  // with a value the game would refuse.
  const DEFAULT_DPR = 2;
  const COUNT = /^[0-9]{1,15}$/;
  const ARGUMENTS = {
    autoplay: null, events: null, headless: null, quiet: null,
    levels: COUNT, frames: COUNT, seed: /^[0-9]{1,19}$/,
    level: function (v) { return COUNT.test(v) && +v >= 1 && +v <= 1000000; },
    language: function (v) { return Object.prototype.hasOwnProperty.call(TEXTS['page.loading'], v); },
    fps: function (v) { return /^[0-9]{1,5}(\.[0-9]+)?$/.test(v) && +v >= 10 && +v <= 10000; },
    open: /^(play|pause|settings|about|levels|complete)$/,
  };
  const PAGE_ARGUMENTS = { dpr: function (v) { return /^[0-9](\.[0-9]+)?$/.test(v) && +v >= 0.5 ? +v : null; } };
  function readArguments() {
    const out = { game: [], page: {}, ignored: [] };
    const seen = {};
    const sources = [window.location.search, window.location.hash.replace(/^#/, '')];
    for (const source of sources) {
      new URLSearchParams(source).forEach(function (value, key) {
        if (Object.prototype.hasOwnProperty.call(PAGE_ARGUMENTS, key)) {
          const v = PAGE_ARGUMENTS[key](value);
          if (v === null) out.ignored.push(key + '=' + value);
          else out.page[key] = v;
          return;
        }
        if (!Object.prototype.hasOwnProperty.call(ARGUMENTS, key) || seen[key]) {
          out.ignored.push(value === '' ? key : key + '=' + value);
          return;
        }
        const check = ARGUMENTS[key];
        const ok = check === null ? value === '' : typeof check === 'function' ? check(value) : check.test(value);
        if (!ok) {
          out.ignored.push(key + '=' + value);
          return;
        }
        seen[key] = true;
        out.game.push('--' + key);
        if (check !== null) out.game.push(value);
      });
    }
    if (out.ignored.length)
      console.info('vantage: not arguments of the game, ignored: ' + out.ignored.join(', ') +
                   ' (the game reads ' + Object.keys(ARGUMENTS).concat(Object.keys(PAGE_ARGUMENTS)).join(', ') + ')');
    return out;
  }
  const args = readArguments();

  // ---- The page's words, in the game's language ----
  // The game tells the page its language (setLanguage) and the page keeps it for the next visit's first
  // words; until then: the language asked for in the address, else the first of the browser's that the
  // game ships, else English.
  function pickLanguage() {
    const shipped = function (code) { return Object.prototype.hasOwnProperty.call(TEXTS['page.loading'], code); };
    const asked = args.game.indexOf('--language');
    if (asked >= 0) return args.game[asked + 1];
    try {
      const kept = window.localStorage.getItem('vantage.language');
      if (kept && shipped(kept)) return kept;
    } catch (e) { /* storage may be off */ }
    for (const tag of navigator.languages || [navigator.language || '']) {
      const code = String(tag).split(/[-_]/)[0].toLowerCase();
      if (shipped(code)) return code;
    }
    return 'en';
  }
  let language = pickLanguage();
  function words(key) { return TEXTS[key][language] || TEXTS[key].en; }
  function showWords() {
    document.documentElement.lang = language;
    document.querySelectorAll('[data-text]').forEach(function (e) { e.textContent = words(e.dataset.text); });
    document.querySelectorAll('[data-label]').forEach(function (e) { e.setAttribute('aria-label', words(e.dataset.label)); });
    if (page && page.state === 'failed') status.textContent = words('page.stopped');
  }

  let touched = false;
  let wakeLock = null, wantAwake = false;
  const textCanvas = document.createElement('canvas');
  const text = textCanvas.getContext('2d', { willReadFrequently: true });

  const page = {
    // The browser's languages, most preferred first, one a line (the game picks among them).
    preferredLanguages: function () { return (navigator.languages || [navigator.language || '']).join('\n'); },
    // The game's language, kept for the page's first words on the next visit (not one the address asked
    // for: that is for this visit only, as in the game).
    setLanguage: function (code) {
      if (!Object.prototype.hasOwnProperty.call(TEXTS['page.loading'], code)) return;
      language = code;
      if (args.game.indexOf('--language') < 0)
        try { window.localStorage.setItem('vantage.language', code); } catch (e) { /* storage may be off */ }
      showWords();
    },
    language: function () { return language; },
    frames: 0,
    soundBuffers: 0, // buffers of the game's sound handed to Web Audio
    state: 'loading',
    exitCode: null,
    syncIdle: function () { return !syncing && !pending; },
    syncCount: function () { return syncs; },
    // What the game shows (screen, buttons, texts, the puzzle's view and target), for tests.
    probe: function () {
      if (page.frames === 0) return null; // the game is still loading
      return JSON.parse(Module.UTF8ToString(Module._vantage_probe()));
    },

    // The game's arguments, one a line ("--autoplay\n--levels\n3"); see readArguments.
    argumentsText: function () { return args.game.join('\n'); },
    // What the page's address asked of the page itself (dpr) and what it ignored.
    arguments: function () { return { page: args.page, ignored: args.ignored }; },
    syncData: syncData,
    queueSound: function (frames) {
      if (!audio || audio.state !== 'running') return;
      const count = frames.length >> 1;
      if (count === 0) return;
      const now = audio.currentTime;
      if (nextTime < now + 0.02) nextTime = now + 0.05;
      if (nextTime > now + 0.25) return; // keep sound close to the game: drop what would lag
      const buffer = audio.createBuffer(2, count, RATE);
      const left = buffer.getChannelData(0), right = buffer.getChannelData(1);
      for (let i = 0; i < count; ++i) {
        left[i] = Math.max(-1, Math.min(1, frames[2 * i]));
        right[i] = Math.max(-1, Math.min(1, frames[2 * i + 1]));
      }
      const source = audio.createBufferSource();
      source.buffer = buffer;
      source.connect(audio.destination);
      source.start(nextTime);
      nextTime += count / RATE;
      ++page.soundBuffers;
    },
    // The browser's reduced-motion preference: the game's reduce-motion setting starts from it.
    reducedMotion: function () {
      return !!(window.matchMedia && window.matchMedia('(prefers-reduced-motion: reduce)').matches);
    },
    // Fullscreen where the browser allows it (not on every phone). The game asks from its frame, a few
    // milliseconds after the tap: within the tap's user activation.
    canFullscreen: function () {
      return !!(document.fullscreenEnabled && document.documentElement.requestFullscreen);
    },
    isFullscreen: function () { return !!document.fullscreenElement; },
    setFullscreen: function (on) {
      if (on && !document.fullscreenElement && document.documentElement.requestFullscreen)
        document.documentElement.requestFullscreen().catch(function () {});
      else if (!on && document.fullscreenElement && document.exitFullscreen)
        document.exitFullscreen().catch(function () {});
    },
    // The screen stays awake while a level is played, where the browser offers a wake lock; the lock
    // goes when the page is hidden, so it is asked for again when the page comes back.
    keepAwake: function (on) {
      wantAwake = on;
      if (!('wakeLock' in navigator)) return;
      if (!on) {
        if (wakeLock) wakeLock.release().catch(function () {});
        wakeLock = null;
        return;
      }
      if (wakeLock || document.visibilityState !== 'visible') return;
      navigator.wakeLock.request('screen').then(function (lock) {
        if (!wantAwake) { lock.release().catch(function () {}); return; }
        wakeLock = lock;
        lock.addEventListener('release', function () { if (wakeLock === lock) wakeLock = null; });
      }).catch(function () {});
    },
    awake: function () { return !!wakeLock; },
    canVibrate: function () { return typeof navigator.vibrate === 'function'; },
    vibrate: function (ms) { if (touched && typeof navigator.vibrate === 'function') navigator.vibrate(ms); },
    // The canvas draws at the device's pixel ratio up to `dpr` (2 unless the address says otherwise): a
    // third pixel per CSS pixel costs 2.25 times the second and is not seen at arm's length.
    metrics: function () {
      const style = getComputedStyle(insets);
      return {
        width: window.innerWidth, height: window.innerHeight,
        ratio: Math.min(window.devicePixelRatio || 1, args.page.dpr || DEFAULT_DPR),
        top: parseFloat(style.paddingTop) || 0, right: parseFloat(style.paddingRight) || 0,
        bottom: parseFloat(style.paddingBottom) || 0, left: parseFloat(style.paddingLeft) || 0,
      };
    },
    // White text on transparent, as tall as the font's line, for a texture.
    renderText: function (value, size) {
      const font = size + 'px sans-serif';
      text.font = font;
      const width = Math.max(1, Math.ceil(text.measureText(value).width) + 2);
      const height = Math.max(1, Math.ceil(size * 1.2));
      textCanvas.width = width;
      textCanvas.height = height;
      text.font = font;
      text.textBaseline = 'middle';
      text.fillStyle = '#fff';
      text.clearRect(0, 0, width, height);
      text.fillText(value, 1, height / 2);
      return { width: width, height: height, data: text.getImageData(0, 0, width, height).data };
    },
    reportState: function (state, code) {
      if (state === 'frame') {
        page.frames = code;
        if (page.state === 'loading') {
          page.state = 'running';
          start.hidden = true;
          registerWorker();
        }
        return;
      }
      page.state = state;
      page.exitCode = code;
      if (state === 'failed') { status.textContent = words('page.stopped'); start.hidden = false; }
    },
  };
  window.VantagePage = page;
  showWords();

  // Every gesture: the ones that count as a user's activation differ between browsers (a touch's end,
  // not its start, in chromium), so all of them ask.
  function gesture() { touched = true; startAudio(); }
  ['touchstart', 'touchend', 'pointerdown', 'pointerup', 'mousedown', 'keydown', 'click'].forEach(function (type) {
    window.addEventListener(type, gesture, { capture: true, passive: true });
  });
  document.addEventListener('visibilitychange', function () {
    if (!document.hidden && audio) startAudio();
    if (!document.hidden && wantAwake) page.keepAwake(true);
  });

  // The game's module: the canvas, and printing (errors stay errors, the log's warnings are warnings).
  window.Module = {
    canvas: document.getElementById('canvas'),
    print: function (line) { console.log(line); },
    printErr: function (line) {
      if (/^vantage:|^\[error\]/.test(line)) console.error(line);
      else if (/^\[warning\]/.test(line)) console.warn(line);
      else console.log(line);
    },
    setStatus: function () {},
  };

  // ---- Loading: the painted start first, then the game's three files at once ----
  // The page is drawn (the start screen's colours and title) before anything large is asked for. Then
  // the WebAssembly is compiled while it downloads, on a worker (the page's thread stays free), the
  // packed assets arrive beside it, and the game's script runs once they are there. The worker also
  // makes the first WebGL context of the page's process, which waits for the GPU to start (half a
  // second and more on a cold browser): the game's own context, made after it, comes at once.
  const FILES = { wasm: 'vantage-web.wasm', data: 'vantage-web.data', script: 'vantage-web.js' };
  const WORKER = [
    "'use strict';",
    'self.onmessage = function (event) {',
    '  const url = event.data;',
    '  fetch(url, { credentials: "same-origin" }).then(function (response) {',
    '    if (!response.ok) throw new Error(url + ": " + response.status + " " + response.statusText);',
    '    const type = response.headers.get("Content-Type") || "";',
    // Compiled as it downloads where the server names the type (browsers insist on it), else at the end.
    '    return WebAssembly.compileStreaming && /^application\\/wasm\\b/i.test(type)',
    '      ? WebAssembly.compileStreaming(response)',
    '      : response.arrayBuffer().then(function (bytes) { return WebAssembly.compile(bytes); });',
    '  }).then(function (module) { postMessage({ module: module }); },',
    '          function (error) { postMessage({ error: String(error) }); }).then(done);',
    '  setTimeout(function () {',
    '    try {',
    '      const gl = typeof OffscreenCanvas === "function" && new OffscreenCanvas(1, 1).getContext("webgl");',
    '      const lose = gl && gl.getExtension("WEBGL_lose_context");',
    '      if (lose) lose.loseContext();',
    '    } catch (e) { /* no WebGL here: the page finds out itself */ }',
    '    postMessage({ gpu: true });',
    '    done();',
    '  }, 0);',
    '};',
    // Both told: the worker ends itself (the page waits for nothing).
    'let left = 2;',
    'function done() { if (--left === 0) self.close(); }',
  ].join('\n');
  function mark(name) { if (window.performance && performance.mark) performance.mark('vantage:' + name); }
  function load() {
    mark('load');
    const here = function (name) { return new URL(name, window.location.href).href; };
    // The compiled module (from the worker, else compiled here) and the warm GPU: each a promise.
    let compiled, warm;
    try {
      const worker = new Worker(URL.createObjectURL(new Blob([WORKER], { type: 'text/javascript' })));
      let gotModule, failedModule, gotGpu;
      compiled = new Promise(function (resolve, reject) { gotModule = resolve; failedModule = reject; });
      warm = new Promise(function (resolve) { gotGpu = resolve; });
      worker.onmessage = function (event) {
        if (event.data.gpu) { mark('gpu'); gotGpu(); }
        if (event.data.module) { mark('compiled'); gotModule(event.data.module); }
        if (event.data.error) failedModule(new Error(event.data.error));
      };
      worker.onerror = function (event) {
        event.preventDefault();
        failedModule(new Error('the loading worker failed (' + (event.message || 'no message') + ')'));
        gotGpu();
      };
      worker.postMessage(here(FILES.wasm));
    } catch (e) {
      compiled = null; // no workers from here: emscripten compiles it itself
      warm = Promise.resolve();
    }
    if (compiled) {
      Module.instantiateWasm = function (imports, receive) {
        compiled.then(function (module) {
          return WebAssembly.instantiate(module, imports).then(function (instance) { receive(instance, module); });
        }).catch(function (error) {
          // Compiled here instead (the worker's copy came from the same download: nothing is fetched twice
          // unless the download itself failed).
          console.warn('vantage: ' + error.message + '; compiling the game on the page');
          WebAssembly.instantiateStreaming(fetch(here(FILES.wasm), { credentials: 'same-origin' }), imports)
            .then(function (r) { receive(r.instance, r.module); })
            .catch(function (e) { Module.printErr('vantage: the game cannot be loaded (' + e + ')'); page.reportState('failed', 1); });
        });
        return {};
      };
    }
    Module.preRun = Module.preRun || [];
    Module.preRun.push(function () {
      Module.addRunDependency('vantage-gpu');
      warm.then(function () { Module.removeRunDependency('vantage-gpu'); });
    });
    // The packed assets, fetched beside the WebAssembly; the script is asked for at once (the browser
    // keeps it) and run when they are here, so that it finds them and asks for nothing again.
    let packed = null;
    Module.getPreloadedPackage = function (name) {
      const data = name === FILES.data ? packed : null;
      packed = null;
      return data;
    };
    const hint = document.createElement('link');
    hint.rel = 'preload';
    hint.as = 'script';
    hint.href = FILES.script;
    document.head.appendChild(hint);
    const runScript = function () {
      mark('data');
      const script = document.createElement('script');
      script.src = FILES.script;
      script.async = true;
      document.body.appendChild(script);
    };
    fetch(here(FILES.data), { credentials: 'same-origin' }).then(function (response) {
      if (!response.ok) throw new Error(response.status + ' ' + response.statusText);
      return response.arrayBuffer();
    }).then(function (bytes) { packed = bytes; }, function (error) {
      console.warn('vantage: the packed assets could not be fetched (' + error + '); the game asks again');
    }).then(runScript);
  }
  // Once the painted start is on the screen (the browser's first contentful paint, which it reports
  // when the frame is shown), else after its first frame where paints are not reported; a hidden page
  // (opened in the background) paints nothing until it is shown, so it loads at once.
  let loading = false;
  function loadOnce() {
    if (loading) return;
    loading = true;
    load();
  }
  const paints = window.PerformanceObserver && PerformanceObserver.supportedEntryTypes &&
                 PerformanceObserver.supportedEntryTypes.indexOf('paint') >= 0;
  if (paints && !document.hidden) {
    new PerformanceObserver(function (list, observer) {
      if (list.getEntries().some(function (e) { return e.name === 'first-contentful-paint'; })) {
        observer.disconnect();
        setTimeout(loadOnce, 0);
      }
    }).observe({ type: 'paint', buffered: true });
    setTimeout(loadOnce, 1000); // whatever happens to the paint's report
  } else {
    requestAnimationFrame(function () { setTimeout(loadOnce, 0); });
    if (document.hidden) loadOnce();
  }

  // ---- Offline and updates: the service worker keeps the game's files ----
  // It is registered once the game runs, when the browser holds every file: the worker takes its copy
  // from there and a first visit downloads nothing twice. A new version of the site installs itself
  // beside the running one; the page offers a restart into it on the start screen or between levels
  // (never mid-level; the game stores the level reached as each level completes), and reloads once the
  // copy of the data folder in the browser's storage is done.
  const update = document.getElementById('update');
  let registration = null, restarting = false;
  function waiting() { return registration && registration.waiting && navigator.serviceWorker.controller; }
  function goodMoment() {
    const p = page.probe();
    return p !== null && (p.screen === 'start' || p.screen === 'complete');
  }
  function offerUpdate() {
    if (restarting) return;
    update.hidden = !(waiting() && page.state === 'running' && goodMoment());
  }
  function restart() {
    if (restarting || !waiting()) return;
    restarting = true;
    update.hidden = true;
    const worker = registration.waiting;
    navigator.serviceWorker.addEventListener('controllerchange', function reload() {
      (function whenStored() {
        if (page.syncIdle()) window.location.reload();
        else setTimeout(whenStored, 50);
      })();
    });
    worker.postMessage('activate');
  }
  document.getElementById('restart').addEventListener('click', restart);
  function registerWorker() {
    if (!('serviceWorker' in navigator) || registration ||
        !(location.protocol === 'https:' || location.hostname === '127.0.0.1' || location.hostname === 'localhost'))
      return;
    navigator.serviceWorker.register('sw.js').then(function (r) {
      registration = r;
      page.worker = r;
      setInterval(offerUpdate, 500);
      // A page left open looks for a new version when it comes back and every half hour.
      document.addEventListener('visibilitychange', function () { if (!document.hidden) r.update().catch(function () {}); });
      setInterval(function () { r.update().catch(function () {}); }, 30 * 60 * 1000);
    }).catch(function (e) {
      console.warn('vantage: no offline copy (' + e + ')');
    });
  }
  // ---- A phone held sideways is asked to be turned (a tablet or a computer plays in any shape) ----
  const turn = document.getElementById('turn');
  const coarse = window.matchMedia('(pointer: coarse)');
  function checkShape() {
    const phone = coarse.matches && Math.min(window.innerWidth, window.innerHeight) <= 500;
    turn.hidden = !(phone && window.innerWidth > window.innerHeight);
  }
  window.addEventListener('resize', checkShape);
  checkShape();

  page.label = '@LABEL@';
  page.updateOffered = function () { return !update.hidden; };
  page.audioState = function () { return audio ? audio.state : 'none'; };
  page.audioContext = function () { return audio; };
})();
