// The page around one program: the canvas, the queue of keyboard and mouse
// events for the program (web.cpp takes them at its retraces and idle waits),
// its console text and window.unchained, the page's state for people and tests.
'use strict';

var UnchainedPage = (function() {
  var name = decodeURIComponent(location.pathname.replace(/^.*\//, '').replace(/\.html$/, ''));
  var params = new URLSearchParams(location.search);
  var canvas, context, overlay, consoleView, modeView;
  var events = [];
  var wake = null, wakeTimer = null;
  var due = true;
  var lastPicture = null;
  var keptKeys = {};  // keys whose press the page kept: their release is kept too
  var messages = '';  // the program's standard error: shown, not part of state.console
  var stdoutText = new TextDecoder(), stderrText = new TextDecoder();
  var consoleShown = true;

  var state = window.unchained = {
    ready: false,
    frames: 0,
    firstFrameMs: null,
    waitingForKey: false,
    virtualMs: 0,
    exited: false,
    exitCode: null,
    console: '',
    captures: {},
    picture: function() {
      if (!state.exited && Module._unchained_picture) Module._unchained_picture();
      return lastPicture;
    },
  };

  // A frame kept for tests and tools: the bytes are copied now, and turned into
  // base64 text only when somebody reads `rgba`.
  function keptFrame(rgba, width, height) {
    var bytes = rgba.slice();
    var text = null;
    var frame = {width: width, height: height};
    Object.defineProperty(frame, 'rgba', {
      enumerable: true,
      get: function() {
        if (text === null) text = base64(bytes);
        return text;
      },
    });
    return frame;
  }

  function base64(bytes) {
    var parts = [];
    for (var i = 0; i < bytes.length; i += 0x8000) {
      parts.push(String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000)));
    }
    return btoa(parts.join(''));
  }

  function showConsole() {
    consoleView.textContent = state.console + messages;
    consoleView.hidden = consoleView.textContent.length === 0;
  }

  function showConsoleSoon() {
    if (!consoleShown) return;
    consoleShown = false;
    requestAnimationFrame(function() {
      consoleShown = true;
      if (consoleView) showConsole();
    });
  }

  // A 0 ms sleep is a turn of the event loop, without setTimeout's clamping.
  var channel = new MessageChannel();
  channel.port1.onmessage = function() { wakeNow(); };
  function wakeNow() {
    if (wakeTimer !== null) clearTimeout(wakeTimer);
    wakeTimer = null;
    var w = wake;
    wake = null;
    if (w) w();
  }
  function push(e) {
    events.push(e);
    if (wake) channel.port2.postMessage(0);
  }

  function locked() { return document.pointerLockElement === canvas; }

  // Reload stays the browser's; every other key is the PC's.
  function isReload(e) {
    return e.code === 'F5' || ((e.ctrlKey || e.metaKey) && e.code === 'KeyR');
  }

  function onKey(e) {
    if (isReload(e)) return;
    e.preventDefault();
    var down = e.type === 'keydown';
    if (state.exited) {
      if (down) location.reload();
      return;
    }
    if (!down && keptKeys[e.code]) {
      delete keptKeys[e.code];
      return;
    }
    // The first Escape releases the captured mouse, as the browser does.
    if (down && e.code === 'Escape' && locked()) {
      keptKeys[e.code] = true;
      document.exitPointerLock();
      return;
    }
    push({kind: down ? 1 : 2, code: e.code, values: []});
  }

  function onMouseMove(e) {
    if (!locked()) return;
    push({kind: 3, values: [e.movementX, e.movementY, canvas.clientWidth, canvas.clientHeight]});
  }

  var pcButton = {0: 0, 2: 1, 1: 2};
  var keptButtons = {};
  function onButton(e) {
    if (state.exited) {
      if (e.type === 'mousedown') location.reload();
      return;
    }
    if (!locked()) {
      if (e.type === 'mousedown' && e.target === canvas) {
        canvas.focus();
        if (params.get('mouse') !== 'none') {
          canvas.requestPointerLock();
          keptButtons[e.button] = true;
        }
      }
      return;
    }
    // The click that captured the mouse is the page's, its release too.
    if (e.type === 'mouseup' && keptButtons[e.button]) {
      delete keptButtons[e.button];
      return;
    }
    e.preventDefault();
    if (!(e.button in pcButton)) return;
    push({kind: e.type === 'mousedown' ? 4 : 5, values: [pcButton[e.button]]});
  }

  // A frame may be presented once per frame of the screen: after each present
  // the next is due at the browser's next frame. No loop runs while the
  // picture stands still.
  var framePending = false;
  function nextFrame() {
    if (framePending) return;
    framePending = true;
    requestAnimationFrame(function() {
      framePending = false;
      due = true;
    });
  }

  function start() {
    canvas = document.getElementById('canvas');
    context = canvas.getContext('2d');
    overlay = document.getElementById('overlay');
    consoleView = document.getElementById('console');
    modeView = document.getElementById('mode');
    document.getElementById('name').textContent = name;
    if (params.get('mouse') === 'none') {
      document.getElementById('hint').textContent = 'Click the picture to give it the keyboard.';
    }
    document.title = name + ' - unchained';
    showConsole();
    window.addEventListener('keydown', onKey);
    window.addEventListener('keyup', onKey);
    document.addEventListener('mousemove', onMouseMove);
    document.addEventListener('mousedown', onButton);
    document.addEventListener('mouseup', onButton);
    canvas.addEventListener('contextmenu', function(e) { e.preventDefault(); });
  }

  var page = {
    sleep: function(ms, wakeUp) {
      wake = wakeUp;
      if (ms <= 0 || events.length > 0) {
        channel.port2.postMessage(0);
      } else {
        wakeTimer = setTimeout(wakeNow, ms);
      }
    },
    takeEvent: function() { return events.shift(); },
    frameDue: function() { return due; },
    present: function(rgba, width, height, mode) {
      due = false;
      nextFrame();
      if (canvas.width !== width || canvas.height !== height) {
        canvas.width = width;
        canvas.height = height;
      }
      if (modeView.textContent !== mode) modeView.textContent = mode;
      // A view of the program's memory, not a copy: putImageData copies it once.
      var pixels = new Uint8ClampedArray(rgba.buffer, rgba.byteOffset, rgba.length);
      context.putImageData(new ImageData(pixels, width, height), 0, 0);
      if (state.frames === 0) state.firstFrameMs = performance.now();
      state.frames++;
    },
    state: function(waiting, virtualMs) {
      state.waitingForKey = waiting;
      state.virtualMs = virtualMs;
    },
    capture: function(file, rgba, width, height) {
      state.captures[file] = keptFrame(rgba, width, height);
    },
    keepPicture: function(rgba, width, height) {
      lastPicture = keptFrame(rgba, width, height);
    },
    ended: function(code) {
      state.exited = true;
      state.exitCode = code;
      state.waitingForKey = false;
      if (locked()) document.exitPointerLock();
      overlay.textContent = 'program ended, exit code ' + code +
          ' \u2014 press a key or click to run it again';
      overlay.hidden = false;
      showConsole();
    },
  };

  window.Module = {
    noExitRuntime: true,
    // Byte by byte, so that a prompt without a newline shows at once.
    stdout: function(byte) {
      if (byte === null) return;
      state.console += stdoutText.decode(new Uint8Array([byte]), {stream: true});
      showConsoleSoon();
    },
    stderr: function(byte) {
      if (byte === null) return;
      messages += stderrText.decode(new Uint8Array([byte]), {stream: true});
      showConsoleSoon();
    },
    setStatus: function(text) {
      if (overlay && text && !state.ready) overlay.textContent = text;
    },
    onAbort: function(what) {
      state.exited = true;
      overlay.textContent = 'the program stopped: ' + what + ' \u2014 press a key or click to run it again';
      overlay.hidden = false;
      showConsole();
    },
    onRuntimeInitialized: function() {
      state.ready = true;
      overlay.hidden = true;
      canvas.focus();
    },
  };

  if (document.readyState === 'loading') {
    document.addEventListener('DOMContentLoaded', start);
  } else {
    start();
  }
  return page;
})();
