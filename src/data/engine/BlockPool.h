#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <vector>

// The memory of the record stores: blocks taken straight from the system, a
// few seconds' keep of the blocks of dropped results, and a helper thread that
// faults in a block ahead of its use.
//
// Thread rule: the spare blocks belong to the thread of the application object
// (the GUI thread), because they are handed back to the system by a timer of
// that thread. Every record store of the program lives there. A block taken or
// given back on any other thread, or with no application object, bypasses the
// spares and goes straight to and from the system; the helper's queue is
// guarded by its own mutex and serves every thread.
class BlockPool
{
public:
    static BlockPool &instance();

    // A block of at least size bytes (the size it has in *got), or a null
    // pointer when the system has no memory for it.
    char *take(size_t size, size_t *got);
    // The block goes back: its pending pre-fault is cancelled, and it is kept
    // for a while for the next result, or handed back to the system at once.
    void giveBack(char *base, size_t size);
    // Asks the helper thread to fault the block in; harmless to a block that
    // is filled meanwhile, since populating changes no byte.
    void prefault(char *base, size_t size);

private:
    BlockPool() = default;
    bool servesThisThread() const;
    void releaseSpares();
    void unmap(char *base, size_t size);
    // Drops the block's queued pre-faults and waits out one that is running,
    // so that no job touches the addresses once they are unmapped and reused.
    void cancelPrefault(char *base, size_t size, bool waitForRunning);
    void runHelper();

    struct Span
    {
        char *base;
        size_t size;
    };
    // GUI thread only (see the thread rule).
    std::vector<Span> m_spares;
    bool m_releaseQueued = false;

    // The helper's queue, shared with its thread.
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    std::deque<Span> m_jobs;
    Span m_running = {nullptr, 0};
    bool m_helperStarted = false;
};
