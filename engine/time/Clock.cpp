/*
 * Reads the system clock and cuts the reading to whole milliseconds.
 */
#include "engine/time/Clock.h"

namespace engine {

DateTime SystemClock::UtcNow() const {
    return std::chrono::time_point_cast<std::chrono::milliseconds>(std::chrono::system_clock::now());
}

}  // namespace engine
