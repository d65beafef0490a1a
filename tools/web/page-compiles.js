// Which of the program's functions Chromium compiles at their first call while the page starts,
// on which thread and for how long: one first visit of the page (a browser of its own with an
// empty profile, the flags of tools/web/browser.js) recorded with Chromium's tracing (category
// v8.wasm: one wasm.CompileLazy event for each function compiled when first called), up to the
// first frame. Chromium compiles WebAssembly lazily: the page's thread compiles each function
// when it first calls it, and a function another thread has compiled is ready for every thread.
// (V8's own --trace-wasm-lazy-compilation prints nothing in a release Chromium.)
//
// Prints each thread's count of functions and milliseconds spent compiling them, and with a
// symbol map the page thread's costliest functions by name. --list FILE writes the names of
// every function the page's thread compiled, one a line, in the order it first called them.
//
// Usage: node tools/web/page-compiles.js PAGE_DIR MODULES_DIR [--symbols FILE] [--list FILE]
//                                        [--top N] [--js-flags=FLAGS]
//   PAGE_DIR      build/web/page
//   MODULES_DIR   where `npm ci` installed tools/web/package.json (its node_modules)
//   --symbols     the symbol map of that very build ("index:name" lines): configure the web build
//                 with -DFLONKIT_PAGE_SYMBOLS=ON and it is build/web/flonkit-page.symbols (that
//                 link numbers the functions in another order: a map fits its own build only)
//   --js-flags    V8 flags for the browser, to compare (e.g. --no-wasm-lazy-compilation)
"use strict";
const fs = require("fs");
const os = require("os");
const path = require("path");
const { serve, launch } = require("./browser");

function parseArgs(argv) {
  const options = { top: 25, more: [] };
  const rest = [];
  for (let i = 0; i < argv.length; i++) {
    const a = argv[i];
    if (a === "--symbols") options.symbols = argv[++i];
    else if (a === "--list") options.list = argv[++i];
    else if (a === "--top") options.top = Number(argv[++i]);
    else if (a.startsWith("--js-flags=")) options.more.push(a);
    else rest.push(a);
  }
  [options.pageDir, options.modulesDir] = rest;
  return options;
}

// The symbol map's names, by function index; its escapes (\28 for '(') read back.
function readSymbols(file) {
  const names = new Map();
  for (const line of fs.readFileSync(file, "utf8").split("\n")) {
    const colon = line.indexOf(":");
    if (colon < 1) continue;
    const name = line.slice(colon + 1).replace(/\\([0-9a-fA-F]{2})/g, (_, hex) => String.fromCharCode(parseInt(hex, 16)));
    names.set(Number(line.slice(0, colon)), name);
  }
  return names;
}

// One load of the page, traced up to its first frame: the trace's events and the first frame.
async function tracedLoad(puppeteer, pageDir, more) {
  const { server, url } = await serve(pageDir);
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "flonkit-compiles-"));
  const traceFile = path.join(profile, "trace.json");
  const browser = await launch(puppeteer, profile, more);
  try {
    const page = await browser.newPage();
    await page.setViewport({ width: 540, height: 960, hasTouch: true, isMobile: true });
    page.on("pageerror", (e) => console.error(`page error: ${e.message}`));
    await page.tracing.start({ path: traceFile, categories: ["v8.wasm"] });
    await page.goto(url);
    await page.waitForFunction(() => window.flonkitPage && flonkitPage.firstFrameMs, { polling: "raf", timeout: 120000 });
    await page.tracing.stop();
    const firstFrameMs = await page.evaluate(() => flonkitPage.firstFrameMs);
    const trace = JSON.parse(fs.readFileSync(traceFile, "utf8"));
    return { events: trace.traceEvents || trace, firstFrameMs };
  } finally {
    await browser.close();
    server.kill();
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

async function main() {
  const options = parseArgs(process.argv.slice(2));
  if (!options.pageDir || !options.modulesDir || !(options.top >= 0)) {
    console.error("usage: page-compiles.js PAGE_DIR MODULES_DIR [--symbols FILE] [--list FILE] [--top N] [--js-flags=FLAGS]");
    process.exit(2);
  }
  const names = options.symbols ? readSymbols(options.symbols) : null;
  const puppeteer = require(path.join(path.resolve(options.modulesDir), "puppeteer-core"));
  const { events, firstFrameMs } = await tracedLoad(puppeteer, options.pageDir, options.more);

  const threadNames = new Map();
  for (const e of events) if (e.ph === "M" && e.name === "thread_name") threadNames.set(e.tid, e.args.name);
  const compiles = events.filter((e) => e.name === "wasm.CompileLazy" && e.ph === "X" && e.args && "func_index" in e.args)
    .sort((a, b) => a.ts - b.ts);
  const pageThread = [...threadNames].find(([, name]) => name === "CrRendererMain");
  if (!pageThread) throw new Error("the trace names no page thread (CrRendererMain)");

  const byThread = new Map();
  for (const e of compiles) {
    const t = byThread.get(e.tid) || { count: 0, ms: 0 };
    t.count += 1;
    t.ms += e.dur / 1000;
    byThread.set(e.tid, t);
  }
  console.log(`first frame ${Math.round(firstFrameMs)} ms from the navigation${options.more.length ? " (" + options.more.join(" ") + ")" : ""}`);
  console.log("functions compiled at their first call before it, by thread:");
  if (!byThread.size) console.log("  none");
  for (const [tid, t] of byThread) {
    const what = tid === pageThread[0] ? "the page's thread" : threadNames.get(tid) || `thread ${tid}`;
    console.log(`  ${String(t.count).padStart(5)} functions ${t.ms.toFixed(1).padStart(7)} ms  ${what}`);
  }

  const own = compiles.filter((e) => e.tid === pageThread[0]);
  const nameOf = (index) => (names && names.get(index)) || `function ${index}`;
  if (names && options.top > 0) {
    console.log(`the page thread's ${options.top} costliest:`);
    for (const e of [...own].sort((a, b) => b.dur - a.dur).slice(0, options.top))
      console.log(`  ${(e.dur / 1000).toFixed(2).padStart(6)} ms  ${nameOf(e.args.func_index)}`);
  }
  if (options.list) {
    const seen = new Set();
    const lines = [];
    for (const e of own) {
      if (seen.has(e.args.func_index)) continue;
      seen.add(e.args.func_index);
      lines.push(nameOf(e.args.func_index));
    }
    fs.writeFileSync(options.list, lines.join("\n") + "\n");
    console.log(`${lines.length} names written to ${options.list}`);
  }
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
