#pragma once

#include <QtGlobal>
#include <cstddef>
#include <vector>

// The records of one result: each record's fields as UTF-8 bytes side by side,
// cut by offsets, with its row identity and which fields are NULL.
//
// Everything lives in a few large blocks taken straight from the system, so
// that reading a large result costs one bump of a pointer per record instead of
// an allocation, touches memory in large pages where the system offers them,
// and every byte goes back to the system within seconds of the store being
// dropped; the allocator would keep a million small freed blocks for the
// process. The blocks come from, and go back to, the BlockPool.
class RecordStore
{
public:
    static constexpr int kMaxFields = 32; // NULLs are one bit per field

    explicit RecordStore(int fieldCount = 0);
    ~RecordStore();
    RecordStore(RecordStore &&other) noexcept;
    RecordStore &operator=(RecordStore &&other) noexcept;
    RecordStore(const RecordStore &) = delete;
    RecordStore &operator=(const RecordStore &) = delete;

    int fieldCount() const { return m_fieldCount; }
    int size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }

    // A field is given as its bytes; a NULL field as a null pointer. Each
    // returns false, and leaves the store as it was, when the system has no
    // memory for the record.
    bool append(qint64 rowid, const char *const *texts, const int *bytes);
    // The record's fields anew (its old bytes stay until the store is dropped).
    bool replace(int row, const char *const *texts, const int *bytes);

    qint64 rowid(int row) const { return at(row).rowid; }
    bool isNull(int row, int field) const { return at(row).nulls & (1u << field); }
    // The field's bytes, not terminated.
    const char *data(int row, int field, int *bytes) const;

private:
    struct Row
    {
        qint64 rowid;
        const quint32 *offsets; // fieldCount()+1 of them, the bytes right after
        quint32 nulls;
    };
    static constexpr int kChunkShift = 10; // rows are indexed in chunks of 1024
    static constexpr int kChunkRows = 1 << kChunkShift;

    const Row &at(int row) const
    {
        return m_chunks[size_t(row) >> kChunkShift][row & (kChunkRows - 1)];
    }
    Row &at(int row) { return m_chunks[size_t(row) >> kChunkShift][row & (kChunkRows - 1)]; }
    // Null when the system has no memory left.
    void *allocate(size_t bytes, size_t align);
    bool fill(Row *row, const char *const *texts, const int *bytes);
    void release();

    struct Block
    {
        char *base = nullptr;
        size_t size = 0;
    };
    int m_fieldCount = 0;
    int m_size = 0;
    std::vector<Row *> m_chunks;
    std::vector<Block> m_blocks;
    char *m_next = nullptr;
    char *m_end = nullptr;
    Block m_ahead; // the next block of a large result, taken early to be faulted in
};
