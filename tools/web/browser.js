// What the page's test and the page's start-up measurement share: the page served on loopback by
// tools/web/serve.py, and Debian's headless Chromium launched as both use it (software WebGL
// through SwiftShader; sound muted and kept off until a gesture, as a player's browser keeps it).
"use strict";
const { spawn } = require("child_process");
const path = require("path");

// Starts serve.py on a free port; resolves to { server, url } once it listens.
function serve(folder) {
  return new Promise((resolve, reject) => {
    const server = spawn("python3", [path.join(__dirname, "serve.py"), folder, "--port", "0"], {
      env: { ...process.env, SERVE_QUIET: "1" },
      stdio: ["ignore", "pipe", "inherit"],
    });
    let out = "";
    server.stdout.on("data", (chunk) => {
      out += chunk;
      const m = /serving (http:\/\/\S+)/.exec(out);
      if (m) resolve({ server, url: m[1] });
    });
    server.on("exit", (code) => reject(new Error(`serve.py ended (${code}) before it served`)));
  });
}

// A headless Chromium with its profile in `dir` (PAGE_TEST_CHROMIUM names another browser).
function launch(puppeteer, dir, more = []) {
  return puppeteer.launch({
    executablePath: process.env.PAGE_TEST_CHROMIUM || "/usr/bin/chromium",
    headless: true,
    userDataDir: dir,
    args: ["--no-sandbox", "--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--ignore-gpu-blocklist",
           "--autoplay-policy=user-gesture-required", "--mute-audio", "--no-first-run", "--no-default-browser-check",
           ...more],
  });
}

module.exports = { serve, launch };
