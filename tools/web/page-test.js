// The game's page in a real browser: headless Chromium (Debian's, on SwiftShader's software
// WebGL) driven through puppeteer-core, against the page served on loopback by
// tools/web/serve.py, which this test starts and stops. It plays as a person on a phone-shaped
// window (touch) and on a desktop-shaped one (mouse and keys): the page loads and draws, play is
// pressed where it is laid out, taps make the score grow, a run ends on the game-over screen,
// a hidden page pauses the run, a second tab says the game is open elsewhere and starts once
// the first has closed, and a reload keeps the gems and the best score. It waits only on what
// the page reports (tools/web/../../app/web/page.js: window.flonkitPage), never on time alone,
// and prints what it measured: frames per second on the home screen and in a run, the first
// frame's time from navigation and the bytes downloaded.
//
// Usage: node tools/web/page-test.js PAGE_DIR MODULES_DIR SHOTS_DIR
//   PAGE_DIR     build/web/page
//   MODULES_DIR  where `npm ci` installed tools/web/package.json (its node_modules)
//   SHOTS_DIR    where the screenshots go (made when missing)
// PAGE_TEST_CHROMIUM names another browser (default /usr/bin/chromium).
"use strict";
const fs = require("fs");
const os = require("os");
const path = require("path");

const [pageDir, modulesDir, shotsDir] = process.argv.slice(2);
if (!pageDir || !modulesDir || !shotsDir) {
  console.error("usage: page-test.js PAGE_DIR MODULES_DIR SHOTS_DIR");
  process.exit(2);
}
const puppeteer = require(path.join(path.resolve(modulesDir), "puppeteer-core"));
const { serve, launch: launchIn } = require("./browser");

// Bounds on waits, generous for a loaded 2-core machine; a wait ends as soon as its condition holds.
const LOAD_MS = 240000;
const SCREEN_MS = 60000;
const RUN_MS = 240000;

const measured = {};
let step = "starting";

// Waits until `fn` (run in the page) answers something true, and gives that back.
async function until(page, what, fn, arg, timeout = SCREEN_MS) {
  step = what;
  try {
    const handle = await page.waitForFunction(fn, { polling: "raf", timeout }, arg);
    return await handle.jsonValue();
  } catch (error) {
    // (a page whose own thread is stuck answers nothing: the report does not wait for it)
    const ask = (fn) => Promise.race([page.evaluate(fn).catch(() => null), new Promise((r) => setTimeout(() => r("(no answer)"), 5000))]);
    const log = await ask(() => window.flonkitPage && flonkitPage.log.slice(-15));
    const state = await ask(() => window.flonkitPage && flonkitPage.state());
    throw new Error(`${what}: ${error.message}\n  state: ${JSON.stringify(state)}\n  log: ${Array.isArray(log) ? log.join("\n       ") : log}`);
  }
}

const state = (page) => page.evaluate(() => flonkitPage.state());
const screenUp = (page, screen, timeout) =>
  until(page, `${screen} comes up`, (s) => { const st = flonkitPage.state(); return st && st.screens && st.screens.includes(s) && st; }, screen, timeout);
// The button's place once it can be pressed (any of `names`: a screen's layouts differ) and
// its screen has stayed up a moment, SETTLE frames: the home screen opens itself again half a
// second after it first shows, and a press before that is lost.
const SETTLE = 60;
async function placeOf(page, screen, names) {
  const find = ([s, ns]) => {
    for (const n of ns) { const at = flonkitPage.place(s, n); if (at) return at; }
    return null;
  };
  const what = `${screen}'s ${names.join(" or ")} can be pressed`;
  const since = await until(page, what, (a) => (new Function("return " + a[2])()(a) && flonkitPage.state().frames), [screen, names, find.toString()]);
  return until(page, what, (a) => flonkitPage.state().frames >= a[3] + a[4] && new Function("return " + a[2])()(a),
    [screen, names, find.toString(), since, SETTLE]);
}

async function press(page, screen, names, how) {
  const at = await placeOf(page, screen, names);
  if (how === "mouse") await page.mouse.click(at.x, at.y);
  else await page.touchscreen.tap(at.x, at.y);
}

// A service's window in the way (an advert after a run, the rate dialog) is answered as a
// person would: "Later", or "Close" once it can be pressed.
const ANSWERS = ["Later", "Close"];
async function answerWindows(page, how) {
  const s = await state(page);
  for (const label of ANSWERS.filter((a) => s.window.includes(a))) {
    await press(page, "ServiceWindow", [label], how);
    await until(page, `the window's ${label} is taken`, (l) => !flonkitPage.state().window.includes(l), label);
  }
}

// Presses a screen's button until `done` holds of the state, answering what comes in the way.
async function pressFor(page, screen, names, what, done, how) {
  const holds = new Function("s", "return " + done);
  for (let tries = 0; tries < 4; tries++) {
    await answerWindows(page, how);
    await press(page, screen, names, how);
    const s = await until(page, what, ([d, answers]) => {
      const st = flonkitPage.state();
      return (new Function("s", "return " + d)(st) || st.window.some((n) => answers.includes(n))) && st;
    }, [done, ANSWERS]);
    if (holds(s)) return s;
  }
  throw new Error(`${what}: windows kept coming in the way`);
}

async function shot(page, name) {
  await page.screenshot({ path: path.join(shotsDir, name) });
}

// Frames per second the game draws, over `frames` frames of the page's own clock.
async function framesPerSecond(page, frames) {
  const from = await page.evaluate(() => [flonkitPage.state().frames, performance.now()]);
  const to = await until(page, `${frames} frames drawn`, ([f, n]) => {
    const s = flonkitPage.state();
    return s.frames >= f + n && [s.frames, performance.now()];
  }, [from[0], frames]);
  return ((to[0] - from[0]) * 1000) / (to[1] - from[1]);
}

// Plays the run in progress as a person who taps when the advising bot would, until `enough`
// holds of the state (or the run ends); taps with a touch or, on the desktop, Space.
async function playUntil(page, what, enough, how) {
  step = what;
  await page.evaluate(() => flonkitPage.adviseTaps(true));
  let seen = await page.evaluate(() => flonkitPage.tapAdvised());
  const started = Date.now();
  for (;;) {
    const [s, advised] = await until(page, what, ([last, e]) => {
      const st = flonkitPage.state();
      const advisedNow = flonkitPage.tapAdvised();
      return (!st.play || advisedNow > last || new Function("s", "return " + e)(st)) && [st, advisedNow];
    }, [seen, enough], RUN_MS);
    if (!s.play || new Function("s", "return " + enough)(s)) {
      await page.evaluate(() => flonkitPage.adviseTaps(false));
      return s;
    }
    if (Date.now() - started > RUN_MS) throw new Error(`${what}: not within ${RUN_MS / 1000} s of play`);
    seen = advised;
    if (how === "keys") await page.keyboard.press("Space");
    else await page.touchscreen.tap(270, 760);
  }
}

function check(condition, what) {
  if (!condition) throw new Error(`${what}`);
  console.log(`  ok: ${what}`);
}

async function openGame(browser, url, viewport) {
  const page = await browser.newPage();
  await page.setViewport(viewport);
  page.on("pageerror", (e) => console.error(`page error: ${e.message}`));
  const client = await page.createCDPSession();
  await client.send("Network.enable");
  const load = { bytes: 0 };
  client.on("Network.loadingFinished", (e) => { load.bytes += e.encodedDataLength; });
  await page.goto(url);
  load.firstFrameMs = await until(page, "the first frame is drawn", () => flonkitPage.firstFrameMs, undefined, LOAD_MS);
  return { page, load };
}

async function main() {
  fs.mkdirSync(shotsDir, { recursive: true });
  const { server, url } = await serve(pageDir);
  process.on("exit", () => server.kill());  // however the test ends
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "flonkit-page-"));
  const launch = (dir, more) => launchIn(puppeteer, dir, more);
  const browser = await launch(profile);
  try {
    const phone = { width: 540, height: 960, hasTouch: true, isMobile: true };
    console.log("phone-shaped window, 540x960, touch:");
    const { page, load } = await openGame(browser, url, phone);
    measured.firstFrameMs = load.firstFrameMs;
    measured.downloadBytes = load.bytes;
    await placeOf(page, "HomeCanvas", ["PlayButton", "PlayButton2"]);
    check((await state(page)).screens.includes("HomeCanvas"), "the home screen is up with its play button");
    const canvas = await page.evaluate(() => { const r = canvas.getBoundingClientRect(); return [r.width, r.height]; });
    check(canvas[0] === 540 && canvas[1] === 960, "the canvas fills the phone's page");
    await shot(page, "phone-home.png");
    measured.homeFps = await framesPerSecond(page, 120);
    // (headless Chromium lets the sound start before a gesture whatever the autoplay policy
    // says, so only the sound's being there and running after the touch is checked)
    measured.soundBeforeTouch = await page.evaluate(() => flonkitPage.audio());

    await pressFor(page, "HomeCanvas", ["PlayButton", "PlayButton2"], "a run starts", "s.play");
    check(true, "pressing play at its place starts a run");
    await until(page, "the sound runs after the first touch", () => flonkitPage.audio() === "running");
    check(true, `the sound runs after the first touch (before it: ${measured.soundBeforeTouch})`);
    const runFrom = await page.evaluate(() => [flonkitPage.state().frames, performance.now()]);
    // One hoop: the tap comes a round trip after the advice, late by as much as the machine is
    // loaded, and a run of several hoops so played ended early on a busy machine.
    let s = await playUntil(page, "taps make the score grow", "s.score >= 1");
    const runTo = await page.evaluate(() => [flonkitPage.state().frames, performance.now()]);
    measured.runFps = ((runTo[0] - runFrom[0]) * 1000) / (runTo[1] - runFrom[1]);
    check(s.play && s.score >= 1, `taps made the score grow to ${s.score}`);
    await shot(page, "phone-run.png");

    // Out of sight (another tab in front), the run pauses as on a phone.
    const other = await browser.newPage();
    await other.bringToFront();
    await until(page, "the hidden page pauses the run", () => { const st = flonkitPage.state(); return st.away && st.paused; });
    check(true, "a hidden page sends the game to the background and pauses the run");
    await other.close();
    await page.bringToFront();
    await screenUp(page, "PauseCanvas");
    await press(page, "PauseCanvas", ["ResumeButton"]);
    await until(page, "the run resumes", () => { const st = flonkitPage.state(); return !st.paused && !st.away; });

    // No more taps: the ball falls, the run ends.
    s = await screenUp(page, "GameOverCanvas", RUN_MS);
    check(!s.play && s.best >= 1, `the run ended on the game-over screen, best ${s.best}`);
    await shot(page, "phone-gameover.png");

    // Gems count from the run after the first. The tap comes a round trip after the advice, so on
    // a busy machine a run may end before its first gem: another run is played then, a few at most.
    for (let run = 2; ; ++run) {
      await pressFor(page, "GameOverCanvas", ["ReplayButton"], `run ${run} starts`, "s.play");
      s = await playUntil(page, "a gem is collected", "s.gems >= 1");
      if (s.gems >= 1 || run === 6) break;
      console.log(`  run ${run} ended before its first gem; another run`);
      await screenUp(page, "GameOverCanvas", RUN_MS);
    }
    check(s.gems >= 1, `a run collected gems (${s.gems})`);
    s = await screenUp(page, "GameOverCanvas", RUN_MS);
    const kept = { gems: s.gems, best: s.best };

    // What the game flushed reaches the browser's storage; a reload finds it (and a closed
    // tab's successor, below).
    await until(page, "the gems are saved", (k) => { const v = flonkitPage.saved; return v && v.gems === k.gems && v.best === k.best; }, kept);
    await page.reload();
    await until(page, "the first frame after the reload", () => flonkitPage.firstFrameMs, undefined, LOAD_MS);
    s = await screenUp(page, "HomeCanvas");
    check(s.gems === kept.gems && s.best === kept.best, `a reload keeps ${kept.gems} gems and the best score ${kept.best}`);

    await pressFor(page, "HomeCanvas", ["ShopButton"], "the shop opens", "s.screens.includes('ShopCanvas')");
    await placeOf(page, "ShopCanvas", ["CloseButton"]);
    await shot(page, "phone-shop.png");
    check(true, "the shop opens");

    // A second tab sees the first and waits; it starts once the first has closed.
    const second = await browser.newPage();
    await second.setViewport(phone);
    await second.goto(url);
    await until(second, "the second tab says the game is open elsewhere", () => window.flonkitPage && flonkitPage.elsewhere);
    const notice = await second.evaluate(() => !document.getElementById("notice").hidden && document.getElementById("notice").textContent);
    check(/already open in another tab/.test(notice || "") && !(await second.evaluate(() => flonkitPage.started)),
      "a second tab says the game is open in another tab and does not start it");
    await shot(second, "phone-second-tab.png");
    await page.close();
    await until(second, "the second tab starts once the first is closed", () => flonkitPage.firstFrameMs, undefined, LOAD_MS);
    s = await screenUp(second, "HomeCanvas");
    check(s.gems === kept.gems, "the second tab starts once the first has closed, with the same gems");
    await second.close();

    console.log("desktop-shaped window, 1280x800, mouse and keys:");
    const desk = await openGame(browser, url, { width: 1280, height: 800 });
    await placeOf(desk.page, "HomeCanvas", ["PlayButton", "PlayButton2"]);
    const frame = await desk.page.evaluate(() => { const r = canvas.getBoundingClientRect(); return [r.left, r.width, r.height]; });
    check(Math.abs(frame[1] / frame[2] - 9 / 16) < 0.01 && frame[2] === 800 && Math.abs(frame[0] - (1280 - frame[1]) / 2) < 1,
      `the canvas keeps the game's frame, ${frame[1]}x${frame[2]}, in the middle`);
    await shot(desk.page, "desktop-home.png");
    await pressFor(desk.page, "HomeCanvas", ["PlayButton", "PlayButton2"], "a run starts from a click", "s.play", "mouse");
    s = await playUntil(desk.page, "Space makes the ball jump and score", "s.score >= 1", "keys");
    check(s.score >= 1, `a click started the run and Space scored ${s.score}`);
    await shot(desk.page, "desktop-run.png");
    await desk.page.close();
  } finally {
    await browser.close().catch(() => {});
  }
  // Headless Chromium gives a page 60 animation frames a second: what the game could draw shows
  // only with that limit off, in a browser of its own (the taps above keep to the usual pace).
  const unpacedProfile = fs.mkdtempSync(path.join(os.tmpdir(), "flonkit-page-"));
  const unpaced = await launch(unpacedProfile, ["--disable-frame-rate-limit", "--disable-gpu-vsync"]);
  try {
    console.log("the frame-rate limit off, 540x960:");
    const { page } = await openGame(unpaced, url, { width: 540, height: 960 });
    await placeOf(page, "HomeCanvas", ["PlayButton", "PlayButton2"]);
    measured.homeFpsUnpaced = await framesPerSecond(page, 360);
    console.log(`  home screen: ${measured.homeFpsUnpaced.toFixed(1)} frames per second`);
  } finally {
    await unpaced.close().catch(() => {});
    fs.rmSync(unpacedProfile, { recursive: true, force: true });
    server.kill();
    fs.rmSync(profile, { recursive: true, force: true });
  }
  console.log(`page measured: home ${measured.homeFps.toFixed(1)} fps, run ${measured.runFps.toFixed(1)} fps ` +
    `(Chromium's 60 a second), home ${measured.homeFpsUnpaced.toFixed(1)} fps with the limit off, ` +
    `first frame ${Math.round(measured.firstFrameMs)} ms after navigation, ` +
    `${(measured.downloadBytes / 1048576).toFixed(2)} MiB downloaded`);
  console.log(`page test passed; screenshots in ${shotsDir}`);
}

main().catch((error) => {
  console.error(`page test failed at "${step}": ${error.message}`);
  process.exit(1);
});
