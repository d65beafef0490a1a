// Runs the routines of one scene: resumes them at the right point of the frame and ends them
// with the object or behaviour that owns them. Used by the scene and the engine only.
#pragma once

#include <vector>

#include "engine/routine/Routine.h"

namespace engine {

class Behaviour;
class GameObject;
class Time;

class RoutineScheduler {
public:
    explicit RoutineScheduler(const Time& time);
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    // Runs the routine at once up to its first wait. Returns an empty id if it finished there.
    RoutineId Start(Routine routine, Behaviour& owner);
    void Stop(RoutineId id);
    void StopAll(const Behaviour& owner);
    void StopAll(const GameObject& object);
    // Ends every routine; for shutting the scene down.
    void Clear();

    // Resumes the routines waiting for seconds or the next frame whose wait is over.
    void ResumeTimed();
    // Resumes the routines waiting for the end of the frame.
    void ResumeEndOfFrame();

    std::size_t PendingCount() const;
    const Time& GetTime() const { return time_; }
    std::int64_t Pass() const { return pass_; }

private:
    struct Entry {
        Routine::Handle handle;
        Behaviour* owner;
        std::uint64_t id;
        bool cancelled;
    };
    void Resume(bool endOfFrame);
    void Step(std::size_t index);
    void Cancel(Entry& entry);
    void Compact();

    const Time& time_;
    std::vector<Entry> entries_;
    std::uint64_t nextId_ = 1;
    std::int64_t pass_ = 1;
    std::vector<std::uint64_t> running_;  // routines on the call stack now, innermost last
    bool dirty_ = false;
};

}  // namespace engine
