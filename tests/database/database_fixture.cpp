/*
 * Implements the test fixture. RawDatabase works on an SQLite file through the C API, turning
 * failures into std::runtime_error and query results into rows of QVariant. DatabaseFixture
 * switches QStandardPaths into test mode and opens an AppDatabase on app.db inside its temporary
 * folder. rows does the real work for the raw side; scalar, columns, tables and userVersion are
 * single queries built on it.
 */
#include "database_fixture.h"

#include <QStandardPaths>

#include <sqlite3.h>

#include <stdexcept>

RawDatabase::RawDatabase(const QString &path)
{
    // sqlite3_open creates the file when it does not exist, so a test can prepare a file before
    // the app has ever opened it.
    if (sqlite3_open(path.toUtf8().constData(), &_db) != SQLITE_OK)
        throw std::runtime_error("cannot open test database");
}

RawDatabase::~RawDatabase()
{
    sqlite3_close(_db);
}

void RawDatabase::exec(const QString &sql)
{
    char *error = nullptr;
    if (sqlite3_exec(_db, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        // error stays null when SQLite gives no message, in which case ? is used. The SQL is
        // appended so the failing statement appears in the test output.
        const std::string message = std::string(error ? error : "?") + " in " + sql.toStdString();
        sqlite3_free(error);
        throw std::runtime_error(message);
    }
}

QList<QVariantList> RawDatabase::rows(const QString &sql)
{
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(_db, sql.toUtf8().constData(), -1, &statement, nullptr) != SQLITE_OK)
        throw std::runtime_error(std::string(sqlite3_errmsg(_db)) + " in " + sql.toStdString());
    QList<QVariantList> result;
    // Any step result other than SQLITE_ROW, whether the end of the rows or an error, ends the
    // loop.
    while (sqlite3_step(statement) == SQLITE_ROW) {
        QVariantList row;
        for (int c = 0; c < sqlite3_column_count(statement); ++c) {
            switch (sqlite3_column_type(statement, c)) {
            case SQLITE_INTEGER:
                row << QVariant(qint64(sqlite3_column_int64(statement, c)));
                break;
            case SQLITE_FLOAT:
                row << QVariant(sqlite3_column_double(statement, c));
                break;
            case SQLITE_TEXT:
                row << QVariant(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, c))));
                break;
            // NULL and BLOB columns both end up as an invalid QVariant.
            default:
                row << QVariant();
            }
        }
        result << row;
    }
    sqlite3_finalize(statement);
    return result;
}

QVariant RawDatabase::scalar(const QString &sql)
{
    const QList<QVariantList> result = rows(sql);
    // An empty result or a first row without columns gives an invalid QVariant.
    return result.isEmpty() || result.first().isEmpty() ? QVariant() : result.first().first();
}

QStringList RawDatabase::columns(const QString &table)
{
    QStringList names;
    for (const QVariantList &row : rows(QStringLiteral("PRAGMA table_info(\"%1\")").arg(table)))
        names << row.at(1).toString();
    return names;
}

QStringList RawDatabase::tables()
{
    QStringList names;
    for (const QVariantList &row : rows(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name")))
        names << row.at(0).toString();
    return names;
}

int RawDatabase::userVersion()
{
    return scalar(QStringLiteral("PRAGMA user_version")).toInt();
}

DatabaseFixture::DatabaseFixture()
{
    // Test mode makes QStandardPaths return test locations, so code under test that asks for its
    // data folder does not write into the user's.
    QStandardPaths::setTestModeEnabled(true);
}

std::unique_ptr<AppDatabase> DatabaseFixture::open() const
{
    // Each call makes a new connection over the same path. Opening alone does not create the file,
    // as tst_app_database checks.
    return std::make_unique<AppDatabase>(DatabaseConnection::forFile(path()));
}
