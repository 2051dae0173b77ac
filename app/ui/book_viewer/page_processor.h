#pragma once

#include <qcorotask.h>

#include "models/bible_reference.h"
#include "models/book_line.h"
#include "models/reading_reference.h"
#include "ui/book_viewer/page_line.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

class AppDatabase;
class BookReaderController;
class BookRows;
class BookStore;
class QObject;

// Turns a book's lines into the reader's rows: a header at the start of every
// section run, and in place of each line that stands for a reading, the reading
// itself (a citation row, then one row per verse). Readings are resolved one
// after the other, in book order. The database must outlive the returned tasks.
class PageProcessor final
{
public:
    PageProcessor() = delete;

    // Fails the whole book when a reading directive cannot be read or a query
    // fails; once `caller` (when given) is gone, it stops and gives no rows. The
    // rows of rowsOf over a store of these lines, as a list of their own.
    [[nodiscard]] static QCoro::Task<QList<PageLine>>
    getAllPageLinesVerticalScroll(const AppDatabase *database, QList<BookLine> lines, const QObject *caller = nullptr);
    // The rows the reader shows, over its store: references into it, the lines of
    // the readings added. The lines are gone through on workers, so however long
    // the book, the screen is never held. Empty once `caller` (when given) is gone.
    [[nodiscard]] static QCoro::Task<std::shared_ptr<const BookRows>> rowsOf(const AppDatabase *database,
                                                                             std::shared_ptr<const BookStore> store,
                                                                             QPointer<BookReaderController> controller,
                                                                             const QObject *caller = nullptr);
    // The rows of one directive of `line`: the day's lectionary readings ("kata")
    // or a fixed range ("import_bible"); none for any other kind.
    [[nodiscard]] static QCoro::Task<QList<PageLine>> getReadingReference(const AppDatabase *database,
                                                                          ReadingReference reference, BookLine line);
    // The citation row (left out when it cannot be written) and the verse rows of a range.
    [[nodiscard]] static QCoro::Task<QList<PageLine>> getBibleText(const AppDatabase *database, BookLine line,
                                                                   BibleReference reference);
    // "<name> <range>" in the numbers of the locale: Coptic numerals for "cop",
    // verse before chapter for "ar_eg". Throws ArgumentError when the range lacks
    // a chapter or a verse.
    static QString getCitation(const std::optional<QString> &name, const BibleReference &reference,
                               const QString &locale);
    // The range alone ("3:16-18" for "en"), written the same way.
    static QString citationRange(const BibleReference &reference, const QString &locale);

    // The section of a Bible book in the Bible (book 18) is its number plus this.
    static constexpr int bibleSectionOffset = 647;
};
