#include "app/StateTrace.h"

#include <bit>
#include <cerrno>
#include <cinttypes>
#include <cstring>

#include "engine/core/Simulation.h"

namespace flonkit {

namespace {

// One object's entry without its place: "active x y z qx qy qz qw sx sy sz name", the floats as
// the hex of their bits and the name last, since a name may hold spaces.
std::string Entry(const engine::Simulation::HashedObject& o) {
    std::string entry = o.active ? "1" : "0";
    for (float v : o.pose) {
        char bits[12];
        std::snprintf(bits, sizeof bits, " %08" PRIx32, std::bit_cast<std::uint32_t>(v));
        entry += bits;
    }
    entry += ' ';
    entry += o.name;
    return entry;
}

}  // namespace

StateTrace::~StateTrace() { Close(); }

bool StateTrace::Open(const std::filesystem::path& file, std::string* why) {
    file_ = std::fopen(file.c_str(), "w");
    if (!file_ && why) *why = std::strerror(errno);
    return file_ != nullptr;
}

void StateTrace::AfterFrame(const engine::Simulation& sim) {
    if (!file_ || failed_) return;
    std::fprintf(file_, "frame %lld state %016llx\n", static_cast<long long>(sim.FrameCount()),
                 static_cast<unsigned long long>(sim.StateHash()));
    std::size_t index = 0;
    sim.ForEachHashedObject([&](const engine::Simulation::HashedObject& o) {
        std::string entry = Entry(o);
        if (index >= last_.size()) last_.emplace_back();
        if (entry != last_[index]) {
            std::fprintf(file_, "%zu %s\n", index, entry.c_str());
            last_[index] = std::move(entry);
        }
        ++index;
    });
    // Fewer objects than the frame before: the place after the last says so.
    if (index < last_.size()) {
        std::fprintf(file_, "%zu end\n", index);
        last_.resize(index);
    }
    if (std::ferror(file_)) failed_ = true;
}

bool StateTrace::Close() {
    if (!file_) return !failed_;
    if (std::fclose(file_) != 0) failed_ = true;
    file_ = nullptr;
    return !failed_;
}

}  // namespace flonkit
