#include "services/session_manager.h"

#include "platform/build_settings.h"
#include "platform/diagnostics.h"
#include "platform/key_value_store.h"

#include <QCryptographicHash>
#include <QJsonValue>
#include <QUuid>

#include <memory>

namespace {
const QString baseHashKey = QStringLiteral("baseHash");
const QString roleKey = QStringLiteral("role");

std::unique_ptr<SessionManager> &theInstance()
{
    static std::unique_ptr<SessionManager> instance;
    return instance;
}
}

SessionManager &SessionManager::instance()
{
    auto &instance = theInstance();
    if (!instance)
        instance = std::make_unique<SessionManager>(KeyValueStore::instance(QStringLiteral("appData")));
    return *instance;
}

void SessionManager::resetInstance()
{
    theInstance().reset();
}

SessionManager &sessionManager()
{
    return SessionManager::instance();
}

SessionManager::SessionManager(KeyValueStore *storage)
    : _storage(storage)
{
}

QString SessionManager::getBaseHash()
{
    if (_cachedBaseHash)
        return *_cachedBaseHash;
    const QJsonValue stored = _storage->read(baseHashKey);
    QString hash;
    // A stored text is the id, whatever its form. Anything else (a number left by
    // a damaged store) could never have been sent as an id, so a new one is made
    // rather than failing every request of the installation.
    if (stored.isString())
        hash = stored.toString();
    else
        hash = generateHash(QUuid::createUuid().toString(QUuid::WithoutBraces));
    _cachedBaseHash = hash;
    _storage->write(baseHashKey, hash);
    return hash;
}

QString SessionManager::generateHash(const QString &text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

QString SessionManager::getUserRole() const
{
    const QJsonValue stored = _storage->read(roleKey);
    if (stored.isUndefined() || stored.isNull())
        return generateHash(BuildSettings::roleWordUser());
    // A value that is not text matches no role digest.
    return stored.toString();
}

bool SessionManager::isAdmin() const
{
    return getUserRole() == generateHash(BuildSettings::roleWordAdmin());
}

bool SessionManager::isTeam() const
{
    return getUserRole() == generateHash(BuildSettings::roleWordTeam());
}

bool SessionManager::isPrivilegedUser() const
{
    return isAdmin() || isTeam();
}

QCoro::Task<void> SessionManager::init()
{
    getBaseHash();
    diagnostic(vmkSync(), QStringLiteral("Session baseHash initialized: ") + _storage->read(baseHashKey).toString());
    co_return;
}

void SessionManager::clearUserData()
{
    // The id is taken before the erase: when nothing has asked for it yet in this
    // run, writing back an empty cache would lose the installation's identity.
    const QString hash = getBaseHash();
    _storage->erase();
    _storage->write(baseHashKey, hash);
    _cachedBaseHash.reset();
}
