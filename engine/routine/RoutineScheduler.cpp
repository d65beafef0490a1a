#include "engine/routine/RoutineScheduler.h"

#include <algorithm>
#include <exception>

#include "engine/log/Log.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"

namespace engine {

namespace {
// Free blocks by size class (64-byte steps up to 2 KiB); bigger frames use the heap directly.
// New blocks of any class are cut from 32 KiB chunks, so that the first routine of a new kind,
// or one more routine at once than ever before, costs no trip to the heap either. Blocks are
// recycled, never returned. Routines run on the main thread only, so the pool needs no lock.
constexpr std::size_t kClassBytes = 64, kClasses = 32, kChunkBytes = 32 * 1024;
struct FreeBlock {
    FreeBlock* next;
};
FreeBlock* gFree[kClasses] = {};
struct Chunk {
    Chunk* previous;  // every chunk stays reachable, for leak checkers
};
Chunk* gChunks = nullptr;
std::size_t gChunkUsed = kChunkBytes;  // bytes of the newest chunk handed out
std::size_t ClassOf(std::size_t size) { return (size + kClassBytes - 1) / kClassBytes; }

void* CutBlock(std::size_t bytes) {
    if (gChunkUsed + bytes > kChunkBytes) {
        auto* chunk = static_cast<Chunk*>(::operator new(kChunkBytes));
        chunk->previous = gChunks;
        gChunks = chunk;
        gChunkUsed = kClassBytes;  // the first block's room holds the link
    }
    void* block = reinterpret_cast<char*>(gChunks) + gChunkUsed;
    gChunkUsed += bytes;
    return block;
}
}  // namespace

void* Routine::promise_type::operator new(std::size_t size) {
    std::size_t c = ClassOf(size);
    if (c >= kClasses) return ::operator new(size);
    if (FreeBlock* b = gFree[c]) {
        gFree[c] = b->next;
        return b;
    }
    return CutBlock(c * kClassBytes);
}

void Routine::promise_type::operator delete(void* frame, std::size_t size) noexcept {
    std::size_t c = ClassOf(size);
    if (c >= kClasses) {
        ::operator delete(frame);
        return;
    }
    auto* b = static_cast<FreeBlock*>(frame);
    b->next = gFree[c];
    gFree[c] = b;
}

void Routine::promise_type::unhandled_exception() noexcept {
    try {
        throw;
    } catch (const std::exception& e) {
        Log().error("routine ended by an error: {}", e.what());
    } catch (...) {
        Log().error("routine ended by an unknown error");
    }
}

namespace {
void MarkWait(Routine::Handle h, WaitKind kind, double resumeAt) {
    auto& p = h.promise();
    p.wait = kind;
    p.resumeAt = resumeAt;
    p.waitedFrame = p.scheduler->GetTime().FrameCount();
    p.waitedPass = p.scheduler->Pass();
}
}  // namespace

void WaitForSeconds::await_suspend(Routine::Handle h) const noexcept {
    MarkWait(h, WaitKind::Seconds, h.promise().scheduler->GetTime().GameTime() + seconds);
}
void NextFrame::await_suspend(Routine::Handle h) const noexcept { MarkWait(h, WaitKind::NextFrame, 0); }
void EndOfFrame::await_suspend(Routine::Handle h) const noexcept { MarkWait(h, WaitKind::EndOfFrame, 0); }

RoutineScheduler::RoutineScheduler(const Time& time) : time_(time) {
    // Room for more routines at once than a game runs, so that starting one never grows the lists.
    entries_.reserve(128);
    running_.reserve(16);
}

RoutineScheduler::~RoutineScheduler() {
    for (auto& e : entries_)
        if (e.handle) e.handle.destroy();
}

RoutineId RoutineScheduler::Start(Routine routine, Behaviour& owner) {
    Routine::Handle h = routine.Release();
    if (!h) return {};
    h.promise().scheduler = this;
    std::uint64_t id = nextId_++;
    entries_.push_back({h, &owner, id, false});
    Step(entries_.size() - 1);
    // Look the entry up again: the first run may have started other routines.
    auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.id == id; });
    return (it != entries_.end() && it->handle) ? RoutineId{id} : RoutineId{};
}

void RoutineScheduler::Step(std::size_t index) {
    Routine::Handle h = entries_[index].handle;
    std::uint64_t id = entries_[index].id;
    running_.push_back(id);
    h.promise().wait = WaitKind::None;
    h.resume();
    running_.pop_back();
    // The vector may have grown while the routine ran.
    auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.id == id; });
    if (it == entries_.end()) return;
    if (h.done() || it->cancelled) {
        h.destroy();
        it->handle = {};
        dirty_ = true;
    }
}

void RoutineScheduler::Cancel(Entry& e) {
    if (!e.handle || e.cancelled) return;
    e.cancelled = true;
    // A routine that is running now ends when it next suspends; any other ends at once.
    if (std::find(running_.begin(), running_.end(), e.id) == running_.end()) {
        e.handle.destroy();
        e.handle = {};
        dirty_ = true;
    }
}

void RoutineScheduler::Stop(RoutineId id) {
    for (auto& e : entries_)
        if (e.id == id.value) Cancel(e);
}

void RoutineScheduler::StopAll(const Behaviour& owner) {
    for (auto& e : entries_)
        if (e.owner == &owner) Cancel(e);
}

void RoutineScheduler::StopAll(const GameObject& object) {
    for (auto& e : entries_)
        if (e.handle && &e.owner->Object() == &object) Cancel(e);
}

void RoutineScheduler::Clear() {
    for (auto& e : entries_) Cancel(e);
    if (running_.empty()) entries_.clear();
}

void RoutineScheduler::ResumeTimed() { Resume(false); }
void RoutineScheduler::ResumeEndOfFrame() { Resume(true); }

void RoutineScheduler::Resume(bool endOfFrame) {
    std::int64_t pass = ++pass_;
    std::int64_t frame = time_.FrameCount();
    double now = time_.GameTime();
    std::size_t count = entries_.size();  // routines started during this pass wait for the next one
    for (std::size_t i = 0; i < count && i < entries_.size(); ++i) {
        Entry& e = entries_[i];
        if (!e.handle || e.cancelled) continue;
        const auto& p = e.handle.promise();
        bool ready = false;
        if (endOfFrame) {
            ready = p.wait == WaitKind::EndOfFrame && p.waitedPass < pass;
        } else if (p.wait == WaitKind::NextFrame) {
            ready = p.waitedFrame < frame;
        } else if (p.wait == WaitKind::Seconds) {
            ready = p.waitedFrame < frame && p.resumeAt <= now;
        }
        if (ready) Step(i);
    }
    if (dirty_) Compact();
}

void RoutineScheduler::Compact() {
    if (!running_.empty()) return;
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.handle; }),
                   entries_.end());
    dirty_ = false;
}

std::size_t RoutineScheduler::PendingCount() const {
    return static_cast<std::size_t>(
        std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.handle && !e.cancelled; }));
}

}  // namespace engine
