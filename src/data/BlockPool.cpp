#include "data/BlockPool.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <cstdlib>
#include <system_error>
#include <thread>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace {

constexpr size_t kLargePage = 2 * 1024 * 1024;

// The blocks of a dropped result wait a few seconds before they go back to the
// system. A result read again soon after (the results window opened again, a
// delete's refresh of the whole table) then fills memory that is in place
// already, instead of faulting in and zeroing hundreds of megabytes anew; memory
// that nobody asks for again is given back all the same.
constexpr int kKeepMs = 5000;

size_t roundUp(size_t n, size_t to)
{
    return (n + to - 1) / to * to;
}

// Memory straight from the system, and given back to it whole: the allocator
// would keep freed memory of this size for the process. A block of large-page
// size is aligned to a large page and asks to be backed by large pages: filling
// it then takes one page fault per two megabytes instead of one per four
// kilobytes, which is most of the cost of reading a very large result.
char *mapBlock(size_t size)
{
#if defined(__linux__)
    const bool large = size >= kLargePage;
    const size_t span = large ? size + kLargePage : size;
    void *raw = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        return nullptr;
    char *const start = static_cast<char *>(raw);
    if (!large)
        return start;
    char *const aligned =
        reinterpret_cast<char *>(roundUp(reinterpret_cast<size_t>(start), kLargePage));
    if (aligned > start)
        munmap(start, size_t(aligned - start));
    if (char *const tail = aligned + size; tail < start + span)
        munmap(tail, size_t(start + span - tail));
#ifdef MADV_HUGEPAGE
    madvise(aligned, size, MADV_HUGEPAGE);
#endif
    return aligned;
#else
    return static_cast<char *>(std::malloc(size));
#endif
}

void unmapBlock(char *base, size_t size)
{
#if defined(__linux__)
    munmap(base, size);
#else
    (void)size;
    std::free(base);
#endif
}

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
    return mapBlock(size);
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
    unmapBlock(base, size);
}

#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
// The first touch of fresh memory (a page fault and zeroing per page) costs
// about as much as reading the records from the file; done ahead on another
// core, it runs beside the reading instead of after each copy.
void BlockPool::prefault(char *base, size_t size)
{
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
        madvise(job.base, job.size, MADV_POPULATE_WRITE);
        lock.lock();
        m_running = {nullptr, 0};
        m_done.notify_all();
    }
}
#else
void BlockPool::prefault(char *, size_t) {}
void BlockPool::runHelper() {}
#endif

void BlockPool::cancelPrefault(char *base, size_t size, bool waitForRunning)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    std::erase_if(m_jobs, [&](const Span &j) { return overlaps(j.base, j.size, base, size); });
    if (waitForRunning)
        m_done.wait(lock, [&] { return !overlaps(m_running.base, m_running.size, base, size); });
}
