#include "data/RecordStore.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace {

// Blocks start small, so that a result of a hundred records costs little, and
// double up to a few large pages each.
constexpr size_t kFirstBlock = 64 * 1024;
constexpr size_t kLargestBlock = 8 * 1024 * 1024;
constexpr size_t kPage = 4096;
constexpr size_t kLargePage = 2 * 1024 * 1024;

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
        throw std::bad_alloc();
    char *const start = static_cast<char *>(raw);
    if (!large)
        return start;
    char *const aligned = reinterpret_cast<char *>(roundUp(reinterpret_cast<size_t>(start), kLargePage));
    if (aligned > start)
        munmap(start, size_t(aligned - start));
    if (char *const tail = aligned + size; tail < start + span)
        munmap(tail, size_t(start + span - tail));
#ifdef MADV_HUGEPAGE
    madvise(aligned, size, MADV_HUGEPAGE);
#endif
    return aligned;
#else
    void *block = std::malloc(size);
    if (!block)
        throw std::bad_alloc();
    return static_cast<char *>(block);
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

// The blocks of a dropped result wait a few seconds before they go back to the
// system. A result read again soon after (the results window opened again, a
// delete's refresh of the whole table) then fills memory that is in place
// already, instead of faulting in and zeroing hundreds of megabytes anew; memory
// that nobody asks for again is given back all the same.
constexpr int kKeepMs = 5000;

struct Span
{
    char *base;
    size_t size;
};
std::vector<Span> g_spares;
bool g_releaseQueued = false;

void releaseSpares()
{
    for (const Span &s : g_spares)
        unmapBlock(s.base, s.size);
    g_spares.clear();
    g_releaseQueued = false;
}

char *takeBlock(size_t size, size_t *got)
{
    for (auto it = g_spares.begin(); it != g_spares.end(); ++it)
        if (it->size >= size && it->size <= 2 * size) {
            char *const base = it->base;
            *got = it->size;
            g_spares.erase(it);
            return base;
        }
    *got = size;
    return mapBlock(size);
}

void giveBack(char *base, size_t size)
{
    QCoreApplication *const app = QCoreApplication::instance();
    if (!app) {
        unmapBlock(base, size);
        return;
    }
    g_spares.push_back({base, size});
    if (!g_releaseQueued) {
        g_releaseQueued = true;
        QTimer::singleShot(kKeepMs, app, releaseSpares);
    }
}

#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
// Faults in blocks on a thread of its own. The first touch of fresh memory (a
// page fault and zeroing per page) costs about as much as reading the records
// from the file; done ahead on another core, it runs beside the reading instead
// of after each copy. Populating changes no byte of the memory, so a block that
// is filled meanwhile, or already given back, comes to no harm.
class Prefaulter
{
public:
    static void request(char *base, size_t size)
    {
        static Prefaulter *const helper = new Prefaulter; // for the life of the process
        helper->post(base, size);
    }

private:
    Prefaulter() { std::thread([this] { run(); }).detach(); }

    void post(char *base, size_t size)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_jobs.push_back({base, size});
        }
        m_wake.notify_one();
    }

    [[noreturn]] void run()
    {
        for (;;) {
            Span job;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_wake.wait(lock, [this] { return !m_jobs.empty(); });
                job = m_jobs.front();
                m_jobs.pop_front();
            }
            madvise(job.base, job.size, MADV_POPULATE_WRITE);
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Span> m_jobs;
};

void prefault(char *base, size_t size)
{
    Prefaulter::request(base, size);
}
#else
void prefault(char *, size_t) {}
#endif

} // namespace

RecordStore::RecordStore(int fieldCount) : m_fieldCount(std::clamp(fieldCount, 0, kMaxFields)) {}

RecordStore::~RecordStore()
{
    release();
}

RecordStore::RecordStore(RecordStore &&other) noexcept
    : m_fieldCount(other.m_fieldCount), m_size(std::exchange(other.m_size, 0)),
      m_chunks(std::move(other.m_chunks)), m_blocks(std::move(other.m_blocks)),
      m_next(std::exchange(other.m_next, nullptr)), m_end(std::exchange(other.m_end, nullptr)),
      m_ahead(std::exchange(other.m_ahead, Block{}))
{
    other.m_chunks.clear();
    other.m_blocks.clear();
}

RecordStore &RecordStore::operator=(RecordStore &&other) noexcept
{
    if (this != &other) {
        release();
        m_fieldCount = other.m_fieldCount;
        m_size = std::exchange(other.m_size, 0);
        m_chunks = std::move(other.m_chunks);
        m_blocks = std::move(other.m_blocks);
        m_next = std::exchange(other.m_next, nullptr);
        m_end = std::exchange(other.m_end, nullptr);
        m_ahead = std::exchange(other.m_ahead, Block{});
        other.m_chunks.clear();
        other.m_blocks.clear();
    }
    return *this;
}

void RecordStore::release()
{
    for (const Block &b : m_blocks)
        giveBack(b.base, b.size);
    if (m_ahead.base)
        giveBack(std::exchange(m_ahead.base, nullptr), m_ahead.size);
    m_blocks.clear();
    m_chunks.clear();
    m_size = 0;
    m_next = m_end = nullptr;
}

void *RecordStore::allocate(size_t bytes, size_t align)
{
    char *at = reinterpret_cast<char *>(roundUp(reinterpret_cast<size_t>(m_next), align));
    if (!m_next || bytes > size_t(m_end - at)) {
        const size_t last = m_blocks.empty() ? 0 : m_blocks.back().size;
        size_t size = m_blocks.empty() ? kFirstBlock : std::min(last * 2, kLargestBlock);
        // A record larger than a block gets a block of its own size.
        size = std::max(size, roundUp(bytes + align, size >= kLargePage ? kLargePage : kPage));
        char *base = nullptr;
        if (m_ahead.base && m_ahead.size >= size) {
            base = std::exchange(m_ahead.base, nullptr);
            size = m_ahead.size;
        } else {
            base = takeBlock(size, &size);
        }
        m_blocks.push_back({base, size});
        m_next = base;
        m_end = base + size;
        // A large result: the next block is faulted in while this one fills.
        if (size >= kLargestBlock && !m_ahead.base) {
            m_ahead.size = kLargestBlock;
            m_ahead.base = takeBlock(m_ahead.size, &m_ahead.size);
            prefault(m_ahead.base, m_ahead.size);
        }
        at = reinterpret_cast<char *>(roundUp(reinterpret_cast<size_t>(m_next), align));
    }
    m_next = at + bytes;
    return at;
}

void RecordStore::fill(Row *row, const char *const *texts, const int *bytes)
{
    const int n = m_fieldCount;
    size_t total = 0;
    quint32 nulls = 0;
    for (int f = 0; f < n; ++f) {
        if (!texts[f])
            nulls |= 1u << f;
        else
            total += size_t(std::max(bytes[f], 0));
    }
    auto *offsets = static_cast<quint32 *>(
        allocate(sizeof(quint32) * size_t(n + 1) + total, alignof(quint32)));
    char *const begin = reinterpret_cast<char *>(offsets + n + 1);
    char *out = begin;
    for (int f = 0; f < n; ++f) {
        offsets[f] = quint32(out - begin);
        if (texts[f] && bytes[f] > 0) {
            std::memcpy(out, texts[f], size_t(bytes[f]));
            out += bytes[f];
        }
    }
    offsets[n] = quint32(out - begin);
    row->offsets = offsets;
    row->nulls = nulls;
}

void RecordStore::append(qint64 rowid, const char *const *texts, const int *bytes)
{
    if ((m_size & (kChunkRows - 1)) == 0)
        m_chunks.push_back(static_cast<Row *>(allocate(sizeof(Row) * kChunkRows, alignof(Row))));
    Row &row = at(m_size);
    row.rowid = rowid;
    fill(&row, texts, bytes);
    ++m_size;
}

void RecordStore::replace(int row, const char *const *texts, const int *bytes)
{
    fill(&at(row), texts, bytes);
}

const char *RecordStore::data(int row, int field, int *bytes) const
{
    const Row &r = at(row);
    const quint32 from = r.offsets[field];
    *bytes = int(r.offsets[field + 1] - from);
    return reinterpret_cast<const char *>(r.offsets + m_fieldCount + 1) + from;
}
