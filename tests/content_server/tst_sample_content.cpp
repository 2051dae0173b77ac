// The sample content database: everything the app needs to be shown and measured
// is there, consistent, and in the scripts it claims to be in.

#include "sample_server.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTest>
#include <QVariant>

#include <sqlite3.h>

namespace {

// Just enough of SQLite for reading the content.
class Database final
{
public:
    // Opens the file read-only. sqlite3_open_v2 can hand back a handle even when it fails, so that
    // handle is closed and the pointer nulled, which leaves isOpen() false for the test to report.
    explicit Database(const QString &path)
    {
        if (sqlite3_open_v2(path.toUtf8().constData(), &_db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
            sqlite3_close(_db);
            _db = nullptr;
        }
    }
    // sqlite3_close accepts a null handle, so a database that failed to open is torn down without
    // a check.
    ~Database() { sqlite3_close(_db); }
    bool isOpen() const { return _db; }

    // Runs one statement and returns every result row, each converted column by column into a
    // QVariantList. If the statement does not prepare, the SQL and SQLite's message are logged and
    // the result is a single row holding the string "error".
    QList<QVariantList> rows(const QString &sql, const QVariantList &binds = {}) const
    {
        QList<QVariantList> result;
        sqlite3_stmt *statement = nullptr;
        if (sqlite3_prepare_v2(_db, sql.toUtf8().constData(), -1, &statement, nullptr) != SQLITE_OK) {
            qWarning() << sql << sqlite3_errmsg(_db);
            return { { QStringLiteral("error") } };
        }
        // Every bind is bound as a 64-bit integer, so callers can pass only numbers. SQLite
        // parameters count from 1, so binds[0] fills ?1.
        for (int i = 0; i < binds.size(); ++i)
            sqlite3_bind_int64(statement, i + 1, binds[i].toLongLong());
        while (sqlite3_step(statement) == SQLITE_ROW) {
            QVariantList row;
            // Integers become qint64, text becomes QString and floats become double. NULL and any
            // other type become an invalid QVariant, which is why callers use isNull() to detect
            // SQL NULL.
            for (int c = 0; c < sqlite3_column_count(statement); ++c) {
                switch (sqlite3_column_type(statement, c)) {
                case SQLITE_INTEGER:
                    row.append(qint64(sqlite3_column_int64(statement, c)));
                    break;
                case SQLITE_TEXT:
                    row.append(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, c))));
                    break;
                case SQLITE_FLOAT:
                    row.append(sqlite3_column_double(statement, c));
                    break;
                default:
                    row.append(QVariant());
                }
            }
            result.append(row);
        }
        sqlite3_finalize(statement);
        return result;
    }

    // Reads the first column of the first row as an integer, or returns -1 when there are no rows.
    // COUNT(*) always yields one row, so count queries never give -1.
    qint64 number(const QString &sql, const QVariantList &binds = {}) const
    {
        const QList<QVariantList> r = rows(sql, binds);
        return r.isEmpty() || r.first().isEmpty() ? -1 : r.first().first().toLongLong();
    }

    // The verses that the reader's verse query finds for a range of a Bible book's
    // section: chapter:verse from start through end, every verse of the chapters
    // between included.
    qint64 verses(qint64 section, qint64 startChapter, qint64 startVerse, qint64 endChapter, qint64 endVerse) const
    {
        // The binds are taken in the order section, startChapter, endChapter, startVerse,
        // endVerse, so ?3 is the end chapter and ?4 the start verse. Worked example for
        // verses(690, 3, 16, 4, 2): the chapters differ, so the query takes chapter 3 from verse
        // 16 on, no whole chapters in between, and chapter 4 up to verse 2. A start chapter after
        // the end chapter matches neither branch and gives 0. The join with responses counts only
        // verses that have a stored text row.
        return number(QStringLiteral(
                          "SELECT COUNT(*) FROM bible b JOIN responses r ON r.response_id = b.response_id "
                          "WHERE b.section = ?1 AND ("
                          " (?2 = ?3 AND b.chapter = ?2 AND b.verse >= ?4 AND b.verse <= ?5) OR"
                          " (?2 < ?3 AND ((b.chapter = ?2 AND b.verse >= ?4) OR (b.chapter > ?2 AND b.chapter < ?3)"
                          "               OR (b.chapter = ?3 AND b.verse <= ?5))))"),
                      { section, startChapter, endChapter, startVerse, endVerse });
    }

private:
    sqlite3 *_db = nullptr;
};

// Checks that every UTF-16 unit is allowed: a letter from the Coptic block, a Coptic letter from
// the Greek block (U+03E2–U+03EF), one of four combining marks (grave, overline, double overline,
// conjoining macron), or a digit or the listed punctuation. An empty string passes.
bool isCopticScript(const QString &text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const bool letter = (u >= 0x2C80 && u <= 0x2CFF) || (u >= 0x03E2 && u <= 0x03EF);
        const bool mark = u == 0x0300 || u == 0x0305 || u == 0x033F || u == 0xFE26;
        const bool punctuation = QStringLiteral(" .,:;!?()-").contains(c) || c.isDigit();
        if (!letter && !mark && !punctuation)
            return false;
    }
    return true;
}

// Accepts only units from the Arabic block (U+0600–U+06FF), digits and the listed punctuation,
// which includes guillemets. An empty string passes.
bool isArabicScript(const QString &text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (!((u >= 0x0600 && u <= 0x06FF) || QStringLiteral(" .,:;!?()-«»").contains(c) || c.isDigit()))
            return false;
    }
    return true;
}

const QStringList textColumns {
    "english", "arabic", "coptic", "german", "french", "dutch", "spanish", "italian", "turkish",
    "simplified_chinese", "traditional_chinese", "portuguese", "urdu", "indonesian", "thai",
};
// The 14 language columns a book title can have; Coptic is not among them. catalogue() expects at
// least one book to carry all 14.
const QStringList titleColumns {
    "english", "arabic", "german", "french", "dutch", "spanish", "italian", "turkish",
    "simplified_chinese", "traditional_chinese", "portuguese", "urdu", "indonesian", "thai",
};

}

class TstSampleContent : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void catalogue();
    void bookLinesPointAtStoredRows();
    void everySpeakingRoleOccurs();
    void bibleBook();
    void textsAreInTheirScripts();
    void readingDirectivesResolve();
    void lectionaryYear();
    void lectionaryReadingsResolveEveryDay();
    void bigBook();

private:
    // Created in initTestCase(), which QtTest runs before any other slot, and shared by every test
    // except bigBook's own connection.
    std::unique_ptr<Database> _db;
};

void TstSampleContent::initTestCase()
{
    _db = std::make_unique<Database>(SampleServer::sampleDatabase());
    QVERIFY2(_db->isOpen(), qPrintable(SampleServer::sampleDatabase()));
}

void TstSampleContent::catalogue()
{
    // Book 18 must be the one stored in the "bible" table, and book 29 must exist. At least three
    // books must be released and one must not. A value above 1 still counts as released.
    QCOMPARE(_db->number("SELECT COUNT(*) FROM book WHERE id = 18 AND \"table\" = 'bible'"), 1);
    QCOMPARE(_db->number("SELECT COUNT(*) FROM book WHERE id = 29"), 1);
    QVERIFY(_db->number("SELECT COUNT(*) FROM book WHERE released >= 1") >= 3);
    QVERIFY(_db->number("SELECT COUNT(*) FROM book WHERE released = 0") >= 1);
    QVERIFY2(_db->number("SELECT COUNT(*) FROM book WHERE released > 1") >= 1, "a released value above 1 counts as released");

    int mostTitles = 0;
    // For each catalogued book, the English and Arabic titles must be non-empty. The row count and
    // the largest line_id of its table must both equal the book's lines value, which fits line ids
    // numbered from 1 with no gaps.
    for (const QVariantList &book : _db->rows("SELECT id, \"table\", lines, english, arabic FROM book")) {
        const QString table = book[1].toString();
        QVERIFY2(!book[3].toString().isEmpty() && !book[4].toString().isEmpty(), qPrintable(table));
        QCOMPARE(_db->number(QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(table)), book[2].toLongLong());
        QCOMPARE(_db->number(QStringLiteral("SELECT MAX(line_id) FROM \"%1\"").arg(table)), book[2].toLongLong());
        int titles = 0;
        for (const QString &language : titleColumns)
            titles += _db->number(QStringLiteral("SELECT COUNT(*) FROM book WHERE id = ?1 AND \"%1\" IS NOT NULL").arg(language), { book[0] });
        mostTitles = qMax(mostTitles, titles);
    }
    QCOMPARE(mostTitles, 14);
}

void TstSampleContent::bookLinesPointAtStoredRows()
{
    // For every book table, each line must point at an existing response and section. A subsection
    // of 0 means none, so only non-zero subsections must exist. updated_at must match the shape
    // "NNNN-NN-NN NN:NN:NN".
    for (const QVariantList &book : _db->rows("SELECT \"table\" FROM book")) {
        const QString table = book[0].toString();
        const auto count = [&](const QString &where) {
            return _db->number(QStringLiteral("SELECT COUNT(*) FROM \"%1\" l WHERE %2").arg(table, where));
        };
        QCOMPARE(count("NOT EXISTS (SELECT 1 FROM responses r WHERE r.response_id = l.response_id)"), 0);
        QCOMPARE(count("NOT EXISTS (SELECT 1 FROM section s WHERE s.id = l.section)"), 0);
        QCOMPARE(count("l.subsection <> 0 AND NOT EXISTS (SELECT 1 FROM subsection s WHERE s.id = l.subsection)"), 0);
        QCOMPARE(count("l.updated_at IS NULL OR l.updated_at NOT GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9]'"), 0);
    }
    // The content must include at least two collapsed sections, at least three liturgy lines in a
    // subsection, one seasonal line whose season is 0, and at least two lines with a real season.
    QVERIFY(_db->number("SELECT COUNT(*) FROM section WHERE is_collapsed = 1") >= 2);
    QVERIFY(_db->number("SELECT COUNT(*) FROM liturgy WHERE subsection <> 0") >= 3);
    QVERIFY2(_db->number("SELECT COUNT(*) FROM liturgy WHERE season = 0") >= 1, "a seasonal line whose season is 0");
    QVERIFY(_db->number("SELECT COUNT(*) FROM liturgy WHERE season > 0") >= 2);
}

void TstSampleContent::everySpeakingRoleOccurs()
{
    QSet<qint64> roles;
    // Collects the distinct roles across all book tables. Roles 1 through 11 must each appear
    // somewhere, and 12 to 14 must never appear.
    for (const QVariantList &book : _db->rows("SELECT \"table\" FROM book"))
        for (const QVariantList &role : _db->rows(QStringLiteral("SELECT DISTINCT role FROM \"%1\"").arg(book[0].toString())))
            roles.insert(role[0].toLongLong());
    for (qint64 role = 1; role <= 11; ++role)
        QVERIFY2(roles.contains(role), qPrintable(QString::number(role)));
    QVERIFY2(!roles.contains(12) && !roles.contains(13) && !roles.contains(14), "the display keys are no line roles");
}

void TstSampleContent::bibleBook()
{
    // Every Bible line has role 11 and both a chapter and a verse, which the verse range query
    // depends on.
    QCOMPARE(_db->number("SELECT COUNT(*) FROM bible WHERE role <> 11 OR chapter IS NULL OR verse IS NULL"), 0);
    const QList<QVariantList> sections = _db->rows("SELECT DISTINCT section FROM bible ORDER BY section");
    // There must be exactly five Bible sections, with ids between 648 and 720. The same 647 offset
    // turns an internal_readings BookID into a section id in lectionaryYear().
    QCOMPARE(sections.size(), 5);
    for (const QVariantList &section : sections) {
        const qint64 id = section[0].toLongLong();
        QVERIFY(id > 647 && id <= 647 + 73);
        QVERIFY(!_db->rows("SELECT english, arabic FROM section WHERE id = ?1", { id }).first().first().toString().isEmpty());
    }
    QCOMPARE(_db->rows("SELECT english FROM section WHERE id = 690").first().first().toString(), QStringLiteral("John"));
    // English and Arabic for every verse; chapters enough for ranges across two.
    QCOMPARE(_db->number("SELECT COUNT(*) FROM bible b JOIN responses r USING (response_id) WHERE r.english IS NULL OR r.arabic IS NULL"), 0);
    // These expected counts pin down which verses are stored. For example, chapter 3 verses 16 to
    // 18 give 3, and a single-chapter range of Psalm-style 23:1–6 in section 666 gives 6, one per
    // verse.
    QCOMPARE(_db->verses(690, 3, 16, 4, 2), 8);
    QCOMPARE(_db->verses(690, 3, 16, 3, 18), 3);
    QCOMPARE(_db->verses(666, 23, 1, 23, 6), 6);
}

void TstSampleContent::textsAreInTheirScripts()
{
    // Response 1 must exist once, start with "Our Father" in English, and be non-empty in all five
    // selected languages.
    const QList<QVariantList> lordsPrayer = _db->rows("SELECT english, arabic, coptic, german, simplified_chinese FROM responses WHERE response_id = 1");
    QCOMPARE(lordsPrayer.size(), 1);
    QVERIFY(lordsPrayer[0][0].toString().startsWith("Our Father"));
    for (const QVariant &text : lordsPrayer[0])
        QVERIFY(!text.toString().isEmpty());

    int coptic = 0;
    bool jenkim = false;
    // Scans the Coptic and Arabic columns of both responses and section. Every non-NULL value must
    // be in its script. There must be at least 20 Coptic texts, and at least one must carry the
    // combining grave U+0300 that sets jenkim.
    for (const QString &table : { QStringLiteral("responses"), QStringLiteral("section") }) {
        for (const QVariantList &row : _db->rows(QStringLiteral("SELECT coptic, arabic FROM %1").arg(table))) {
            if (!row[0].isNull()) {
                ++coptic;
                QVERIFY2(isCopticScript(row[0].toString()), qPrintable(row[0].toString()));
                jenkim = jenkim || row[0].toString().contains(QChar(0x0300));
            }
            if (!row[1].isNull())
                QVERIFY2(isArabicScript(row[1].toString()), qPrintable(row[1].toString()));
        }
    }
    QVERIFY(coptic >= 20);
    QVERIFY(jenkim);
}

void TstSampleContent::readingDirectivesResolve()
{
    int today = 0;
    int fixedDay = 0;
    int ranges = 0;
    for (const QVariantList &row : _db->rows("SELECT bible_reference FROM responses WHERE bible_reference IS NOT NULL")) {
        // Each bible_reference must be a JSON array whose first element is an object. Only that
        // first directive is checked.
        const QJsonDocument document = QJsonDocument::fromJson(row[0].toString().toUtf8());
        QVERIFY2(document.isArray() && document.array().first().isObject(), qPrintable(row[0].toString()));
        const QJsonObject directive = document.array().first().toObject();
        const QString type = directive.value("type").toString();
        if (type == "import_bible") {
            const QJsonObject range = directive.value("import_bible").toObject();
            QList<qint64> bounds;
            // An import_bible directive stores its five bounds as strings of decimal integers, and
            // the range they give must find at least one verse.
            for (const char *key : { "bible_book_id", "start_chapter", "start_verse", "end_chapter", "end_verse" }) {
                QVERIFY2(range.value(key).isString(), key);
                bool ok = false;
                bounds.append(range.value(key).toString().toLongLong(&ok));
                QVERIFY(ok);
            }
            QVERIFY2(_db->verses(bounds[0], bounds[1], bounds[2], bounds[3], bounds[4]) > 0, qPrintable(row[0].toString()));
            ++ranges;
            continue;
        }
        // Every other directive must be a lectionary "kata" reading. A date of "today" is only
        // counted here, and lectionaryReadingsResolveEveryDay() checks those.
        QCOMPARE(type, QStringLiteral("kata"));
        QVERIFY2(directive.contains("kataType"), "a lectionary reading names its kind");
        const QString date = directive.value("date").toString();
        if (date == "today") {
            ++today;
            continue;
        }
        ++fixedDay;
        // A fixed date is used as a DayID. A missing kataType, readingTime or readingType is read
        // as 0, and at least one reading row must match all four keys.
        QVERIFY2(_db->number("SELECT COUNT(*) FROM internal_readings WHERE DayID = ?1 AND KataType = ?2 AND ReadingTime = ?3 AND ReadingType = ?4",
                             { date.toLongLong(), directive.value("kataType").toInteger(0), directive.value("readingTime").toInteger(),
                               directive.value("readingType").toInteger() })
                     > 0,
                 qPrintable(row[0].toString()));
    }
    QVERIFY(today >= 3);
    QVERIFY(fixedDay >= 3);
    QVERIFY(ranges >= 5);
}

void TstSampleContent::lectionaryYear()
{
    // The year has 366 days in 13 months numbered as 30-day blocks. For example, month 13 day 6
    // gives (13 - 1) * 30 + 6 = 366, the last id.
    QCOMPARE(_db->number("SELECT COUNT(*) FROM internal_days"), 366);
    QCOMPARE(_db->number("SELECT COUNT(*) FROM internal_days WHERE _id <> (MonthID - 1) * 30 + Day"), 0);
    QCOMPARE(_db->number("SELECT MAX(Day) FROM internal_days WHERE MonthID = 13"), 6);
    QCOMPARE(_db->number("SELECT COUNT(DISTINCT MonthID) FROM internal_days"), 13);
    // A non-zero FromMonth makes a day borrow the readings of FromMonth/FromDay. The join demands
    // that each target exists and does not redirect again, so redirects are never chained.
    const qint64 redirects = _db->number("SELECT COUNT(*) FROM internal_days WHERE FromMonth <> 0");
    QVERIFY(redirects >= 2);
    // Each redirect lands on a day with readings of its own.
    QCOMPARE(_db->number("SELECT COUNT(*) FROM internal_days d JOIN internal_days t ON t.MonthID = d.FromMonth AND t.Day = d.FromDay "
                         "WHERE d.FromMonth <> 0 AND t.FromMonth = 0"),
             redirects);

    // Month * 10 + Week is unique because Week stays below 10. 65 distinct keys within 13 months
    // and 5 weeks means every month/week pair appears exactly once.
    QCOMPARE(_db->number("SELECT COUNT(*) FROM internal_sundays"), 65);
    QCOMPARE(_db->number("SELECT COUNT(DISTINCT Month * 10 + Week) FROM internal_sundays WHERE Month BETWEEN 1 AND 13 AND Week BETWEEN 1 AND 5"), 65);

    // Every KataType from 0 through 5 must occur, and every reading row's range must resolve to
    // stored verses of section 647 + BookID.
    QCOMPARE(_db->number("SELECT COUNT(DISTINCT KataType) FROM internal_readings WHERE KataType BETWEEN 0 AND 5"), 6);
    for (const QVariantList &reading : _db->rows("SELECT BookID, StartChapter, StartVerse, EndChapter, EndVerse, id FROM internal_readings"))
        QVERIFY2(_db->verses(647 + reading[0].toLongLong(), reading[1].toLongLong(), reading[2].toLongLong(), reading[3].toLongLong(), reading[4].toLongLong()) > 0,
                 qPrintable(QStringLiteral("reading %1").arg(reading[5].toLongLong())));
    QVERIFY2(_db->number("SELECT COUNT(*) FROM internal_readings") > 4000, "more rows than one page of the app's sync");
}

void TstSampleContent::lectionaryReadingsResolveEveryDay()
{
    // The reading days the calendar can produce for each kind of lectionary.
    QList<qint64> daily;
    // For each calendar day, this takes the day's own id, or the id of its redirect target. If the
    // LEFT JOIN finds no target, the NULL id reads as 0.
    for (const QVariantList &day : _db->rows("SELECT d._id, d.FromMonth, t._id FROM internal_days d LEFT JOIN internal_days t "
                                             "ON t.MonthID = d.FromMonth AND t.Day = d.FromDay"))
        daily.append(day[1].toLongLong() == 0 ? day[0].toLongLong() : day[2].toLongLong());
    const auto range = [](int from, int to) {
        QList<qint64> days;
        for (int d = from; d <= to; ++d)
            days.append(d);
        return days;
    };
    // Kind 1 readings are looked up by the resolved daily ids, and kinds 2 to 4 by fixed ranges of
    // 65, 62 and 49 days.
    const QList<QPair<int, QList<qint64>>> kinds { { 1, daily }, { 2, range(1, 65) }, { 3, range(1, 62) }, { 4, range(1, 49) } };

    // The LIKE filter picks the directives dated "today". Each one must have readings for every
    // day any kind can produce, for its reading time and type.
    for (const QVariantList &row : _db->rows("SELECT bible_reference FROM responses WHERE bible_reference LIKE '%\"today\"%'")) {
        const QJsonObject directive = QJsonDocument::fromJson(row[0].toString().toUtf8()).array().first().toObject();
        const qint64 type = directive.value("readingType").toInteger();
        const qint64 time = directive.value("readingTime").toInteger();
        for (const auto &[kind, days] : kinds) {
            // Reading type 7 is filed by the day of the year, whatever the lectionary.
            for (const qint64 day : type == 7 ? range(1, 366) : days) {
                const qint64 found = _db->number("SELECT COUNT(*) FROM internal_readings WHERE DayID = ?1 AND KataType = ?2 AND ReadingTime = ?3 AND ReadingType = ?4",
                                                 { day, kind, time, type });
                QVERIFY2(found > 0, qPrintable(QStringLiteral("kind %1 day %2 time %3 type %4").arg(kind).arg(day).arg(time).arg(type)));
            }
        }
    }
}

void TstSampleContent::bigBook()
{
    // The big sample is a separate database, opened here and closed at the end of this scope.
    Database big(SampleServer::bigSampleDatabase());
    QVERIFY2(big.isOpen(), qPrintable(SampleServer::bigSampleDatabase()));
    // Exactly one book there has at least 20000 lines. Its table must hold exactly 20000 rows, all
    // with English, Arabic and Coptic text, spread over at least 100 sections, and the table must
    // not appear in the demo catalogue.
    const QList<QVariantList> book = big.rows("SELECT \"table\", lines FROM book WHERE lines >= 20000");
    QCOMPARE(book.size(), 1);
    const QString table = book[0][0].toString();
    QCOMPARE(big.number(QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(table)), 20000);
    QCOMPARE(big.number(QStringLiteral("SELECT COUNT(*) FROM \"%1\" l JOIN responses r USING (response_id) "
                                       "WHERE r.english IS NOT NULL AND r.arabic IS NOT NULL AND r.coptic IS NOT NULL").arg(table)),
             20000);
    QVERIFY(big.number(QStringLiteral("SELECT COUNT(DISTINCT section) FROM \"%1\"").arg(table)) >= 100);
    QVERIFY2(_db->number(QStringLiteral("SELECT COUNT(*) FROM book WHERE \"table\" = '%1'").arg(table)) == 0, "not in the demo content");
}

// Generates main() with a QCoreApplication, so no GUI is needed. The .moc include is required
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TstSampleContent)
#include "tst_sample_content.moc"
