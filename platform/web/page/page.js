'use strict';
// The page around the programs: the picker, the canvas, the keyboard, the
// sound, the terminal and the request files. One run at a time; each run is a
// fresh instance of the module (createPcModule, from programs.js), so that it
// starts on a fresh machine. window.pcState tells tests and visitors how the
// run stands.

const storageKey = 'thornvex.requests';
const $ = (id) => document.getElementById(id);
const canvas = $('canvas');
const context2d = canvas.getContext('2d');
let run = null;

window.pcState = null;

// The page as one file (thornvex-release.html) carries the WebAssembly in a
// data block, base64; the page served as files fetches programs.wasm, which
// a browser refuses to a page opened from the disk.
const inlineWasm = $('programs-wasm');
const cannotLoad = !inlineWasm && location.protocol === 'file:';
let wasmBinary = null;

function programsBinary() {
  if (!wasmBinary) {
    const text = atob(inlineWasm.textContent.trim());
    wasmBinary = new Uint8Array(text.length);
    for (let i = 0; i < text.length; ++i) wasmBinary[i] = text.charCodeAt(i);
  }
  return wasmBinary;
}

// Opened from the disk as files: say how to open it instead, with this
// folder's own path in the command.
function showFromDisk() {
  // file:///C:/dir/index.html is C:/dir on Windows.
  const folder = decodeURIComponent(location.pathname.replace(/\/[^/]*$/, '')).replace(/^\/([A-Za-z]:)/, '$1') || '/';
  $('servecommand').textContent = `python3 -m http.server -d '${folder.replaceAll("'", "'\\''")}'`;
  $('fromdisk').hidden = false;
}

// The sound output: Web Audio at the player's own rate, fed on the page's
// thread. Browsers keep it suspended until the visitor's first gesture.
class Sound {
  constructor(io) {
    this.io = io;
    this.context = null;
  }

  open(rate) {
    try {
      this.context = new AudioContext({ sampleRate: rate });
    } catch (error) {
      return false;
    }
    const processor = this.context.createScriptProcessor(1024, 0, 1);
    processor.onaudioprocess = (event) => this.fill(event.outputBuffer.getChannelData(0));
    this.analyser = this.context.createAnalyser();
    processor.connect(this.analyser);
    this.analyser.connect(this.context.destination);
    this.processor = processor;
    return true;
  }

  fill(out) {
    const module = this.io.module;
    const at = module && !this.io.disposed ? module._web_audio_render(out.length) : 0;
    if (!at) {
      out.fill(0);
      return;
    }
    const samples = module.HEAPU8;
    let peak = this.io.state.audioPeak;
    for (let i = 0; i < out.length; ++i) {
      const s = samples[at + i] - 128;
      out[i] = s / 128;
      if (Math.abs(s) > peak) peak = Math.abs(s);
    }
    this.io.state.audioPeak = peak;
    this.io.state.audioSamples += out.length;
  }

  running() {
    return this.context !== null && this.context.state === 'running';
  }

  resume() {
    if (this.context && this.context.state === 'suspended') this.context.resume();
  }

  close() {
    if (!this.context) return;
    this.processor.onaudioprocess = null;
    this.context.close();
    this.context = null;
  }

  // The loudest sample the output stage sees now, 0 to 1.
  outputLevel() {
    if (!this.context) return 0;
    const wave = new Float32Array(this.analyser.fftSize);
    this.analyser.getFloatTimeDomainData(wave);
    return wave.reduce((top, v) => Math.max(top, Math.abs(v)), 0);
  }
}

// What one run's module calls (Module.pcPage, see page_bridge.cpp).
class PageIo {
  constructor(program) {
    this.module = null;
    this.disposed = false;
    this.wakeUp = null;
    this.timer = null;
    this.decoder = new TextDecoder();
    this.sound = new Sound(this);
    this.state = {
      program, started: performance.now(), firstFrameMs: null, framesShown: 0, waitingForKey: false,
      ended: false, exitCode: null, audioPeak: 0, audioSamples: 0, savedFiles: [],
      audioOutputLevel: () => this.sound.outputLevel(),
    };
  }

  sleep(ms, wakeUp) {
    if (this.disposed) return;
    this.wakeUp = wakeUp;
    if (ms >= 0) this.timer = setTimeout(() => this.wake(), ms);
  }

  wake() {
    if (this.disposed || !this.wakeUp) return;
    const wakeUp = this.wakeUp;
    this.wakeUp = null;
    clearTimeout(this.timer);
    this.timer = null;
    wakeUp();
  }

  showFrame(rgba, width, height) {
    if (this.disposed) return;
    if (canvas.width !== width || canvas.height !== height) {
      canvas.width = width;
      canvas.height = height;
    }
    context2d.putImageData(new ImageData(new Uint8ClampedArray(rgba.buffer, rgba.byteOffset, rgba.length), width, height), 0, 0);
    if (this.state.firstFrameMs === null) this.state.firstFrameMs = performance.now();
    ++this.state.framesShown;
  }

  writeStdout(bytes) {
    if (!this.disposed) $('terminal').textContent += this.decoder.decode(bytes, { stream: true });
  }

  fileSaved(name, bytes) {
    if (this.disposed) return;
    saveRequest(name, bytes);
    this.state.savedFiles.push(name);
    offerDownload(name, bytes);
  }

  programEnded(code) {
    if (this.disposed) return;
    this.state.ended = true;
    this.state.exitCode = code;
    this.sound.close();
    $('status').textContent = `${this.state.program} ended with exit code ${code}`;
  }

  waitingForKey(waiting) {
    this.state.waitingForKey = waiting;
  }

  audioOpen(rate) { return this.sound.open(rate); }
  audioClose() { this.sound.close(); }
  audioRunning() { return this.sound.running(); }

  dispose() {
    this.disposed = true;
    clearTimeout(this.timer);
    this.sound.close();
  }
}

// ---- Request files: downloaded when the program closes them, and kept in
// the browser's storage so that a reload does not lose them.

function storedRequests() {
  try {
    return JSON.parse(localStorage.getItem(storageKey) || '{}');
  } catch (error) {
    return {};
  }
}

function saveRequest(name, bytes) {
  const all = storedRequests();
  all[name] = btoa(String.fromCharCode(...bytes));
  try {
    localStorage.setItem(storageKey, JSON.stringify(all));
  } catch (error) {
    // Storage full or refused: the download still happens.
  }
  showSavedRequests();
}

function downloadLink(name, bytes) {
  const link = document.createElement('a');
  link.href = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
  link.download = name;
  link.textContent = name;
  return link;
}

function offerDownload(name, bytes) {
  downloadLink(name, bytes).click();
}

function showSavedRequests() {
  const all = storedRequests();
  const names = Object.keys(all).sort();
  const saved = $('saved');
  saved.textContent = names.length ? 'Request files kept in this browser: ' : '';
  names.forEach((name, i) => {
    const bytes = Uint8Array.from(atob(all[name]), (c) => c.charCodeAt(0));
    if (i > 0) saved.append(', ');
    saved.append(downloadLink(name, bytes));
  });
  $('sendto').hidden = names.length === 0 && !(run && run.state.program === 'orderdesk');
}

// ---- Runs.

function stop() {
  if (!run) return;
  run.dispose();
  run = null;
  window.pcState = null;
}

function start(program) {
  stop();
  if (cannotLoad) {
    showFromDisk();
    $('fromdisk').scrollIntoView();
    return;
  }
  const io = new PageIo(program);
  run = io;
  window.pcState = io.state;
  $('picker').hidden = true;
  $('player').hidden = false;
  $('terminal').textContent = '';
  $('status').textContent = `${program} is running`;
  showSavedRequests();
  canvas.focus();
  const options = { pcPage: io, noInitialRun: true };
  if (inlineWasm) options.wasmBinary = programsBinary();
  createPcModule(options).then((module) => {
    if (io.disposed) return;
    io.module = module;
    module.callMain([program]);
  }, (error) => {
    if (io.disposed) return;
    io.state.loadError = String(error);
    $('status').textContent = `${program} could not be loaded: ${error}`;
  });
}

function showPicker() {
  stop();
  $('player').hidden = true;
  $('picker').hidden = false;
  showSavedRequests();
  $('sendto').hidden = Object.keys(storedRequests()).length === 0;
}

// ---- Keys: every key goes to the PC while a program runs.

const kKeyDown = 1, kKeyRepeat = 2, kKeyCtrl = 4, kKeyAlt = 8, kKeyAltGraph = 16;

// Straight into the module: the program sleeps meanwhile, and a ccall would
// take its pending wake-up for its own.
const encoder = new TextEncoder();
function sendKey(module, code, key, flags) {
  const text = module._web_key_text();
  const codeBytes = encoder.encode(code.slice(0, 30));
  const keyBytes = encoder.encode(key.slice(0, 30));
  module.HEAPU8.set(codeBytes, text);
  module.HEAPU8[text + codeBytes.length] = 0;
  module.HEAPU8.set(keyBytes, text + codeBytes.length + 1);
  module.HEAPU8[text + codeBytes.length + 1 + keyBytes.length] = 0;
  module._web_key(text, text + codeBytes.length + 1, flags);
}

function onKey(event) {
  if (!run || !run.module || $('player').hidden || event.metaKey) return;
  run.sound.resume();
  event.preventDefault();
  let flags = event.type === 'keydown' ? kKeyDown : 0;
  if (event.repeat) flags |= kKeyRepeat;
  if (event.ctrlKey) flags |= kKeyCtrl;
  if (event.altKey) flags |= kKeyAlt;
  if (event.getModifierState && event.getModifierState('AltGraph')) flags |= kKeyAltGraph;
  sendKey(run.module, event.code, event.key, flags);
  run.wake();
}

window.addEventListener('keydown', onKey);
window.addEventListener('keyup', onKey);
window.addEventListener('pointerdown', () => run && run.sound.resume());

for (const button of document.querySelectorAll('#picker button')) {
  button.addEventListener('click', () => {
    history.replaceState(null, '', `#${button.dataset.program}`);
    start(button.dataset.program);
  });
}
$('back').addEventListener('click', () => {
  history.replaceState(null, '', location.pathname);
  showPicker();
});
$('fullscreen').addEventListener('click', () => {
  $('screen').requestFullscreen().catch(() => {});
  canvas.focus();
});

if (inlineWasm) $('onefile').hidden = true;
if (cannotLoad) showFromDisk();

const named = location.hash.slice(1);
if (['bannera', 'bannerb', 'bannerc', 'orderdesk'].includes(named)) start(named);
else showPicker();
