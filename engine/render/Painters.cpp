#include "engine/render/Painters.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace engine {

struct PaintJob::State {
    std::mutex mutex;
    std::condition_variable done;
    bool started = false;
    bool finished = false;
    Image image;
};

std::shared_ptr<PaintJob::State> PaintJob::MakeState() { return std::make_shared<State>(); }

void PaintJob::Run() {
    {
        std::lock_guard lock(state_->mutex);
        if (state_->started) return;
        state_->started = true;
    }
    Image image = paint_();
    std::lock_guard lock(state_->mutex);
    state_->image = std::move(image);
    state_->finished = true;
    state_->done.notify_all();
}

Image PaintJob::Take() {
    std::unique_lock lock(state_->mutex);
    if (!state_->started) {
        state_->started = true;
        lock.unlock();
        return paint_();
    }
    state_->done.wait(lock, [this] { return state_->finished; });
    return std::move(state_->image);
}

namespace {

class Painters {
public:
    static constexpr int kThreads = 2;

    ~Painters() { Stop(); }

    // Lets the job in hand finish, drops the queued ones (whoever needs one paints it) and
    // joins the threads; the next job starts them again.
    void Stop() {
        std::vector<std::thread> threads;
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
            jobs_.clear();
            threads.swap(threads_);
        }
        wake_.notify_all();
        for (auto& t : threads) t.join();
        std::lock_guard lock(mutex_);
        stopping_ = false;
    }

    void Queue(std::shared_ptr<PaintJob> job) {
        {
            std::lock_guard lock(mutex_);
            if (threads_.empty())
                for (int i = 0; i < kThreads; ++i) threads_.emplace_back([this] { Work(); });
            jobs_.push_back(std::move(job));
        }
        wake_.notify_one();
    }

private:
    void Work() {
        for (;;) {
            std::shared_ptr<PaintJob> job;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
                if (stopping_) return;
                job = std::move(jobs_.front());
                jobs_.pop_front();
            }
            job->Run();
            job.reset();
            if (Idle()) GiveBackFreedMemory();
        }
    }

    bool Idle() {
        std::lock_guard lock(mutex_);
        return jobs_.empty();
    }

    // What painting freed (the pictures as painted, before packing, and what painting them
    // took) stays with the painter's own heap otherwise: given back once the queue is empty.
    static void GiveBackFreedMemory() {
#if defined(__GLIBC__)
        malloc_trim(0);
#endif
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::shared_ptr<PaintJob>> jobs_;
    std::vector<std::thread> threads_;
    bool stopping_ = false;
};

Painters& Shared() {
    static Painters painters;
    return painters;
}

}  // namespace

void StopPainters() { Shared().Stop(); }

std::shared_ptr<PaintJob> PaintLater(std::function<Image()> paint) {
    auto job = std::make_shared<PaintJob>(std::move(paint));
    Shared().Queue(job);
    return job;
}

}  // namespace engine
