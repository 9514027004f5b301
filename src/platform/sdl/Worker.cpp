#include "platform/Worker.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

struct Worker::Thread {
    std::mutex lock;
    std::condition_variable handed;
    std::condition_variable done;
    Job job = nullptr;
    void* context = nullptr;
    std::chrono::steady_clock::time_point due;
    // Handed over and not begun; begun and not ended.
    bool pending = false;
    bool running = false;
    bool leaving = false;
    std::thread thread;

    void run() {
        std::unique_lock<std::mutex> hold(lock);
        for (;;) {
            handed.wait(hold, [this] { return pending || leaving; });
            // The caller may take the job meanwhile (wait), or hand over another with its time.
            while (pending && !leaving && std::chrono::steady_clock::now() < due) {
                handed.wait_until(hold, due);
            }
            if (leaving) return;
            if (pending) runTaken(hold);
        }
    }

    void runTaken(std::unique_lock<std::mutex>& hold) {
        const Job now = job;
        void* const on = context;
        pending = false;
        running = true;
        hold.unlock();
        now(on);
        hold.lock();
        running = false;
        done.notify_all();
    }
};

Worker::Worker() = default;

Worker::~Worker() {
    wait();
    if (!thread || !thread->thread.joinable()) return;
    {
        std::lock_guard<std::mutex> hold(thread->lock);
        thread->leaving = true;
    }
    thread->handed.notify_all();
    thread->thread.join();
}

void Worker::start(Job job, void* context, int32_t delayUs) {
    wait();
    if (!thread) thread = std::make_unique<Thread>();
    Thread& t = *thread;
    if (!t.thread.joinable()) {
        try {
            t.thread = std::thread([&t] { t.run(); });
        } catch (const std::system_error&) {
            job(context);
            return;
        }
    }
    {
        std::lock_guard<std::mutex> hold(t.lock);
        t.job = job;
        t.context = context;
        t.due = std::chrono::steady_clock::now() + std::chrono::microseconds(delayUs);
        t.pending = true;
    }
    t.handed.notify_one();
}

void Worker::wait() {
    if (!thread) return;
    Thread& t = *thread;
    std::unique_lock<std::mutex> hold(t.lock);
    if (t.pending) {
        // Not begun: done here rather than handed back and forth. The thread, waiting for its
        // time, finds nothing to do and sleeps on.
        t.runTaken(hold);
        return;
    }
    t.done.wait(hold, [&t] { return !t.running; });
}
