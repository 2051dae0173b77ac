#pragma once

#include <QFuture>
#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QSet>
#include <QString>

#include <qcorotask.h>

#include <stdexcept>

// A named container of settings: one JSON object held in memory, written through
// to "<name>.json" in the documents folder (atomically, in the background) with a
// backup copy "<name>.bak". A damaged file falls back to its backup, and a damaged
// backup to an empty container; the damaged file is kept aside, never lost. Changes
// made before open() wait for it and are then applied on top of what the file holds.
// A write that fails (a full or read-only folder) leaves the values in memory, in
// force until the process ends; the diagnostic line says so once, flush() fails, and
// the next flush (or the end of the process) writes them again.
class KeyValueStore : public QObject
{
    Q_OBJECT
public:
    // The file could not be written: what is in memory is not on disk.
    class WriteError : public std::runtime_error
    {
    public:
        using std::runtime_error::runtime_error;
    };

    // The handle of a container, made on first use; reads nothing from disk until open().
    static KeyValueStore *instance(const QString &name);
    // Opens the container: reads its file (or backup) once. Later calls do nothing.
    [[nodiscard]] static QCoro::Task<KeyValueStore *> open(const QString &name);
    // Closes every store without invalidating handles: values are dropped and files
    // read again at the next open() (tests, a new documents folder).
    static void resetAll();

    QString name() const { return _name; }
    bool isOpen() const { return _open; }
    QString filePath() const;
    QString backupPath() const;

    bool hasData(const QString &key) const { return _values.contains(key); }
    QJsonValue read(const QString &key) const { return _values.value(key); }
    QStringList keys() const { return _values.keys(); }
    QJsonObject values() const { return _values; }

    void write(const QString &key, const QJsonValue &value);
    void remove(const QString &key);
    void erase();

    // Completes when every change made so far to an open store is on disk: what a
    // failed write left in memory only is written again. Fails with a WriteError
    // when that write does not reach the disk either.
    [[nodiscard]] QCoro::Task<void> flush();
    // The same, blocking (the end of the process), without the error.
    void flushNow();

Q_SIGNALS:
    void changed(const QString &key);

private:
    explicit KeyValueStore(const QString &name);
    void load();
    void scheduleWrite();
    // Starts the write that scheduleWrite() asked for, if it has not started yet.
    void startWrite();
    // The last write has ended without reaching the disk.
    bool lastWriteFailed() const;
    // Starts a write of the whole store now, whether or not anything changed.
    void writeAgain();

    QString _name;
    // Set on the UI thread only, by open() and resetAll(); writes take a copy of the path.
    QString _folder;
    QJsonObject _values;
    bool _open = false;
    // What happened to the store before open(), to replay on what the file holds.
    bool _erasedBeforeOpen = false;
    QSet<QString> _removedBeforeOpen;
    bool _changedBeforeOpen = false;
    bool _writeScheduled = false;
    quint64 _writeGeneration = 0;
    // What went wrong with the last write; empty when it reached the disk.
    QFuture<QString> _lastWrite;
    // Writes started so far: tells a flush whether a later write took over.
    quint64 _writesStarted = 0;
    // Set and read on the writer only: a store that cannot be written says so
    // once, not at every change, until a write succeeds again.
    bool _writeFailing = false;
};
