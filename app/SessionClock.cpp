#include "app/SessionClock.h"

#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "engine/log/Log.h"

namespace flonkit {
namespace {

std::int64_t Milliseconds(engine::DateTime t) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
}

}  // namespace

void SessionClock::ReplayFrom(const std::vector<Recording::Reading>& readings, engine::TimeZone zone) {
    replaying_ = true;
    readings_ = readings;
    zone_ = zone;
}

void SessionClock::NoteReadings(std::function<void(const Recording::Reading&)> note) {
    onReading = std::move(note);
    if (!replaying_ && frame_ >= 0 && onReading) onReading({frame_, Milliseconds(reading_), Zone().OffsetMinutesAt(reading_)});
}

engine::DateTime SessionClock::UtcNow() const {
    std::int64_t frame = time_ ? time_->FrameCount() : 0;
    if (frame == frame_) return reading_;
    frame_ = frame;
    if (replaying_) {
        // The reading of this frame; a frame the recorded game did not read in shows the last
        // one before it (the replay has gone elsewhere, and its end check will say so).
        while (next_ < readings_.size() && readings_[next_].frame <= frame) {
            reading_ = engine::DateTime{std::chrono::milliseconds{readings_[next_].utcMilliseconds}};
            ++next_;
        }
        return reading_;
    }
    reading_ = source_ ? std::chrono::floor<std::chrono::milliseconds>(source_->UtcNow()) : engine::DateTime{};
    if (onReading) onReading({frame, Milliseconds(reading_), Zone().OffsetMinutesAt(reading_)});
    return reading_;
}

std::string SessionClock::ZoneName(const engine::Clock& clock) {
    const engine::TimeZone& zone = clock.Zone();
    if (zone.IsFixed()) return "fixed:" + std::to_string(zone.OffsetMinutesAt(clock.UtcNow()));
    std::string name;
    if (const char* tz = std::getenv("TZ"); tz && *tz) {
        name = tz[0] == ':' ? tz + 1 : tz;
    } else {
        std::error_code ec;
        auto target = std::filesystem::read_symlink("/etc/localtime", ec).string();
        if (auto at = target.find("zoneinfo/"); !ec && at != std::string::npos) name = target.substr(at + 9);
    }
    // A path or an odd name cannot be replayed elsewhere: keep the offset instead.
    bool plain = !name.empty() && name[0] != '/' && name.find("..") == std::string::npos && name.size() <= kLongestName;
    for (char c : name)
        plain = plain && (std::isalnum(static_cast<unsigned char>(c)) || std::string_view("/_-+.:").find(c) != std::string_view::npos);
    if (plain) return name;
    return "fixed:" + std::to_string(zone.OffsetMinutesAt(clock.UtcNow()));
}

engine::TimeZone SessionClock::ZoneNamed(const std::string& name) {
    if (name.rfind("fixed:", 0) == 0) return engine::TimeZone::Fixed(std::atoi(name.c_str() + 6));
    if (name.empty()) return engine::TimeZone::Utc();
    // The system's rules for that zone, as the recording machine had them.
    ::setenv("TZ", name.c_str(), 1);
    return engine::TimeZone::System();
}

}  // namespace flonkit
