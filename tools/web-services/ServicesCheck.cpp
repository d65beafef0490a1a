// The web build's services in a real browser (tools/web-services-check.sh): one engine with the
// web stand-ins, stepped by the browser's timers, asks each once and prints what came back, one
// line each, for the script to compare: downloads of this origin and another (with and without
// CORS), a body over its limit, a server too slow, the network time from the address in the
// page's ?time=, a new tab, a refused address, a share after the player's click, a reminder.
#include <emscripten.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/Simulation.h"
#include "platform/net/DesktopHttp.h"
#include "platform/net/DesktopNetworkTime.h"
#include "platform/notifications/DesktopNotifications.h"
#include "platform/popups/ScriptedPopups.h"
#include "platform/share/DesktopShare.h"
#include "platform/url/DesktopUrlOpener.h"

// One line to the page's console, where the driver reads it.
void Say(const char* format, ...) {
    char text[1024];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    EM_ASM({ console.log(UTF8ToString($0)); }, text);
}

struct Check {
    engine::Simulation sim;
    platform::DesktopHttp* http = nullptr;
    platform::DesktopNetworkTime* time = nullptr;
    platform::ScriptedPopups* popups = nullptr;
    platform::DesktopShare* share = nullptr;
    platform::DesktopUrlOpener* opener = nullptr;
    platform::DesktopNotifications* notes = nullptr;
    std::vector<std::pair<std::string, std::int64_t>> gets;
    std::vector<std::pair<std::string, std::pair<platform::DesktopNetworkTime*, std::int64_t>>> times;
    std::size_t toastsSeen = 0;
    int frame = 0;
};

// This page's origin, and another: the same server under 127.0.0.1.
std::string Origin() { return emscripten_run_script_string("location.origin"); }
std::string Other() { return emscripten_run_script_string("location.origin.replace('localhost', '127.0.0.1')"); }

void Step(void* p) {
    auto* c = static_cast<Check*>(p);
    c->sim.Step(1);
    ++c->frame;
    if (c->frame == 2) {
        for (const char* path : {"/catalogue", "/big", "/slow"}) {
            platform::HttpRequest r{Origin() + path, 1000, 0.5f};
            c->gets.push_back({path, c->http->Get(r)});
        }
        c->gets.push_back({"other-origin /catalogue-cors", c->http->Get({Other() + "/catalogue-cors"})});
        c->gets.push_back({"other-origin /catalogue (no CORS)", c->http->Get({Other() + "/catalogue"})});
        c->times.push_back({emscripten_run_script_string("new URLSearchParams(location.search).get('time')"), {c->time, c->time->Query()}});
        Say("open https: %s", platform::FailureName(c->opener->Open("https://example.org/flonkit")));
        Say("open javascript: %s", platform::FailureName(c->opener->Open("javascript:alert(1)")));
        c->notes->Schedule({c->notes->NextIdentifier(), "Flonkit", "Come back for more flonkits!", 1});
    }
    for (auto it = c->gets.begin(); it != c->gets.end();) {
        if (const platform::HttpReply* r = c->http->Reply(it->second)) {
            Say("GET %s: %s status %d, %zu bytes%s", it->first.c_str(), platform::FailureName(r->failure), r->status,
                   r->body.size(), r->body.size() < 80 ? (" '" + r->body + "'").c_str() : "");
            it = c->gets.erase(it);
        } else ++it;
    }
    for (auto it = c->times.begin(); it != c->times.end();) {
        if (auto r = it->second.first->TakeReply(it->second.second)) {
            Say("TIME %s: %s %lld", it->first.c_str(), platform::FailureName(r->failure),
                   static_cast<long long>(r->time.time_since_epoch().count()));
            it = c->times.erase(it);
        } else ++it;
    }
    for (; c->toastsSeen < c->popups->toasts.size(); ++c->toastsSeen) Say("TOAST %s", c->popups->toasts[c->toastsSeen].text.c_str());
    // Long after the driver's click, as a share comes after the player's tap.
    if (c->frame == 90) {
        engine::Image image(64, 32, engine::Color::White());
        Say("share asked: %s", platform::FailureName(c->share->Share("Score", "I got 42 points in Flonkit", std::move(image)).failure));
    }
    if (c->frame == 300) Say("DONE");
}

int main() {
    auto* c = new Check;
    engine::Engine& e = c->sim.GetEngine();
    c->popups = &e.AddSystem<platform::ScriptedPopups>(e);
    c->http = &e.AddSystem<platform::DesktopHttp>(e);
    c->time = &e.AddSystem<platform::DesktopNetworkTime>(e, platform::DesktopNetworkTimeConfig{.dateUrl = emscripten_run_script_string("new URLSearchParams(location.search).get('time')")});
    c->opener = &e.AddSystem<platform::DesktopUrlOpener>(e, platform::DesktopUrlOpenerConfig{{"x"}, ""});
    c->share = &e.AddSystem<platform::DesktopShare>(e, platform::DesktopShareConfig{});
    c->notes = &e.AddSystem<platform::DesktopNotifications>(e, platform::DesktopNotificationsConfig{{}, true});
    c->notes->showToast = [c](const std::string& t) { Say("TOAST(reminder) %s", t.c_str()); };
    emscripten_set_main_loop_arg(Step, c, 60, 1);
}
