#include "platform/Worker.h"

#include <process.h>
#include <windows.h>

// The system's timers here tick every 15.6 ms unless a program asks for finer ones: a delay
// shorter than a frame cannot be kept, so jobs run at once.
struct Worker::Thread {
    SRWLOCK lock = SRWLOCK_INIT;
    CONDITION_VARIABLE handed = CONDITION_VARIABLE_INIT;
    CONDITION_VARIABLE done = CONDITION_VARIABLE_INIT;
    Job job = nullptr;
    void* context = nullptr;
    bool pending = false;
    bool running = false;
    bool leaving = false;
    HANDLE handle = nullptr;

    void run() {
        AcquireSRWLockExclusive(&lock);
        for (;;) {
            while (!pending && !leaving) SleepConditionVariableSRW(&handed, &lock, INFINITE, 0);
            if (leaving) break;
            runTaken();
        }
        ReleaseSRWLockExclusive(&lock);
    }

    // With the lock held; it is let go while the job runs.
    void runTaken() {
        const Job now = job;
        void* const on = context;
        pending = false;
        running = true;
        ReleaseSRWLockExclusive(&lock);
        now(on);
        AcquireSRWLockExclusive(&lock);
        running = false;
        WakeAllConditionVariable(&done);
    }

    static unsigned __stdcall entry(void* self) {
        static_cast<Thread*>(self)->run();
        return 0;
    }
};

Worker::Worker() = default;

Worker::~Worker() {
    wait();
    if (!thread || thread->handle == nullptr) return;
    AcquireSRWLockExclusive(&thread->lock);
    thread->leaving = true;
    ReleaseSRWLockExclusive(&thread->lock);
    WakeAllConditionVariable(&thread->handed);
    WaitForSingleObject(thread->handle, INFINITE);
    CloseHandle(thread->handle);
}

void Worker::start(Job job, void* context, int32_t /*delayUs*/) {
    wait();
    if (!thread) thread = std::make_unique<Thread>();
    Thread& t = *thread;
    if (t.handle == nullptr) {
        // The C runtime's own start, so that the job may use the runtime's per-thread state.
        const uintptr_t made = _beginthreadex(nullptr, 0, &Thread::entry, &t, 0, nullptr);
        if (made == 0) {
            job(context);
            return;
        }
        t.handle = reinterpret_cast<HANDLE>(made);
    }
    AcquireSRWLockExclusive(&t.lock);
    t.job = job;
    t.context = context;
    t.pending = true;
    ReleaseSRWLockExclusive(&t.lock);
    WakeConditionVariable(&t.handed);
}

void Worker::wait() {
    if (!thread) return;
    Thread& t = *thread;
    AcquireSRWLockExclusive(&t.lock);
    // Not begun yet: done here rather than waited for.
    if (t.pending) {
        t.runTaken();
    } else {
        while (t.running) SleepConditionVariableSRW(&t.done, &t.lock, INFINITE, 0);
    }
    ReleaseSRWLockExclusive(&t.lock);
}
