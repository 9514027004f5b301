#pragma once
// A thread of the program's own that runs one job at a time beside its caller: start hands a job
// over, wait returns once it has run. The thread is made at the first start and sleeps between
// jobs without waking; a worker never started holds no thread. One worker is used by one thread.
#include <cstdint>
#include <memory>

class Worker {
public:
    using Job = void (*)(void* context);

    Worker();
    // Waits for the job handed over (see wait), then ends the thread.
    ~Worker();
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    // Runs job(context) on the thread, after the job before it, once delayUs have passed where
    // the system's timers are that fine (else at once). Where no thread can be made, the job
    // runs here before start returns.
    void start(Job job, void* context, int32_t delayUs);
    // Returns once the last job handed over has run: one still waiting for its time runs here,
    // at once. At once when there is none.
    void wait();

    struct Thread;

private:
    std::unique_ptr<Thread> thread;
};
