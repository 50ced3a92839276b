#include "data/engine/BlockPool.h"

#include "platform/Memory.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <cstdlib>
#include <system_error>
#include <thread>

namespace {

// The blocks of a dropped result wait a few seconds before they go back to the
// system. A result read again soon after (the results window opened again, a
// delete's refresh of the whole table) then fills memory that is in place
// already, instead of faulting in and zeroing hundreds of megabytes anew; memory
// that nobody asks for again is given back all the same.
constexpr int kKeepMs = 5000;

bool overlaps(const char *a, size_t aSize, const char *b, size_t bSize)
{
    return a < b + bSize && b < a + aSize;
}

} // namespace

BlockPool &BlockPool::instance()
{
    // For the life of the process: the helper thread waits on it to the end.
    static BlockPool *const pool = new BlockPool;
    return *pool;
}

bool BlockPool::servesThisThread() const
{
    const QCoreApplication *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

char *BlockPool::take(size_t size, size_t *got)
{
    if (servesThisThread()) {
        for (auto it = m_spares.begin(); it != m_spares.end(); ++it)
            if (it->size >= size && it->size <= 2 * size) {
                char *const base = it->base;
                *got = it->size;
                m_spares.erase(it);
                return base;
            }
    }
    *got = size;
    return Memory::mapBlock(size);
}

void BlockPool::giveBack(char *base, size_t size)
{
    if (!servesThisThread()) {
        unmap(base, size);
        return;
    }
    cancelPrefault(base, size, false);
    m_spares.push_back({base, size});
    if (!m_releaseQueued) {
        m_releaseQueued = true;
        QTimer::singleShot(kKeepMs, QCoreApplication::instance(), [this] { releaseSpares(); });
    }
}

void BlockPool::releaseSpares()
{
    Q_ASSERT(servesThisThread());
    for (const Span &s : m_spares)
        unmap(s.base, s.size);
    m_spares.clear();
    m_releaseQueued = false;
}

void BlockPool::unmap(char *base, size_t size)
{
    cancelPrefault(base, size, true);
    Memory::unmapBlock(base, size);
}

// The first touch of fresh memory (a page fault and zeroing per page) costs
// about as much as reading the records from the file; done ahead on another
// core, it runs beside the reading instead of after each copy.
void BlockPool::prefault(char *base, size_t size)
{
    if (!Memory::canPopulate())
        return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_helperStarted) {
            try {
                std::thread([this] { runHelper(); }).detach();
                m_helperStarted = true;
            } catch (const std::system_error &) {
                return; // short of memory or threads: the block faults in as it fills
            }
        }
        m_jobs.push_back({base, size});
    }
    m_wake.notify_one();
}

void BlockPool::runHelper()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return !m_jobs.empty(); });
        const Span job = m_jobs.front();
        m_jobs.pop_front();
        m_running = job;
        lock.unlock();
        Memory::populate(job.base, job.size);
        lock.lock();
        m_running = {nullptr, 0};
        m_done.notify_all();
    }
}

void BlockPool::cancelPrefault(char *base, size_t size, bool waitForRunning)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    std::erase_if(m_jobs, [&](const Span &j) { return overlaps(j.base, j.size, base, size); });
    if (waitForRunning)
        m_done.wait(lock, [&] { return !overlaps(m_running.base, m_running.size, base, size); });
}
