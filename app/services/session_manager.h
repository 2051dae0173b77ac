#pragma once

#include <QString>

#include <optional>

#include <qcorotask.h>

class KeyValueStore;

// The installation's identity and the local role, both kept in the "appData"
// store. The id is made once per installation and survives the application reset;
// the role is written only from outside the app, as the MD5 digest of a role word.
class SessionManager final
{
public:
    // The one instance, created on first use with the "appData" handle.
    static SessionManager &instance();
    // Forgets the instance, so the next instance() takes a fresh store handle
    // (tests, after KeyValueStore::resetAll()).
    static void resetInstance();

    // Reads nothing: only keeps the handle.
    explicit SessionManager(KeyValueStore *storage);

    // The installation id: 32 lower-case hex digits, made from a random UUID on the
    // first call of an installation and stored under "baseHash".
    QString getBaseHash();
    // MD5 of the UTF-8 bytes, as 32 lower-case hex digits.
    static QString generateHash(const QString &text);

    // The stored role digest, or the ordinary user's digest when none is stored.
    QString getUserRole() const;
    bool isAdmin() const;
    bool isTeam() const;
    bool isPrivilegedUser() const;

    // Makes sure the installation id exists (start-up, once the store is open).
    [[nodiscard]] QCoro::Task<void> init();
    // Erases everything in "appData" but the installation id.
    void clearUserData();

private:
    KeyValueStore *_storage;
    std::optional<QString> _cachedBaseHash;
};

// The process-wide session manager.
SessionManager &sessionManager();
