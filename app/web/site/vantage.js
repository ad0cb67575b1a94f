// The page's half of the game (the other half is vantage-web.js, compiled from C++): arguments, the
// data folder's copy in the browser's storage, sound, vibration, text, the page's metrics, offline use.
'use strict';
(function () {
  const status = document.getElementById('status');
  const insets = document.getElementById('insets');

  // ---- Sound: Web Audio, started on the first touch (browsers allow it only then) ----
  const RATE = 44100;
  let audio = null;
  let nextTime = 0;
  function startAudio() {
    if (audio) return;
    const Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return;
    try {
      audio = new Context({ sampleRate: RATE });
    } catch (e) {
      audio = new Context();
    }
    if (audio.state === 'suspended') audio.resume();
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

  let touched = false;
  const textCanvas = document.createElement('canvas');
  const text = textCanvas.getContext('2d', { willReadFrequently: true });

  const page = {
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

    // ?autoplay&levels=3 -> "--autoplay\n--levels\n3"
    argumentsText: function () {
      const out = [];
      new URLSearchParams(window.location.search).forEach(function (value, key) {
        out.push('--' + key);
        if (value !== '') out.push(value);
      });
      return out.join('\n');
    },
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
    canVibrate: function () { return typeof navigator.vibrate === 'function'; },
    vibrate: function (ms) { if (touched && typeof navigator.vibrate === 'function') navigator.vibrate(ms); },
    metrics: function () {
      const style = getComputedStyle(insets);
      return {
        width: window.innerWidth, height: window.innerHeight, ratio: window.devicePixelRatio || 1,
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
        if (page.state === 'loading') { page.state = 'running'; status.style.display = 'none'; }
        return;
      }
      page.state = state;
      page.exitCode = code;
      if (state === 'failed') { status.textContent = 'The game stopped.'; status.style.display = ''; }
    },
  };
  window.VantagePage = page;

  function firstTouch() { touched = true; startAudio(); }
  ['touchstart', 'mousedown', 'keydown'].forEach(function (type) {
    window.addEventListener(type, firstTouch, { capture: true, passive: true });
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

  // Offline: the service worker keeps the game's files.
  if ('serviceWorker' in navigator && (location.protocol === 'https:' || location.hostname === '127.0.0.1' ||
                                       location.hostname === 'localhost')) {
    navigator.serviceWorker.register('sw.js').catch(function (e) {
      console.warn('vantage: no offline copy (' + e + ')');
    });
  }
})();
