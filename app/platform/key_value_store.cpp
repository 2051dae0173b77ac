#include "platform/key_value_store.h"

#include "platform/app_paths.h"
#include "platform/diagnostics.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QSaveFile>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent>

#include <qcorofuture.h>

namespace {
// The stores live as long as the process (handles are kept everywhere); never
// destroyed, so no handle outlives its registry at exit.
QHash<QString, KeyValueStore *> &stores()
{
    static auto *all = new QHash<QString, KeyValueStore *>;
    return *all;
}

// One writer for every store, so writes of one file land in the order made.
QThreadPool &writerPool()
{
    static QThreadPool *pool = [] {
        auto *p = new QThreadPool;
        p->setMaxThreadCount(1);
        return p;
    }();
    return *pool;
}

bool readObject(const QString &path, QJsonObject &out, bool &exists)
{
    QFile file(path);
    exists = file.exists();
    if (!exists || !file.open(QIODevice::ReadOnly))
        return false;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return false;
    out = doc.object();
    return true;
}

// Empty when written, else why not.
QString writeAtomically(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
        return QString();
    return "could not write " + path + ": " + file.errorString();
}

void keepAside(const QString &path)
{
    const QString aside = path + ".damaged-" + QDateTime::currentDateTimeUtc().toString("yyyyMMddHHmmss");
    QFile::rename(path, aside);
    diagnostic(vmkStore(), "store: kept damaged file as " + aside);
}
}

KeyValueStore::KeyValueStore(const QString &name)
    : _name(name)
{
}

KeyValueStore *KeyValueStore::instance(const QString &name)
{
    auto &all = stores();
    auto it = all.find(name);
    if (it == all.end())
        it = all.insert(name, new KeyValueStore(name));
    return it.value();
}

QCoro::Task<KeyValueStore *> KeyValueStore::open(const QString &name)
{
    KeyValueStore *store = instance(name);
    if (!store->_open) {
        // Writes still in flight (of an earlier open, maybe to the same file) end
        // before the file is read.
        co_await QtConcurrent::run(&writerPool(), [] {});
        if (!store->_open) {
            store->_folder = AppPaths::documentsFolder();
            store->_open = true;
            store->load();
        }
    }
    co_return store;
}

void KeyValueStore::resetAll()
{
    // Handles stay valid (singletons keep theirs); each store forgets its values and
    // reads its file again at the next open().
    for (KeyValueStore *store : std::as_const(stores())) {
        store->flushNow();
        store->_lastWrite = QFuture<QString>();
        store->_values = QJsonObject();
        store->_open = false;
        store->_folder.clear();
        store->_erasedBeforeOpen = false;
        store->_removedBeforeOpen.clear();
        store->_changedBeforeOpen = false;
    }
}

QString KeyValueStore::filePath() const
{
    return QDir(_folder.isEmpty() ? AppPaths::documentsFolder() : _folder).filePath(_name + ".json");
}

QString KeyValueStore::backupPath() const
{
    return QDir(_folder.isEmpty() ? AppPaths::documentsFolder() : _folder).filePath(_name + ".bak");
}

void KeyValueStore::load()
{
    QJsonObject stored;
    bool mainExists = false;
    bool backupExists = false;
    bool repair = false;
    if (!readObject(filePath(), stored, mainExists)) {
        const bool backupGood = readObject(backupPath(), stored, backupExists);
        if (mainExists) {
            diagnostic(vmkStore(),
                       "store " + _name + ": damaged file, " + (backupGood ? "using its backup" : "no usable backup"));
            keepAside(filePath());
        }
        if (backupExists && !backupGood)
            keepAside(backupPath());
        repair = mainExists || backupGood;
    }
    // The changes made before open() go on top of what the file held, in effect in
    // the order made: an erase drops it all, a removal its key, a write sets its key.
    if (_erasedBeforeOpen)
        stored = QJsonObject();
    for (const QString &key : std::as_const(_removedBeforeOpen))
        stored.remove(key);
    for (auto it = _values.begin(); it != _values.end(); ++it)
        stored.insert(it.key(), it.value());
    _values = stored;
    const bool changed = _changedBeforeOpen;
    _erasedBeforeOpen = false;
    _removedBeforeOpen.clear();
    _changedBeforeOpen = false;
    if (repair || changed)
        scheduleWrite();
}

void KeyValueStore::write(const QString &key, const QJsonValue &value)
{
    _values.insert(key, value);
    if (!_open)
        _removedBeforeOpen.remove(key);
    scheduleWrite();
    Q_EMIT changed(key);
}

void KeyValueStore::remove(const QString &key)
{
    if (!_open)
        _removedBeforeOpen.insert(key);
    else if (!_values.contains(key))
        return;
    _values.remove(key);
    scheduleWrite();
    Q_EMIT changed(key);
}

void KeyValueStore::erase()
{
    _values = QJsonObject();
    if (!_open) {
        _erasedBeforeOpen = true;
        _removedBeforeOpen.clear();
    }
    scheduleWrite();
    Q_EMIT changed(QString());
}

void KeyValueStore::scheduleWrite()
{
    if (!_open) {
        // The file is not read yet: writing now would replace it with what little
        // is in memory. open() writes these changes with what it finds.
        _changedBeforeOpen = true;
        return;
    }
    // Several changes in one turn of the event loop become one write.
    if (_writeScheduled)
        return;
    _writeScheduled = true;
    // A write taken over by flush() leaves its timer behind; the number tells that
    // timer the later write it would find scheduled is not its own.
    const quint64 generation = ++_writeGeneration;
    if (QCoreApplication::instance()) {
        QTimer::singleShot(0, this, [this, generation] {
            if (generation == _writeGeneration)
                startWrite();
        });
    } else {
        startWrite();
    }
}

void KeyValueStore::startWrite()
{
    if (!std::exchange(_writeScheduled, false))
        return;
    ++_writesStarted;
    const QByteArray bytes = QJsonDocument(_values).toJson(QJsonDocument::Compact);
    const QString path = filePath();
    const QString backup = backupPath();
    // Stores are never destroyed, so the writer may keep this one.
    _lastWrite = QtConcurrent::run(&writerPool(), [this, path, backup, bytes] {
        QString failure = writeAtomically(path, bytes);
        if (failure.isEmpty())
            failure = writeAtomically(backup, bytes);
        if (failure.isEmpty()) {
            _writeFailing = false;
        } else if (!std::exchange(_writeFailing, true)) {
            diagnostic(vmkStore(), "store " + _name + ": " + failure + "; its changes are kept in memory only");
        }
        return failure;
    });
}

bool KeyValueStore::lastWriteFailed() const
{
    // A closed store is not written: its file is read again before anything is.
    return _open && _lastWrite.isValid() && _lastWrite.isFinished() && !_lastWrite.result().isEmpty();
}

void KeyValueStore::writeAgain()
{
    // Every write is of the whole store, so one more brings all that the failed
    // one (and any failed before it) did not.
    _writeScheduled = true;
    startWrite();
}

QCoro::Task<void> KeyValueStore::flush()
{
    const quint64 before = _writesStarted;
    startWrite();
    const bool startedHere = _writesStarted != before;
    // The writer runs one write at a time in the order started, each of the whole
    // store: the last one tells whether everything so far is on disk.
    const QFuture<QString> last = _lastWrite;
    if (!last.isValid())
        co_return;
    const quint64 awaited = _writesStarted;
    QString failure = co_await last;
    // An earlier write that failed (already, or while the flush waited) left the
    // store in memory only, where a write now may succeed (the folder became
    // writable meanwhile): the flush tries once itself, unless a later write has
    // started since.
    if (!failure.isEmpty() && !startedHere && _writesStarted == awaited && _open) {
        writeAgain();
        const QFuture<QString> again = _lastWrite;
        failure = co_await again;
    }
    if (!failure.isEmpty())
        throw WriteError("store " + _name.toStdString() + ": " + failure.toStdString());
}

void KeyValueStore::flushNow()
{
    startWrite();
    writerPool().waitForDone();
    // What a failed write kept in memory only is tried once more before the end.
    if (lastWriteFailed()) {
        writeAgain();
        writerPool().waitForDone();
    }
}
