// The embedded store that plays the server: one SQLite database of elements, values, users, sessions,
// settings, data-field definitions, XML messages and assignments. Refusals throw StoreError with a
// server message code.
#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "PendingOp.h"
#include "ServerRow.h"

struct sqlite3;
struct sqlite3_stmt;

class EmbeddedStore
{
public:
    static constexpr int SchemaVersion = 1;

    // Opens an existing store; a missing, unreadable or foreign file throws StoreError(100012).
    static std::unique_ptr<EmbeddedStore> open(const QString &path);
    // Creates a new store file (its folder too); throws std::runtime_error with a clear text when it cannot.
    static std::unique_ptr<EmbeddedStore> create(const QString &path, int hashIterations);
    ~EmbeddedStore();
    EmbeddedStore(const EmbeddedStore &) = delete;
    EmbeddedStore &operator=(const EmbeddedStore &) = delete;

    QString path() const { return m_path; }
    QString meta(const QString &key, const QString &def = {});
    void setMeta(const QString &key, const QString &value);
    int hashIterations();
    QString journalMode();

    // Users and sessions.
    struct Session {
        QString id, userId, logonName;
        qint64 clearance1 = 0, clearance6 = 0;
    };
    Session logOn(const QString &logonName, const QString &password, const QString &version);
    Session session(const QString &sessionId);
    void endSession(const QString &sessionId);
    void changePassword(const QString &logonName, const QString &oldPassword, const QString &newPassword);
    // Adds a resource with a log-on under parentId (an office or other organisation element); returns its id.
    QString addUser(const QString &logonName, const QString &displayName, const QString &parentId, qint64 clearance1,
                    qint64 clearance6, const QString &password, std::optional<QDateTime> expires);
    void setPassword(const QString &logonName, const QString &password, std::optional<QDateTime> expires);
    struct UserInfo {
        QString id, logonName, name;
        qint64 clearance1 = 0, clearance6 = 0;
        std::optional<QDateTime> expires;
    };
    QList<UserInfo> users();

    // Reads.
    RowPtr element(const QString &id);
    // Children of parentId, or the root elements of the given types when parentId is empty.
    QList<RowPtr> children(const QString &parentId, const QList<int> &rootTypes);
    // Elements of the types whose column (ELEMENT_NAME or a value key) passes the filter.
    QList<RowPtr> search(const QList<int> &types, const QString &column, const std::function<bool(const QString &)> &match);
    RowPtr setting(const QString &key);
    void setSetting(const QString &key, const QString &value, const QString &description);
    QList<RowPtr> dataFields();
    static QStringList xmlMessageColumns();
    QList<RowPtr> xmlMessages();
    QList<RowPtr> assignedAccounts(const QString &wbsId);
    qint64 elementCount();

    // Commits the queued changes in order in one transaction, or none of them. Temporary uids are mapped to
    // the stored ids in tempMap; on failure the mappings added by this commit are removed again.
    void commit(const QList<PendingOp> &ops, const CommitContext &ctx, QHash<QString, QString> &tempMap);

    // Seeding and tools: plain writes inside an explicit transaction.
    void begin();
    void commitTransaction();
    void rollback();
    QString insertElement(int type, const QString &parentId, const QString &name,
                          const QList<std::pair<QString, QString>> &values = {});
    void setValue(const QString &id, const QString &key, const QString &value);
    void addDataField(int level, const QString &typeId, const QString &elementId, const QString &name,
                      const QString &description, const QString &configFlag = {}, const QString &blobId = {});
    void addXmlMessage(const QStringList &values);
    void addAssignment(const QString &wbsId, const QString &accountId);

    static QString newId();

    // The value key under which the rich text of a table type is kept (empty for a table type out of range).
    static QString richTextKey(int tableType);

private:
    EmbeddedStore(sqlite3 *db, QString path) : m_db(db), m_path(std::move(path)) {}
    sqlite3_stmt *prepare(const char *sql);
    void exec(const char *sql);
    void createSchema();
    void applyOp(const PendingOp &op, const CommitContext &ctx, QHash<QString, QString> &tempMap,
                 QList<QString> &added);
    QString resolve(const QString &uid, const QHash<QString, QString> &tempMap) const;
    int elementType(const QString &id); // -1 when absent
    QString elementParent(const QString &id);
    void checkParentRule(int type, const QString &parentId);
    bool isInSubtree(const QString &candidate, const QString &rootId);
    void checkNotInUse(const QString &id, const CommitContext &ctx);
    void deleteElement(const QString &id, const CommitContext &ctx);
    void updateElement(const QString &id, const QString &key, const QString &value, const CommitContext &ctx);
    void setRichText(const QString &id, int tableType, const QString &text);
    void updateXmlMessage(const QString &uid, const QString &key, const QString &value);
    void copySubtree(const QString &sourceId, const QString &targetId);
    QList<RowPtr> rowsWithValues(sqlite3_stmt *rows, sqlite3_stmt *values);
    std::optional<UserInfo> userByLogon(const QString &logonName);
    void storeHash(const QString &userId, const QString &hash, std::optional<QDateTime> expires, bool keepHistory);

    sqlite3 *m_db;
    QString m_path;
    QHash<QByteArray, sqlite3_stmt *> m_statements;
};

// The password mask: A any character but ';', L a letter, 9 a digit, any other character itself. The
// password has at least as many characters as the mask; characters beyond it follow the rule of A.
bool MatchesPasswordMask(const QString &password, const QString &mask);
