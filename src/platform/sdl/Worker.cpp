#include "platform/Worker.h"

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
    bool pending = false;
    bool leaving = false;
    std::thread thread;

    void run() {
        std::unique_lock<std::mutex> hold(lock);
        for (;;) {
            handed.wait(hold, [this] { return pending || leaving; });
            if (!pending) return;
            const Job now = job;
            void* const on = context;
            hold.unlock();
            now(on);
            hold.lock();
            pending = false;
            done.notify_all();
        }
    }
};

Worker::Worker() = default;

Worker::~Worker() {
    if (!thread || !thread->thread.joinable()) return;
    {
        std::lock_guard<std::mutex> hold(thread->lock);
        thread->leaving = true;
    }
    thread->handed.notify_all();
    thread->thread.join();
}

void Worker::start(Job job, void* context) {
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
        t.pending = true;
    }
    t.handed.notify_one();
}

void Worker::wait() {
    if (!thread) return;
    std::unique_lock<std::mutex> hold(thread->lock);
    thread->done.wait(hold, [this] { return !thread->pending; });
}
