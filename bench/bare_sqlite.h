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

// The reader's statement for one book's lines (?1 the book's id), every column of
// the line, its section and its text.
inline constexpr const char *kReaderJoin = "SELECT bc.*, s.*, r.* FROM book_contents AS bc "
                                           "LEFT OUTER JOIN section AS s ON s.id = bc.section "
                                           "LEFT OUTER JOIN responses AS r ON r.response_id = bc.response_id "
                                           "WHERE bc.book_id = ?1 ORDER BY bc.line_id ASC";
