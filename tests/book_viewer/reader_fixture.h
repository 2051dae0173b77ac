#pragma once

// What every reader test needs: its own documents folder and database file, the
// AppDatabase and the preferences registered as the app registers them, a
// navigation that records what it is asked, and the diagnostic lines written.

#include "platform/navigation.h"

#include <QList>
#include <QSemaphore>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

class AppDatabase;
class PreferenceController;

class RecordingNavigation final : public Navigation
{
public:
    bool pushNamed(const QString &name) override
    {
        pushed << name;
        return true;
    }
    bool offAllNamed(const QString &name) override
    {
        replacedBy << name;
        return true;
    }
    void back() override { }
    QString currentRouteName() const override { return QString(); }
    void showSnackbar(const QString &title, const QString &message) override { snackbars.append({title, message}); }

    QStringList pushed;
    QStringList replacedBy;
    QList<QPair<QString, QString>> snackbars;
};

class ReaderFixture final
{
public:
    ReaderFixture();
    ~ReaderFixture();
    ReaderFixture(const ReaderFixture &) = delete;
    ReaderFixture &operator=(const ReaderFixture &) = delete;

    AppDatabase &database() { return *_database; }
    PreferenceController &preferences() { return *_preferences; }
    RecordingNavigation &navigation() { return _navigation; }
    const QStringList &diagnostics() const { return _diagnostics; }
    bool hasDiagnosticStartingWith(const QString &prefix) const;

    void exec(const QString &sql, const QVariantList &args = {});
    void addBook(qint64 id, qint64 lines, const QString &english = QStringLiteral("Book"));
    void addSection(qint64 id, const QString &english, qint64 collapsed = 0);
    void addResponse(qint64 id, const QVariant &english, const QVariant &coptic = {}, const QVariant &arabic = {},
                     const QVariant &bibleReference = {});
    void addLine(qint64 book, qint64 line, const QVariant &role, qint64 section, qint64 response,
                 const QVariant &chapter = {}, const QVariant &verse = {});
    // A line with its own response holding "<prefix> <line>" in English, Coptic and Arabic.
    void addPlainLine(qint64 book, qint64 line, int role, qint64 section);

private:
    QTemporaryDir _dir;
    AppDatabase *_database = nullptr;
    PreferenceController *_preferences = nullptr;
    RecordingNavigation _navigation;
    QStringList _diagnostics;
};

// Keeps the row worker busy until released (or gone), so that whatever the
// view asks of it meanwhile waits, as it does behind a long job.
class HeldRowWorker final
{
public:
    HeldRowWorker();
    ~HeldRowWorker() { release(); }
    void release();

private:
    QSemaphore _started;
    QSemaphore _go;
    QSemaphore _done;
    bool _released = false;
};
