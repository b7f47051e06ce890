// What the broker asks of a store: served by the store itself (EmbeddedStore) in the process that owns the
// file, or across the owner's socket (StoreClient) in every other. Refusals throw StoreError.
#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "broker/PendingOp.h"
#include "broker/include/ServerRow.h"

class StoreAccess
{
public:
    virtual ~StoreAccess() = default;

    struct Session {
        QString id, userId, logonName;
        qint64 clearance1 = 0, clearance6 = 0;
    };
    enum class SearchMode { AllWords, AnyWord, AnyWordStart };

    // What the store has to say once of its opening; empty when nothing, and after it was taken.
    virtual QString takeNotice() = 0;
    // Why the path no longer names the file the store last wrote, or nothing when it does; the reading form
    // also opens the read transaction of the call.
    virtual std::optional<QString> displacement() const = 0;
    virtual std::optional<QString> readingDisplacement() = 0;
    bool fileInPlace() const { return !displacement(); }
    virtual void beginRead() = 0;
    virtual void endRead() = 0;

    virtual Session logOn(const QString &logonName, const QString &password, const QString &version) = 0;
    virtual Session session(const QString &sessionId) = 0;
    virtual void endSession(const QString &sessionId) = 0;
    virtual void changePassword(const QString &logonName, const QString &oldPassword,
                                const QString &newPassword) = 0;

    virtual RowPtr element(const QString &id) = 0;
    virtual QList<RowPtr> children(const QString &parentId, const QList<int> &rootTypes) = 0;
    virtual QList<RowPtr> search(const QList<int> &types, const QString &column, const QStringList &words,
                                 SearchMode mode, int limit) = 0;
    virtual RowPtr setting(const QString &key) = 0;
    virtual QList<RowPtr> dataFields() = 0;
    virtual QList<RowPtr> xmlMessages() = 0;
    virtual QList<RowPtr> assignedAccounts(const QString &wbsId) = 0;
    virtual QList<RowPtr> customFields() = 0;
    virtual QList<RowPtr> customFieldValues(const QString &elementId) = 0;

    // Commits the changes in one transaction, or none of them; temporary uids are mapped in tempMap.
    virtual void commit(const QList<PendingOp> &ops, const CommitContext &ctx,
                        QHash<QString, QString> &tempMap) = 0;
};
