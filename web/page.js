// page.js - starts the demonstrator on the canvas and shows its standard output as Korean text.
// The program writes CP949 bytes, as on the desktop; the page takes them byte by byte from the
// stdout device and decodes them with the browser's euc-kr decoder (which is windows-949).
'use strict';

var Module = (function() {
  var panel = document.getElementById('console');
  var status = document.getElementById('status');
  var decoder = new TextDecoder('euc-kr');
  var MAX_PANEL_CHARS = 200000;  // older lines are dropped past this
  var MAX_KEPT_BYTES = 1 << 22;  // the same for the raw bytes kept for inspection
  var pending = [];              // bytes not shown yet
  // Every byte since the last takeStdout(), one byte each (a plain array would take 4 to 8).
  var kept = new Uint8Array(4096);
  var keptLength = 0;
  var scheduled = false;

  var shownChars = 0;
  function show() {
    scheduled = false;
    var text = decoder.decode(Uint8Array.from(pending), {stream: true});
    pending = [];
    var atBottom = panel.scrollTop + panel.clientHeight >= panel.scrollHeight - 4;
    panel.append(text);
    shownChars += text.length;
    // Trimmed now and then rather than at every write: the query prints at every pointer move.
    if (shownChars > MAX_PANEL_CHARS * 1.25) {
      var all = panel.textContent;
      var cut = all.indexOf('\n', all.length - MAX_PANEL_CHARS);
      panel.textContent = all.slice(cut < 0 ? all.length - MAX_PANEL_CHARS : cut + 1);
      shownChars = panel.textContent.length;
    }
    if (atBottom) panel.scrollTop = panel.scrollHeight;
  }

  function keep(byte) {
    if (keptLength === kept.length) {
      if (kept.length < MAX_KEPT_BYTES) {
        var grown = new Uint8Array(kept.length * 2);
        grown.set(kept);
        kept = grown;
      } else {
        kept.copyWithin(0, kept.length / 2);  // the older half goes
        keptLength = kept.length / 2;
      }
    }
    kept[keptLength++] = byte;
  }

  function stdout(byte) {
    if (byte === null || byte === undefined) return;  // a flush: bytes are shown anyway
    byte &= 255;
    pending.push(byte);
    keep(byte);
    if (!scheduled) {
      scheduled = true;
      setTimeout(show, 0);
    }
  }

  var stderrLine = [];
  function stderr(byte) {
    if (byte === null || byte === undefined) return;
    if (byte === 10) {
      console.warn(new TextDecoder('euc-kr').decode(Uint8Array.from(stderrLine)));
      stderrLine = [];
    } else {
      stderrLine.push(byte & 255);
    }
  }

  var canvas = document.getElementById('canvas');
  canvas.addEventListener('contextmenu', function(e) { e.preventDefault(); });

  // For the browser test and the curious: the raw bytes written since the last call.
  window.quillbrook = {
    takeStdout: function() {
      var bytes = Array.from(kept.subarray(0, keptLength));
      kept = new Uint8Array(4096);
      keptLength = 0;
      return bytes;
    },
  };

  return {
    canvas: canvas,
    preRun: [function() { Module.FS.init(undefined, stdout, stderr); }],
    postRun: [function() { status.textContent = 'Running.'; }],
    print: function(text) { console.log(text); },
    printErr: function(text) { console.warn(text); },
    setStatus: function(text) { if (text) status.textContent = text; },
    onAbort: function(what) { status.textContent = 'Stopped: ' + what; },
  };
})();
