/*
 * Keeps rows in an arena of blocks taken from BlockPool. Each Row header holds a rowid, a bitmask
 * of NULL fields and a pointer to an offsets array. The field bytes sit right after that array in
 * the same allocation. Row headers are placed in chunks of kChunkRows, found by index through
 * m_size >> kChunkShift. allocate advances a pointer through the current block and takes a larger
 * one when it runs out. Nothing is freed alone: release hands every block back to the pool at
 * once.
 */
#include "data/engine/RecordStore.h"

#include "data/engine/BlockPool.h"
#include "platform/Memory.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

// Blocks start small, so that a result of a hundred records costs little, and
// double up to a few large pages each.
constexpr size_t kFirstBlock = 64 * 1024;
constexpr size_t kLargestBlock = 8 * 1024 * 1024;
constexpr size_t kPage = 4096;
using Memory::kLargePage;

size_t roundUp(size_t n, size_t to)
{
    return (n + to - 1) / to * to;
}

} // namespace

// The field count is clamped to 0..kMaxFields, the width the caller's text and bytes arrays use.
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
    // The moved-from store is left empty, so its destructor hands nothing back to the pool.
    other.m_chunks.clear();
    other.m_blocks.clear();
}

RecordStore &RecordStore::operator=(RecordStore &&other) noexcept
{
    if (this != &other) {
        // This store's own blocks go back to the pool before it takes over the other's.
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
    BlockPool &pool = BlockPool::instance();
    for (const Block &b : m_blocks)
        pool.giveBack(b.base, b.size);
    if (m_ahead.base)
        pool.giveBack(std::exchange(m_ahead.base, nullptr), m_ahead.size);
    m_blocks.clear();
    m_chunks.clear();
    m_size = 0;
    m_next = m_end = nullptr;
}

void *RecordStore::allocate(size_t bytes, size_t align)
{
    // roundUp on the address aligns the next allocation; for example, roundUp(4097, 4096) gives
    // 8192.
    char *at = reinterpret_cast<char *>(roundUp(reinterpret_cast<size_t>(m_next), align));
    if (!m_next || bytes > size_t(m_end - at)) {
        const size_t last = m_blocks.empty() ? 0 : m_blocks.back().size;
        // Block sizes go 64 KiB, 128 KiB, 256 KiB and so on, doubling up to 8 MiB.
        size_t size = m_blocks.empty() ? kFirstBlock : std::min(last * 2, kLargestBlock);
        // A record larger than a block gets a block of its own size.
        size = std::max(size, roundUp(bytes + align, size >= kLargePage ? kLargePage : kPage));
        BlockPool &pool = BlockPool::instance();
        char *base = nullptr;
        // A block faulted in ahead of time is used when it is large enough, at its own size.
        if (m_ahead.base && m_ahead.size >= size) {
            base = std::exchange(m_ahead.base, nullptr);
            size = m_ahead.size;
        } else {
            // The pool reports the size it actually gave back through the same variable.
            base = pool.take(size, &size);
            if (!base)
                return nullptr;
        }
        m_blocks.push_back({base, size});
        m_next = base;
        m_end = base + size;
        // A large result: the next block is faulted in while this one fills.
        if (size >= kLargestBlock && !m_ahead.base) {
            // Without memory for it the result is read all the same, only slower.
            m_ahead.base = pool.take(kLargestBlock, &m_ahead.size);
            if (m_ahead.base)
                pool.prefault(m_ahead.base, m_ahead.size);
        }
        // The aligned address is worked out again inside the new block.
        at = reinterpret_cast<char *>(roundUp(reinterpret_cast<size_t>(m_next), align));
    }
    m_next = at + bytes;
    return at;
}

bool RecordStore::fill(Row *row, const char *const *texts, const int *bytes)
{
    const int n = m_fieldCount;
    size_t total = 0;
    quint32 nulls = 0;
    // Bit f marks field f as NULL. A negative byte count is treated as 0.
    for (int f = 0; f < n; ++f) {
        if (!texts[f])
            nulls |= 1u << f;
        else
            total += size_t(std::max(bytes[f], 0));
    }
    // One allocation holds n+1 offsets followed by all the bytes. For the fields "ab", NULL and
    // "", the offsets are 0, 2, 2, 2, the null mask is binary 010, and total is 2.
    auto *offsets =
        static_cast<quint32 *>(allocate(sizeof(quint32) * size_t(n + 1) + total, alignof(quint32)));
    if (!offsets)
        return false;
    char *const begin = reinterpret_cast<char *>(offsets + n + 1);
    char *out = begin;
    for (int f = 0; f < n; ++f) {
        offsets[f] = quint32(out - begin);
        if (texts[f] && bytes[f] > 0) {
            std::memcpy(out, texts[f], size_t(bytes[f]));
            out += bytes[f];
        }
    }
    // The closing offset lets data() find the last field's length by subtraction.
    offsets[n] = quint32(out - begin);
    row->offsets = offsets;
    row->nulls = nulls;
    return true;
}

bool RecordStore::append(qint64 rowid, const char *const *texts, const int *bytes)
{
    // A new chunk is added when m_size reaches a chunk boundary.
    if (size_t(m_size >> kChunkShift) == m_chunks.size()) {
        auto *chunk = static_cast<Row *>(allocate(sizeof(Row) * kChunkRows, alignof(Row)));
        if (!chunk)
            return false;
        m_chunks.push_back(chunk);
    }
    Row &row = at(m_size);
    row.rowid = rowid;
    // If fill fails, m_size is not raised, so the half-written row is never counted.
    if (!fill(&row, texts, bytes))
        return false;
    ++m_size;
    return true;
}

bool RecordStore::replace(int row, const char *const *texts, const int *bytes)
{
    // The new bytes go to a fresh place in the arena; the old ones stay in their block until
    // release.
    return fill(&at(row), texts, bytes);
}

const char *RecordStore::data(int row, int field, int *bytes) const
{
    const Row &r = at(row);
    const quint32 from = r.offsets[field];
    *bytes = int(r.offsets[field + 1] - from);
    return reinterpret_cast<const char *>(r.offsets + m_fieldCount + 1) + from;
}
