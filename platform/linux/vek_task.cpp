// Tasks on the host: threads of the defining process. A task's record holds
// its signal word, which sleepers wait on as a futex (the record may sit in
// shared memory, so the futex is never the private kind). A thread the layer
// did not start gets a record of its own on first use.
#include "emu/plumbing/futex.h"
#include "platform/vek.h"
#include "vek_records.h"

#include <cstdio>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

thread_local vek_task t_own_task;
thread_local vek_task* t_self;

struct start_args {
    vek_task* task;
    vek_task_entry entry;
    uint32_t parameter;
};

void* task_main(void* p) {
    start_args args = *static_cast<start_args*>(p);
    delete static_cast<start_args*>(p);
    t_self = args.task;
    zel::task_rec(args.task)->tid = static_cast<uint32_t>(syscall(SYS_gettid));
    args.entry(args.parameter);
    return nullptr;
}

} // namespace

extern "C" void vek_def_task(vek_task* task, void*, uint32_t, uint32_t priority,
                             vek_task_entry entry, uint32_t parameter) {
    zel::task_record* rec = zel::task_rec(task);
    rec->sigs.store(0);
    rec->priority = priority;
    rec->pid = static_cast<uint32_t>(getpid());
    // The device's stack sizes are far below what host threads need, so the
    // host's default stack is used; the priority is recorded, not applied.
    pthread_t thread;
    auto* args = new start_args{task, entry, parameter};
    if (pthread_create(&thread, nullptr, task_main, args) != 0) {
        delete args;
        return;
    }
    char name[16];
    snprintf(name, sizeof name, "vek-task-%u", priority);
    pthread_setname_np(thread, name);
    pthread_detach(thread);
}

extern "C" vek_task* vek_self(void) {
    if (!t_self) {
        t_self = &t_own_task;
        zel::task_rec(t_self)->pid = static_cast<uint32_t>(getpid());
    }
    return t_self;
}

extern "C" uint32_t vek_wait(uint32_t mask) {
    zel::task_record* rec = zel::task_rec(vek_self());
    for (;;) {
        uint32_t sigs = rec->sigs.load(std::memory_order_acquire);
        if (sigs & mask)
            return sigs;
        zel::futex_wait(&rec->sigs, sigs);
    }
}

extern "C" uint32_t vek_set_sigs(vek_task* task, uint32_t mask) {
    zel::task_record* rec = zel::task_rec(task);
    uint32_t before = rec->sigs.fetch_or(mask, std::memory_order_acq_rel);
    zel::futex_wake(&rec->sigs, 0x7FFFFFFF);
    return before;
}

extern "C" void vek_clr_sigs(vek_task* task, uint32_t mask) {
    zel::task_rec(task)->sigs.fetch_and(~mask, std::memory_order_acq_rel);
}
