// --state-trace: what the state hash holds, frame by frame, into a text file, for finding the
// first frame and the object where two sessions that should be the same part (a native and a
// web build, two compilers). Each frame writes its number and hash, then every object whose
// entry changed since the frame before: its place in scene order, active flag, the bits of its
// local position, rotation and scale, and its name; "N end" when the scene holds only N
// objects now. `tools/state-diff.sh` runs two builds with it and shows where they part.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace engine {
class Simulation;
}

namespace flonkit {

class StateTrace {
public:
    StateTrace() = default;
    ~StateTrace();
    StateTrace(const StateTrace&) = delete;
    StateTrace& operator=(const StateTrace&) = delete;

    // Creates the file; false with the reason when it cannot be written.
    bool Open(const std::filesystem::path& file, std::string* why);
    // After each frame.
    void AfterFrame(const engine::Simulation& sim);
    // Writes out what is buffered and closes the file; false when a write failed.
    bool Close();

private:
    std::FILE* file_ = nullptr;
    bool failed_ = false;
    std::vector<std::string> last_;  // each object's entry at the frame before, in scene order
};

}  // namespace flonkit
