// What the desktop share does alike in every build: the names of its files and what its text
// file holds, taking shares and handing them to its worker.
#include <cstdio>

#include "engine/log/Log.h"
#include "engine/time/DateText.h"
#include "platform/share/DesktopShare.h"

namespace platform {

// Only the date and time are zero-padded. Names sort by second, but within one second "-10" sorts
// ahead of "-2".
std::string DesktopShare::FileStem(engine::DateTime utc, int count) {
    engine::CivilTime t = engine::ToCivil(utc);
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%04d%02u%02uT%02d%02d%02dZ", t.year, t.month, t.day, t.hour, t.minute,
                  t.second);
    return "share-" + std::string(stamp) + "-" + std::to_string(count);
}

std::string DesktopShare::MessageText(const std::string& caption, const std::string& message) {
    std::string text = caption;
    // Each character is replaced singly, so a caption "Hi\r\nyou" becomes "Hi  you" with two
    // blanks.
    for (char& c : text)
        if (c == '\n' || c == '\r') c = ' ';
    return text + '\n' + message;
}

// The flag is set under the mutex, so the worker cannot miss it between testing its condition and
// going to sleep. With no share ever accepted there is no thread to join.
void DesktopShare::StopWorker() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
}

ShareFailure DesktopShare::Send(std::int64_t handle, ShareItem item) {
    const engine::Image& image = item.image;
    ShareFailure refused = ShareFailure::None;
    if (image.Empty() || image.rgba.size() != static_cast<std::size_t>(image.width) * image.height * 4)
        refused = ShareFailure::NoImage;
    else if (!HasFolder())
        refused = ShareFailure::NoFolder;
    std::unique_lock lock(mutex_);
    // The share being written has already left the queue, so it is counted through writing_. With
    // sharesWaiting 4, one being written and three queued make 4, and the next is refused.
    if (refused == ShareFailure::None && jobs_.size() + (writing_ ? 1 : 0) >= config_.sharesWaiting)
        refused = ShareFailure::TooManyWaiting;
    if (refused != ShareFailure::None) {
        // Logging and answering need none of the guarded state, so the worker is not held up by
        // them.
        lock.unlock();
        engine::Log().warn("share: {} refused: {}", handle, FailureName(refused));
        AnswerFailed(handle, refused);
        return refused;
    }
    // The time is taken here, so a share that waits in the queue is still named for the moment it
    // was asked for.
    jobs_.push_back({handle, GetEngine().GetClock().UtcNow(), std::move(item)});
    // The thread starts with the first accepted share. It blocks on the mutex until the unlock
    // below, then finds the job already queued.
    if (!worker_.joinable()) worker_ = std::thread([this] { Work(); });
    lock.unlock();
    wake_.notify_one();
    return ShareFailure::None;
}

void DesktopShare::WaitUntilWritten() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return jobs_.empty() && !writing_; });
}

std::vector<DesktopShare::Written> DesktopShare::TakeWritten() {
    std::vector<Written> written;
    std::lock_guard lock(mutex_);
    // The swap keeps the lock short: the caller goes through its own list while the worker adds to
    // an empty one.
    written.swap(written_);
    return written;
}

void DesktopShare::Work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        if (jobs_.empty()) return;  // stopping, and all written
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        // Set under the same lock as the pop; otherwise WaitUntilWritten could see an empty queue
        // and return with this job still unwritten.
        writing_ = true;
        lock.unlock();
        Written done = Write(job);
        lock.lock();
        writing_ = false;
        // The result is stored before the lock is released, so whoever idle_ wakes finds it in
        // written_.
        written_.push_back(std::move(done));
        idle_.notify_all();
    }
}

}  // namespace platform
