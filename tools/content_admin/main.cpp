// vmk_content_admin: changes the sample content the way editors change the real
// content, so that tests and the demo can show incremental sync and pending
// updates.
//
//   vmk_content_admin touch --db FILE --table T --ids 1,2,3,10-20 [--at "yyyy-MM-dd HH:mm:ss"]
//   vmk_content_admin add-lines --db FILE --table BOOK_TABLE --count N [--section ID] [--role N]
//   vmk_content_admin truncate --db FILE --table BOOK_TABLE --lines N
//
// Every change carries a new update time: --at, or else now (UTC), but always at
// least one second after the newest update time in the content, so that a client
// whose watermark is the newest time it holds sees the change.

#include "content_server/content_schema.h"
#include "content_server/date_text.h"
#include "content_server/sqlite_connection.h"
#include "content_server/sqlite_statement.h"

#include <QDateTime>
#include <QHash>
#include <QStringList>

#include <cstdio>
#include <stdexcept>

namespace {

// A later value for the same option replaces an earlier one, because insert overwrites. value
// throws when an option is absent, so optional options are checked with values.contains first.
struct Arguments
{
    QString command;
    QHash<QString, QString> values;

    QString value(const QString &name) const
    {
        const auto it = values.constFind(name);
        if (it == values.constEnd())
            throw std::runtime_error("--" + name.toStdString() + " is required");
        return it.value();
    }
    // Fails on text such as "12abc" or an empty value, and the error names the option.
    qint64 number(const QString &name) const
    {
        bool ok = false;
        const qint64 n = value(name).toLongLong(&ok);
        if (!ok)
            throw std::runtime_error("--" + name.toStdString() + " needs a whole number");
        return n;
    }
};

// argv[1] is always taken as the command. Every later argument must be "--name" followed by a
// value, so "--table T" stores values["table"] = "T", and a trailing "--db" with no value throws.
// Names nothing reads are accepted and ignored.
Arguments parse(int argc, char **argv)
{
    if (argc < 2)
        throw std::runtime_error("usage: vmk_content_admin touch|add-lines|truncate --db FILE --table T ...");
    Arguments arguments;
    arguments.command = QString::fromLocal8Bit(argv[1]);
    for (int i = 2; i < argc; ++i) {
        const QString option = QString::fromLocal8Bit(argv[i]);
        if (!option.startsWith(QLatin1String("--")) || i + 1 >= argc)
            throw std::runtime_error("expected --name value, got " + option.toStdString());
        arguments.values.insert(option.mid(2), QString::fromLocal8Bit(argv[++i]));
    }
    return arguments;
}

// When --at is given, it is returned unchanged once parseDateText accepts it, and no stored time
// is consulted.
QString newUpdateTime(SqliteConnection &connection, const ContentSchema &schema, const Arguments &arguments)
{
    if (arguments.values.contains(QStringLiteral("at"))) {
        const QString at = arguments.value(QStringLiteral("at"));
        if (!parseDateText(at).isValid())
            throw std::runtime_error("--at needs a time \"yyyy-MM-dd HH:mm:ss\"");
        return at;
    }
    QDateTime stamp = QDateTime::currentDateTimeUtc();
    // Drops the milliseconds so the stamp compares with stored times at whole-second precision.
    stamp.setTime(QTime(stamp.time().hour(), stamp.time().minute(), stamp.time().second()));
    QStringList tables = ContentSchema::contentTables();
    tables += schema.bookTables();
    // Tables absent from the schema or lacking an updated_at column are skipped.
    for (const QString &name : tables) {
        const ContentTable *table = schema.table(name);
        if (!table || !table->column(QStringLiteral("updated_at")))
            continue;
        // MAX compares the stored text, which orders the same way as the times for this
        // fixed-width form.
        SqliteStatement newest = connection.prepare(QStringLiteral("SELECT MAX(updated_at) FROM ") + quotedIdentifier(name));
        if (newest.step() && !newest.isNull(0)) {
            // If the newest stored time is 12:00:05 and now is 12:00:03, the stamp becomes
            // 12:00:06. If now is 12:00:09, now is kept.
            const QDateTime time = parseDateText(newest.text(0)).addSecs(1);
            if (time.isValid() && time > stamp)
                stamp = time;
        }
    }
    return dateText(stamp);
}

const ContentTable &requireBookTable(const ContentSchema &schema, const QString &name)
{
    const ContentTable *table = schema.bookTable(name);
    if (!table)
        throw std::runtime_error(name.toStdString() + " is not the line table of a book");
    return *table;
}

// Yields 0 both for no row and for a NULL result, so MAX over an empty table gives 0; callers
// cannot tell those cases from a real 0.
qint64 scalar(SqliteConnection &connection, const QString &sql, const QVariantList &binds = {})
{
    SqliteStatement statement = connection.prepare(sql);
    statement.bindAll(binds);
    return statement.step() && !statement.isNull(0) ? statement.int64(0) : 0;
}

void touch(SqliteConnection &connection, const ContentSchema &schema, const Arguments &arguments)
{
    const QString name = arguments.value(QStringLiteral("table"));
    const ContentTable *table = schema.table(name);
    if (!table || !table->column(QStringLiteral("updated_at")))
        throw std::runtime_error(name.toStdString() + " is not a content table with update times");
    // Ids or runs of them ("3,7-9"): a command line cannot hold 20,000 ids one by one.
    QStringList ids;
    // "3,7-9" expands to 3, 7, 8, 9. "-5" fails because its first end is empty, "9-7" fails
    // because last < first, and a single run may span at most ten million ids. Duplicates are
    // harmless, since IN matches each row once.
    for (const QString &item : arguments.value(QStringLiteral("ids")).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList ends = item.trimmed().split(QLatin1Char('-'));
        bool firstOk = false;
        bool lastOk = false;
        const qint64 first = ends.first().toLongLong(&firstOk);
        const qint64 last = ends.size() == 2 ? ends.last().toLongLong(&lastOk) : first;
        if (!firstOk || (ends.size() == 2 && !lastOk) || ends.size() > 2 || last < first || last - first > 10000000)
            throw std::runtime_error("--ids needs whole numbers or runs first-last separated by commas");
        for (qint64 id = first; id <= last; ++id)
            ids.append(QString::number(id));
    }
    // Computed only after --ids has been validated, so bad input throws before any query runs.
    const QString stamp = newUpdateTime(connection, schema, arguments);
    // All ids travel as one JSON array bound to a single parameter and unpacked by json_each. They
    // are matched against the table's first order column: its first key column, else line_id, else
    // rowid.
    SqliteStatement update = connection.prepare(QStringLiteral("UPDATE %1 SET updated_at = ? WHERE %2 IN (SELECT value FROM json_each(?))")
                                                    .arg(quotedIdentifier(name), quotedIdentifier(table->orderColumns.first())));
    update.bindAll({ stamp, QLatin1Char('[') + ids.join(QLatin1Char(',')) + QLatin1Char(']') });
    update.step();
    const qint64 changed = connection.changes();
    // Throwing here makes main skip COMMIT, so nothing is written.
    if (changed == 0)
        throw std::runtime_error("no row of " + name.toStdString() + " has those ids");
    std::printf("touched %lld rows of %s at %s\n", static_cast<long long>(changed), qPrintable(name), qPrintable(stamp));
}

void addLines(SqliteConnection &connection, const ContentSchema &schema, const Arguments &arguments)
{
    const ContentTable &table = requireBookTable(schema, arguments.value(QStringLiteral("table")));
    const qint64 count = arguments.number(QStringLiteral("count"));
    if (count < 1)
        throw std::runtime_error("--count must be at least 1");
    const QString stamp = newUpdateTime(connection, schema, arguments);
    const QString lines = quotedIdentifier(table.name);
    // Verse numbering is used only when the table has both chapter and verse columns.
    const bool hasVerses = table.column(QStringLiteral("chapter")) && table.column(QStringLiteral("verse"));

    // scalar returns 0 for empty results. With no lines yet, new line ids start at 1 and section
    // defaults to 0; with no matching book row, bookId is 0.
    const qint64 bookId = scalar(connection, QStringLiteral("SELECT id FROM book WHERE \"table\" = ?"), { table.name });
    const qint64 lastLine = scalar(connection, QStringLiteral("SELECT MAX(line_id) FROM ") + lines);
    const qint64 lastResponse = scalar(connection, QStringLiteral("SELECT MAX(response_id) FROM responses"));
    qint64 section = scalar(connection, QStringLiteral("SELECT section FROM %1 ORDER BY line_id DESC LIMIT 1").arg(lines));
    // Used unless --role is given; the role value is not checked against any table.
    qint64 role = 3; // priest
    if (arguments.values.contains(QStringLiteral("section"))) {
        section = arguments.number(QStringLiteral("section"));
        // Unlike role, an explicit section must exist in the section table.
        if (scalar(connection, QStringLiteral("SELECT COUNT(*) FROM section WHERE id = ?"), { section }) == 0)
            throw std::runtime_error("no section has id " + std::to_string(section));
    }
    if (arguments.values.contains(QStringLiteral("role")))
        role = arguments.number(QStringLiteral("role"));
    qint64 chapter = 1;
    qint64 verse = 0;
    if (hasVerses) {
        // New lines continue the last line's chapter, with verses counting on from its verse.
        SqliteStatement last = connection.prepare(QStringLiteral("SELECT chapter, verse FROM %1 ORDER BY line_id DESC LIMIT 1").arg(lines));
        if (last.step()) {
            chapter = last.int64(0);
            verse = last.int64(1);
        }
    }

    SqliteStatement response = connection.prepare(QStringLiteral(
        "INSERT INTO responses (response_id, english, arabic, updated_at) VALUES (?, ?, ?, ?)"));
    SqliteStatement line = connection.prepare(hasVerses
            ? QStringLiteral("INSERT INTO %1 (line_id, response_id, role, season, section, subsection, chapter, verse, updated_at) "
                             "VALUES (?, ?, ?, NULL, ?, 0, ?, ?, ?)").arg(lines)
            : QStringLiteral("INSERT INTO %1 (line_id, response_id, role, season, section, subsection, updated_at) "
                             "VALUES (?, ?, ?, NULL, ?, 0, ?)").arg(lines));
    for (qint64 k = 1; k <= count; ++k) {
        const qint64 lineId = lastLine + k;
        const qint64 responseId = lastResponse + k;
        response.bindAll({ responseId, QStringLiteral("Added line %1").arg(lineId), QStringLiteral("سطر مضاف رقم %1").arg(lineId), stamp });
        response.step();
        // Each statement is reset after stepping so it can be bound and run again on the next
        // pass.
        response.reset();
        if (hasVerses)
            line.bindAll({ lineId, responseId, role, section, chapter, verse + k, stamp });
        else
            line.bindAll({ lineId, responseId, role, section, stamp });
        line.step();
        line.reset();
    }
    SqliteStatement book = connection.prepare(QStringLiteral("UPDATE book SET lines = ?, updated_at = ? WHERE id = ?"));
    // The book's line count becomes the highest new line_id, which is 123 in the example above.
    book.bindAll({ lastLine + count, stamp, bookId });
    book.step();
    std::printf("added lines %lld to %lld to %s at %s\n", static_cast<long long>(lastLine + 1),
                static_cast<long long>(lastLine + count), qPrintable(table.name), qPrintable(stamp));
}

// Removes every line whose line_id is above --lines, so 0 empties the table.
void truncate(SqliteConnection &connection, const ContentSchema &schema, const Arguments &arguments)
{
    const ContentTable &table = requireBookTable(schema, arguments.value(QStringLiteral("table")));
    const qint64 keep = arguments.number(QStringLiteral("lines"));
    if (keep < 0)
        throw std::runtime_error("--lines must not be negative");
    // Taken before the delete, so the times of the rows about to go still count toward the newest
    // time.
    const QString stamp = newUpdateTime(connection, schema, arguments);
    SqliteStatement remove = connection.prepare(QStringLiteral("DELETE FROM %1 WHERE line_id > ?").arg(quotedIdentifier(table.name)));
    remove.bind(1, keep);
    remove.step();
    const qint64 removed = connection.changes();
    SqliteStatement book = connection.prepare(QStringLiteral("UPDATE book SET lines = ?, updated_at = ? WHERE \"table\" = ?"));
    // The catalogue count is set to keep, whatever number of rows the delete removed.
    book.bindAll({ keep, stamp, table.name });
    book.step();
    std::printf("removed %lld lines of %s; the catalogue says %lld lines at %s\n", static_cast<long long>(removed),
                qPrintable(table.name), static_cast<long long>(keep), qPrintable(stamp));
}

}

// Runs exactly one command inside one transaction. An error from parsing, the schema or the
// command leaves COMMIT unrun, and the process exits with 1.
int main(int argc, char **argv)
{
    try {
        const Arguments arguments = parse(argc, argv);
        SqliteConnection connection(arguments.value(QStringLiteral("db")), SqliteConnection::Mode::ReadWrite);
        // IMMEDIATE takes the write lock before the schema and the newest times are read, so they
        // cannot change before this run writes.
        connection.exec(QStringLiteral("BEGIN IMMEDIATE"));
        const ContentSchema schema = ContentSchema::load(connection);
        if (arguments.command == QLatin1String("touch"))
            touch(connection, schema, arguments);
        else if (arguments.command == QLatin1String("add-lines"))
            addLines(connection, schema, arguments);
        else if (arguments.command == QLatin1String("truncate"))
            truncate(connection, schema, arguments);
        else
            throw std::runtime_error("unknown command " + arguments.command.toStdString() + " (touch, add-lines, truncate)");
        connection.exec(QStringLiteral("COMMIT"));
        return 0;
    } catch (const std::exception &error) {
        // The transaction rolls back when the connection closes uncommitted.
        std::fprintf(stderr, "vmk_content_admin: %s\n", error.what());
        return 1;
    }
}
