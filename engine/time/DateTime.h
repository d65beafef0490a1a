// Calendar time for the game: UTC or local clock readings in milliseconds.
// The clock that produces them lives in Clock.h; nothing here reads the system clock.
#pragma once

#include <chrono>

namespace engine {

// A clock reading with millisecond resolution. Whether it is UTC or local is the caller's
// knowledge: a local reading is the UTC reading shifted by the zone's offset.
using DateTime = std::chrono::sys_time<std::chrono::milliseconds>;

// Year 1, 1 January, 00:00:00: the "no date" value the game's readers compare against.
inline constexpr DateTime kMinDate =
    std::chrono::time_point_cast<std::chrono::milliseconds>(
        std::chrono::sys_days{std::chrono::year{1} / std::chrono::January / 1});

constexpr DateTime MakeDate(int year, unsigned month, unsigned day, int hour = 0, int minute = 0,
                            int second = 0, int millisecond = 0) {
    using namespace std::chrono;
    return time_point_cast<milliseconds>(sys_days{std::chrono::year{year} / month / day}) + hours{hour} +
           minutes{minute} + seconds{second} + milliseconds{millisecond};
}

}  // namespace engine
