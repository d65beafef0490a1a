// Stand-ins for what a page gives the web build's services, for the tests under node (which has
// none of them): a document whose links note what they download, a clipboard that refuses, and
// the browser's notifications with the permission a test chooses. In place for the length of a
// test; only in the web build.
#pragma once

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <string>

namespace testing_support {

class StandInPage {
public:
    // `notifications`: "granted", "denied" or "default" (not asked yet); empty: none at all.
    explicit StandInPage(const std::string& notifications = "") {
        emscripten_run_script(R"JS(
          globalThis.standIn = { downloads: [], copied: [], shown: [], asked: 0, create: URL.createObjectURL };
          URL.createObjectURL = function(blob) {
            standIn.blob = blob.type + " " + blob.size;
            return standIn.create.call(URL, blob);
          };
          globalThis.document = {
            body: { appendChild: function() {}, removeChild: function() {} },
            createElement: function() {
              var link = { style: {} };
              link.click = function() {
                standIn.downloads.push(link.download + " " + String(link.href).slice(0, 5) + " " + standIn.blob);
              };
              return link;
            }
          };
          globalThis.navigator = { clipboard: { writeText: function(text) {
            standIn.copied.push(text);
            throw new Error("NotAllowedError: the document is not focused");
          } } };
        )JS");
        if (notifications.empty()) return;
        emscripten_run_script(("standIn.permission = '" + notifications + "';").c_str());
        emscripten_run_script(R"JS(
          globalThis.Notification = function(title, options) { standIn.shown.push(title + " | " + options.body); };
          Object.defineProperty(Notification, "permission", { get: function() { return standIn.permission; } });
          Notification.requestPermission = function() { standIn.asked++; return new Promise(function() {}); };
        )JS");
    }
    ~StandInPage() {
        emscripten_run_script("URL.createObjectURL = standIn.create; delete globalThis.document;"
                              "delete globalThis.navigator; delete globalThis.Notification;");
    }
    StandInPage(const StandInPage&) = delete;
    StandInPage& operator=(const StandInPage&) = delete;

    // One a line: "NAME blob: image/png SIZE".
    std::string Downloads() const { return List("downloads"); }
    // What the services asked the clipboard to hold, one a line.
    std::string Copied() const { return List("copied"); }
    // The browser's notifications shown, "title | body" one a line.
    std::string Shown() const { return List("shown"); }
    int PermissionAsked() const { return emscripten_run_script_int("standIn.asked"); }

private:
    static std::string List(const char* name) {
        return emscripten_run_script_string(("standIn." + std::string(name) + ".join('\\n')").c_str());
    }
};

}  // namespace testing_support
#endif
