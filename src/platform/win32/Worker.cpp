#include "platform/Worker.h"

#include <process.h>
#include <windows.h>

struct Worker::Thread {
    SRWLOCK lock = SRWLOCK_INIT;
    CONDITION_VARIABLE handed = CONDITION_VARIABLE_INIT;
    CONDITION_VARIABLE done = CONDITION_VARIABLE_INIT;
    Job job = nullptr;
    void* context = nullptr;
    bool pending = false;
    bool leaving = false;
    HANDLE handle = nullptr;

    void run() {
        AcquireSRWLockExclusive(&lock);
        for (;;) {
            while (!pending && !leaving) SleepConditionVariableSRW(&handed, &lock, INFINITE, 0);
            if (!pending) break;
            const Job now = job;
            void* const on = context;
            ReleaseSRWLockExclusive(&lock);
            now(on);
            AcquireSRWLockExclusive(&lock);
            pending = false;
            WakeAllConditionVariable(&done);
        }
        ReleaseSRWLockExclusive(&lock);
    }

    static unsigned __stdcall entry(void* self) {
        static_cast<Thread*>(self)->run();
        return 0;
    }
};

Worker::Worker() = default;

Worker::~Worker() {
    if (!thread || thread->handle == nullptr) return;
    AcquireSRWLockExclusive(&thread->lock);
    thread->leaving = true;
    ReleaseSRWLockExclusive(&thread->lock);
    WakeAllConditionVariable(&thread->handed);
    WaitForSingleObject(thread->handle, INFINITE);
    CloseHandle(thread->handle);
}

void Worker::start(Job job, void* context) {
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
    AcquireSRWLockExclusive(&thread->lock);
    while (thread->pending) SleepConditionVariableSRW(&thread->done, &thread->lock, INFINITE, 0);
    ReleaseSRWLockExclusive(&thread->lock);
}
