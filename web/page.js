// The page's side of the game, run before it starts (emcc --pre-js).
//
// The save: the game's SQLite store lives in /save, a folder of the page's memory that is
// copied from the browser's IndexedDB before the game starts and back to it after every pass
// of the game in which the store committed (Module.bowlfulSync, called by web/main.cpp), and
// once more as the tab is hidden. Each write-back copies the whole folder in one transaction,
// whatever the files' times say. A write-back that fails, or that the browser leaves
// unanswered, puts up a strip; the page reopens the database and tries again until one gets
// through, and the strip goes.
//
// IndexedDB holds the folder as emscripten's IDBFS laid it out (database "/save", store
// "FILE_DATA", one entry per path: {timestamp, mode, contents}), so saves made by earlier
// builds of the page load as they are.
//
// One game per save: flock does nothing in WebAssembly, so this tab asks the browser for a Web
// Lock named after the save and keeps it while it lives. A second tab does not get it and
// shows why instead of starting a game that would overwrite the first one's progress.

var Module = typeof Module !== "undefined" ? Module : {};
performance.mark("script");

(function () {
  const lockName = "bowlful-save";
  const saveFolder = "/save";
  const databaseName = "/save", databaseVersion = 21, storeName = "FILE_DATA";  // IDBFS's layout
  const kStorageTimeoutMs = 4000;  // an answer from IndexedDB not come by then counts as a failure
  const kRetryDelayMs = 1000;      // between write-backs while the storage refuses them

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

  const cannotSaveNotice = "Your progress cannot be saved right now: this browser's storage is full or " +
                           "not answering. The game keeps trying.";
  function clearNotice(text) {
    const strip = document.getElementById("notice");
    if (strip && strip.textContent === text) {
      strip.textContent = "";
      strip.hidden = true;
    }
  }

  let kept = true;       // false without the browser's storage: the save lives in memory only
  let database = null;   // the open connection; null when it has to be (re)opened
  let writing = false;   // a write-back is on its way
  let wanted = false;    // the folder changed since the write-back on its way took its copy
  let failing = false;   // the last write-back failed: the strip is up, a retry is due
  let stored = new Set();  // the keys IndexedDB holds for this folder, so removed files go there too

  // Calls back (err, db) within kStorageTimeoutMs, once.
  function withDatabase(callback) {
    let answered = false;
    const answer = function (err, db) {
      if (answered) return;
      answered = true;
      clearTimeout(timer);
      callback(err, db);
    };
    const timer = setTimeout(function () { answer(new Error("IndexedDB did not answer")); }, kStorageTimeoutMs);
    if (database) return answer(null, database);
    let request;
    try {
      request = indexedDB.open(databaseName, databaseVersion);
    } catch (e) {
      return answer(e);
    }
    request.onupgradeneeded = function () {
      const db = request.result;
      const files = db.objectStoreNames.contains(storeName) ? request.transaction.objectStore(storeName)
                                                             : db.createObjectStore(storeName);
      if (!files.indexNames.contains("timestamp")) files.createIndex("timestamp", "timestamp", { unique: false });
    };
    request.onsuccess = function () {
      const db = request.result;
      if (answered) return db.close();  // too late: the next try opens its own
      // The browser may close it (storage cleared, another version of the page): reopened then.
      db.onclose = function () { if (database === db) database = null; };
      db.onversionchange = function () { db.close(); if (database === db) database = null; };
      database = db;
      answer(null, db);
    };
    request.onerror = function (e) {
      e.preventDefault();
      answer(request.error || new Error("IndexedDB refused to open"));
    };
  }

  // One transaction on the files' store: work(store) asks, done(err) comes once, within
  // kStorageTimeoutMs of the database being open.
  function transact(mode, work, done) {
    withDatabase(function (err, db) {
      if (err) return done(err);
      let finished = false;
      const finish = function (err) {
        if (finished) return;
        finished = true;
        clearTimeout(timer);
        done(err);
      };
      const timer = setTimeout(function () { finish(new Error("IndexedDB did not finish in time")); }, kStorageTimeoutMs);
      try {
        const tx = db.transaction([storeName], mode);
        tx.oncomplete = function () { finish(null); };
        tx.onerror = function (e) { e.preventDefault(); };  // the abort that follows says it
        tx.onabort = function () { finish(tx.error || new Error("the transaction was aborted")); };
        work(tx.objectStore(storeName));
      } catch (e) {
        finish(e);  // a connection the browser closed under us
      }
    });
  }

  // The folder as IndexedDB entries, keyed by path.
  function folderEntries() {
    const entries = new Map();
    const walk = function (dir) {
      for (const name of FS.readdir(dir)) {
        if (name === "." || name === "..") continue;
        const path = dir + "/" + name;
        const stat = FS.stat(path);
        if (FS.isDir(stat.mode)) {
          entries.set(path, { timestamp: stat.mtime, mode: stat.mode });
          walk(path);
        } else if (FS.isFile(stat.mode)) {
          entries.set(path, { timestamp: stat.mtime, mode: stat.mode, contents: FS.readFile(path) });
        }
      }
    };
    walk(saveFolder);
    return entries;
  }

  function writeBack() {
    writing = true;
    wanted = false;
    let entries;
    try {
      entries = folderEntries();  // the files as they are now, after the commit that asked
    } catch (e) {
      return written(e);
    }
    transact("readwrite", function (files) {
      entries.forEach(function (entry, path) { files.put(entry, path); });
      for (const path of stored) if (!entries.has(path)) files.delete(path);
    }, function (err) {
      if (!err) stored = new Set(entries.keys());
      written(err);
    });
  }

  function written(err) {
    writing = false;
    if (err) {
      // Once per run of failures: retries every second must not flood the console.
      if (!failing) console.error("bowlful: the save could not be written to the browser's storage:", err);
      if (database) database.close();
      database = null;  // the next try reopens it
      failing = true;
      wanted = true;
      notice(cannotSaveNotice);
      setTimeout(function () { if (!writing) writeBack(); }, kRetryDelayMs);
      return;
    }
    if (failing) {
      failing = false;
      console.log("bowlful: the save reached the browser's storage again");
      clearNotice(cannotSaveNotice);
    }
    if (wanted) writeBack();
  }

  Module.bowlfulSync = function () {
    if (!kept) return;
    wanted = true;
    // While failing, the retry already waiting takes this change with it.
    if (!writing && !failing) writeBack();
  };
  // True once everything written so far has reached IndexedDB (tests wait on it).
  Module.bowlfulSaved = function () {
    return !writing && !wanted && !failing;
  };

  // Puts IndexedDB's entries into the folder. The folder is always a folder: a file stored under
  // its own name is taken for the save it most likely is (the store then checks it, and moves it
  // aside if it is not one), unless the save is there too, when it is left where it is. An entry
  // under a file is left in IndexedDB, untouched. What is at the save's own name, file or
  // folder, web/main.cpp sorts out.
  // Returns true when an entry went to another place than its own, so IndexedDB is to follow.
  function placeEntries(paths, values) {
    const saveFile = saveFolder + "/prefs.sqlite3";
    let moved = false;
    const order = paths.map(function (p, i) { return i; }).sort(function (a, b) { return paths[a] < paths[b] ? -1 : 1; });
    for (const i of order) {
      let path = paths[i];
      const entry = values[i];
      if (!entry || typeof entry.mode !== "number") continue;
      if (path === saveFolder) {
        if (FS.isDir(entry.mode)) {
          stored.add(path);
          continue;
        }
        if (paths.indexOf(saveFile) >= 0) {
          console.warn("bowlful: the browser's storage holds a file where the save folder should be; left as it is");
          continue;
        }
        console.warn("bowlful: the browser's storage holds the save where its folder should be; read as the save");
        path = saveFile;
        moved = true;
      } else if (!path.startsWith(saveFolder + "/")) {
        continue;
      }
      try {
        if (FS.isDir(entry.mode)) {
          FS.mkdirTree(path);
        } else {
          FS.writeFile(path, entry.contents || new Uint8Array(0));
        }
        stored.add(paths[i]);
      } catch (e) {
        console.warn("bowlful: the browser's storage holds \"" + paths[i] + "\" where the folder has no place for it; left as it is");
      }
    }
    return moved;
  }

  // The runner: the same script commands as the desktop's --script, on the game in this page.
  Module.runScript = function (text) {
    const code = Module.ccall("bowlful_run", "number", ["string"], [text]);
    return {
      code: code,
      out: Module.ccall("bowlful_output", "string", [], []),
      err: Module.ccall("bowlful_errors", "string", [], []),
    };
  };

  // The save as a file (the settings' "Download my save" and "Add a save"; web/main.cpp makes
  // the file and merges one in). The download is the file web/main.cpp exported, as a Blob.
  Module.bowlfulDownloadSave = function (path) {
    const bytes = FS.readFile(path);
    FS.unlink(path);
    const url = URL.createObjectURL(new Blob([bytes], { type: "application/vnd.sqlite3" }));
    const link = document.createElement("a");
    link.href = url;
    link.download = "bowlful-save.sqlite3";
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(function () { URL.revokeObjectURL(url); }, 60000);
  };
  // The card's Share (app/window.cpp): a phone's share sheet where the browser has one, else
  // the clipboard; the game tells the player how it went (bowlful_shared: 0 shared, 1 copied,
  // 2 neither). A share sheet the player closed says nothing.
  Module.bowlfulShare = function (text) {
    const told = function (how) { Module.ccall("bowlful_shared", null, ["number"], [how]); };
    const copy = function () {
      if (!navigator.clipboard || !navigator.clipboard.writeText) return told(2);
      navigator.clipboard.writeText(text).then(function () { told(1); }, function () { told(2); });
    };
    if (!navigator.share) return copy();
    navigator.share({ text: text }).then(function () { told(0); }, function (e) {
      if (!e || e.name !== "AbortError") copy();
    });
  };
  // A save is at most 4 MiB: of a larger file only that much and a byte are read, enough for the
  // game to refuse it as too large without holding the whole of it.
  const kSaveReadBytes = 4 * 1024 * 1024 + 1;
  Module.bowlfulPickSave = function (folder) {
    let input = document.getElementById("save-file");
    if (!input) {
      input = document.createElement("input");
      input.type = "file";
      input.id = "save-file";
      input.accept = ".sqlite3,application/vnd.sqlite3";
      input.hidden = true;
      document.body.appendChild(input);
      input.addEventListener("change", function () {
        const file = input.files && input.files[0];
        input.value = "";
        if (!file) return;
        file.slice(0, kSaveReadBytes).arrayBuffer().then(function (buffer) {
          // Its own name, without what a file system would read as a folder.
          const name = (file.name.replace(/[\/\u0000-\u001f]/g, "_").replace(/^\.+/, "_") || "save").slice(0, 120);
          FS.mkdirTree(input.dataset.folder);
          FS.writeFile(input.dataset.folder + "/" + name, new Uint8Array(buffer));
          Module.ccall("bowlful_add_save", null, ["string"], [name]);
        }, function (e) {
          console.warn("bowlful: the file picked cannot be read: " + e);
        });
      });
    }
    input.dataset.folder = folder;
    input.click();
  };

  // Where an object shows on the page: {x, y} in CSS pixels of the canvas, or null.
  Module.locate = function (what) {
    const at = Module.ccall("bowlful_locate", "string", ["string"], [what]);
    if (!at) return null;
    const [x, y] = at.split(" ").map(Number);
    return { x: x, y: y };
  };

  // The lock and the save are asked for as the page's script runs, while the wasm and the font
  // download: by the time the game could start they are mostly there. Resolves to the stored
  // entries, {why} when the storage cannot be read, or never for a second tab.
  function readSave() {
    return new Promise(function (resolve) {
      if (typeof indexedDB === "undefined" || !indexedDB) return resolve({ why: null });
      let paths, values;
      transact("readonly", function (files) {
        const keys = files.getAllKeys();
        const all = files.getAll();
        keys.onsuccess = function () { paths = keys.result; };
        all.onsuccess = function () { values = all.result; };
      }, function (err) {
        resolve(err ? { why: err } : { paths: paths, values: values });
      });
    });
  }
  const saveRead = new Promise(function (resolve) {
    if (!navigator.locks) {
      // Web Locks need a secure page (https, or this machine): play, unguarded.
      console.warn("bowlful: this browser cannot tell other tabs of the game apart; keep to one tab");
      return resolve(readSave());
    }
    navigator.locks.request(lockName, { ifAvailable: true }, function (lock) {
      if (!lock) {
        message("Bowlful is already open in another tab or window of this browser. " +
                "Close it, then reload this page to play here.");
        return;
      }
      resolve(readSave());
      return new Promise(function () {});  // held for as long as this tab lives
    });
  });

  Module.preRun = Module.preRun || [];
  Module.preRun.push(function () {
    performance.mark("wasm and data ready");
    addRunDependency("bowlful-save");
    saveRead.then(function (read) {
      FS.mkdir(saveFolder);
      if (read.paths) {
        if (placeEntries(read.paths, read.values)) Module.bowlfulSync();
      } else {
        // The game still plays, on a save in memory, and says it is not kept: writing back what
        // it could not read would put a fresh save over the player's.
        if (read.why) console.error("bowlful: the save could not be read from the browser's storage:", read.why);
        kept = false;
        notice(unsavedNotice);
      }
      performance.mark("save read");
      removeRunDependency("bowlful-save");
    });
  });

  // Browsers let sound start only on a touch's end, a click or a key; SDL listens for the touch's
  // start, which does not count, so on a phone the game would stay silent. The sound is made
  // (making it takes a while, kept out of the start) or resumed here, on the first one that
  // does; SDL takes the one it finds as the game opens its sound on the player's first press.
  function resumeAudio() {
    const Context = window.AudioContext || window.webkitAudioContext;
    Module.SDL2 = Module.SDL2 || {};
    if (!Module.SDL2.audioContext && Context) {
      try {
        Module.SDL2.audioContext = new Context();
      } catch (e) {
        // No sound device: SDL tries again as the game opens its sound, and says why.
      }
    }
    const audio = Module.SDL2.audioContext;
    if (audio && audio.state === "suspended") audio.resume();
  }
  for (const kind of ["touchend", "pointerup", "mousedown", "keydown"]) document.addEventListener(kind, resumeAudio, true);

  // The canvas for screen readers (web/main.cpp says what to): the board read out in the live
  // region after each change, and the buttons the player could press now as real buttons,
  // reached with Tab, pressing the game's own. Keys other than Tab, and Enter or Space on one
  // of these buttons, are the game's (SDL's listeners, which would keep Tab from moving on).
  Module.bowlfulSay = function (text) {
    const speech = document.getElementById("speech");
    if (!speech) return;
    // The same words again still count as news: a space after them tells them apart.
    speech.textContent = speech.textContent === text ? text + "\u00a0" : text;
  };
  // The language the game speaks, so that a screen reader reads its words with their own
  // sounds: "pt_BR" is "pt-BR" to the browser.
  Module.bowlfulLanguage = function (code) {
    document.documentElement.lang = code.replace("_", "-");
  };
  Module.bowlfulButtons = function (list) {
    const box = document.getElementById("buttons");
    if (!box) return;
    const focused = box.contains(document.activeElement) ? document.activeElement : null;
    const kept = new Map([...box.children].map(function (b) { return [b.dataset.path, b]; }));
    const wanted = list.split("\n").filter(Boolean).map(function (line) {
      const [path, words] = line.split("\t");
      let button = kept.get(path);
      if (!button) {
        button = document.createElement("button");
        button.type = "button";
        button.dataset.path = path;
        button.addEventListener("click", function () {
          Module.ccall("bowlful_press", "number", ["string"], [path]);
        });
      }
      if (button.textContent !== words) button.textContent = words;
      return button;
    });
    // In place where they stay, so the one with the focus keeps it.
    wanted.forEach(function (button, i) {
      if (box.children[i] !== button) box.insertBefore(button, box.children[i] || null);
    });
    while (box.children.length > wanted.length) box.lastChild.remove();
    // The focus stays on its button when that moved, and among the buttons, on the first, when
    // it went (a card came up over the board) rather than falling out of the game.
    if (focused && document.activeElement !== focused) {
      if (box.contains(focused)) focused.focus();
      else if (box.firstChild) box.firstChild.focus();
    }
  };
  for (const kind of ["keydown", "keypress", "keyup"]) {
    window.addEventListener(kind, function (e) {
      const onButton = e.target instanceof HTMLElement && e.target.parentElement && e.target.parentElement.id === "buttons";
      if (e.key === "Tab" || (onButton && (e.key === "Enter" || e.key === " "))) e.stopImmediatePropagation();
    }, true);
  }

  // A link in the page's address deals its board (profile/Links.h): read once the game is up,
  // and again whenever the "#" changes (a link pasted over the address of an open page).
  Module.bowlfulOpenAddress = function () {
    const open = function () {
      if (location.hash.length > 1) Module.ccall("bowlful_open", null, ["string"], [location.href]);
    };
    open();
    window.addEventListener("hashchange", open);
  };

  // At rest the game's loop sleeps (web/main.cpp asks for that, with the time until the game
  // has something due); any input wakes it at once, before SDL's own handlers queue it.
  let restTimer = null;
  Module.bowlfulRest = function (ms) {
    clearTimeout(restTimer);
    restTimer = setTimeout(Module.bowlfulWake, ms);
  };
  // True while the loop sleeps (tests look).
  Module.bowlfulResting = function () {
    return restTimer !== null;
  };
  Module.bowlfulWake = function () {
    if (restTimer === null) return;
    clearTimeout(restTimer);
    restTimer = null;
    Module.ccall("bowlful_resume", null, [], []);
  };
  for (const kind of ["pointerdown", "pointermove", "pointerup", "pointercancel", "mousedown", "mousemove", "mouseup",
                      "wheel", "touchstart", "touchmove", "touchend", "touchcancel", "keydown", "keyup", "resize",
                      "focus", "blur", "visibilitychange"])
    window.addEventListener(kind, function () { Module.bowlfulWake(); }, { capture: true, passive: true });

  document.addEventListener("visibilitychange", function () {
    if (document.visibilityState === "hidden" && typeof FS !== "undefined" && Module.calledRun) Module.bowlfulSync();
  });

  // Offline play: once the game has drawn its first frame (its files loaded, so the worker's
  // copies of them come from the browser's cache, and the start not slowed by the worker's
  // own fetches), the service worker (web/sw.js) keeps this build for starts without the
  // network. Browsers allow it only on a secure page (https, or this machine).
  Module.bowlfulStarted = function () {
    if (!("serviceWorker" in navigator)) return;
    navigator.serviceWorker.register("sw.js").catch(function (e) {
      console.error("bowlful: the game cannot be kept for offline play:", e);
    });
  };

  // The sync server (web/page_sync.cpp keeps the client; this is its way there). One request
  // at a time: its answer, or status 0 and why when none came (offline, a timeout, a server
  // that refuses this page's origin), goes back by its number.
  const kSyncTimeoutMs = 15000;
  const kSyncAnswerBytes = 512 * 1024;
  const syncBodies = new Map();  // request number -> the answer's body, until the game takes it
  Module.bowlfulSyncBody = function (id) {
    const body = syncBodies.get(id) || "";
    syncBodies.delete(id);
    return body;
  };
  function syncAnswered(id, status, retryAfter, body, failure) {
    syncBodies.set(id, body);
    if (Module.calledRun) Module.ccall("bowlful_sync_answer", null, ["number", "number", "number", "string"],
                                       [id, status, retryAfter, failure]);
    syncBodies.delete(id);
  }
  // Retry-After in seconds (a number, or an HTTP date); -1 without one.
  function retryAfterSeconds(header) {
    if (!header) return -1;
    const text = header.trim();
    if (/^\d{1,9}$/.test(text)) return Number(text);
    const at = Date.parse(text);
    return isNaN(at) ? -1 : Math.min(86400, Math.max(0, Math.ceil((at - Date.now()) / 1000)));
  }
  // The body as text, at most kSyncAnswerBytes: a longer one is no answer of a sync server.
  async function boundedText(response) {
    if (!response.body || !response.body.getReader) {
      const text = await response.text();
      if (text.length > kSyncAnswerBytes) throw new Error("the server's answer is too long");
      return text;
    }
    const reader = response.body.getReader();
    const parts = [];
    let size = 0;
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      size += value.length;
      if (size > kSyncAnswerBytes) {
        reader.cancel();
        throw new Error("the server's answer is too long");
      }
      parts.push(value);
    }
    const all = new Uint8Array(size);
    let at = 0;
    for (const part of parts) {
      all.set(part, at);
      at += part.length;
    }
    return new TextDecoder().decode(all);
  }
  Module.bowlfulFetch = function (id, method, url, body, secret) {
    const controller = typeof AbortController !== "undefined" ? new AbortController() : null;
    const timer = setTimeout(function () { if (controller) controller.abort(); }, kSyncTimeoutMs);
    const headers = { "Content-Type": "application/json" };
    if (secret) headers.Authorization = "Bearer " + secret;
    const init = { method: method, headers: headers, cache: "no-store", credentials: "omit",
                   signal: controller ? controller.signal : undefined };
    if (method === "POST") init.body = body;
    (async function () {
      try {
        const response = await fetch(url, init);
        const text = await boundedText(response);
        clearTimeout(timer);
        syncAnswered(id, response.status, retryAfterSeconds(response.headers.get("Retry-After")), text, "");
      } catch (e) {
        clearTimeout(timer);
        const why = e && e.name === "AbortError" ? "no answer in " + kSyncTimeoutMs / 1000 + " s"
                                                 : String((e && e.message) || e || "the request failed");
        syncAnswered(id, 0, -1, "", why.slice(0, 200));
      }
    })();
  };

  // Sync is on by itself where bowlful-server serves the page, which names itself in the
  // Server header of every answer, or a proxy in front of it says "X-Bowlful-Sync: /api/" (a look at the page's own address asks nothing that could
  // fail, on any host). With no answer at all (offline), a device that has synced here before
  // starts syncing anyway (it says it is offline until it is back); one that has not looks
  // again once the network is back.
  let syncProbeAgain = false;
  Module.bowlfulSyncProbe = function (syncedHere) {
    syncProbeAgain = false;
    if (!/^https?:$/.test(location.protocol)) return;
    const found = function () { Module.ccall("bowlful_sync_found", null, ["string"], [location.origin]); };
    fetch(location.href.split("#")[0], { method: "HEAD", cache: "no-store" }).then(function (response) {
      // Behind a proxy (docs/nginx.conf) the page's own answer says it instead.
      if (response.headers.get("Server") === "bowlful-server" || response.headers.get("X-Bowlful-Sync") === "/api/") found();
      else console.log("bowlful: this host has no sync server; the progress stays in this browser");
      window.bowlfulLookedForSync = true;
    }, function () {
      if (syncedHere) found();
      else syncProbeAgain = true;
      window.bowlfulLookedForSync = true;
    });
  };
  function syncEvent(what) {
    if (!Module.calledRun) return;
    if (syncProbeAgain && what !== "hidden") return Module.bowlfulSyncProbe(0);
    Module.ccall("bowlful_sync_event", null, ["string"], [what]);
  }
  window.addEventListener("online", function () { syncEvent("online"); });
  document.addEventListener("visibilitychange", function () { syncEvent(document.visibilityState === "hidden" ? "hidden" : "visible"); });

  // Once linked, the progress is worth asking the browser to keep through a storage clean-up;
  // asked once (a browser that says no is not asked on every load).
  Module.bowlfulSyncLinked = function () {
    const key = "bowlful-persist-asked";
    try {
      if (!navigator.storage || !navigator.storage.persist || localStorage.getItem(key)) return;
      localStorage.setItem(key, new Date().toISOString());
    } catch (e) {
      return;  // no storage for the note: not asked, rather than asked on every load
    }
    navigator.storage.persist().then(function (granted) {
      console.log("bowlful: the browser " + (granted ? "keeps" : "may clear") + " this site's storage");
    });
  };

  // The page's sync client as the settings drive it (tests use these): Module.syncAsk("link"),
  // Module.syncAsk("join", code), ...; Module.syncState() is its state; Module.syncUse(server)
  // sets the server ("" the page's own, "off", or an address).
  Module.syncAsk = function (op, word) {
    return Module.ccall("bowlful_sync_ask", "number", ["string", "string"], [op, word || ""]);
  };
  Module.syncState = function () {
    return JSON.parse(Module.ccall("bowlful_sync_state", "string", [], []));
  };
  Module.syncUse = function (server) {
    return Module.ccall("bowlful_sync_use", "number", ["string"], [server]);
  };
})();
