// Linked into the web build's programs for node: they see node's environment as their own
// (emscripten gives a program a made-up one otherwise), so HOME, TZ, XDG_DATA_HOME, CI and
// GoogleTest's sharding reach them as they reach the native build.
if (typeof process === "object" && process.env) {
  Module["preRun"] = Module["preRun"] || [];
  Module["preRun"].push(function () {
    Object.assign(ENV, process.env);
  });
}
