// The game's page. One tab at a time plays: the data folder (settings, the games service's
// file) is taken with a Web Lock, so a second tab says the game is open elsewhere and starts
// only once that tab has closed. The folder lives in the browser's storage (IndexedDB through
// IDBFS): read in before the game starts, written out after each flush of the settings and
// when the page goes out of sight, when the game also goes to the background as on a phone.
//
// What the game reports is kept in window.flonkitPage for the page's test and for measuring:
// state() and place(screen, button) ask the game between frames; firstFrameMs is when the
// first frame was presented, counted from the navigation; saved is the state at the last
// completed save; log the game's last lines; startup what happened up to the first frame, each
// step with its time from the navigation ([ms, what]: the page's own steps and the game's log).
// The address's ?log=debug gives the game's log that level (SPDLOG_LEVEL), for measuring.
"use strict";
(function () {
  const DATA_DIR = "/home/web_user/.local/share/flonkit";
  const LOCK = "flonkit-data-folder";
  const canvas = document.getElementById("canvas");
  const notice = document.getElementById("notice");

  const page = (window.flonkitPage = {
    started: false, // the game's runtime is up
    firstFrameMs: null,
    exitCode: null,
    saves: 0,
    saved: null,
    log: [],
    startup: [],
    state() {
      if (!page.started || page.exitCode !== null) return null;
      return JSON.parse(Module.UTF8ToString(Module._flonkit_page_state()));
    },
    // The button's laid-out centre in the page's coordinates (CSS pixels), or null.
    place(screen, button) {
      if (!page.started || page.exitCode !== null) return null;
      const at = JSON.parse(Module.ccall("flonkit_page_place", "string", ["string", "string"], [screen, button]));
      if (!at) return null;
      const r = canvas.getBoundingClientRect();
      return { x: r.left + (at[0] * r.width) / canvas.width, y: r.top + (at[1] * r.height) / canvas.height };
    },
    // For the page's test: a steady bot says after which frame it would last have tapped.
    adviseTaps(on) {
      Module._flonkit_page_advise_taps(on ? 1 : 0);
    },
    tapAdvised() {
      return page.started && page.exitCode === null ? Module._flonkit_page_tap_advised() : -1;
    },
    audio() {
      const sdl = window.Module && Module.SDL2;
      return sdl && sdl.audioContext ? sdl.audioContext.state : "none";
    },
  });

  mark("page: page.js runs");

  function say(text) {
    notice.textContent = text || "";
    notice.hidden = !text;
  }

  function mark(what) {
    if (page.firstFrameMs === null) page.startup.push([performance.now(), what]);
  }

  function keep(line) {
    page.log.push(line);
    if (page.log.length > 200) page.log.shift();
    mark(line);
    if (page.firstFrameMs === null && line.includes("first frame presented")) {
      page.firstFrameMs = performance.now();
      say("");
    }
  }

  // One save at a time; a save asked for meanwhile follows it.
  let saving = false;
  let saveAgain = false;
  function save() {
    if (!page.started) return;
    if (saving) {
      saveAgain = true;
      return;
    }
    saving = true;
    const state = page.state();
    Module.FS.syncfs(false, (error) => {
      saving = false;
      if (error) console.warn("flonkit: the data folder could not be saved:", error);
      else {
        page.saves += 1;
        page.saved = state;
      }
      if (saveAgain) {
        saveAgain = false;
        save();
      }
    });
  }

  function away() {
    if (!page.started || page.exitCode !== null) return;
    Module._flonkit_page_hidden();
    save();
  }
  document.addEventListener("visibilitychange", () => {
    if (document.visibilityState === "hidden") away();
  });
  window.addEventListener("pagehide", away);

  // The program compiled as it downloads from the moment the page runs, rather than once
  // flonkit.js has come and run (a second tab has it ready for its turn); a server that does not
  // send it as application/wasm has it compiled whole once it is in.
  function compileProgram() {
    const file = () => fetch("flonkit.wasm", { credentials: "same-origin" });
    return WebAssembly.compileStreaming(file()).catch(() =>
      file().then((answer) => answer.arrayBuffer()).then((bytes) => WebAssembly.compile(bytes)));
  }
  const compiled = compileProgram();
  compiled.catch(() => {});  // (told by the start that waits for it)

  // Loads and runs the game; the promise ends with the game (which keeps the lock till then).
  function start() {
    say("Loading…");
    return new Promise((ended) => {
      window.Module = {
        canvas,
        arguments: [],
        // As soon as flonkit.js has run, while the program is still compiling: the data folder
        // is read in from the browser's storage, and the game waits for it.
        preInit: [
          () => {
            const level = new URLSearchParams(location.search).get("log");
            if (level) Module.ENV.SPDLOG_LEVEL = level;
            const FS = Module.FS;
            FS.mkdirTree(DATA_DIR);
            FS.mount(FS.filesystems.IDBFS, {}, DATA_DIR);
            Module.addRunDependency("flonkit data folder");
            mark("page: reading the data folder");
            FS.syncfs(true, (error) => {
              if (error) console.warn("flonkit: the saved data folder could not be read:", error);
              mark("page: the data folder is read");
              Module.removeRunDependency("flonkit data folder");
            });
          },
        ],
        instantiateWasm(imports, received) {
          compiled
            .then((program) => WebAssembly.instantiate(program, imports).then((instance) => [instance, program]))
            .then(([instance, program]) => {
              mark("page: the program is compiled");
              received(instance, program);
            }, (error) => {
              page.exitCode = -1;
              say("flonkit.wasm could not be loaded (" + error + "). Reload the page to try again.");
              ended();
            });
          return {};
        },
        onRuntimeInitialized() {
          mark("page: the game starts");
          page.started = true;
        },
        print(line) {
          keep(line);
          console.log(line);
        },
        printErr(line) {
          keep(line);
          console.warn(line);
        },
        onSettingsFlushed: save,
        onExit(code) {
          save();
          page.exitCode = code;
          say(code === 0 ? "Flonkit has closed. Reload the page to play again." : "Flonkit stopped (see the console). Reload the page to try again.");
          ended();
        },
        onAbort(what) {
          page.exitCode = -1;
          say("Flonkit stopped: " + what + ". Reload the page to try again.");
          ended();
        },
      };
      mark("page: the program is asked for");
      const script = document.createElement("script");
      script.src = "flonkit.js";
      script.onerror = () => {
        say("flonkit.js could not be loaded.");
        ended();
      };
      document.body.appendChild(script);
    });
  }

  if (!navigator.locks) {
    // (a page not served from a secure origin has no locks: it plays without the check)
    console.warn("flonkit: no Web Locks here; a second tab would not be noticed");
    start();
    return;
  }
  navigator.locks.request(LOCK, { ifAvailable: true }, (lock) => {
    if (lock) return start();
    page.elsewhere = true;
    say("Flonkit is already open in another tab. It starts here once that tab is closed.");
    navigator.locks.request(LOCK, () => {
      page.elsewhere = false;
      return start();
    });
    return undefined;
  });
})();
