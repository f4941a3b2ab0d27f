// The page around the player: opens a game into the player's files, passes keys, the
// gamepad and sound between the browser and the player, plays the player's MIDI music
// on a synthesiser, scales the picture by whole steps, and keeps each game's saves and
// settings in IndexedDB.
'use strict';

const kWidth = 320, kHeight = 240;
const kFonts = ['shnmk12.pcf.gz', 'shnmk12min.pcf.gz', 'shnm6x12r.pcf.gz'];
const kFontFolder = '/usr/share/fonts/X11/misc';
const canvas = document.getElementById('screen');
const stage = document.getElementById('stage');
const statusLine = document.getElementById('status');
const messageBox = document.getElementById('message');
const context2d = canvas.getContext('2d');

// What the browser test and the curious read: the state of the page.
const yarrowPage = (window.yarrowPage = {
  game: null, presents: [], frames: [], syncs: 0, lastSync: 0, running: false, music: 'off', musicPeak: 0,
});

// The files under a folder of the running game's file system, for the browser test.
window.yarrowFiles = (folder) => {
  const FS = current.module.FS, found = [];
  const walk = (at) => {
    for (const name of FS.readdir(at)) {
      if (name === '.' || name === '..') continue;
      const entry = at + '/' + name;
      if (FS.isDir(FS.stat(entry).mode)) walk(entry);
      else found.push(entry);
    }
  };
  walk(folder);
  return found;
};

// --- The picture: the largest whole multiple of 320 x 240 that fits. -------------------
function fitCanvas() {
  const scale = Math.max(1, Math.floor(Math.min(stage.clientWidth / kWidth, stage.clientHeight / kHeight)));
  canvas.style.width = kWidth * scale + 'px';
  canvas.style.height = kHeight * scale + 'px';
}
window.addEventListener('resize', fitCanvas);
document.addEventListener('fullscreenchange', fitCanvas);
document.getElementById('full-screen').addEventListener('click', () => {
  stage.requestFullscreen().catch((e) => showMessage('Full screen', String(e)));
  canvas.focus();
});

function showMessage(caption, text) {
  messageBox.textContent = caption + '\n' + text;
  messageBox.hidden = false;
}

// --- Sound: Web Audio starts with the player's first key or click. ----------------------
const kAudioFrames = 1024;
let audio = null;
function makeAudio() {
  const AudioContextClass = window.AudioContext || window.webkitAudioContext;
  if (!AudioContextClass) return null;
  const context = new AudioContextClass();
  const node = context.createScriptProcessor(kAudioFrames, 0, 2);
  node.onaudioprocess = (event) => {
    const left = event.outputBuffer.getChannelData(0), right = event.outputBuffer.getChannelData(1);
    const player = current && current.running ? current.module : null;
    const at = player ? player._yarrow_audio_render(left.length) : 0;
    if (!at) {
      left.fill(0);
      right.fill(0);
      return;
    }
    const mix = player.HEAPF32.subarray(at >> 2, (at >> 2) + left.length * 2);
    for (let i = 0; i < left.length; ++i) {
      left[i] = mix[2 * i];
      right[i] = mix[2 * i + 1];
    }
  };
  node.connect(context.destination);
  return context;
}
function wakeAudio() {
  if (audio && audio.state !== 'running') audio.resume();
  if (audio && !music.loading) music.loading = loadSynthesiser();
}

// --- Music: the player's sequencer plays on FluidSynth built for the web (js-synthesizer),
// with a General MIDI sound font. Both are fetched when sound starts, not with the page.
const kSoundFont = 'music/TimGM6mb.sf2';
// Indexed by the player's ChannelCommand (platform/MidiOut.h).
const kSynthCalls = ['midiNoteOff', 'midiNoteOn', 'midiKeyPressure', 'midiControl', 'midiProgramChange', 'midiChannelPressure', 'midiPitchBend'];
const kControl = 3, kProgram = 4, kPitchBend = 6;
const music = {
  synth: null, loading: null, gain: 0, left: new Float32Array(0), right: new Float32Array(0),
  // Until the synthesiser is there, each channel's last program, controllers and bend,
  // so that a song already playing sounds right from its next notes.
  held: new Map(),
  play(command, channel, data1, data2) {
    if (music.synth) music.synth[kSynthCalls[command]](channel, data1, data2);
    else if (command === kControl || command === kProgram || command === kPitchBend) {
      music.held.set([command, channel, command === kControl ? data1 : 0].join(), [command, channel, data1, data2]);
    }
  },
  systemExclusive(body) {
    if (music.synth) music.synth.midiSysEx(body);
  },
  setGain(gain) {
    music.gain = gain;
    if (music.synth) music.synth.setGain(gain);
  },
  // Adds `frames` frames of the music to the interleaved stereo mix.
  render(mix, frames) {
    if (!music.synth) return;
    if (music.left.length !== frames) [music.left, music.right] = [new Float32Array(frames), new Float32Array(frames)];
    music.synth.render([music.left, music.right]);
    let peak = yarrowPage.musicPeak;
    for (let i = 0; i < frames; ++i) {
      mix[2 * i] += music.left[i];
      mix[2 * i + 1] += music.right[i];
      peak = Math.max(peak, Math.abs(music.left[i]));
    }
    yarrowPage.musicPeak = peak;
  },
};
function loadScript(url) {
  return new Promise((resolve, reject) => {
    const script = document.createElement('script');
    script.src = url;
    script.onload = resolve;
    script.onerror = () => reject(new Error(url + ' did not load'));
    document.head.appendChild(script);
  });
}
async function loadSynthesiser() {
  try {
    yarrowPage.music = 'loading';
    const soundFont = fetchBytes(kSoundFont);
    await loadScript('libfluidsynth.js');
    await loadScript('js-synthesizer.js');
    await JSSynth.waitForReady();
    JSSynth.disableLogging(JSSynth.LogLevel.Error);  // its notes on stubbed file calls; failures still reject
    const synth = new JSSynth.Synthesizer();
    synth.init(audio.sampleRate);
    await synth.loadSFont((await soundFont).buffer);
    synth.setGain(music.gain);
    music.synth = synth;
    for (const [command, channel, data1, data2] of music.held.values()) music.play(command, channel, data1, data2);
    music.held.clear();
    yarrowPage.music = 'ready';
  } catch (e) {
    yarrowPage.music = 'failed';
    console.error('The music could not start:', e);
  }
}

// --- Keys and the gamepad, as the desktop player reads them. ------------------------------
// The player counts keys by their virtual key codes, which keyCode gives; the sided
// modifiers and the keypad's Enter come from the key's place.
const kKeysByPlace = {
  ShiftLeft: 0xa0, ShiftRight: 0xa1, ControlLeft: 0xa2, ControlRight: 0xa3, AltLeft: 0xa4, AltRight: 0xa5,
  NumpadEnter: 0x0d,
};
function virtualKey(event) {
  return kKeysByPlace[event.code] || (event.keyCode & 0xff);
}
function onKey(event, down) {
  if (event.target instanceof HTMLInputElement) return;
  wakeAudio();
  // The browser keeps its own full screen key and its shortcuts with Ctrl or Cmd.
  if (event.key === 'F11' || (event.metaKey && !event.ctrlKey)) return;
  event.preventDefault();
  if (current) current.events.push([1, virtualKey(event), down ? 1 : 0]);
}
window.addEventListener('keydown', (e) => onKey(e, true));
window.addEventListener('keyup', (e) => onKey(e, false));
window.addEventListener('pointerdown', wakeAudio);
window.addEventListener('blur', () => current && current.events.push([2, 0, 0]));
window.addEventListener('focus', () => current && current.events.push([2, 1, 0]));

// The first gamepad: axes from 0 to 65535, buttons as a mask (bit 0 is button 1).
function readGamepad() {
  const pads = navigator.getGamepads ? navigator.getGamepads() : [];
  for (const pad of pads) {
    if (!pad) continue;
    const axis = (i) => Math.round(((pad.axes[i] || 0) + 1) * 32767.5);
    let buttons = 0;
    pad.buttons.slice(0, 32).forEach((b, i) => {
      if (b.pressed) buttons |= 1 << i;
    });
    return [axis(0), axis(1), buttons >>> 0];
  }
  return null;
}

// --- Games ---------------------------------------------------------------------------------
// A game's files by their path inside the game folder. A zip made of a folder is
// unpacked without that folder; names not marked UTF-8 are read as Shift-JIS when they
// are not UTF-8, as the games' makers wrote them.
function decodeZipName(name) {
  const bytes = Uint8Array.from(name, (c) => c.charCodeAt(0) & 0xff);
  if ([...name].some((c) => c.charCodeAt(0) > 0xff)) return name;  // already decoded
  try {
    return new TextDecoder('utf-8', { fatal: true }).decode(bytes);
  } catch (e) {
    return new TextDecoder('shift_jis').decode(bytes);
  }
}
function withoutCommonFolder(files) {
  const paths = Object.keys(files);
  const first = paths.length ? paths[0].split('/')[0] : '';
  if (!first || !paths.every((p) => p.startsWith(first + '/'))) return files;
  const inner = {};
  for (const p of paths) inner[p.slice(first.length + 1)] = files[p];
  return inner;
}
function unpackZip(bytes) {
  const files = {};
  const entries = fflate.unzipSync(bytes);
  for (const [name, data] of Object.entries(entries)) {
    if (!name.endsWith('/')) files[decodeZipName(name)] = data;
  }
  return withoutCommonFolder(files);
}
function gameId(name) {
  return name.replace(/\.zip$/i, '').replace(/[^A-Za-z0-9._-]/g, '_').slice(0, 64) || 'game';
}

async function fetchBytes(url) {
  const response = await fetch(url);
  if (!response.ok) throw new Error(url + ': ' + response.status);
  return new Uint8Array(await response.arrayBuffer());
}

// --- The player ------------------------------------------------------------------------
let current = null;
let fonts = null;

function writeTree(FS, root, files) {
  for (const [path, data] of Object.entries(files)) {
    const parts = path.split('/').filter((p) => p && p !== '.' && p !== '..');
    if (!parts.length) continue;
    const folder = [root, ...parts.slice(0, -1)].join('/');
    FS.mkdirTree(folder);
    FS.writeFile(folder + '/' + parts[parts.length - 1], data);
  }
}

// Saves go to the documents folder of the player's own files, which IndexedDB keeps:
// the program file is read-only there, as on a desktop where the game folder cannot be
// written, so each game's slots go to a folder of its own.
function syncSaves(run) {
  if (run.syncing) {
    run.syncAgain = true;
    return;
  }
  run.syncing = true;
  run.module.FS.syncfs(false, (error) => {
    run.syncing = false;
    if (error) console.error('IndexedDB:', error);
    yarrowPage.syncs += 1;
    yarrowPage.lastSync = performance.now();
    if (run.syncAgain) {
      run.syncAgain = false;
      syncSaves(run);
    }
  });
}

// The last 2000 times of something that happens once a frame, for the curious.
function keepTime(times) {
  times.push(performance.now());
  if (times.length > 2000) times.splice(0, times.length - 2000);
}

async function play(id, files) {
  if (current) {
    const old = current;
    old.events.push([3, 0, 0]);  // the old game ends, quietly
    old.running = false;
  }
  messageBox.hidden = true;
  statusLine.textContent = 'Starting ' + id + '…';
  const run = { id, events: [], running: false, syncing: false, syncAgain: false, module: null };
  current = run;
  if (!audio) audio = makeAudio();
  const module = await createYarrow({
    thisProgram: '/player/yarrow',
    // The environment is read when the runtime starts, before anything else runs.
    preRun: [
      (module) => {
        // The page's games cannot be written where they lie (the player's own file is
        // read-only), so their saves go to the data folder, kept in IndexedDB.
        module.ENV.HOME = '/persist';
        module.ENV.XDG_DATA_HOME = '/persist/data';
        module.ENV.XDG_CONFIG_HOME = '/persist/config/' + id;
      },
    ],
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
    yarrowEvents: run.events,
    yarrowGamepad: readGamepad,
    yarrowAudioRate: audio ? audio.sampleRate : 0,
    yarrowMidi: music,
    yarrowMessage: (caption, text) => run === current && showMessage(caption, text),
    yarrowPresent: (rgba, width, height) => {
      if (run !== current) return;
      if (canvas.width !== width || canvas.height !== height) {
        canvas.width = width;
        canvas.height = height;
      }
      context2d.putImageData(new ImageData(new Uint8ClampedArray(rgba.buffer, rgba.byteOffset, rgba.length), width, height), 0, 0);
      keepTime(yarrowPage.presents);
    },
    // The game's frames: a still picture is not presented again, so these, not the
    // presents, give the frame times.
    yarrowFrameEnded: () => run === current && keepTime(yarrowPage.frames),
    onExit: () => {
      run.running = false;
      if (run === current) statusLine.textContent = id + ' ended';
    },
  });
  run.module = module;
  const FS = module.FS;
  writeTree(FS, '/games/' + id, files);
  FS.mkdirTree(kFontFolder);
  for (const [name, data] of Object.entries(fonts)) FS.writeFile(kFontFolder + '/' + name, data);
  FS.mkdirTree('/player');
  FS.writeFile('/player/yarrow', '');
  FS.chmod('/player/yarrow', 0o444);
  FS.mkdirTree('/persist');
  FS.mount(module.IDBFS, {}, '/persist');
  await new Promise((resolve) => FS.syncfs(true, (error) => (error && console.error('IndexedDB:', error), resolve())));
  FS.mkdirTree('/persist/data');
  FS.mkdirTree('/persist/config/' + id);
  // Every change under /persist (a file closed, renamed or removed) goes to IndexedDB.
  const written = (path) => typeof path === 'string' && path.startsWith('/persist') && syncSaves(run);
  const [close, rename, unlink] = [FS.close, FS.rename, FS.unlink];
  FS.close = (stream) => {
    const result = close(stream);
    if (stream && stream.path && (stream.flags & 3) !== 0) written(stream.path);
    return result;
  };
  FS.rename = (from, to) => {
    const result = rename(from, to);
    written(FS.lookupPath(to).path);
    return result;
  };
  FS.unlink = (path) => {
    const result = unlink(path);
    written(path);
    return result;
  };
  if (run !== current) return;
  run.running = true;
  yarrowPage.game = id;
  yarrowPage.running = true;
  statusLine.textContent = id;
  fitCanvas();
  canvas.focus();
  module.callMain(['--game', '/games/' + id].concat(new URLSearchParams(location.search).getAll('arg')));
}

async function openZip(file) {
  try {
    await play(gameId(file.name), unpackZip(new Uint8Array(await file.arrayBuffer())));
  } catch (e) {
    showMessage('Cannot open ' + file.name, String(e));
  }
}
async function openFolder(fileList) {
  const files = {};
  let name = 'game';
  for (const file of fileList) {
    const parts = file.webkitRelativePath.split('/');
    name = parts[0];
    files[parts.slice(1).join('/')] = new Uint8Array(await file.arrayBuffer());
  }
  await play(gameId(name), files);
}
document.getElementById('open-zip').addEventListener('change', (e) => e.target.files[0] && openZip(e.target.files[0]));
document.getElementById('open-folder').addEventListener('change', (e) => e.target.files.length && openFolder(e.target.files));

// The demo game plays at once.
(async () => {
  try {
    fitCanvas();
    const fontFiles = await Promise.all(kFonts.map((name) => fetchBytes('fonts/' + name)));
    fonts = Object.fromEntries(kFonts.map((name, i) => [name, fontFiles[i]]));
    await play('demo', unpackZip(await fetchBytes('demo.zip')));
  } catch (e) {
    showMessage('The page could not start', String(e && e.stack ? e.stack : e));
  }
})();
