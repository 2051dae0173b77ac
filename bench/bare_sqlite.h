#pragma once

// What the benchmarks' plain ways share: SQLite's C API with nothing of ours in between.

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>

// Ends the benchmark on a failed call: its figures would mean nothing.
inline void check(int rc, sqlite3 *db, const char *what)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "%s: %s\n", what, sqlite3_errmsg(db));
        std::exit(1);
    }
}
