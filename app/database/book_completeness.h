#pragma once

#include <qcorotask.h>

#include <QtGlobal>

#include <optional>

class AppDatabase;

// How much of a book the database holds: its stored lines, and how many of them
// name a section or a text that is not stored. A download cut off after the lines
// but before all their sections and texts leaves such lines behind.
struct BookCompleteness
{
    qint64 lines = 0;
    qint64 linesMissingSection = 0;
    qint64 linesMissingResponse = 0;

    bool lacksSectionsOrResponses() const { return linesMissingSection > 0 || linesMissingResponse > 0; }
};

// One aggregate query over the book's lines; no line is read. A book without an
// id has no lines.
QCoro::Task<BookCompleteness> getBookCompleteness(const AppDatabase &database, std::optional<qint64> bookId);
