#ifndef BENCHDATABASE_H
#define BENCHDATABASE_H

#include <QString>

// Databases of generated records for the benchmarks. Each size is generated once and kept
// between runs in the benchmark folder ($ZV_BENCH_DIR, else <temp>/zvedoc_bench).
// Every record is a graduate's (see benchpeople.h) with a supplement as a college keeps it:
// 15 disciplines, 2 modules of 2 sub-disciplines, one practice, one attestation row and its
// registry (SpoFrdo) row.
class BenchDatabase
{
public:
    static constexpr int disciplinesPerRecord = 15;

    // Before QApplication: the benchmark's own settings, home and temporary folders.
    static void isolateFolders();
    // The data folder holding a Zvedoc.db of `records` records; generated on first use.
    // Empty when it could not be made.
    static QString ensure(int records);
    // That database becomes the program's own, opened as at start-up (Database::init);
    // nothing happens when it already is.
    static bool open(int records);
    // A fresh copy of that database opened as the program's own, for a benchmark that writes and
    // commits; the kept one stays as generated.
    static bool openCopy(int records);
    // The Zvedoc.db in `folder` becomes the program's own, opened as at start-up.
    static bool openFolder(const QString &folder);
    // Frees the program's database, so another size can be opened.
    static void close();
    // A record in the middle of the file, as a user would pick one.
    static int middleRecord(int records);
    // Where the database of that size is kept; spoIds run 1..records.
    static QString folderFor(int records);

private:
    static bool generate(const QString &databasePath, int records);
};

#endif // BENCHDATABASE_H
