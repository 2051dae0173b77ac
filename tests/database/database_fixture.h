#pragma once

// A fresh database file per test: AppDatabase over a real SQLite file in a
// temporary folder, plus direct SQLite access for building and inspecting files
// the way an older version of the app would have left them.

#include "database/app_database.h"
#include "database/connection/database_connection.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

#include <memory>

// Plain SQLite on a file, independent of the app's connection.
class RawDatabase
{
public:
    explicit RawDatabase(const QString &path);
    ~RawDatabase();
    RawDatabase(const RawDatabase &) = delete;
    RawDatabase &operator=(const RawDatabase &) = delete;

    void exec(const QString &sql);
    // Every row of a query, each value as SQLite stored it (qint64, double, QString, null).
    QList<QVariantList> rows(const QString &sql);
    QVariant scalar(const QString &sql);
    QStringList columns(const QString &table);
    QStringList tables();
    int userVersion();

private:
    struct sqlite3 *_db = nullptr;
};

class DatabaseFixture
{
public:
    DatabaseFixture();
    bool isValid() const { return _dir.isValid(); }
    QString path() const { return _dir.filePath(QStringLiteral("app.db")); }
    // A new connection and AppDatabase for the file (as at the next start).
    std::unique_ptr<AppDatabase> open() const;

private:
    QTemporaryDir _dir;
};
