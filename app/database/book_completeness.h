#pragma once

#include <qcorotask.h>

#include "database/sync_bookkeeping.h"

#include <QDateTime>
#include <QString>
#include <QtGlobal>

#include <optional>

class AppDatabase;

// How much of a book the database holds: its stored lines, and which of them name a
// section or a text that is not stored. A download cut off after the lines but
// before all their sections and texts leaves such lines behind; so does a server
// that does not hold what a line names, which a whole fetch of them finds out.
struct BookCompleteness
{
    qint64 lines = 0;
    MissingReferences missingSections;
    MissingReferences missingResponses;
    // Of those, the lines whose section / text the server lacks as well.
    qint64 linesAbsentSection = 0;
    qint64 linesAbsentResponse = 0;
    // The newest update time of the sections and of the texts the lines find
    // (none when they find none): the watermarks of the book's next download of
    // them, from the same pass over the lines.
    std::optional<QDateTime> newestSection;
    std::optional<QDateTime> newestResponse;
    // Why the newest time could not be read (out of range, not a number), or
    // empty: one damaged time must not fail the book's whole count, so the
    // request builder asks for that kind in full instead.
    QString newestSectionUnreadable;
    QString newestResponseUnreadable;

    qint64 linesMissingSection() const { return missingSections.lines; }
    qint64 linesMissingResponse() const { return missingResponses.lines; }
    // Something a download would still bring.
    bool lacksSectionsOrResponses() const
    {
        return missingSections.lines > linesAbsentSection || missingResponses.lines > linesAbsentResponse;
    }
};

// One aggregate query over the book's lines (no line is read), weighed against what
// whole fetches found the server lacks; with the newest section and text times. A book without an id has no lines.
[[nodiscard]] QCoro::Task<BookCompleteness> getBookCompleteness(const AppDatabase &database,
                                                                std::optional<qint64> bookId);
