#include "ui/book_viewer/page_processor.h"

#include "ui/book_viewer/book_rows.h"

#include "database/app_database.h"
#include "database/book_contents_queries.h"
#include "enums/errors.h"
#include "l10n/locale_formatting.h"
#include "platform/diagnostics.h"
#include "tools/coptic_calendar_helper.h"

#include <qcorotimer.h>

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QPointer>

#include <chrono>
#include <functional>

namespace {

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

// The plain lines of a book are turned into rows in slices of about this long,
// the event loop running in between, so a long book never holds the screen.
constexpr qint64 sliceNs = 8'000'000;

QString numberText(qint64 value, const QString &locale)
{
    if (locale == QLatin1String("cop"))
        return BookLine::copticNumber(value);
    return LocaleFormatting::decimalNumber(locale, value);
}

QString pairText(int chapter, int verse, const QString &locale)
{
    if (locale == QLatin1String("ar_eg"))
        return numberText(verse, locale) + QLatin1Char(':') + numberText(chapter, locale);
    return numberText(chapter, locale) + QLatin1Char(':') + numberText(verse, locale);
}

Response citationResponse(const SectionData &section, const BibleReference &reference)
{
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
    if (reference.startChapter == 0 || reference.endChapter == 0 || reference.startVerse == 0
        || reference.endVerse == 0)
        throw ArgumentError(QStringLiteral("a citation needs a chapter and a verse at both ends"),
                            QStringLiteral("reference"));
    if (reference.startChapter == reference.endChapter && reference.startVerse == reference.endVerse)
        return pairText(reference.startChapter, reference.startVerse, locale);
    if (reference.startChapter == reference.endChapter)
        return pairText(reference.startChapter, reference.startVerse, locale) + QLatin1Char('-')
            + numberText(reference.endVerse, locale);
    return pairText(reference.startChapter, reference.startVerse, locale) + QLatin1Char('-')
        + pairText(reference.endChapter, reference.endVerse, locale);
}

namespace {

// What the walk over a book's lines reads of them and how it hands over its rows,
// whether the lines come as a list or as the reader's store.
struct LineSource
{
    qsizetype size = 0;
    std::function<bool(qsizetype)> hasSection;
    std::function<std::optional<qint64>(qsizetype)> sectionId;
    // The reading reference of a line that stands for a reading, else absent.
    std::function<std::optional<QString>(qsizetype)> directive;
    std::function<BookLine(qsizetype)> line;
    std::function<void(qsizetype)> addHeader;
    std::function<void(qsizetype)> addLine;
    std::function<void(qsizetype, QList<PageLine>)> addReading;
};

// A header at the start of every section run, and in place of each line that
// stands for a reading the reading's rows; false when the caller went away.
[[nodiscard]] QCoro::Task<bool> walkLines(const AppDatabase *database, LineSource source, QPointer<const QObject> guard,
                                          bool guarded)
{
    bool inRun = false;
    std::optional<qint64> runSection;
    QElapsedTimer slice;
    slice.start();
    for (qsizetype i = 0; i < source.size; ++i) {
        if (slice.nsecsElapsed() > sliceNs) {
            co_await QCoro::sleepFor(std::chrono::milliseconds(0));
            slice.restart();
        }
        // Whoever asked is gone: the rows are not wanted, and making more of
        // them would only cost time.
        if (guarded && !guard)
            co_return false;
        const bool hasSection = source.hasSection(i);
        const std::optional<qint64> section = hasSection ? source.sectionId(i) : std::nullopt;
        if (!inRun || !hasSection || section != runSection) {
            inRun = hasSection;
            runSection = section;
            source.addHeader(i);
        }
        if (const std::optional<QString> directive = source.directive(i)) {
            const ReadingReference reference = readDirective(*directive);
            source.addReading(i, co_await PageProcessor::getReadingReference(database, reference, source.line(i)));
            slice.restart();
        } else {
            source.addLine(i);
        }
    }
    co_return true;
}

} // namespace

QCoro::Task<QList<PageLine>> PageProcessor::getAllPageLinesVerticalScroll(const AppDatabase *database,
                                                                          QList<BookLine> lines, const QObject *caller)
{
    auto rows = std::make_shared<BookRows>();
    rows->reserve(lines.size() + lines.size() / 8);
    LineSource source;
    source.size = lines.size();
    source.hasSection = [&lines](qsizetype i) { return lines.at(i).section.has_value(); };
    source.sectionId = [&lines](qsizetype i) { return lines.at(i).section->id(); };
    source.directive = [&lines](qsizetype i) -> std::optional<QString> {
        const BookLine &line = lines.at(i);
        if (line.response && line.response->bibleReference() && !line.response->bibleReference()->isEmpty())
            return line.response->bibleReference();
        return std::nullopt;
    };
    source.line = [&lines](qsizetype i) { return lines.at(i); };
    source.addHeader = [&](qsizetype i) { rows->appendAdded(BookRows::headerLineOf(lines.at(i)), -1, true); };
    source.addLine = [&](qsizetype i) { rows->appendAdded(lines.at(i), -1); };
    source.addReading = [&](qsizetype, QList<PageLine> reading) {
        for (PageLine &row : reading)
            rows->appendAdded(std::move(row.line), -1);
    };
    if (!co_await walkLines(database, std::move(source), QPointer<const QObject>(caller), caller != nullptr))
        co_return QList<PageLine>();
    co_return PageLines(std::shared_ptr<const BookRows>(rows)).toList();
}

QCoro::Task<std::shared_ptr<const BookRows>> PageProcessor::rowsOf(const AppDatabase *database,
                                                                   std::shared_ptr<const BookStore> store,
                                                                   QPointer<BookReaderController> controller,
                                                                   const QObject *caller)
{
    auto rows = std::make_shared<BookRows>(store, controller);
    rows->reserve(store->size() + store->runCount());
    const BookStore &lines = *store;
    LineSource source;
    source.size = lines.size();
    source.hasSection = [&lines](qsizetype i) { return lines.runOf(i) >= 0; };
    source.sectionId = [&lines](qsizetype i) { return lines.runSection(lines.runOf(i))->id(); };
    source.directive = [&lines](qsizetype i) {
        return lines.hasReadingReference(i) ? lines.text(i, BookStore::readingReferenceColumn) : std::nullopt;
    };
    source.line = [&lines, controller](qsizetype i) { return lines.line(i, controller); };
    source.addHeader = [&](qsizetype i) { rows->appendHeader(i); };
    source.addLine = [&](qsizetype i) { rows->appendLine(i); };
    source.addReading = [&](qsizetype i, QList<PageLine> reading) {
        for (PageLine &row : reading)
            rows->appendAdded(std::move(row.line), lines.runOf(i));
    };
    if (!co_await walkLines(database, std::move(source), QPointer<const QObject>(caller), caller != nullptr))
        co_return std::make_shared<const BookRows>();
    co_return std::shared_ptr<const BookRows>(rows);
}

QCoro::Task<QList<PageLine>> PageProcessor::getReadingReference(const AppDatabase *database, ReadingReference reference,
                                                                BookLine line)
{
    QList<PageLine> rows;
    std::optional<qint64> day = wholeNumber(reference.date);
    if (reference.type == QLatin1String("kata")) {
        if (reference.date == QLatin1String("today")) {
            const CopticCalendarHelper &calendar = CopticCalendarHelper::instance();
            day = optionalOf(reference.readingType == 7 ? calendar.dayId() : calendar.readingDayId());
            // Before the calendar has a date it names no lectionary; the kind in
            // force then is undefined, which finds no reading instead of failing the book.
            reference.lectionary = calendar.lectionary().value_or(calendar.getLectionary());
        }
        if (!reference.lectionary)
            throw ArgumentError(QStringLiteral("a lectionary reading names no lectionary"), QStringLiteral("kataType"));
        const QList<GetReadingsByBibleReferenceResult> readings =
            co_await database
                ->getReadingsByBibleReference(day, enumIndex(*reference.lectionary), optionalOf(reference.readingTime),
                                              optionalOf(reference.readingType))
                .get();
        for (const GetReadingsByBibleReferenceResult &reading : readings) {
            BibleReference range;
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
            cited.citationRange = citationRange(reference, QStringLiteral("en"));
            rows.append(PageLine(std::move(cited), false));
        } catch (const std::exception &error) {
            diagnostic(vmkReader(), QStringLiteral("Error loading section title: ") + QString::fromUtf8(error.what()));
        }
    }
    for (const GetResponsesByBibleReferenceResult &verse : verses) {
        rows.append(
            PageLine(derivedLine(line, verseResponse(verse), line.role, verse.chapter(), verse.verse()), false));
    }
    co_return rows;
}
