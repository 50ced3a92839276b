#pragma once

#include <QString>

// A large Main for the benchmarks: the shipped records copied over and over,
// each copy with a few words of its own in the name and the usage notes, so
// that text lengths and the spread of categories, bytes and cycles stay those
// of the real data.
namespace LargeMain {

constexpr int kDefaultRows = 100000;

// Writes a new database at outPath: the shipped database's schema and codes,
// and `rows` records in table Main. Returns false and fills *error on failure.
bool generate(const QString &shippedPath, const QString &outPath, int rows, QString *error);

} // namespace LargeMain
