#include "platform/notifications/DesktopNotifications.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/log/Log.h"
#include "platform/notifications/PageNotifications.h"

namespace platform {

using engine::DateTime;
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;
using Json = nlohmann::json;

constexpr int kFormat = 1;  // the schedule file's layout; a later layout gets a new number

bool Digits(std::string_view text, std::size_t from, std::size_t count, int& value) {
    value = 0;
    for (std::size_t i = from; i < from + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

ScheduleFile Unreadable(std::string why) {
    ScheduleFile file;
    file.failure = NotificationsFailure::ScheduleUnreadable;
    file.why = std::move(why);
    return file;
}

// Writes all of `text` to a new file `path` and flushes it to the disk.
bool WriteSynced(const fs::path& path, const std::string& text) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    bool ok = true;
    for (std::size_t done = 0; ok && done < text.size();) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) done += static_cast<std::size_t>(n);
    }
    ok = ok && ::fsync(fd) == 0;
    return ::close(fd) == 0 && ok;
}

// "Fri 2026-10-23 19:00:00 (UTC+02:00)"
std::string LocalText(DateTime utc, const engine::TimeZone& zone) {
    const int offset = zone.OffsetMinutesAt(utc);
    const auto local = ceil<seconds>(zone.ToLocal(utc));
    const auto day = floor<days>(local);
    const year_month_day date{day};
    const hh_mm_ss time{local - day};
    static constexpr const char* kWeekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    char text[64];
    std::snprintf(text, sizeof text, "%s %04d-%02u-%02u %02d:%02d:%02d (UTC%c%02d:%02d)",
                  kWeekdays[weekday{day}.c_encoding()], static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                  static_cast<int>(time.seconds().count()), offset < 0 ? '-' : '+', std::abs(offset) / 60,
                  std::abs(offset) % 60);
    return text;
}

// "in 1 d 09 h 01 min", rounded up to the minute.
std::string InText(milliseconds ahead) {
    const auto minutesAhead = ceil<minutes>(ahead).count();
    char text[48];
    std::snprintf(text, sizeof text, "in %lld d %02lld h %02lld min", static_cast<long long>(minutesAhead / 1440),
                  static_cast<long long>(minutesAhead / 60 % 24), static_cast<long long>(minutesAhead % 60));
    return text;
}

}  // namespace

std::string FormatUtc(DateTime utc) {
    const auto day = floor<days>(utc);
    const year_month_day date{day};
    const hh_mm_ss time{utc - day};
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                  static_cast<int>(time.seconds().count()), static_cast<int>(time.subseconds().count()));
    return text;
}

std::optional<DateTime> ParseUtc(std::string_view text) {
    // 2026-10-23T17:00:00.250Z
    if (text.size() != 24 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' ||
        text[16] != ':' || text[19] != '.' || text[23] != 'Z')
        return std::nullopt;
    int y, mo, d, h, mi, s, ms;
    if (!Digits(text, 0, 4, y) || !Digits(text, 5, 2, mo) || !Digits(text, 8, 2, d) || !Digits(text, 11, 2, h) ||
        !Digits(text, 14, 2, mi) || !Digits(text, 17, 2, s) || !Digits(text, 20, 3, ms))
        return std::nullopt;
    const year_month_day date{year{y}, month{static_cast<unsigned>(mo)}, day{static_cast<unsigned>(d)}};
    if (y < 1 || !date.ok() || h > 23 || mi > 59 || s > 59) return std::nullopt;
    return engine::MakeDate(y, static_cast<unsigned>(mo), static_cast<unsigned>(d), h, mi, s, ms);
}

ScheduleFile ScheduleFile::Read(const fs::path& path) {
    std::error_code ec;
    if (!fs::exists(path, ec)) return {};
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    if (!in) return Unreadable("it cannot be read");
    const Json json = Json::parse(text.str(), nullptr, false);
    if (json.is_discarded()) return Unreadable("it is not JSON");
    if (!json.is_object() || !json.contains("format") || json["format"] != kFormat)
        return Unreadable("it is not a schedule this game writes (\"format\" is not 1)");
    if (!json.contains("reminders") || !json["reminders"].is_array()) return Unreadable("\"reminders\" is not a list");
    ScheduleFile file;
    for (const Json& r : json["reminders"]) {
        const std::size_t at = file.pending.size();
        auto field = [&](const char* key) -> const Json* { return r.is_object() && r.contains(key) ? &r[key] : nullptr; };
        const Json *id = field("identifier"), *title = field("title"), *message = field("message"), *due = field("dueUtc");
        if (!id || !id->is_number_integer() || *id < std::numeric_limits<int>::min() ||
            *id > std::numeric_limits<int>::max() || !title || !title->is_string() || !message ||
            !message->is_string() || !due || !due->is_string())
            return Unreadable("reminder " + std::to_string(at + 1) +
                              " lacks an integer \"identifier\" or a text \"title\", \"message\" or \"dueUtc\"");
        std::optional<DateTime> dueUtc = ParseUtc(due->get<std::string>());
        if (!dueUtc) return Unreadable("reminder " + std::to_string(at + 1) + "'s \"dueUtc\" is not a UTC time");
        file.pending.push_back({id->get<int>(), title->get<std::string>(), message->get<std::string>(), *dueUtc});
    }
    return file;
}

NotificationsFailure ScheduleFile::Write(const fs::path& path, const std::vector<PendingNotification>& pending) {
    Json reminders = Json::array();
    for (const PendingNotification& p : pending)
        reminders.push_back(
            {{"identifier", p.identifier}, {"title", p.title}, {"message", p.message}, {"dueUtc", FormatUtc(p.dueUtc)}});
    const Json json = {{"format", kFormat}, {"reminders", reminders}};
    fs::path partial = path;
    partial += ".partial";
    std::error_code ec;
    if (!WriteSynced(partial, json.dump(2) + "\n")) {
        fs::remove(partial, ec);
        return NotificationsFailure::NotSaved;
    }
    fs::rename(partial, path, ec);
    if (ec) {
        fs::remove(partial, ec);
        return NotificationsFailure::NotSaved;
    }
    return NotificationsFailure::None;
}

std::string DescribePending(const std::vector<PendingNotification>& pending, DateTime nowUtc,
                            const engine::TimeZone& zone) {
    std::vector<const PendingNotification*> ahead;
    for (const PendingNotification& p : pending)
        if (p.dueUtc > nowUtc) ahead.push_back(&p);
    if (ahead.empty()) return "No reminders pending.\n";
    std::stable_sort(ahead.begin(), ahead.end(), [](auto* a, auto* b) { return a->dueUtc < b->dueUtc; });
    std::string out = std::to_string(ahead.size()) + (ahead.size() == 1 ? " reminder" : " reminders") +
                      " pending, in local time:\n";
    for (const PendingNotification* p : ahead)
        out += "  " + LocalText(p->dueUtc, zone) + "  " + InText(p->dueUtc - nowUtc) + "  #" +
               std::to_string(p->identifier) + "  " + p->title + ": " + p->message + "\n";
    return out;
}

DesktopNotifications::DesktopNotifications(engine::Engine& engine, DesktopNotificationsConfig config)
    : Notifications(engine), config_(std::move(config)) {
    if (config_.directory.empty()) return;
    const fs::path file = File();
    ScheduleFile saved = ScheduleFile::Read(file);
    openStatus_ = saved.failure;
    if (saved.failure != NotificationsFailure::None) {
        fs::path aside = file;
        aside += ".damaged";
        std::error_code ec;
        fs::rename(file, aside, ec);
        engine::Log().warn("notifications: {} was damaged ({}); moved to {}, no reminders pending", file.string(),
                           saved.why, aside.string());
        return;
    }
    // What fell due while the game was closed was shown then.
    const DateTime now = GetEngine().GetClock().UtcNow();
    for (const PendingNotification& p : saved.pending) {
        if (p.dueUtc <= now) {
            engine::Log().info("notifications: reminder {} fell due at {} while the game was closed", p.identifier,
                               FormatUtc(p.dueUtc));
            changed_ = true;
        } else if (AddPending(pending_, p) != NotificationsFailure::None) {
            changed_ = true;
        } else {
            ArmPageNotification(p.identifier, p.title + ": " + p.message, p.dueUtc - now);
        }
    }
}

DesktopNotifications::~DesktopNotifications() {
    if (changed_) Save();
}

fs::path DesktopNotifications::File() const {
    return config_.directory.empty() ? fs::path() : config_.directory / ScheduleFile::kName;
}

NotificationsFailure DesktopNotifications::Add(const LocalNotification& notification) {
    const DateTime due = GetEngine().GetClock().UtcNow() + seconds{notification.delaySeconds};
    NotificationsFailure failure =
        AddPending(pending_, {notification.identifier, notification.title, notification.message, due});
    if (failure != NotificationsFailure::None) return failure;
    changed_ = true;
    AskForPageNotifications();
    ArmPageNotification(notification.identifier, notification.title + ": " + notification.message,
                        seconds{notification.delaySeconds});
    return failure;
}

void DesktopNotifications::RemoveAll() {
    if (!pending_.empty()) changed_ = true;
    pending_.clear();
    DisarmPageNotifications();
}

void DesktopNotifications::BeginFrame() {
    // Reminders fall due by the second: a look once a second will do, and it keeps the clock
    // (whose readings a recording keeps) from being read every frame.
    double seconds = GetEngine().GetTime().UnscaledTime();
    if (pending_.empty() || seconds < nextLook_) return;
    nextLook_ = seconds + 1;
    const DateTime now = GetEngine().GetClock().UtcNow();
    // Soonest first, so two that fall due in one frame are shown in their order.
    std::vector<PendingNotification> due;
    std::erase_if(pending_, [&](const PendingNotification& p) {
        if (p.dueUtc > now) return false;
        due.push_back(p);
        return true;
    });
    std::stable_sort(due.begin(), due.end(), [](auto& a, auto& b) { return a.dueUtc < b.dueUtc; });
    for (const PendingNotification& p : due) {
        engine::Log().info("notifications: reminder {} is due: {}", p.identifier, p.message);
        AnswerDelivered(p.identifier, p.title + ": " + p.message);
        changed_ = true;
    }
}

void DesktopNotifications::EndOfFrame() {
    if (changed_) Save();
}

void DesktopNotifications::Present(const std::string& text) {
    // The web build's, when the player allowed them; a toast otherwise.
    if (ShowPageNotification(text)) {
        engine::Log().info("notifications: the browser shows \"{}\"", text);
        return;
    }
    if (config_.toasts && showToast) showToast(text);
}

void DesktopNotifications::Save() {
    changed_ = false;
    if (config_.directory.empty()) return;
    std::error_code ec;
    fs::create_directories(config_.directory, ec);
    NotificationsFailure failure = ScheduleFile::Write(File(), pending_);
    if (failure != NotificationsFailure::None && saveStatus_ == NotificationsFailure::None)
        engine::Log().warn("notifications: {} could not be written; the reminders are pending only while the game runs",
                           File().string());
    saveStatus_ = failure;
}

}  // namespace platform
