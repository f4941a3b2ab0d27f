// The page in a real browser: headless Chromium (Debian's), driven over the DevTools
// protocol through a pipe, so that nothing but node and the browser is needed.
// Serves the built page on a loopback port, waits for the title and compares the canvas
// with the desktop's picture of it, starts a new game, walks, saves from the menu,
// reloads the page, finds the save kept in IndexedDB and offered on the title, and
// loads it from the load screen; the synthesiser plays the songs once sound starts. Screenshots and the figures
// go to OUT; the server and the browser stop by themselves.
// Usage: node web/browser_test.mjs PAGE_FOLDER TITLE_PICTURE OUT
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import zlib from 'node:zlib';

const [pageFolder, titlePicture, out] = process.argv.slice(2);
if (!out) {
  console.error('usage: node web/browser_test.mjs PAGE_FOLDER TITLE_PICTURE OUT');
  process.exit(2);
}
fs.mkdirSync(out, { recursive: true });
const kDeadline = Date.now() + 240_000;  // the whole test, whatever hangs
const kArgs = '?arg=--seed&arg=7&arg=Window';

function fail(message) {
  throw new Error(message);
}
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// --- Pictures: PNG in and out, compared in 5-6-5 space as the player draws. ------------
function readPng(file) {
  const bytes = fs.readFileSync(file);
  let at = 8, width = 0, height = 0, colourType = 0;
  const data = [];
  while (at < bytes.length) {
    const length = bytes.readUInt32BE(at), type = bytes.toString('latin1', at + 4, at + 8);
    const body = bytes.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      colourType = body[9];
      if (body[8] !== 8 || (colourType !== 2 && colourType !== 6) || body[12] !== 0) fail(file + ': unsupported PNG');
    } else if (type === 'IDAT') data.push(body);
    at += 12 + length;
  }
  const channels = colourType === 6 ? 4 : 3, stride = width * channels;
  const raw = zlib.inflateSync(Buffer.concat(data));
  const rgba = new Uint8Array(width * height * 4), row = new Uint8Array(stride), previous = new Uint8Array(stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    for (let x = 0; x < stride; ++x) {
      const a = x >= channels ? row[x - channels] : 0, b = previous[x], c = x >= channels ? previous[x - channels] : 0;
      const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
      const predictor = [0, a, b, (a + b) >> 1, pa <= pb && pa <= pc ? a : pb <= pc ? b : c][filter];
      row[x] = (raw[y * (stride + 1) + 1 + x] + predictor) & 0xff;
    }
    previous.set(row);
    for (let x = 0; x < width; ++x) {
      rgba.set([row[x * channels], row[x * channels + 1], row[x * channels + 2], 255], (y * width + x) * 4);
    }
  }
  return { width, height, rgba };
}
function writePng(file, { width, height, rgba }) {
  const crcTable = Array.from({ length: 256 }, (_, n) => {
    for (let k = 0; k < 8; ++k) n = n & 1 ? 0xedb88320 ^ (n >>> 1) : n >>> 1;
    return n >>> 0;
  });
  const crc = (buffer) => {
    let c = 0xffffffff;
    for (const byte of buffer) c = crcTable[(c ^ byte) & 0xff] ^ (c >>> 8);
    return (c ^ 0xffffffff) >>> 0;
  };
  const chunk = (type, body) => {
    const head = Buffer.alloc(8);
    head.writeUInt32BE(body.length, 0);
    head.write(type, 4, 'latin1');
    const tail = Buffer.alloc(4);
    tail.writeUInt32BE(crc(Buffer.concat([head.subarray(4), body])), 0);
    return Buffer.concat([head, body, tail]);
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header.set([8, 6, 0, 0, 0], 8);
  const raw = Buffer.alloc(height * (width * 4 + 1));
  for (let y = 0; y < height; ++y) Buffer.from(rgba.buffer, rgba.byteOffset + y * width * 4, width * 4).copy(raw, y * (width * 4 + 1) + 1);
  const signature = Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]);
  fs.writeFileSync(file, Buffer.concat([signature, chunk('IHDR', header), chunk('IDAT', zlib.deflateSync(raw)), chunk('IEND', Buffer.alloc(0))]));
}
// How many pixels differ in 5-6-5 space, over the whole pictures or between an area of
// the first ({x, y, width, height}) and an area of the second (the same, if not given).
function differingPixels(a, b, area = { x: 0, y: 0, width: a.width, height: a.height }, areaOfB = area) {
  if (a.width !== b.width || a.height !== b.height) return a.width * a.height;
  let count = 0;
  for (let y = 0; y < area.height; ++y) {
    for (let x = 0; x < area.width; ++x) {
      const i = ((area.y + y) * a.width + area.x + x) * 4, j = ((areaOfB.y + y) * b.width + areaOfB.x + x) * 4;
      if (a.rgba[i] >> 3 !== b.rgba[j] >> 3 || a.rgba[i + 1] >> 2 !== b.rgba[j + 1] >> 2 || a.rgba[i + 2] >> 3 !== b.rgba[j + 2] >> 3) ++count;
    }
  }
  return count;
}
// Places on the demo's screens: the title's Continue and the load screen's file windows.
const kContinueRow = { x: 136, y: 172, width: 56, height: 16 };
const kFileWindows = [40, 104, 168].map((y) => ({ x: 0, y, width: 320, height: 64 }));

// --- The server: the page's files on a loopback port. ------------------------------------
const kTypes = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm', '.zip': 'application/zip' };
const server = http.createServer((request, response) => {
  const name = decodeURIComponent(new URL(request.url, 'http://x').pathname).replace(/^\/+/, '') || 'index.html';
  const file = path.resolve(pageFolder, name);
  if (!file.startsWith(path.resolve(pageFolder) + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
    response.writeHead(404).end();
    return;
  }
  response.writeHead(200, { 'Content-Type': kTypes[path.extname(file)] || 'application/octet-stream', 'Cache-Control': 'no-store' });
  fs.createReadStream(file).pipe(response);
});
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
const origin = `http://127.0.0.1:${server.address().port}`;

// --- The browser, over --remote-debugging-pipe: JSON messages ended by a NUL byte. -----------
const profile = fs.mkdtempSync(path.join(out, 'profile-'));
const browser = spawn(process.env.CHROMIUM || 'chromium', [
  '--headless=new', '--no-sandbox', '--disable-gpu', '--remote-debugging-pipe', `--user-data-dir=${profile}`,
  '--window-size=1000,800', '--no-first-run', '--no-default-browser-check', 'about:blank',
], { stdio: ['ignore', 'ignore', 'pipe', 'pipe', 'pipe'] });
let browserLog = '';
browser.stderr.on('data', (d) => (browserLog = (browserLog + d).slice(-4000)));
// Stopped from outside (./test ends early when a step beside it fails): the browser and
// its profile go with it.
process.on('SIGTERM', () => {
  const leave = () => {
    fs.rmSync(profile, { recursive: true, force: true });
    process.exit(143);
  };
  browser.once('exit', () => setTimeout(leave, 200));
  setTimeout(leave, 3000);
  browser.kill('SIGTERM');
});
const toBrowser = browser.stdio[3], fromBrowser = browser.stdio[4];
let nextId = 1, pending = new Map(), buffered = '';
const listeners = [];
fromBrowser.on('data', (chunk) => {
  buffered += chunk.toString('utf8');
  let end;
  while ((end = buffered.indexOf('\0')) >= 0) {
    const message = JSON.parse(buffered.slice(0, end));
    buffered = buffered.slice(end + 1);
    if (message.id && pending.has(message.id)) {
      const { resolve, reject } = pending.get(message.id);
      pending.delete(message.id);
      message.error ? reject(new Error(JSON.stringify(message.error))) : resolve(message.result);
    } else listeners.forEach((listener) => listener(message));
  }
});
function send(method, params = {}, sessionId = undefined) {
  const id = nextId++;
  toBrowser.write(JSON.stringify({ id, method, params, sessionId }) + '\0');
  return new Promise((resolve, reject) => pending.set(id, { resolve, reject }));
}

let session;
const page = (method, params) => send(method, params, session);
async function evaluate(expression) {
  const result = await page('Runtime.evaluate', { expression, awaitPromise: true, returnByValue: true });
  if (result.exceptionDetails) fail('in the page: ' + JSON.stringify(result.exceptionDetails).slice(0, 500));
  return result.result.value;
}
async function waitFor(what, expression, timeoutMs) {
  const end = Math.min(Date.now() + timeoutMs, kDeadline);
  for (;;) {
    const value = await evaluate(expression);
    if (value) return value;
    if (Date.now() > end) {
      const state = await evaluate("document.getElementById('status').textContent + ' | ' + document.getElementById('message').textContent");
      fail('timed out waiting for ' + what + ' (page: ' + state + ')');
    }
    await sleep(50);
  }
}
async function canvas() {
  const base64 = await evaluate(`(() => {
    const c = document.getElementById('screen');
    const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    let s = ''; for (let i = 0; i < d.length; i += 8192) s += String.fromCharCode.apply(null, d.subarray(i, i + 8192));
    return JSON.stringify([c.width, c.height, btoa(s)]);
  })()`);
  const [width, height, data] = JSON.parse(base64);
  return { width, height, rgba: new Uint8Array(Buffer.from(data, 'base64')) };
}
async function shot(name) {
  const picture = await canvas();
  writePng(path.join(out, name + '.png'), picture);
  return picture;
}
// A key as the browser gives it: its key code is the player's virtual key.
const kKeys = {
  Z: { key: 'z', code: 'KeyZ', keyCode: 90 }, Escape: { key: 'Escape', code: 'Escape', keyCode: 27 },
  Down: { key: 'ArrowDown', code: 'ArrowDown', keyCode: 40 }, Up: { key: 'ArrowUp', code: 'ArrowUp', keyCode: 38 }, Right: { key: 'ArrowRight', code: 'ArrowRight', keyCode: 39 },
};
async function press(name, holdMs = 100, afterMs = 400) {
  const k = kKeys[name];
  const event = { key: k.key, code: k.code, windowsVirtualKeyCode: k.keyCode, nativeVirtualKeyCode: k.keyCode };
  await page('Input.dispatchKeyEvent', { type: 'rawKeyDown', ...event });
  await sleep(holdMs);
  await page('Input.dispatchKeyEvent', { type: 'keyUp', ...event });
  await sleep(afterMs);
}
// The first picture for which `wanted(picture, the picture 700 ms before)` holds.
async function awaitPicture(what, timeoutMs, wanted) {
  let before = await canvas();
  for (const end = Date.now() + timeoutMs; ; ) {
    await sleep(700);
    const now = await canvas();
    if (wanted(now, before)) return now;
    if (Date.now() > end) {
      writePng(path.join(out, 'seen_last.png'), now);
      fail(`timed out waiting for ${what} (last picture: seen_last.png)`);
    }
    before = now;
  }
}
async function load() {
  const start = Date.now();
  await page('Page.navigate', { url: origin + '/index.html' + kArgs });
  await waitFor('the player to start', 'window.yarrowPage && window.yarrowPage.running', 60_000);
  return start;
}
const saveFiles = `(() => { try { return JSON.stringify(window.yarrowFiles('/persist/data')); } catch (e) { return '[]'; } })()`;

const figures = {};
let failure = null;
try {
  const { targetId } = await send('Target.createTarget', { url: 'about:blank' });
  ({ sessionId: session } = await send('Target.attachToTarget', { targetId, flatten: true }));
  await page('Page.enable');
  await page('Runtime.enable');
  listeners.push((m) => {
    if (m.method === 'Runtime.exceptionThrown') console.error('page exception:', JSON.stringify(m.params.exceptionDetails).slice(0, 300));
    if (m.method === 'Runtime.consoleAPICalled' && m.params.type !== 'log') {
      console.error('page console:', m.params.args.map((a) => a.value ?? a.description).join(' ').slice(0, 300));
    }
  });

  // The title, as the desktop draws it.
  const title = readPng(titlePicture);
  const loadStart = await load();
  const end = Date.now() + 60_000;
  let seen;
  for (;;) {
    seen = await canvas();
    if (differingPixels(seen, title) === 0) break;
    if (Date.now() > end) {
      writePng(path.join(out, 'title_seen.png'), seen);
      fail(`the title never matched the desktop's picture (${differingPixels(seen, title)} pixels differ at the end)`);
    }
    await sleep(50);
  }
  figures.loadToTitleMs = Date.now() - loadStart;
  await shot('1_title');

  // A new game, the two welcome messages, a walk, the menu and a save in slot 1.
  await press('Z', 100, 2500);
  await shot('2_new_game');
  await press('Z', 100, 1000);
  await press('Z', 100, 1500);
  await press('Right', 600, 800);
  await shot('3_walked');
  // The first key started the sound and, with it, the synthesiser: the map's song sounds.
  await waitFor('the synthesiser to load', "['ready', 'failed'].includes(window.yarrowPage.music)", 30_000);
  if ((await evaluate('window.yarrowPage.music')) !== 'ready') fail('the synthesiser did not load');
  await evaluate('window.yarrowPage.musicPeak = 0, true');
  await sleep(1500);
  figures.musicPeak = +(await evaluate('window.yarrowPage.musicPeak')).toFixed(3);
  if (!(figures.musicPeak > 0.01)) fail(`the map's song is silent (peak ${figures.musicPeak})`);
  await press('Escape', 100, 600);
  await shot('4_menu');
  for (let i = 0; i < 3; ++i) await press('Down', 100, 200);
  await press('Z', 100, 800);
  await shot('5_save_screen');
  const syncsBefore = await evaluate('window.yarrowPage.syncs');
  await press('Z', 100, 800);
  await shot('6_saved');
  await waitFor('the save to reach IndexedDB', `window.yarrowPage.syncs > ${syncsBefore}`, 10_000);
  const saved = JSON.parse(await evaluate(saveFiles));
  if (!saved.some((f) => /save01\.lsd$/i.test(f))) fail('no Save01.lsd among the saved files: ' + JSON.stringify(saved));

  // Frame times on the field with the townsfolk walking: 600 frames of the game, and
  // how many of them changed the picture (a still picture is not presented again).
  await press('Escape', 100, 200);
  await sleep(500);
  await evaluate('window.yarrowPage.frames.length = 0, window.yarrowPage.presents.length = 0, true');
  await waitFor('600 frames', 'window.yarrowPage.frames.length > 600', 30_000);
  const [times, presents] = JSON.parse(await evaluate('JSON.stringify([window.yarrowPage.frames.slice(0, 601), window.yarrowPage.presents])'));
  const gaps = times.slice(1).map((t, i) => t - times[i]);
  figures.frameMsMean = +(gaps.reduce((a, b) => a + b, 0) / gaps.length).toFixed(2);
  figures.frameMsWorst = +Math.max(...gaps).toFixed(2);
  figures.picturesPerSecond = +((presents.filter((t) => t > times[0] && t <= times[600]).length * 1000) / (times[600] - times[0])).toFixed(1);
  const field = await shot('7_field');

  // The page again: the save is still there, the title offers to continue, the load
  // screen shows the save, and loading it goes on where it was saved.
  await load();
  // The title with its command window open and still.
  const titleAgain = await awaitPicture('the title after the reload', 30_000,
    (now, before) => differingPixels(now, before) === 0 && differingPixels(now, title) < 1000);
  writePng(path.join(out, '8_title_again.png'), titleAgain);
  const kept = JSON.parse(await evaluate(saveFiles));
  if (!kept.some((f) => /save01\.lsd$/i.test(f))) fail('the save did not outlive the reload: ' + JSON.stringify(kept));
  // Continue is greyed on the first title (no save yet) and drawn plain now.
  const continueRow = differingPixels(title, titleAgain, kContinueRow);
  if (continueRow < 30) fail(`the title does not offer to continue (${continueRow} pixels of its row changed)`);
  await press('Down', 100, 500);
  await press('Z', 150, 1500);
  // With the cursor on the second file, the first and the third are drawn alike but
  // for what the first holds: the party's faces, the leader's name and level.
  await press('Down', 100, 500);
  const loadScreen = await shot('9_load_screen');
  const slotsApart = differingPixels(loadScreen, loadScreen, kFileWindows[0], kFileWindows[2]);
  if (slotsApart < 500) fail(`the load screen does not show the save in file 1 (${slotsApart} pixels apart from file 3)`);
  await press('Up', 100, 300);
  await press('Z', 100, 500);
  // Back on the field where it was saved: the map and the hero in their place, only
  // the walking townsfolk and the timer moved on.
  const loaded = await awaitPicture('the loaded game', 20_000, (now) => differingPixels(now, field) < field.width * field.height / 4);
  writePng(path.join(out, '10_loaded.png'), loaded);
  const message = await evaluate("document.getElementById('message').hidden ? '' : document.getElementById('message').textContent");
  if (message) fail('the page shows a message: ' + message);
} catch (e) {
  failure = e;
} finally {
  browser.kill('SIGTERM');
  server.close();
  server.closeAllConnections?.();
  await sleep(200);
  fs.rmSync(profile, { recursive: true, force: true });
}
fs.writeFileSync(path.join(out, 'figures.json'), JSON.stringify(figures, null, 2) + '\n');
if (failure) {
  console.error('browser test: ' + failure.message);
  if (browserLog) console.error(browserLog.slice(-1500));
  console.log('0 passed, 1 failed');
  process.exit(1);
}
console.log('browser test: ' + JSON.stringify(figures));
console.log('1 passed, 0 failed');
