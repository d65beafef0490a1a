// How long the game's page takes to its first frame, as a player loads it: headless Chromium
// (SwiftShader's software WebGL, the flags of tools/web/browser.js and nothing tuned) at 540x960,
// every load in a browser of its own with an empty profile (a first visit: nothing cached, no
// progress kept). Each round loads the page three times: asked for as the browser starts (as the
// page's test loads it, the browser's own start counting in), in a browser open a moment before
// (as a player's is), and once more in a new tab of that browser (a second visit: the browser
// keeps the program's compiled code and the data folder). Prints each round's first frames from
// the navigation and what came before the first visit's (the downloads, the program compiled,
// the data folder read, the game's own steps by its log), then the medians and a JSON line for
// tools/measure-page-start.sh.
//
// Usage: node tools/web/page-start.js PAGE_DIR MODULES_DIR [ROUNDS=5] [--steps]
//   PAGE_DIR     build/web/page
//   MODULES_DIR  where `npm ci` installed tools/web/package.json (its node_modules)
//   --steps      lists every step of each first visit (the game's log at its debug level)
"use strict";
const fs = require("fs");
const os = require("os");
const path = require("path");
const { serve, launch } = require("./browser");

const args = process.argv.slice(2);
const steps = args.includes("--steps");
const [pageDir, modulesDir, roundsText = "5"] = args.filter((a) => a !== "--steps");
const rounds = Number(roundsText);
if (!pageDir || !modulesDir || !(rounds >= 1)) {
  console.error("usage: page-start.js PAGE_DIR MODULES_DIR [ROUNDS=5] [--steps]");
  process.exit(2);
}
const puppeteer = require(path.join(path.resolve(modulesDir), "puppeteer-core"));
const LOAD_MS = 120000;
const PHONE = { width: 540, height: 960, hasTouch: true, isMobile: true };

// The steps each load is summed up by: [name, test of a step's text]. The first of its kind counts.
const KEY_STEPS = [
  ["compiled", (w) => w.startsWith("page: the program is compiled")],
  ["folder", (w) => w.startsWith("page: the data folder is read")],
  ["main", (w) => w.startsWith("page: the game starts")],
];

// One load of the page in `browser`: its first frame and steps, from the page's own report.
async function loadOnce(browser, url) {
  const page = await browser.newPage();
  await page.setViewport(PHONE);
  page.on("pageerror", (e) => console.error(`page error: ${e.message}`));
  await page.goto(url);
  await page.waitForFunction(() => window.flonkitPage && flonkitPage.firstFrameMs, { polling: "raf", timeout: LOAD_MS });
  const seen = await page.evaluate(() => ({
    firstFrameMs: flonkitPage.firstFrameMs,
    startup: flonkitPage.startup || [],  // (a page of an older build keeps no steps, only its log)
    log: flonkitPage.log,
    files: performance.getEntriesByType("resource").map((e) => [e.name.split("/").pop(), e.startTime, e.responseEnd]),
  }));
  await page.close();
  const load = { first: seen.firstFrameMs };
  for (const [name, , end] of seen.files) if (name === "flonkit.wasm" || name === "flonkit.data") load[name.split(".")[1]] = end;
  for (const [name, test] of KEY_STEPS) {
    const step = seen.startup.find(([, what]) => test(what));
    if (step) load[name] = step[0];
  }
  // The game counts its own start from its session's making, just after main starts.
  const own = seen.log.map((line) => /first frame presented after ([0-9]+) ms/.exec(line)).find(Boolean);
  if (own) load.own = Number(own[1]);
  load.steps = seen.startup;
  return load;
}

const fmt = (v) => (v === undefined ? "-" : String(Math.round(v)));
const median = (values) => {
  const v = values.filter((x) => x !== undefined).sort((a, b) => a - b);
  if (!v.length) return undefined;
  return v.length % 2 ? v[(v.length - 1) / 2] : (v[v.length / 2 - 1] + v[v.length / 2]) / 2;
};
const COLUMNS = ["wasm", "data", "compiled", "folder", "main", "first", "own", "launch", "again"];

// A browser of its own with an empty profile, for `use`; closed and removed after.
async function withBrowser(use) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "flonkit-start-"));
  const browser = await launch(puppeteer, profile);
  try {
    return await use(browser);
  } finally {
    await browser.close().catch(() => {});
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

async function main() {
  const { server, url } = await serve(pageDir);
  process.on("exit", () => server.kill());
  const address = steps ? `${url}?log=debug` : url;
  const rows = [];
  console.log("ms from the navigation at a first visit: wasm and data downloaded, the program compiled, the data folder");
  console.log("read, the game's main, its first frame (and the game's own count from its start); the first frame of the");
  console.log("page asked for as the browser starts, and of a second visit:");
  console.log(COLUMNS.map((c) => c.padStart(8)).join(""));
  for (let i = 0; i < rounds; i++) {
    // The page asked for as the browser starts (as the page's test loads it): the browser's own
    // start-up (its GPU process's, which the page's first WebGL context waits for) counts in.
    const launched = await withBrowser((browser) => loadOnce(browser, address));
    // A player's browser is open before the page is asked for: a blank tab, and two seconds for
    // the browser's start to finish.
    const row = await withBrowser(async (browser) => {
      await browser.newPage();
      await new Promise((resolve) => setTimeout(resolve, 2000));
      const first = await loadOnce(browser, address);
      first.again = (await loadOnce(browser, address)).first;
      return first;
    });
    row.launch = launched.first;
    rows.push(row);
    console.log(COLUMNS.map((c) => fmt(row[c]).padStart(8)).join(""));
    if (steps) for (const [at, what] of row.steps) console.log(`    ${fmt(at).padStart(5)}  ${what}`);
  }
  server.kill();
  const medians = Object.fromEntries(COLUMNS.map((c) => [c, median(rows.map((r) => r[c]))]));
  console.log(COLUMNS.map((c) => fmt(medians[c]).padStart(8)).join("") + "   medians");
  console.log(JSON.stringify({ rounds, firstFrameMs: rows.map((r) => Math.round(r.first)), medians }));
}

main().catch((error) => {
  console.error(`page-start: ${error.message}`);
  process.exit(1);
});
