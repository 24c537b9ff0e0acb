// The CPU cost of a frame in the browser build against the desktop build, level by level, side by
// side in one run (make bench-web). Each level plays its recorded clearing run (the tutorial
// stands idle) at a fixed frame time for SECONDS of game time, in a window on both: the desktop
// program under Xvfb, the page in headless Chromium. The game's own "stats" trace lines give the
// milliseconds of simulation and render work per frame (the F3 read-out's numbers), averaged over
// the run after its first second (loading).
//
// Both draw with a software rasteriser (Mesa's llvmpipe, Chromium's SwiftShader) whose drawing
// is not a phone GPU's; the render figure is the CPU side of drawing as the game measures it.
//
// Usage: node bench/web_frame_cost.mjs build/web build/release/retrograde [SECONDS]
//        (BENCH_WEB_SCENES="level_1" for some scenes only)
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import * as d from '../tests/web/driver.mjs';
import { serve } from '../tests/web/serve.mjs';

const pageDir = path.resolve(process.argv[2] || 'build/web');
const native = path.resolve(process.argv[3] || 'build/release/retrograde');
const seconds = Number(process.argv[4] || 10);
const scenarios = path.join(d.root, 'tests/scenarios');
const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'retro-bench-web-'));

// Every level and the tutorial; BENCH_WEB_SCENES="level_1 level_2" measures only those.
const levels = (process.env.BENCH_WEB_SCENES || '').split(' ').filter(Boolean);
if (!levels.length)
  levels.push('tutorial_level', ...fs.readdirSync(path.join(d.root, 'assets/scenes'))
    .filter((f) => /^level_\d+\.json$/.test(f)).map((f) => f.replace('.json', ''))
    .sort((a, b) => Number(a.slice(6)) - Number(b.slice(6))));

function setUp(level) {
  const index = level === 'tutorial_level' ? 0 : Number(level.slice(6));
  const dir = path.join(tmp, level);
  fs.mkdirSync(dir, { recursive: true });
  const ints = { CAMERA_RECENTER: 0 };
  if (index >= 2) ints.TIME_REWIND_ENABLED = 1;
  if (index >= 4) ints.DOUBLE_JUMP_ENABLED = 1;
  fs.writeFileSync(path.join(dir, 'preferences.json'), JSON.stringify({ version: 1, ints, floats: {} }));
  const script = path.join(scenarios, `${level}_clear.json`);
  return { dir, script: fs.existsSync(script) ? script : null };
}

// Mean simulation and render milliseconds per frame over the stats lines after the first.
function cost(lines) {
  const stats = lines.filter((l) => l.stats && l.stats.frameMs !== undefined).slice(1);
  let frames = 0, sim = 0, render = 0, draws = 0;
  for (const { stats: s } of stats) {
    frames += s.frames;
    sim += s.simulationMs * s.frames;
    render += s.renderMs * s.frames;
    draws = Math.max(draws, s.drawCalls);
  }
  return frames ? { frames, sim: sim / frames, render: render / frames, draws } : null;
}

function runNative(level, { dir, script }) {
  const traceFile = path.join(dir, 'native.jsonl');
  const args = ['-a', '-s', '-screen 0 1280x720x24', native, '--scene', level, '--data-dir', dir, '--frame-dt', '0.0166667',
    '--seconds', String(seconds), '--trace', traceFile];
  if (script) args.push('--input-script', script);
  execFileSync('xvfb-run', args, { stdio: ['ignore', 'ignore', 'inherit'], env: { ...process.env, SDL_AUDIODRIVER: 'dummy' } });
  return cost(fs.readFileSync(traceFile, 'utf8').split('\n').filter(Boolean).map((l) => JSON.parse(l)));
}

const extra = {};
for (const level of levels) {
  const s = setUp(level);
  extra[`run/${level}/preferences.json`] = path.join(s.dir, 'preferences.json');
  if (s.script) extra[`run/${level}/run.json`] = s.script;
}
const { server, url } = await serve(pageDir, extra);
const browser = await d.launch();

async function runWeb(level, { script }) {
  const p = await d.phonePage(await browser.createBrowserContext());
  await p.page.setViewport({ width: 1280, height: 720, deviceScaleFactor: 1, isMobile: false, hasTouch: false });
  const args = ['--scene', level, '--data-dir', '/run', '--frame-dt', '0.0166667', '--seconds', String(seconds), '--trace', '/trace.jsonl'];
  const files = [`run/${level}/preferences.json`];
  if (script) {
    args.push('--input-script', '/run/run.json');
    files.push(`run/${level}/run.json`);
  }
  await d.open(p, url, { args, files });
  await d.tapToPlay(p);
  while ((await p.page.evaluate(() => window.retrograde.state)) !== 'ended') await d.sleep(1000);
  const lines = (await p.page.evaluate(() => {
    window.Module._fflush(0);
    return window.Module.FS.readFile('/trace.jsonl', { encoding: 'utf8' }).split('\n').filter(Boolean);
  })).map((l) => JSON.parse(l));
  const memory = await p.page.evaluate(() => window.HEAP8.length);
  await p.page.browserContext().close();
  return { ...cost(lines), memoryMiB: memory / 1048576 };
}

const rows = [];
try {
  for (const level of levels) {
    const s = setUp(level);
    const n = runNative(level, s);
    const w = await runWeb(level, s);
    const ratio = (a, b) => (b > 0 ? a / b : NaN);
    const row = {
      level,
      draws: w.draws,
      nativeSim: n.sim, webSim: w.sim, simRatio: ratio(w.sim, n.sim),
      nativeRender: n.render, webRender: w.render,
      cpuRatio: ratio(w.sim + w.render, n.sim + n.render),
      memory: w.memoryMiB,
    };
    rows.push(row);
    console.log(`web frame cost ${level}: simulation ${n.sim.toFixed(2)} ms native, ${w.sim.toFixed(2)} ms web (x${row.simRatio.toFixed(2)}); ` +
      `render ${n.render.toFixed(2)} / ${w.render.toFixed(2)} ms; simulation and render x${row.cpuRatio.toFixed(2)}; ${w.draws} draw calls; ` +
      `${row.memory.toFixed(0)} MiB of WebAssembly memory`);
  }
} finally {
  await browser.close();
  server.close();
  fs.rmSync(tmp, { recursive: true, force: true });
}

console.log('\n| scene | draw calls | simulation native (ms) | simulation web (ms) | ratio | render native (ms) | render web (ms) | simulation + render ratio | memory (MiB) |');
console.log('|---|---|---|---|---|---|---|---|---|');
for (const r of rows)
  console.log(`| ${r.level} | ${r.draws} | ${r.nativeSim.toFixed(2)} | ${r.webSim.toFixed(2)} | ${r.simRatio.toFixed(2)} | ${r.nativeRender.toFixed(2)} | ${r.webRender.toFixed(2)} | ${r.cpuRatio.toFixed(2)} | ${r.memory.toFixed(0)} |`);
