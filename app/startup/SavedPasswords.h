// The saved password of a profile and user name, kept in the desktop keyring (Secret Service) and never
// in a file. Without a reachable keyring nothing is saved.
#pragma once

#include <QString>
#include <memory>

class ISavedPasswordStore
{
public:
    virtual ~ISavedPasswordStore() = default;
    // Whether passwords can be kept; asked once per store.
    virtual bool Available() = 0;
    // Empty when none is kept or the keyring cannot be reached.
    virtual QString Read(const QString &profile, const QString &user) = 0;
    // An empty password removes the entry. False when it could not be kept.
    virtual bool Write(const QString &profile, const QString &user, const QString &password) = 0;
    virtual void Remove(const QString &profile, const QString &user) = 0;
};

// The Secret Service through QtKeychain. Each call waits for its answer (at most a few seconds).
class TKeyringPasswordStore : public ISavedPasswordStore
{
public:
    explicit TKeyringPasswordStore(QString service = QStringLiteral("Sorvath"));
    bool Available() override;
    QString Read(const QString &profile, const QString &user) override;
    bool Write(const QString &profile, const QString &user, const QString &password) override;
    void Remove(const QString &profile, const QString &user) override;

    // The keyring entry of a profile and user name; distinct for distinct pairs.
    static QString EntryKey(const QString &profile, const QString &user);

private:
    QString m_service;
    int m_available = -1;
};

// No keyring: nothing is kept, nothing is read.
class TNoKeyringPasswordStore : public ISavedPasswordStore
{
public:
    bool Available() override { return false; }
    QString Read(const QString &, const QString &) override { return {}; }
    bool Write(const QString &, const QString &, const QString &) override { return false; }
    void Remove(const QString &, const QString &) override {}
};

// The store in force: the keyring one unless a scope put another in force.
ISavedPasswordStore &SavedPasswords();

// Puts another store in force for its lifetime and then the one it found.
class TSavedPasswordStoreScope
{
public:
    explicit TSavedPasswordStoreScope(std::unique_ptr<ISavedPasswordStore> store);
    ~TSavedPasswordStoreScope();
    TSavedPasswordStoreScope(const TSavedPasswordStoreScope &) = delete;
    TSavedPasswordStoreScope &operator=(const TSavedPasswordStoreScope &) = delete;

private:
    std::unique_ptr<ISavedPasswordStore> m_previous;
};
