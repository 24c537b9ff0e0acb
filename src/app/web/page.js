// The page around the game: shows the download, waits for the first tap (which is what lets a
// browser play sound, go full screen and turn to landscape), then starts the game; routes the
// game's output to the console and keeps it for whoever looks (window.retrograde).
//
// The address may carry the game's command line: index.html?args=--scene%20level_1 (a space
// between arguments); with `--trace /trace.jsonl` retrograde.readTrace() returns its lines, and
// &files=run.json fetches a file beside the page into /run/run.json (--input-script /run/run.json).
(function() {
'use strict';

var cover = document.getElementById('cover');
var fill = document.getElementById('fill');
var statusLine = document.getElementById('status');
var play = document.getElementById('play');
var canvas = document.getElementById('canvas');

// What the page knows about the game, for a player's console and for the browser test.
var page = (window.retrograde = {
  state: 'loading',  // loading, ready, running, ended, failed
  log: [],           // every line the game printed
  errors: [],        // the lines of those that are errors
  args: [],
  persisted: 0,  // copies of the saves made to the browser's storage
  readTrace: function() {
    var path = traceFile();
    if (!path || page.state === 'loading' || page.state === 'ready') return [];
    Module._fflush(0);
    try {
      return Module.FS.readFile(path, {encoding: 'utf8'}).split('\n').filter(Boolean);
    } catch (e) {
      return [];
    }
  },
});

// Where a canvas element of the running game is, in CSS pixels of the page (null if it has none).
page.element = function(name) {
  if (page.state !== 'running') return null;
  return JSON.parse(Module.ccall('retro_page_element', 'string', ['string'], [name]));
};

var query = new URLSearchParams(location.search);
if (query.get('args')) page.args = query.get('args').split(' ').filter(Boolean);
// Files beside the page that the command line names (an input script to replay): fetched before
// the game starts, into /run/NAME. Only paths on the page's own server.
var files = (query.get('files') || '').split(',').filter(function(f) {
  return f && !/[:\\]|^\/\/|\.\./.test(f);
});

function traceFile() {
  var i = page.args.indexOf('--trace');
  return i >= 0 ? page.args[i + 1] : null;
}

function show(text) { statusLine.textContent = text; }

function fail(text) {
  page.state = 'failed';
  cover.classList.remove('hidden');
  play.hidden = true;
  show(text);
}

// The game's log lines come as "[level] text" on its error output.
function printLine(text) {
  page.log.push(text);
  console.log(text);
}
function printError(text) {
  page.log.push(text);
  if (/^\[error\]|^Aborted|^exception/.test(text)) {
    page.errors.push(text);
    console.error(text);
  } else {
    console.warn(text);
  }
}

// Download progress, as the data package reports it ("Downloading data... (3/12)").
function progress(text) {
  var m = /\((\d+(?:\.\d+)?)\/(\d+(?:\.\d+)?)\)/.exec(text || '');
  if (m && Number(m[2]) > 0) {
    var share = Number(m[1]) / Number(m[2]);
    fill.style.width = Math.round(100 * share) + '%';
    show('Loading\u2026 ' + Math.round(100 * share) + '%');
  }
}

// The first tap: inside it the browser allows sound, full screen and the orientation lock.
function start(event) {
  if (page.state !== 'ready') return;
  if (event) event.preventDefault();
  page.state = 'running';
  cover.classList.add('hidden');
  var root = document.documentElement;
  if (root.requestFullscreen && matchMedia('(pointer: coarse)').matches) {
    root.requestFullscreen({navigationUI: 'hide'})
        .then(function() {
          if (screen.orientation && screen.orientation.lock) return screen.orientation.lock('landscape');
        })
        .catch(function() {});
  }
  try {
    Module.callMain(page.args);
  } catch (e) {
    if (e !== 'unwind') fail('The game stopped: ' + e);
  }
  resumeSound();
  turned();
}

// Sound runs once the page has been touched; a phone suspends it again when the page leaves the
// screen, and any later touch resumes it.
function resumeSound() {
  var sdl = Module.SDL2;
  if (sdl && sdl.audioContext && sdl.audioContext.state === 'suspended') sdl.audioContext.resume();
}

// Held in portrait the game waits, its clock with it, behind the request to turn the phone.
var portrait = matchMedia('(orientation: portrait)');
function turned() {
  if (page.state !== 'running') return;
  if (portrait.matches && !page.paused) {
    page.paused = true;
    Module.pauseMainLoop();
  } else if (!portrait.matches && page.paused) {
    page.paused = false;
    Module.resumeMainLoop();
  }
}
portrait.addEventListener('change', turned);

play.addEventListener('click', start);
play.addEventListener('touchend', start);
['touchend', 'mousedown', 'keydown'].forEach(function(
    type) { document.addEventListener(type, resumeSound, {passive: true}); });

// A page that leaves the screen gets no more frames: the save is made at once.
function leaving() {
  if (page.state === 'running' && Module._retro_page_hidden) Module._retro_page_hidden();
}
document.addEventListener('visibilitychange', function() {
  if (document.visibilityState === 'hidden') leaving();
});
window.addEventListener('pagehide', leaving);

window.addEventListener('error', function(e) { fail('The game stopped: ' + (e.message || e)); });

window.Module = {
  canvas: canvas,
  preRun: [function() {
    files.forEach(function(file) {
      var id = 'file ' + file;
      addRunDependency(id);
      fetch(file)
          .then(function(response) {
            if (!response.ok) throw new Error(response.status + ' ' + response.statusText);
            return response.arrayBuffer();
          })
          .then(function(bytes) {
            try {
              FS.mkdir('/run');
            } catch (e) {
            }
            FS.writeFile('/run/' + file.split('/').pop(), new Uint8Array(bytes));
            removeRunDependency(id);
          })
          .catch(function(e) {
            fail('Cannot fetch ' + file + ': ' + e.message);
          });
    });
  }],
  print: printLine,
  printErr: printError,
  setStatus: progress,
  locateFile: function(file) { return file; },
  onRuntimeInitialized: function() {
    page.state = 'ready';
    fill.style.width = '100%';
    show('');
    play.hidden = false;
    play.focus();
  },
  onFilesPersisted: function() {
    page.persisted++;
  },
  onGameEnded: function() {
    page.state = 'ended';
    cover.classList.remove('hidden');
    show('Thanks for playing.');
    play.textContent = 'Play again';
    play.hidden = false;
    play.onclick = function() { location.reload(); };
  },
  onAbort: function(what) { fail('The game stopped: ' + what); },
};
})();
