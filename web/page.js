// The page's side of the game, run before it starts (emcc --pre-js).
//
// The save: the game's SQLite store lives in /save, a folder kept in the browser's IndexedDB
// (emscripten's IDBFS). It is loaded before the game starts and written back after every pass
// of the game that committed to it (Module.bowlfulSync), and once more as the tab is hidden.
//
// One game per save: flock does nothing in WebAssembly, so this tab asks the browser for a Web
// Lock named after the save and keeps it while it lives. A second tab does not get it and
// shows why instead of starting a game that would overwrite the first one's progress.

var Module = typeof Module !== "undefined" ? Module : {};

(function () {
  const lockName = "bowlful-save";
  let syncing = false;
  let again = false;

  function message(text) {
    const loading = document.getElementById("loading");
    if (loading) loading.hidden = true;
    const box = document.getElementById("message");
    if (box) {
      box.textContent = text;
      box.hidden = false;
    }
  }
  Module.bowlfulProblem = function (text) {
    message(text);
  };
  // A strip over the top of the game that it goes on under (a tap hides it).
  function notice(text) {
    const strip = document.getElementById("notice");
    if (strip && strip.textContent !== text) {
      strip.textContent = text;
      strip.hidden = false;
    }
  }
  const unsavedNotice = "Your progress is not being saved: this browser's storage is not available " +
                        "(a private window, or storage switched off for this site).";
  // A game that stopped (a browser without WebAssembly, an error it could not handle) says so.
  Module.onAbort = function (what) {
    message("The game stopped: " + what + ". Reload the page to try again.");
  };

  let kept = true;  // false without the browser's storage: the save lives in memory only
  Module.bowlfulSync = function () {
    if (!kept) return;
    if (syncing) {
      again = true;
      return;
    }
    syncing = true;
    FS.syncfs(false, function (err) {
      syncing = false;
      if (err) {
        console.error("bowlful: the save could not be written to the browser's storage:", err);
        notice(unsavedNotice);
      }
      if (again) {
        again = false;
        Module.bowlfulSync();
      }
    });
  };
  // True once everything written so far has reached IndexedDB (tests wait on it).
  Module.bowlfulSaved = function () {
    return !syncing && !again;
  };

  // The runner: the same script commands as the desktop's --script, on the game in this page.
  Module.runScript = function (text) {
    const code = Module.ccall("bowlful_run", "number", ["string"], [text]);
    return {
      code: code,
      out: Module.ccall("bowlful_output", "string", [], []),
      err: Module.ccall("bowlful_errors", "string", [], []),
    };
  };

  // Where an object shows on the page: {x, y} in CSS pixels of the canvas, or null.
  Module.locate = function (what) {
    const at = Module.ccall("bowlful_locate", "string", ["string"], [what]);
    if (!at) return null;
    const [x, y] = at.split(" ").map(Number);
    return { x: x, y: y };
  };

  Module.preRun = Module.preRun || [];
  Module.preRun.push(function () {
    addRunDependency("bowlful-save");
    function loadSave() {
      FS.mkdir("/save");
      if (typeof indexedDB === "undefined" || !indexedDB) {
        // The game still plays, on a save in memory, and says it is not kept.
        kept = false;
        notice(unsavedNotice);
        removeRunDependency("bowlful-save");
        return;
      }
      FS.mount(IDBFS, {}, "/save");
      FS.syncfs(true, function (err) {
        if (err) {
          console.error("bowlful: the save could not be read from the browser's storage:", err);
          notice(unsavedNotice);
        }
        removeRunDependency("bowlful-save");
      });
    }
    if (!navigator.locks) {
      // Web Locks need a secure page (https, or this machine): play, unguarded.
      console.warn("bowlful: this browser cannot tell other tabs of the game apart; keep to one tab");
      loadSave();
      return;
    }
    navigator.locks.request(lockName, { ifAvailable: true }, function (lock) {
      if (!lock) {
        message("Bowlful is already open in another tab or window of this browser. " +
                "Close it, then reload this page to play here.");
        return;
      }
      loadSave();
      return new Promise(function () {});  // held for as long as this tab lives
    });
  });

  // Browsers let sound start only on a touch's end, a click or a key; SDL listens for the touch's
  // start, which does not count, so on a phone the game would stay silent. The audio resumes here
  // on the first one that does.
  function resumeAudio() {
    const audio = Module.SDL2 && Module.SDL2.audioContext;
    if (audio && audio.state === "suspended") audio.resume();
  }
  for (const kind of ["touchend", "pointerup", "mousedown", "keydown"]) document.addEventListener(kind, resumeAudio, true);

  document.addEventListener("visibilitychange", function () {
    if (document.visibilityState === "hidden" && typeof FS !== "undefined" && Module.calledRun) Module.bowlfulSync();
  });
})();
