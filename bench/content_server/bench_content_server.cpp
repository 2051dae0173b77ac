// How fast the sample content server hands out a large book: every page of the
// synthetic book's lines and texts (20,000 of each, in pages of 4000 rows) over
// TLS on loopback, inflated and parsed as the app would, against reading the same
// rows straight from the SQLite file.

#include "sample_server.h"
#include "signed_sync_client.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

#include <sqlite3.h>

#include <algorithm>

namespace {

// The columns asked of the book table, used both as the sync request's field list and as the plain
// read's SELECT list, so both sides fetch the same columns.
const QStringList lineFields { "line_id", "response_id", "role", "season", "section", "subsection", "updated_at" };
// The text columns, shared the same way by the second request object and by the plain read's
// second statement.
const QStringList textFields {
    "response_id", "english", "arabic", "coptic", "german", "french", "dutch", "spanish", "italian", "turkish",
    "simplified_chinese", "traditional_chinese", "portuguese", "urdu", "indonesian", "thai", "bible_reference", "updated_at",
};

// jsonBytes means different things on the two paths: on the TLS path it is the inflated body size,
// and on the plain path it is the sum of column byte counts; gzipBytes is only filled over TLS.
struct Run
{
    qint64 ms = 0;
    qint64 rows = 0;
    qint64 gzipBytes = 0;
    qint64 jsonBytes = 0;
};

// The page count is only known from the first answer, so the loop bound starts at 1 and is
// replaced by page 1's "pages": with pages 5 it runs 1 to 5, and a missing "pages" reads as 0 and
// ends after page 1.
Run syncOverTls(const SampleServer &server, const QJsonArray &requests)
{
    SignedSyncClient client(server.host(), SampleServer::caFile());
    Run run;
    QElapsedTimer timer;
    timer.start();
    int pages = 1;
    for (int page = 1; page <= pages; ++page) {
        // Each page's request is rebuilt and signed from the same requests, differing only in the
        // page number.
        const SignedSyncClient::Answer answer = client.post(SignedSyncClient::signedFields(SignedSyncClient::syncDocument(requests, page)));
        if (answer.status != 200 || !answer.body)
            qFatal("page %d failed: %d %s", page, answer.status, qPrintable(answer.errorText));
        const QJsonObject object = QJsonDocument::fromJson(*answer.body).object();
        if (page == 1)
            pages = object.value("pages").toInt();
        run.rows += object.value("data").toArray().size();
        // The raw size is reported as gzip bytes and the body size as JSON bytes, which is how the
        // summary labels them.
        run.gzipBytes += answer.raw.size();
        run.jsonBytes += answer.body->size();
    }
    run.ms = timer.elapsed();
    return run;
}

// The rows are read in two statements, the lines and then the texts the lines name (mirroring the
// request's IN filter). Rows are summed over both so the total matches the TLS count of lines and
// texts together.
Run plainRead(const QString &database, const QString &table)
{
    Run run;
    QElapsedTimer timer;
    timer.start();
    sqlite3 *db = nullptr;
    sqlite3_open_v2(database.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    const QString sql[] = {
        QStringLiteral("SELECT %1 FROM \"%2\" ORDER BY line_id").arg(lineFields.join(", "), table),
        QStringLiteral("SELECT %1 FROM responses WHERE response_id IN (SELECT response_id FROM \"%2\") ORDER BY response_id")
            .arg(textFields.join(", "), table),
    };
    for (const QString &statementText : sql) {
        sqlite3_stmt *statement = nullptr;
        sqlite3_prepare_v2(db, statementText.toUtf8().constData(), -1, &statement, nullptr);
        while (sqlite3_step(statement) == SQLITE_ROW) {
            // Touch every column, as the server does when it writes the row.
            for (int c = 0; c < sqlite3_column_count(statement); ++c)
                run.jsonBytes += sqlite3_column_bytes(statement, c);
            ++run.rows;
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    run.ms = timer.elapsed();
    return run;
}

// Sorts a copy; for the 3 runs index 1 is the middle one, and an even count would give the upper
// middle.
qint64 median(QList<qint64> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);

    SampleServer::Options options;
    options.bigBook = true;
    SampleServer server(options);
    if (!server.isRunning())
        qFatal("%s", qPrintable(server.errorString()));

    const QString table = QStringLiteral("synthetic_book");
    // The second object restricts responses to ids found in the table's response_id column, the
    // same rule as plainRead's IN subquery.
    const QJsonArray requests {
        QJsonObject { { "object", table }, { "field", QJsonArray::fromStringList(lineFields) } },
        QJsonObject { { "object", "responses" }, { "field", QJsonArray::fromStringList(textFields) },
                      { "filter", QJsonArray { QJsonObject { { "logic", QJsonValue::Null },
                                                             { "filter", QJsonArray { QJsonObject { { "field", "response_id" }, { "operator", "IN" },
                                                                                                    { "value", QJsonValue::Null }, { "table", table },
                                                                                                    { "column", "response_id" } } } } } } } },
    };

    QList<qint64> tls, plain;
    Run last, lastPlain;
    for (int i = 0; i < 3; ++i) {
        // Cleared before each pass, so after the loop receivedRequests holds only the last pass's
        // requests, and serverMs sums those alone.
        server.clearReceivedRequests();
        last = syncOverTls(server, requests);
        tls.append(last.ms);
        lastPlain = plainRead(server.databasePath(), table);
        plain.append(lastPlain.ms);
    }
    qint64 serverMs = 0;
    for (const QJsonObject &request : server.receivedRequests())
        serverMs += request.value("elapsed_ms").toInteger();

    // A ceiling division: 40,000 rows gives (40,000 + 3999) / 4000 = 10 pages.
    out << "sample content server, synthetic book: " << last.rows << " rows in " << (last.rows + 3999) / 4000
        << " pages of 4000 (lines and texts), median of 3 runs\n";
    // qMax keeps the rows-per-second division from dividing by zero when the median is 0 ms.
    out << "  over TLS, inflated and parsed:  " << median(tls) << " ms (" << (last.rows * 1000 / qMax<qint64>(1, median(tls)))
        << " rows/s); server side " << serverMs << " ms; " << last.gzipBytes / 1024 << " KiB gzip, " << last.jsonBytes / 1024 << " KiB JSON\n";
    out << "  plain SQLite read of the rows:  " << median(plain) << " ms (" << lastPlain.rows << " rows)\n";
    return 0;
}
