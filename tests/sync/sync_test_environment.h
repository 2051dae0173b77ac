#pragma once

// What every sync test needs: its own documents folder and database file, the
// AppDatabase registered as the app registers it, a fresh "appData" store, the
// sample content server on its own port, and the diagnostic lines and snack bars
// the code under test produced.

#include "platform/navigation.h"
#include "sample_server.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

#include <memory>

class AppDatabase;
class SyncController;

class RecordingNavigation final : public Navigation
{
public:
    bool pushNamed(const QString &) override { return false; }
    bool offAllNamed(const QString &) override { return false; }
    void back() override {}
    QString currentRouteName() const override { return QString(); }
    void showSnackbar(const QString &title, const QString &message) override { snackbars.append({title, message}); }

    QList<QPair<QString, QString>> snackbars;
};

class SyncTestEnvironment final
{
public:
    explicit SyncTestEnvironment(const SampleServer::Options &options = {});
    ~SyncTestEnvironment();

    bool isReady() const;
    QString problem() const;

    SampleServer &server() { return *_server; }
    AppDatabase &database() { return *_database; }
    // A controller over this environment's database, made on first use. The
    // environment lets its queue run dry before the database goes.
    SyncController &controller();
    RecordingNavigation &navigation() { return _navigation; }
    const QStringList &diagnostics() const { return _diagnostics; }
    QStringList diagnosticsStartingWith(const QString &prefix) const;
    QStringList snackbarTitles() const;

    // One value of the app's database: the first column of the first row.
    QVariant scalar(const QString &sql);
    qint64 count(const QString &table, const QString &where = QString());
    // The rows of a query, each row's columns joined by "|".
    QStringList rows(const QString &sql);
    // The same against the server's copy of the content.
    QStringList serverRows(const QString &sql);
    // Changes the server's copy of the content the way an editor's mistake would,
    // without a new update time; false when the statement fails.
    bool serverExec(const QString &sql);
    // Where the database file and the stores are.
    QString documentsFolder() const { return _dir.path(); }

    // The data requests the server answered, oldest first.
    QList<QJsonObject> dataRequests() const;

private:
    QTemporaryDir _dir;
    std::unique_ptr<SampleServer> _server;
    AppDatabase *_database = nullptr;
    std::unique_ptr<SyncController> _controller;
    RecordingNavigation _navigation;
    QStringList _diagnostics;
};
