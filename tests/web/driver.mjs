// Drives the browser build in Debian's headless Chromium as a phone: an 844 x 390 landscape
// screen at 3 device pixels per CSS pixel, with touch. Fingers go through the DevTools protocol
// (Input.dispatchTouchEvent), which reaches the game as SDL touch events, as a phone's would.
// Shared by the browser test (browser_test.mjs), the play-through (play_through.mjs) and the
// frame-cost benchmark (bench/web_frame_cost.mjs).
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import puppeteer from 'puppeteer-core';

export const here = path.dirname(fileURLToPath(import.meta.url));
export const root = path.resolve(here, '../..');
export const phone = { width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true };

export function chromiumPath() {
  for (const p of [process.env.CHROMIUM, '/usr/bin/chromium', '/usr/bin/chromium-browser']) if (p && fs.existsSync(p)) return p;
  throw new Error('no Chromium found (apt-get install chromium, or set CHROMIUM)');
}

export async function launch() {
  const args = [
    // WebGL 2 on the CPU: SwiftShader through ANGLE (the GL path gives black frames headless).
    '--use-angle=swiftshader',
    '--enable-unsafe-swiftshader',
    '--mute-audio',
    '--disable-background-timer-throttling',
    '--disable-renderer-backgrounding',
  ];
  // Chromium's sandbox refuses to run as root; as any other user it stays on.
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return puppeteer.launch({ executablePath: chromiumPath(), headless: true, args, protocolTimeout: 120000 });
}

// A phone-sized page that keeps every console error, uncaught exception and failed request.
export async function phonePage(browser) {
  const page = await browser.newPage();
  await page.setViewport(phone);
  const problems = [];
  page.on('console', (m) => {
    if (m.type() === 'error') problems.push('console error: ' + m.text());
  });
  page.on('pageerror', (e) => problems.push('uncaught exception: ' + (e.stack || e.message || e)));
  page.on('requestfailed', (r) => problems.push('request failed: ' + r.url() + ' ' + (r.failure()?.errorText || '')));
  page.on('response', (r) => {
    if (r.status() >= 400) problems.push('HTTP ' + r.status() + ': ' + r.url());
  });
  const cdp = await page.createCDPSession();
  return { page, problems, cdp };
}

// Opens the page with the game's command line and the files it names; resolves once "Tap to
// play" shows, with the milliseconds that took.
export async function open(p, url, { args = [], files = [] } = {}) {
  const q = new URLSearchParams();
  if (args.length) q.set('args', args.join(' '));
  if (files.length) q.set('files', files.join(','));
  const start = Date.now();
  await p.page.goto(url + 'index.html' + (q.toString() ? '?' + q : ''), { waitUntil: 'load' });
  await p.page.waitForFunction(() => window.retrograde && window.retrograde.state !== 'loading', { timeout: 60000 });
  const state = await p.page.evaluate(() => window.retrograde.state);
  if (state !== 'ready') throw new Error('the page did not get ready: ' + state);
  return Date.now() - start;
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
export { sleep };

// One finger: down at (x, y) CSS pixels, optionally moved, up.
export async function touch(p, type, x, y, id = 0) {
  const points = type === 'touchEnd' ? [] : [{ x, y, id, radiusX: 8, radiusY: 8, force: 1 }];
  await p.cdp.send('Input.dispatchTouchEvent', { type, touchPoints: points });
}

export async function tapAt(p, x, y) {
  await touch(p, 'touchStart', x, y);
  await sleep(60);
  await touch(p, 'touchEnd', x, y);
}

// "Tap to play": the page's first tap, as a finger.
export async function tapToPlay(p) {
  const box = await p.page.$eval('#play', (b) => {
    const r = b.getBoundingClientRect();
    return { x: r.x + r.width / 2, y: r.y + r.height / 2 };
  });
  await tapAt(p, box.x, box.y);
  await p.page.waitForFunction(() => window.retrograde.state === 'running', { timeout: 10000 });
}

// The box of a canvas element of the running game (null while it has none).
export async function element(p, name) {
  return p.page.evaluate((n) => window.retrograde.element(n), name);
}

export async function waitForElement(p, name, timeout = 20000) {
  const end = Date.now() + timeout;
  for (;;) {
    const box = await element(p, name);
    if (box && box.width > 0) return box;
    if (Date.now() > end) throw new Error('no element "' + name + '" on screen');
    await sleep(200);
  }
}

export async function tapElement(p, name) {
  const box = await waitForElement(p, name);
  await tapAt(p, box.x + box.width / 2, box.y + box.height / 2);
  return box;
}

// A finger put on an element, moved by (dx, dy) CSS pixels over `steps` moves, held `holdMs`,
// and lifted.
export async function drag(p, name, dx, dy, { steps = 8, holdMs = 0 } = {}) {
  const box = await waitForElement(p, name);
  const x = box.x + box.width / 2, y = box.y + box.height / 2;
  await touch(p, 'touchStart', x, y);
  for (let i = 1; i <= steps; ++i) {
    await sleep(30);
    await touch(p, 'touchMove', x + (dx * i) / steps, y + (dy * i) / steps);
  }
  if (holdMs) await sleep(holdMs);
  await touch(p, 'touchEnd', x + dx, y + dy);
}

// The game's trace lines so far, parsed.
export async function trace(p) {
  const lines = await p.page.evaluate(() => window.retrograde.readTrace());
  return lines.map((l) => JSON.parse(l));
}

// Waits until a trace line satisfies `test`; returns it.
export async function waitForTrace(p, test, what, timeout = 30000) {
  const end = Date.now() + timeout;
  for (;;) {
    const found = (await trace(p)).find(test);
    if (found) return found;
    if (Date.now() > end) throw new Error('timed out waiting for ' + what);
    await sleep(250);
  }
}

export const scenes = (lines) => lines.filter((l) => l.scene).map((l) => l.scene);
export const lastPlayer = (lines) => [...lines].reverse().find((l) => l.player)?.player;

// A screenshot, and how much it varies: the standard deviation of its pixels' brightness (0 to
// 255). A flat (black, blank or one-colour) picture is near 0.
export async function screenshot(p, file) {
  const png = await p.page.screenshot({ encoding: 'base64' });
  fs.writeFileSync(file, Buffer.from(png, 'base64'));
  const spread = await p.page.evaluate(async (data) => {
    const img = await createImageBitmap(await (await fetch('data:image/png;base64,' + data)).blob());
    const c = new OffscreenCanvas(img.width, img.height);
    const g = c.getContext('2d');
    g.drawImage(img, 0, 0);
    const px = g.getImageData(0, 0, img.width, img.height).data;
    let n = 0, sum = 0, sq = 0;
    for (let i = 0; i < px.length; i += 4 * 7) {
      const v = 0.299 * px[i] + 0.587 * px[i + 1] + 0.114 * px[i + 2];
      sum += v;
      sq += v * v;
      ++n;
    }
    const mean = sum / n;
    return Math.sqrt(Math.max(0, sq / n - mean * mean));
  }, png);
  return spread;
}
