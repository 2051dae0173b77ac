/*
 * Expands the book's reading-reference lines into rows of citations and verses and assembles the
 * reader's full row list. rowsOf first finds the reading lines on worker threads. It then parses
 * each directive and awaits the database reading by reading in book order, and finally interleaves
 * headers, lines and reading rows on a worker. When the caller has been destroyed, an empty
 * BookRows is returned instead. getReadingReference turns a lectionary or Bible directive into one
 * or more ranges, and getBibleText gives each range a citation row followed by its verse rows.
 */
#include "ui/book_viewer/page_processor.h"

#include "ui/book_viewer/book_rows.h"

#include "database/app_database.h"
#include "database/book_contents_queries.h"
#include "enums/errors.h"
#include "l10n/locale_formatting.h"
#include "platform/diagnostics.h"
#include "platform/worker_result.h"
#include "tools/coptic_calendar_helper.h"

#include <qcorofuture.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QPointer>
#include <QtConcurrent>


namespace {

// Only the first object of the JSON array is used. A malformed directive throws FormatError,
// carrying the first 80 characters of the text.
ReadingReference readDirective(const QString &text)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        throw FormatError(QStringLiteral("the reading reference is not JSON: %1").arg(error.errorString()),
                          text.left(80));
    if (!document.isArray() || document.array().isEmpty() || !document.array().first().isObject())
        throw FormatError(QStringLiteral("the reading reference is not a list of directives"), text.left(80));
    return ReadingReference::fromJson(document.array().first().toObject());
}

// Text that is not a whole number, such as "today", yields nullopt rather than zero.
std::optional<qint64> wholeNumber(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    bool ok = false;
    const qint64 value = text->toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

std::optional<qint64> optionalOf(const std::optional<int> &value)
{
    return value ? std::optional<qint64>(*value) : std::nullopt;
}

// A row's line made from the reading's own line: the same section and reader
// controller, the given text, role and numbers, nothing else. Built from a copy
// rather than afresh, since a new line looks the controller up, and would
// register one on whatever route is current when the reader has gone meanwhile.
BookLine derivedLine(const BookLine &source, SharedRecord<Response> response, std::optional<Role> role,
                     std::optional<qint64> chapter = std::nullopt, std::optional<qint64> verse = std::nullopt)
{
    // Only the line's identity and content fields are reset; everything else, including the
    // section, comes from the copy.
    BookLine line = source;
    line.lineId.reset();
    line.role = role;
    line.season.reset();
    line.response = std::move(response);
    line.chapter = chapter;
    line.verse = verse;
    line.updatedAt.reset();
    line.citationRange.reset();
    return line;
}

QString numberText(qint64 value, const QString &locale)
{
    if (locale == QLatin1String("cop"))
        return BookLine::copticNumber(value);
    return LocaleFormatting::decimalNumber(locale, value);
}

QString pairText(int chapter, int verse, const QString &locale)
{
    // For ar_eg the verse comes first, so chapter 3, verse 16 reads as verse, colon, chapter.
    if (locale == QLatin1String("ar_eg"))
        return numberText(verse, locale) + QLatin1Char(':') + numberText(chapter, locale);
    return numberText(chapter, locale) + QLatin1Char(':') + numberText(verse, locale);
}

Response citationResponse(const SectionData &section, const BibleReference &reference)
{
    // Each language pairs its own section name with the range in its own numbering. A missing name
    // leaves just a leading space before the range.
    const auto cite = [&reference](const std::optional<QString> &name, const char *locale) {
        return std::optional<QString>(PageProcessor::getCitation(name, reference, QString::fromLatin1(locale)));
    };
    return Response({
        .english = cite(section.english(), "en"),
        .arabic = cite(section.arabic(), "ar_eg"),
        .coptic = cite(section.coptic(), "cop"),
        .german = cite(section.german(), "de"),
        .french = cite(section.french(), "fr"),
        .dutch = cite(section.dutch(), "nl"),
        .spanish = cite(section.spanish(), "es"),
        .italian = cite(section.italian(), "it"),
        .turkish = cite(section.turkish(), "tr"),
        .simplifiedChinese = cite(section.simplifiedChinese(), "zh_Hans"),
        .traditionalChinese = cite(section.traditionalChinese(), "zh_Hant"),
        .portuguese = cite(section.portuguese(), "pt"),
        .urdu = cite(section.urdu(), "ur"),
        .indonesian = cite(section.indonesian(), "id"),
        .thai = cite(section.thai(), "th"),
    });
}

Response verseResponse(const GetResponsesByBibleReferenceResult &row)
{
    return Response({
        .responseId = row.responseId(),
        .english = row.english(),
        .arabic = row.arabic(),
        .coptic = row.coptic(),
        .german = row.german(),
        .french = row.french(),
        .dutch = row.dutch(),
        .spanish = row.spanish(),
        .italian = row.italian(),
        .turkish = row.turkish(),
        .simplifiedChinese = row.simplifiedChinese(),
        .traditionalChinese = row.traditionalChinese(),
        .portuguese = row.portuguese(),
        .urdu = row.urdu(),
        .indonesian = row.indonesian(),
        .thai = row.thai(),
        .bibleReference = row.bibleReference(),
        .updatedAt = row.updatedAt(),
    });
}

} // namespace

QString PageProcessor::getCitation(const std::optional<QString> &name, const BibleReference &reference,
                                   const QString &locale)
{
    return name.value_or(QString()) + QLatin1Char(' ') + citationRange(reference, locale);
}

QString PageProcessor::citationRange(const BibleReference &reference, const QString &locale)
{
    // A zero anywhere throws, so readings built from absent database fields produce no citation.
    if (reference.startChapter == 0 || reference.endChapter == 0 || reference.startVerse == 0
        || reference.endVerse == 0)
        throw ArgumentError(QStringLiteral("a citation needs a chapter and a verse at both ends"),
                            QStringLiteral("reference"));
    // Chapter 3, verses 16–16 gives "3:16"; 3:16–3:18 gives "3:16-18"; and 3:16–4:2 gives
    // "3:16-4:2", with numbers in the locale's form.
    if (reference.startChapter == reference.endChapter && reference.startVerse == reference.endVerse)
        return pairText(reference.startChapter, reference.startVerse, locale);
    if (reference.startChapter == reference.endChapter)
        return pairText(reference.startChapter, reference.startVerse, locale) + QLatin1Char('-')
            + numberText(reference.endVerse, locale);
    return pairText(reference.startChapter, reference.startVerse, locale) + QLatin1Char('-')
        + pairText(reference.endChapter, reference.endVerse, locale);
}

namespace {

// The lines of the store that stand for readings, in book order.
std::vector<qsizetype> readingLinesOf(std::shared_ptr<const BookStore> store)
{
    std::vector<qsizetype> lines;
    for (qsizetype i = 0; i < store->size(); ++i) {
        if (store->hasReadingReference(i))
            lines.push_back(i);
    }
    return lines;
}

// The rows of the store: a header at the start of every section run (and before
// every line without a section, which has no run to share one), each line, and
// in place of each line that stands for a reading, that reading's rows.
std::shared_ptr<const BookRows> assembleRows(std::shared_ptr<const BookStore> store,
                                             QPointer<BookReaderController> controller,
                                             std::vector<qsizetype> readingLines,
                                             std::vector<QList<PageLine>> readings)
{
    auto rows = std::make_shared<BookRows>(store, std::move(controller));
    const BookStore &lines = *store;
    qsizetype added = 0;
    for (const QList<PageLine> &reading : readings)
        added += reading.size();
    // The capacity counts one header per run plus the reading rows. Headers before lines without a
    // section are not counted, so the list may still grow.
    rows->reserve(lines.size() + lines.runCount() + added);
    bool inRun = false;
    std::optional<qint64> runSection;
    std::size_t nextReading = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const int run = lines.runOf(i);
        const bool hasSection = run >= 0;
        const std::optional<qint64> section = hasSection ? lines.runSectionId(run) : std::nullopt;
        if (!inRun || !hasSection || section != runSection) {
            inRun = hasSection;
            runSection = section;
            rows->appendHeader(i);
        }
        // readingLines is ascending because readingLinesOf scans in order, so a single index walks
        // it alongside the store.
        if (nextReading < readingLines.size() && readingLines[nextReading] == i) {
            for (PageLine &row : readings[nextReading])
                rows->appendAdded(std::move(row.line), run);
            ++nextReading;
        } else {
            rows->appendLine(i);
        }
    }
    return rows;
}

} // namespace

QCoro::Task<QList<PageLine>> PageProcessor::getAllPageLinesVerticalScroll(const AppDatabase *database,
                                                                          QList<BookLine> lines, const QObject *caller)
{
    // The rows the reader makes, of a store of these lines (each keeping its own
    // reader controller), as a list of their own.
    const std::shared_ptr<const BookRows> rows = co_await rowsOf(database, BookStore::fromLines(lines), {}, caller);
    // No controller is passed, so every line keeps the reader controller it came with.
    co_return PageLines(rows).toList();
}

QCoro::Task<std::shared_ptr<const BookRows>> PageProcessor::rowsOf(const AppDatabase *database,
                                                                   std::shared_ptr<const BookStore> store,
                                                                   QPointer<BookReaderController> controller,
                                                                   const QObject *caller)
{
    const QPointer<const QObject> guard(caller);
    // A null caller means nobody is watching, which is different from a caller that existed and is
    // now gone; only the latter stops the work.
    const bool guarded = caller != nullptr;
    // Every line is looked at on workers; only the readings are worked out here,
    // since they ask the database, one after the other in book order.
    std::vector<qsizetype> readingLines = co_await workerResult(QtConcurrent::run(rowWorker(), readingLinesOf, store));
    std::vector<QList<PageLine>> readings;
    readings.reserve(readingLines.size());
    // Each reading is awaited before the next starts, so the database sees the queries in book
    // order.
    for (const qsizetype line : readingLines) {
        // Whoever asked is gone: the rows are not wanted.
        if (guarded && !guard)
            co_return std::make_shared<const BookRows>();
        // readingLinesOf listed only lines that have a reading reference, so the text is read here
        // without a check.
        const ReadingReference reference = readDirective(*store->text(line, BookStore::readingReferenceColumn));
        QList<PageLine> reading = co_await getReadingReference(database, reference, store->line(line, controller));
        readings.push_back(std::move(reading));
    }
    if (guarded && !guard)
        co_return std::make_shared<const BookRows>();
    std::shared_ptr<const BookRows> rows = co_await workerResult(QtConcurrent::run(
        rowWorker(), assembleRows, store, controller, std::move(readingLines), std::move(readings)));
    if (guarded && !guard)
        co_return std::make_shared<const BookRows>();
    co_return rows;
}

QCoro::Task<QList<PageLine>> PageProcessor::getReadingReference(const AppDatabase *database, ReadingReference reference,
                                                                BookLine line)
{
    QList<PageLine> rows;
    std::optional<qint64> day = wholeNumber(reference.date);
    if (reference.type == QLatin1String("kata")) {
        // "today" takes both the day and the lectionary from the calendar at the time of the call,
        // overriding what the directive says.
        if (reference.date == QLatin1String("today")) {
            const CopticCalendarHelper &calendar = CopticCalendarHelper::instance();
            day = optionalOf(reference.readingType == 7 ? calendar.dayId() : calendar.readingDayId());
            // Before the calendar has a date it names no lectionary; the kind in
            // force then is undefined, which finds no reading instead of failing the book.
            reference.lectionary = calendar.lectionary().value_or(calendar.getLectionary());
        }
        // A lectionary reading without a lectionary throws.
        if (!reference.lectionary)
            throw ArgumentError(QStringLiteral("a lectionary reading names no lectionary"), QStringLiteral("kataType"));
        const QList<GetReadingsByBibleReferenceResult> readings =
            co_await database
                ->getReadingsByBibleReference(day, enumIndex(*reference.lectionary), optionalOf(reference.readingTime),
                                              optionalOf(reference.readingType))
                .get();
        for (const GetReadingsByBibleReferenceResult &reading : readings) {
            BibleReference range;
            // A field missing from a reading becomes 0. citationRange then throws inside
            // getBibleText, where the error is caught, so that range gets no citation row but its
            // verses are still queried.
            range.bibleBookId = int(reading.bookID().value_or(0)) + bibleSectionOffset;
            range.startChapter = int(reading.startChapter().value_or(0));
            range.startVerse = int(reading.startVerse().value_or(0));
            range.endChapter = int(reading.endChapter().value_or(0));
            range.endVerse = int(reading.endVerse().value_or(0));
            reference.bibleReference = range;
            rows.append(co_await getBibleText(database, line, range));
        }
    } else if (reference.type == QLatin1String("import_bible")) {
        if (!reference.bibleReference)
            throw ArgumentError(QStringLiteral("a Bible reading names no range"), QStringLiteral("import_bible"));
        rows.append(co_await getBibleText(database, line, *reference.bibleReference));
    }
    co_return rows;
}

QCoro::Task<QList<PageLine>> PageProcessor::getBibleText(const AppDatabase *database, BookLine line,
                                                         BibleReference reference)
{
    QList<PageLine> rows;
    const QList<GetResponsesByBibleReferenceResult> verses =
        co_await database
            ->getResponsesByBibleReference(reference.bibleBookId, reference.startChapter, reference.endChapter,
                                           reference.startVerse, reference.endVerse)
            .get();
    // If the section lookup fails, the citation row is left out and the verse rows still follow.
    std::optional<SectionData> section;
    bool sectionFound = false;
    try {
        section = co_await getSection(*database, reference.bibleBookId);
        sectionFound = true;
    } catch (const std::exception &error) {
        diagnostic(vmkReader(), QStringLiteral("Error loading section title: ") + QString::fromUtf8(error.what()));
    }
    if (sectionFound) {
        try {
            const Response citation = citationResponse(section.value_or(SectionData()), reference);
            diagnostic(vmkReader(),
                       QStringLiteral("Loading reading from book ") + citation.english().value_or(QString()));
            // The transliterated columns number the range as the verse prefixes do.
            BookLine cited = derivedLine(line, citation, Role::comment);
            // The citation is also recorded with English numbering, which the transliterated
            // columns show.
            cited.citationRange = citationRange(reference, QStringLiteral("en"));
            rows.append(PageLine(std::move(cited), false));
        } catch (const std::exception &error) {
            diagnostic(vmkReader(), QStringLiteral("Error loading section title: ") + QString::fromUtf8(error.what()));
        }
    }
    // Each verse row keeps the reading line's role and takes the verse's own chapter and number.
    for (const GetResponsesByBibleReferenceResult &verse : verses) {
        rows.append(
            PageLine(derivedLine(line, verseResponse(verse), line.role, verse.chapter(), verse.verse()), false));
    }
    co_return rows;
}
