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
#include <qcorotimer.h>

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

bool writeAtomically(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(bytes);
    return file.commit();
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
        // The folder lookup and the read are quick; they run on the writer so a
        // write still in flight from an earlier handle is not read half-done.
        co_await QtConcurrent::run(&writerPool(), [store] { store->_folder = AppPaths::documentsFolder(); });
        store->load();
        store->_open = true;
    }
    co_return store;
}

void KeyValueStore::resetAll()
{
    // Handles stay valid (singletons keep theirs); each store forgets its values and
    // reads its file again at the next open().
    for (KeyValueStore *store : std::as_const(stores())) {
        store->flushNow();
        store->_values = QJsonObject();
        store->_open = false;
        store->_folder.clear();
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
    QJsonObject loaded;
    bool mainExists = false;
    bool backupExists = false;
    if (readObject(filePath(), loaded, mainExists)) {
        // Values written before open() was called stay on top of what the file held.
        for (auto it = _values.begin(); it != _values.end(); ++it)
            loaded.insert(it.key(), it.value());
        _values = loaded;
        return;
    }
    QJsonObject fromBackup;
    const bool backupGood = readObject(backupPath(), fromBackup, backupExists);
    if (mainExists) {
        diagnostic(vmkStore(),
                   "store " + _name + ": damaged file, " + (backupGood ? "using its backup" : "no usable backup"));
        keepAside(filePath());
    }
    if (backupExists && !backupGood)
        keepAside(backupPath());
    if (backupGood) {
        for (auto it = _values.begin(); it != _values.end(); ++it)
            fromBackup.insert(it.key(), it.value());
        _values = fromBackup;
    }
    if (mainExists || backupGood)
        scheduleWrite();
}

void KeyValueStore::write(const QString &key, const QJsonValue &value)
{
    _values.insert(key, value);
    scheduleWrite();
    Q_EMIT changed(key);
}

void KeyValueStore::remove(const QString &key)
{
    if (!_values.contains(key))
        return;
    _values.remove(key);
    scheduleWrite();
    Q_EMIT changed(key);
}

void KeyValueStore::erase()
{
    _values = QJsonObject();
    scheduleWrite();
    Q_EMIT changed(QString());
}

void KeyValueStore::scheduleWrite()
{
    if (!_open && _folder.isEmpty())
        _folder = AppPaths::documentsFolder();
    // Several changes in one turn of the event loop become one write.
    if (_writeScheduled)
        return;
    _writeScheduled = true;
    // A write taken over by flushNow() leaves its timer behind; the number tells
    // that timer the later write it would find scheduled is not its own.
    const quint64 generation = ++_writeGeneration;
    auto writeSnapshot = [this, generation] {
        if (generation != _writeGeneration || !std::exchange(_writeScheduled, false))
            return;
        const QByteArray bytes = QJsonDocument(_values).toJson(QJsonDocument::Compact);
        const QString path = filePath();
        const QString backup = backupPath();
        _lastWrite = QtConcurrent::run(&writerPool(), [path, backup, bytes] {
            if (!writeAtomically(path, bytes) || !writeAtomically(backup, bytes))
                diagnostic(vmkStore(), "store: could not write " + path);
        });
    };
    if (QCoreApplication::instance())
        QTimer::singleShot(0, this, writeSnapshot);
    else
        writeSnapshot();
}

QCoro::Task<void> KeyValueStore::flush()
{
    if (_writeScheduled) {
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    }
    while (_writeScheduled)
        co_await QCoro::sleepFor(std::chrono::milliseconds(1));
    QFuture<void> last = _lastWrite;
    if (last.isValid())
        co_await last;
}

void KeyValueStore::flushNow()
{
    if (_writeScheduled) {
        _writeScheduled = false;
        const QByteArray bytes = QJsonDocument(_values).toJson(QJsonDocument::Compact);
        const QString path = filePath();
        const QString backup = backupPath();
        _lastWrite = QtConcurrent::run(&writerPool(), [path, backup, bytes] {
            writeAtomically(path, bytes);
            writeAtomically(backup, bytes);
        });
    }
    writerPool().waitForDone();
}
