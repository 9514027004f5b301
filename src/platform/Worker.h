#pragma once
// A thread of the program's own that runs one job at a time beside its caller: start hands a job
// over, wait returns once it has run. The thread is made at the first start and sleeps between
// jobs without waking; a worker never started holds no thread. One worker is used by one thread.
#include <memory>

class Worker {
public:
    using Job = void (*)(void* context);

    Worker();
    // Waits for the job under way, then ends the thread.
    ~Worker();
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    // Runs job(context) on the thread, after the job before it. Where no thread can be made, the
    // job runs here before start returns.
    void start(Job job, void* context);
    // Returns once the last job handed over has run; at once when there is none.
    void wait();

    struct Thread;

private:
    std::unique_ptr<Thread> thread;
};
