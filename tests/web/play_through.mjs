// The whole game played through in the browser build, as a phone (make play-web-through; it takes
// several minutes, so it is not part of make test-web).
//
//   1. By a finger, screen by screen, with a screenshot of each: the start-up screen, the tutorial
//      (its touch wording), the level selection, level 1 with its camera tour and the touch
//      controls, the pause dialog, a fall into the sea and the game-over dialog, the rewarded
//      advert that revives, and the final screen with its rating link (a new tab).
//   2. Every level cleared by its recorded run, replayed through the touch layer as a player's
//      thumbs (the translation make test checks natively, written by RETRO_TOUCH_RUNS_DIR), in
//      pages of their own at a fixed frame time, without drawing; each clear's best time and
//      ghost are saved in the page.
//
// Usage: node tests/web/play_through.mjs build/web TOUCH_RUNS_DIR [SCREENSHOT_DIR]
import fs from 'node:fs';
import path from 'node:path';

import * as d from './driver.mjs';
import { serve } from './serve.mjs';

const pageDir = path.resolve(process.argv[2] || 'build/web');
const runsDir = path.resolve(process.argv[3] || 'build/web-touch-runs');
const shots = path.resolve(process.argv[4] || path.join(pageDir, '..', 'web-play-through'));
fs.mkdirSync(shots, { recursive: true });

const results = [];
function note(ok, what, detail = '') {
  results.push(!!ok);
  console.log((ok ? 'ok    ' : 'FAIL  ') + what + (detail ? ' (' + detail + ')' : ''));
}

// Preferences a later level starts with: what the levels before it unlock, the camera left where
// the run turns it (as the recorded runs were made), and any other key given.
function preferences(index, more = {}) {
  const ints = { CAMERA_RECENTER: 0, ...more };
  if (index >= 2) ints.TIME_REWIND_ENABLED = 1;
  if (index >= 4) ints.DOUBLE_JUMP_ENABLED = 1;
  return JSON.stringify({ version: 1, ints, floats: {} });
}

const levels = fs.existsSync(runsDir)
  ? fs.readdirSync(runsDir).filter((f) => /^level_\d+_touch\.json$/.test(f)).map((f) => f.replace('_touch.json', '')).sort()
  : [];
const extra = {};
const tmp = fs.mkdtempSync(path.join(pageDir, '..', 'web-run-'));
for (const level of levels) {
  const index = Number(level.slice(6));
  fs.mkdirSync(path.join(tmp, level), { recursive: true });
  fs.writeFileSync(path.join(tmp, level, 'preferences.json'), preferences(index));
  extra[`run/${level}/preferences.json`] = path.join(tmp, level, 'preferences.json');
  extra[`run/${level}/run.json`] = path.join(runsDir, `${level}_touch.json`);
}
fs.writeFileSync(path.join(tmp, 'nolives.json'), preferences(1, { LIVES: 0 }));
extra['run/nolives/preferences.json'] = path.join(tmp, 'nolives.json');

const { server, url } = await serve(pageDir, extra);
const browser = await d.launch();
const trace = ['--trace', '/trace.jsonl'];
const shot = async (p, name) => {
  const spread = await d.screenshot(p, path.join(shots, name + '.png'));
  note(spread > 10, 'screenshot ' + name, 'spread ' + spread.toFixed(1));
};

try {
  // ---- 1. By a finger ----
  let p = await d.phonePage(browser);
  await d.open(p, url, { args: trace });
  await d.screenshot(p, path.join(shots, '00_tap_to_play.png'));
  await d.tapToPlay(p);
  await d.waitForTrace(p, (l) => l.scene === 'Dedication', 'the start-up screen');
  await d.sleep(1500);
  await shot(p, '01_startup');
  await d.waitForTrace(p, (l) => l.scene === 'tutorial_level', 'the tutorial', 40000);
  await d.sleep(1500);
  await shot(p, '02_tutorial');
  await d.tapElement(p, 'OKButton');
  await d.sleep(800);
  await d.drag(p, 'Joystick', 0, -60, { holdMs: 3000 });
  await d.sleep(800);
  await shot(p, '03_tutorial_walked');
  await d.tapElement(p, 'SkipButton');
  await d.waitForTrace(p, (l) => l.scene === 'LevelSelection', 'the level selection');
  await d.sleep(1500);
  await shot(p, '04_level_selection');
  // The settings: the music switched off and on again, then closed.
  await d.tapElement(p, 'SettingsButton');
  await d.sleep(1200);
  await d.tapElement(p, 'MusicToggle');
  await d.sleep(600);
  await shot(p, '04b_settings');
  await d.tapElement(p, 'MusicToggle');
  await d.tapElement(p, 'CloseButton');
  await d.sleep(800);
  await d.tapElement(p, 'Level1Button');
  await d.waitForTrace(p, (l) => l.scene === 'level_1', 'level 1', 40000);
  await d.sleep(2000);
  await shot(p, '05_level_1_tour');
  // SKIP ends the camera tour (if it has not ended by itself under the slow software drawing).
  const skip = await d.element(p, 'SkipButton');
  if (skip && skip.width > 0) await d.tapAt(p, skip.x + skip.width / 2, skip.y + skip.height / 2);
  await d.waitForTrace(p, (l) => l.event === 'GAME_CONTROLLER_STATE_CHANGED' && l.param === 4, 'level 1 running', 60000);
  await d.sleep(1500);
  await shot(p, '06_level_1_touch_controls');
  await d.tapElement(p, 'PauseButton');
  await d.sleep(1200);
  await shot(p, '07_pause');
  await d.tapElement(p, 'ResumeButton');
  await d.sleep(800);
  await p.page.close();

  // Game over with no lives left: a fall into the sea, the dialog, and the advert that revives.
  p = await d.phonePage(browser);
  await d.open(p, url, { args: ['--scene', 'level_1', '--skip-overview', '--data-dir', '/run', ...trace], files: ['run/nolives/preferences.json'] });
  await d.tapToPlay(p);
  await d.waitForTrace(p, (l) => l.event === 'GAME_CONTROLLER_STATE_CHANGED' && l.param === 4, 'level 1 running', 40000);
  await d.sleep(1000);
  // Back off the jetty, into the harbour.
  for (let i = 0; i < 4; ++i) {
    await d.drag(p, 'Joystick', -55, 20, { holdMs: 1500 });
    const lines = await d.trace(p);
    if (lines.some((l) => l.event === 'GAME_CONTROLLER_STATE_CHANGED' && (l.param === 7 || l.param === 6))) break;
  }
  const over = await d.waitForTrace(p, (l) => l.event === 'GAME_CONTROLLER_STATE_CHANGED' && l.param === 6, 'the game-over dialog', 30000);
  await d.sleep(1500);
  await shot(p, '08_game_over');
  await d.tapElement(p, 'WatchVideo');
  await d.sleep(2500);
  await shot(p, '09_advert');
  // The video's end: the reward, then the advert closes (by itself, two seconds on) and the
  // player is back in play.
  const revived = await d.waitForTrace(p, (l) => l.event === 'GAME_CONTROLLER_STATE_CHANGED' && l.param === 4 && l.frame > over.frame, 'the revive', 60000);
  note(revived, 'the rewarded advert revives the player', 'in play again at ' + revived.time.toFixed(1) + ' s');
  await d.sleep(1500);
  await shot(p, '10_revived');
  await p.page.close();

  // The final screen, its rating link opened in a new tab, and home.
  p = await d.phonePage(browser);
  await d.open(p, url, { args: ['--scene', 'FinalScene', ...trace] });
  await d.tapToPlay(p);
  await d.waitForTrace(p, (l) => l.scene === 'FinalScene', 'the final screen');
  await d.sleep(2000);
  await shot(p, '11_final_screen');
  const tab = new Promise((resolve) => browser.once('targetcreated', resolve));
  await d.tapElement(p, 'RateButton');
  const target = await Promise.race([tab, d.sleep(5000).then(() => null)]);
  note(target && /^https:/.test(target.url()), 'the rating link opens in a new tab', target ? target.url() : 'none');
  // Back to the game, as a player closing the store's tab (a page behind another gets no frames).
  const store = target && (await target.page());
  if (store) await store.close();
  await p.page.bringToFront();
  await d.tapElement(p, 'HomeButton');
  await d.waitForTrace(p, (l) => l.scene === 'LevelSelection', 'home from the final screen');
  note(true, 'home from the final screen leads to the level selection');
  const problems = [...p.problems];
  await p.page.close();
  note(problems.length === 0, 'no console error or uncaught exception in the screens', problems.join(' | '));

  // ---- 2. Every level cleared by touch ----
  const runLevel = async (level) => {
    const context = await browser.createBrowserContext();
    const q = await d.phonePage(context);
    const args = ['--headless', '--seconds', '180', '--touch', '--scene', level, '--data-dir', '/run', '--input-script', '/run/run.json', ...trace];
    await d.open(q, url, { args, files: [`run/${level}/preferences.json`, `run/${level}/run.json`] });
    await d.tapToPlay(q);
    const start = Date.now();
    let outcome = 'timed out';
    while (Date.now() - start < 6 * 60 * 1000) {
      await d.sleep(2000);
      const lines = await d.trace(q);
      const states = lines.filter((l) => l.event === 'GAME_CONTROLLER_STATE_CHANGED').map((l) => l.param);
      if (states.includes(8)) {
        outcome = 'cleared';
        break;
      }
      if (states.includes(6) || states.includes(7)) {
        outcome = 'died at ' + JSON.stringify(d.lastPlayer(lines)?.pos);
        break;
      }
      if (await q.page.evaluate(() => window.retrograde.state !== 'running')) {
        outcome = 'the run ended before the level was cleared';
        break;
      }
    }
    note(outcome === 'cleared' && q.problems.length === 0, level + ' cleared by touch', outcome + ', ' + ((Date.now() - start) / 1000).toFixed(0) + ' s' + (q.problems.length ? ' ' + q.problems.join(' | ') : ''));
    if (outcome === 'cleared') {
      // The clear is a first best: its time and its ghost are saved in the page, which has no
      // threads to write them on (the frame after the clear writes them).
      const saved = await q.page
        .waitForFunction((lv) => {
          const FS = window.Module.FS;
          const ghost = '/run/ghosts/' + lv + '.ghost';
          if (!FS.analyzePath(ghost).exists || !FS.analyzePath('/run/records.json').exists) return 0;
          const best = JSON.parse(FS.readFile('/run/records.json', { encoding: 'utf8' })).best[lv];
          return best > 0 ? { best, bytes: FS.stat(ghost).size } : 0;
        }, { timeout: 30000, polling: 500 }, level)
        .then((h) => h.jsonValue())
        .catch(() => null);
      const raced = (await d.trace(q)).find((l) => typeof l.log === 'string' && l.log.startsWith('race: ' + level + ' cleared'));
      note(saved && raced, level + ': the best time and the ghost are saved in the page',
        saved ? saved.best + ' s, a ghost of ' + saved.bytes + ' bytes; ' + (raced ? raced.log : 'no race line') : 'not saved');
    }
    await context.close();
  };
  for (let i = 0; i < levels.length; i += 4) await Promise.all(levels.slice(i, i + 4).map(runLevel));
} catch (e) {
  note(false, 'the play-through went through: ' + (e.stack || e));
} finally {
  await browser.close();
  server.close();
  fs.rmSync(tmp, { recursive: true, force: true });
}

const failed = results.filter((r) => !r).length;
console.log(`play-through: ${results.length - failed} passed, ${failed} failed (screenshots in ${shots})`);
process.exit(failed ? 1 : 0);
