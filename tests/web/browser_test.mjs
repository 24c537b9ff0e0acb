// The browser test (make test-web): the built page in headless Chromium as a phone, played by
// touch. It fails on any console error, uncaught exception or failed request, and checks through
// the game's trace that the start-up screen leads to the tutorial, a finger on the joystick walks
// the character, a tap on a button works, the level selection opens after a reload (the save is
// kept), and level 1 loads and runs; the pictures of the tutorial and the level are not flat.
//
// Usage: node tests/web/browser_test.mjs build/web [SCREENSHOT_DIR]
import fs from 'node:fs';
import path from 'node:path';

import * as d from './driver.mjs';
import { serve } from './serve.mjs';

const pageDir = path.resolve(process.argv[2] || 'build/web');
const shots = path.resolve(process.argv[3] || path.join(pageDir, '..', 'web-test'));
fs.mkdirSync(shots, { recursive: true });

const checks = [];
function check(ok, what, detail = '') {
  checks.push({ ok: !!ok, what });
  console.log((ok ? 'ok    ' : 'FAIL  ') + what + (detail ? ' (' + detail + ')' : ''));
}

const { server, url, stats } = await serve(pageDir);
const browser = await d.launch();
let p;
try {
  p = await d.phonePage(browser);
  const traceArgs = ['--trace', '/trace.jsonl'];

  // A first visit, from a cold cache: the page answers its first tap within 3 s.
  const readyMs = await d.open(p, url, { args: traceArgs });
  check(readyMs <= 3000, 'the page is ready for its first tap within 3 s', readyMs + ' ms, ' + (stats.bytes / 1048576).toFixed(2) + ' MiB compressed');
  // A phone on a slow line: the first download (the game, its data with every level's music) at
  // most 4 MB as the server sends it.
  check(stats.bytes <= 4e6, 'the first download is at most 4 MB compressed', (stats.bytes / 1e6).toFixed(2) + ' MB');
  await d.tapToPlay(p);

  // The start-up screen, then the tutorial for a first-time player, with the touch controls.
  await d.waitForTrace(p, (l) => l.scene === 'tutorial_level', 'the tutorial', 40000);
  let lines = await d.trace(p);
  // Sound: the first tap let the page start SDL's audio context.
  const sound = await p.page.evaluate(() => window.Module.SDL2 && window.Module.SDL2.audioContext ? window.Module.SDL2.audioContext.state : 'none');
  check(sound === 'running', 'the sound runs after the first tap', sound);
  check(d.scenes(lines)[0] === 'Dedication', 'the game opens on the start-up screen', d.scenes(lines).join(' > '));
  check(lines.some((l) => l.log === 'Touch controls shown'), 'the touch controls are on from the start');

  // A tap on the message's button closes it (the character stands still while it is open).
  await d.tapElement(p, 'OKButton');
  const closed = Date.now();
  for (;;) {
    const box = await d.element(p, 'OKButton');
    if (!box || box.width === 0) break;
    if (Date.now() - closed > 10000) break;
    await d.sleep(200);
  }
  const okGone = await d.element(p, 'OKButton');
  check(!okGone || okGone.width === 0, 'a tap on the message button closes the message');

  // A finger on the joystick, pushed up and held, walks the character.
  await d.sleep(500);
  const before = d.lastPlayer(await d.trace(p));
  await d.drag(p, 'Joystick', 0, -60, { holdMs: 2500 });
  await d.sleep(300);
  const after = d.lastPlayer(await d.trace(p));
  const walked = before && after ? Math.hypot(after.pos[0] - before.pos[0], after.pos[2] - before.pos[2]) : 0;
  check(walked > 1.0, 'a finger on the joystick walks the character', walked.toFixed(2) + ' m');

  const tutorialSpread = await d.screenshot(p, path.join(shots, 'tutorial.png'));
  check(tutorialSpread > 12, 'the tutorial is drawn (not a flat picture)', 'spread ' + tutorialSpread.toFixed(1));

  // Skipping the tutorial leads to the level selection, and the save reaches the browser's storage.
  await d.tapElement(p, 'SkipButton');
  await d.waitForTrace(p, (l) => l.scene === 'LevelSelection', 'the level selection');
  await p.page.waitForFunction(() => window.retrograde.persisted > 0, { timeout: 10000 });
  check(true, 'skipping the tutorial opens the level selection and saves');

  // A second visit opens on the level selection: the save was kept.
  await d.open(p, url, { args: traceArgs });
  await d.tapToPlay(p);
  await d.waitForTrace(p, (l) => l.scene === 'LevelSelection' || l.scene === 'tutorial_level', 'the second visit', 40000);
  lines = await d.trace(p);
  check(d.scenes(lines).includes('LevelSelection') && !d.scenes(lines).includes('tutorial_level'),
    'after a reload the level selection opens', d.scenes(lines).join(' > '));

  // Level 1 from the level selection, by touch: it loads and its first seconds run (SwiftShader
  // draws a few frames a second of it: the frames, not their rate, are the check).
  await d.tapElement(p, 'Level1Button');
  const loaded = await d.waitForTrace(p, (l) => l.scene === 'level_1', 'level 1', 40000);
  let last = loaded;
  for (const end = Date.now() + 20000; Date.now() < end;) {
    await d.sleep(1000);
    lines = await d.trace(p);
    last = lines[lines.length - 1];
    if (last.frame - loaded.frame >= 10 && last.time - loaded.time >= 2) break;
  }
  check(last.frame - loaded.frame >= 10 && last.time - loaded.time >= 2 && lines.some((l) => l.player && l.frame > loaded.frame),
    'level 1 loads and runs', (last.frame - loaded.frame) + ' frames, ' + (last.time - loaded.time).toFixed(1) + ' s');
  const stat = [...lines].reverse().find((l) => l.stats && l.stats.frameMs !== undefined);
  if (stat) console.log('      level 1: ' + stat.stats.drawCalls + ' draw calls, ' + stat.stats.frameMs.toFixed(2) + ' ms a frame (' + stat.stats.simulationMs.toFixed(2) + ' simulation, ' + stat.stats.renderMs.toFixed(2) + ' render)');
  const levelSpread = await d.screenshot(p, path.join(shots, 'level_1.png'));
  check(levelSpread > 12, 'level 1 is drawn (not a flat picture)', 'spread ' + levelSpread.toFixed(1));

  const errors = await p.page.evaluate(() => window.retrograde.errors);
  check(errors.length === 0, 'the game logged no error', errors.join(' | '));
} catch (e) {
  check(false, 'the run went through: ' + (e.stack || e));
} finally {
  if (p) check(p.problems.length === 0, 'no console error, uncaught exception or failed request', p.problems.join(' | '));
  await browser.close();
  server.close();
}

const failed = checks.filter((c) => !c.ok).length;
console.log(`browser test: ${checks.length - failed} passed, ${failed} failed (screenshots in ${shots})`);
process.exit(failed ? 1 : 0);
