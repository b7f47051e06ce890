// A store reached through its owner's socket: the store's operations, each a request to the owner. A client
// starts the owner when none serves the store, and starts another when its owner ended.
#pragma once

#include <QString>
#include <functional>
#include <memory>

#include "broker/StoreAccess.h"
#include "broker/StoreWire.h"

// How a client starts an owner: by default (start empty) the store tool's serve mode as a process of its own,
// found beside the program or where the build put it. Tests host one in a thread.
struct StoreOwnerHooks {
    std::function<void(const QString &storePath)> start;
};

// Puts the hooks in place while it lives; the earlier ones come back after it.
class StoreOwnerHooksScope
{
public:
    explicit StoreOwnerHooksScope(StoreOwnerHooks hooks);
    ~StoreOwnerHooksScope();
    StoreOwnerHooksScope(const StoreOwnerHooksScope &) = delete;
    StoreOwnerHooksScope &operator=(const StoreOwnerHooksScope &) = delete;

private:
    StoreOwnerHooks m_earlier;
};

class StoreClient final : public StoreAccess
{
public:
    // Connects to the owner of the store at the path (starting it when none serves it) and answers what its
    // opening said: the store's refusal throws StoreError as the store's own open does; no owner reached is
    // 100012.
    static std::unique_ptr<StoreClient> open(const QString &storePath);
    // How long a client waits for an owner it started to answer.
    static constexpr int OwnerStartMs = 20000;
    ~StoreClient() override;

    QString takeNotice() override;
    std::optional<QString> displacement() const override;
    std::optional<QString> readingDisplacement() override;
    void beginRead() override;
    void endRead() override;
    Session logOn(const QString &logonName, const QString &password, const QString &version) override;
    Session session(const QString &sessionId) override;
    void endSession(const QString &sessionId) override;
    void changePassword(const QString &logonName, const QString &oldPassword,
                        const QString &newPassword) override;
    RowPtr element(const QString &id) override;
    QList<RowPtr> children(const QString &parentId, const QList<int> &rootTypes) override;
    QList<RowPtr> search(const QList<int> &types, const QString &column, const QStringList &words,
                         SearchMode mode, int limit) override;
    RowPtr setting(const QString &key) override;
    QList<RowPtr> dataFields() override;
    QList<RowPtr> xmlMessages() override;
    QList<RowPtr> assignedAccounts(const QString &wbsId) override;
    QList<RowPtr> customFields() override;
    QList<RowPtr> customFieldValues(const QString &elementId) override;
    // The changes carry an id the owner stores with them: when the owner ends before it answers, the next
    // owner is asked whether they were stored, and the answer is that.
    void commit(const QList<PendingOp> &ops, const CommitContext &ctx,
                QHash<QString, QString> &tempMap) override;

    // The store tool's requests. Each change is one transaction of the owner's store; it is not made again of
    // a next owner when its owner ended before it answered.
    bool hasUser(const QString &logonName);
    QList<EmbeddedStore::UserInfo> users();
    qint64 elementCount();
    QString addUser(const QString &logonName, const QString &displayName, const QString &parentId,
                    qint64 clearance1, qint64 clearance6, const QString &password,
                    const std::optional<QDateTime> &expires);
    void setPassword(const QString &logonName, const QString &password,
                     const std::optional<QDateTime> &expires);
    void setSetting(const QString &key, const QString &value, const QString &description);

private:
    explicit StoreClient(QString storePath) : m_path(std::move(storePath)) {}
    void connectOwner();
    // One request and its answer (past the status): a refusal throws. A request whose owner ended before
    // it answered is made again of the next owner, unless it changes the store (commit asks instead).
    QByteArray call(storewire::Op op, const QByteArray &args = {}) const;
    std::optional<QByteArray> exchange(storewire::Op op, const QByteArray &args) const;
    QByteArray change(storewire::Op op, const QByteArray &args);
    QString m_path;
    mutable int m_fd = -1;
};
