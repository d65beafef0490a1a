#include "engine/log/Log.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <string_view>

#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>

namespace engine {
namespace {

class CaptureSink final : public spdlog::sinks::base_sink<std::mutex> {
public:
    std::vector<std::string> Messages() {
        std::lock_guard lock(mutex_);
        return messages_;
    }

protected:
    void sink_it_(const spdlog::details::log_msg& msg) override {
        messages_.emplace_back(msg.payload.begin(), msg.payload.end());
    }
    void flush_() override {}

private:
    std::vector<std::string> messages_;
};

std::string& PendingName() {
    static std::string name = "engine";
    return name;
}
std::atomic<bool> gLogMade{false};
std::atomic<int> gCaptures{0};

// "info" unless SPDLOG_LEVEL names another ("debug" shows the services' messages too).
spdlog::level::level_enum ConsoleLevel() {
    static const spdlog::level::level_enum level = [] {
        const char* wanted = std::getenv("SPDLOG_LEVEL");
        if (!wanted || !*wanted) return spdlog::level::info;
        auto parsed = spdlog::level::from_str(wanted);
        // from_str answers "off" for a word it does not know; only "off" itself means off.
        return parsed == spdlog::level::off && std::string_view(wanted) != "off" ? spdlog::level::info : parsed;
    }();
    return level;
}

}  // namespace

spdlog::logger& Log() {
    static std::shared_ptr<spdlog::logger> logger = [] {
        auto console = std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
        auto made = std::make_shared<spdlog::logger>(PendingName(), console);
        made->set_pattern("[%H:%M:%S.%e] [%l] %v");
        made->set_level(ConsoleLevel());
        // The console keeps its level while a capture lowers the logger's to hear everything.
        console->set_level(ConsoleLevel());
        gLogMade = true;
        return made;
    }();
    return *logger;
}

void SetLogName(std::string name) {
    if (gLogMade) {
        Log().warn("the log is already named \"{}\"; \"{}\" comes too late", Log().name(), name);
        return;
    }
    PendingName() = std::move(name);
}

LogCapture::LogCapture() : sink_(std::make_shared<CaptureSink>()) {
    Log().sinks().push_back(sink_);
    ++gCaptures;
    Log().set_level(spdlog::level::trace);
}

LogCapture::~LogCapture() {
    auto& sinks = Log().sinks();
    sinks.erase(std::remove(sinks.begin(), sinks.end(), sink_), sinks.end());
    if (--gCaptures == 0) Log().set_level(ConsoleLevel());
}

std::vector<std::string> LogCapture::Messages() const {
    return static_cast<CaptureSink&>(*sink_).Messages();
}

bool LogCapture::Contains(const std::string& fragment) const {
    auto all = Messages();
    return std::any_of(all.begin(), all.end(), [&](const std::string& m) { return m.find(fragment) != std::string::npos; });
}

}  // namespace engine
