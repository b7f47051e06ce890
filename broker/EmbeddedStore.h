// The embedded store that plays the server: one SQLite database of elements, values, users, sessions,
// settings, data-field definitions, XML messages and assignments. Refusals throw StoreError with a
// server message code.
#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QScopeGuard>
#include <QString>
#include <array>
#include <memory>
#include <optional>
#include <utility>

#include "broker/PendingOp.h"
#include "broker/StoreAccess.h"
#include "broker/StoreFileJudge.h"
#include "broker/StorePathVfs.h"
#include "broker/include/ServerRow.h"

struct sqlite3;
struct sqlite3_stmt;
struct stat;

class EmbeddedStore final : public StoreAccess
{
public:
    static constexpr int SchemaVersion = 1;
    // The file header names a store file: this application id, and a random identity as its user version.
    static constexpr int ApplicationId = 0x53767468;
    // A search text longer than this (UTF-8 bytes) or with more words is refused with 100011.
    static constexpr int MaxSearchTextBytes = 4000;
    static constexpr int MaxSearchWords = 64;

    // Opens an existing store and holds a shared lock on its file while open. A missing, empty, foreign or
    // newer file throws StoreError(100012) and is left as it was (judged by its header, and a file without
    // the store's id over a read-only open); a file another process holds exclusively is 100012 too. A
    // file without write permission opens read-only (writes answer 100014). A log left beside a store no
    // program holds refuses the open (100012) when it belongs to another file, every file left as it is.
    static std::unique_ptr<EmbeddedStore> open(const QString &path);
    // Checks a file with no journal beside it without changing it (the file alone is read): an SQLite file
    // of this schema with a store header, intact. The reason it is not, or nothing.
    static std::optional<QString> unusableReason(const QString &path, bool fullCheck);
    // Whether another process has an SQLite connection on the store (in a transaction or idle): it holds
    // the store's log index.
    static bool logIndexHeldElsewhere(const QString &path);
    // Removes the journal and shared-memory files beside a store path.
    static void removeSideFiles(const QString &path);
    // How long a write waits for another process's commit before it answers 100019.
    static void setBusyTimeout(int milliseconds);
    // A lock on a store file (shared for a program, exclusive for replacing it), waiting up to waitMs
    // for another holder; the file descriptor that holds it, or -1. releaseFileLock closes it.
    // A file that cannot be opened answers -1 with the open's error in openError (0 for a lock held).
    static int lockFile(const QString &path, bool exclusive, int waitMs, int *openError = nullptr);
    // Why a file cannot be opened, from the system's error: for a refused permission, the file's owner and
    // mode.
    static QString fileErrorCause(const QString &path, int error);
    // Whether no other process holds a lock on the file the descriptor names (the caller's own shared
    // lock is kept).
    static bool soleHolder(int fd);
    static void releaseFileLock(int fd);
    // The sessions live beside the store, so that a log-on never waits for another process's commit.
    static QString sessionsPath(const QString &storePath) { return storePath + QStringLiteral(".sessions"); }
    // Creates a new store file (its folder too); throws std::runtime_error with a clear text when it cannot.
    static std::unique_ptr<EmbeddedStore> create(const QString &path, int hashIterations);
    ~EmbeddedStore();
    EmbeddedStore(const EmbeddedStore &) = delete;
    EmbeddedStore &operator=(const EmbeddedStore &) = delete;

    QString path() const { return m_path; }
    // What the store has to say once of its opening (a log left by a program that ended abruptly was
    // applied); empty when nothing, and after it was taken.
    QString takeNotice() override { return std::exchange(m_notice, QString()); }
    bool isReadOnly() const { return m_readOnly; }
    // Why the path no longer names the file this store last wrote, or nothing when it does: removed,
    // replaced, given a second name, copied over (by another store or an older copy of itself) or cut short.
    // One stat, and unless the file is unchanged since the last look a read of its header and of the log
    // index (again with checkpoints kept out when it seems changed). Once the file was not in place, the
    // answer stays (storefiles::FileJudge).
    std::optional<QString> displacement() const override;
    // The same check for a request that reads, with its read transaction opened: the status SQLite's size
    // call for that transaction took at the path serves, and a stat of its own only when there was none.
    // Nothing stays open when the file is not in place.
    std::optional<QString> readingDisplacement() override;
    // A log longer than this is written into the file whole and started again (tests make it small).
    static void setLogLimitBytes(qint64 bytes);
    // How often a check looked at a store path itself (tests of the requests that need no look of their own).
    static qint64 ownPathChecks();
    // Prepared statements the store keeps on its connection (tests of bounded work).
    int statementCount() const;
    // Virtual-machine steps of every search so far, and how often a search word was converted from UTF-8.
    static qint64 searchSteps();
    static qint64 searchWordConversions();
    QString meta(const QString &key, const QString &def = {});
    void setMeta(const QString &key, const QString &value);
    int hashIterations();
    QString journalMode();

    // Users and sessions.
    Session logOn(const QString &logonName, const QString &password, const QString &version) override;
    // The session with its user's rights as stored now; an unknown session, or one idle longer than the
    // setting SESSION_IDLE_HOURS (12 by default), throws StoreError(100001).
    Session session(const QString &sessionId) override;
    void endSession(const QString &sessionId) override;
    void changePassword(const QString &logonName, const QString &oldPassword,
                        const QString &newPassword) override;
    // Adds a resource with a log-on under parentId (an office or other organisation element); returns its id.
    QString addUser(const QString &logonName, const QString &displayName, const QString &parentId,
                    qint64 clearance1, qint64 clearance6, const QString &password,
                    std::optional<QDateTime> expires);
    bool hasUser(const QString &logonName) { return userByLogon(logonName).has_value(); }
    void setPassword(const QString &logonName, const QString &password, std::optional<QDateTime> expires);
    struct UserInfo {
        QString id, logonName, name;
        qint64 clearance1 = 0, clearance6 = 0;
        std::optional<QDateTime> expires;
    };
    QList<UserInfo> users();

    // Reads.
    RowPtr element(const QString &id) override;
    // Children of parentId, or the root elements of the given types when parentId is empty.
    QList<RowPtr> children(const QString &parentId, const QList<int> &rootTypes) override;
    // Elements of the types whose column (ELEMENT_NAME or a value key) holds the words, case-insensitively,
    // in the order of the types and then of creation, at most limit rows.
    QList<RowPtr> search(const QList<int> &types, const QString &column, const QStringList &words,
                         SearchMode mode, int limit) override;
    RowPtr setting(const QString &key) override;
    void setSetting(const QString &key, const QString &value, const QString &description);
    QList<RowPtr> dataFields() override;
    static QStringList xmlMessageColumns();
    QList<RowPtr> xmlMessages() override;
    QList<RowPtr> assignedAccounts(const QString &wbsId) override;
    qint64 elementCount();

    // Commits the queued changes in order in one transaction, or none of them. Temporary uids are mapped to
    // the stored ids in tempMap; on failure the mappings added by this commit are removed again.
    void commit(const QList<PendingOp> &ops, const CommitContext &ctx,
                QHash<QString, QString> &tempMap) override;

    // Whether a commit with this submit id was stored, and then the temporary uids it mapped (the newest
    // ids are kept).
    std::optional<QHash<QString, QString>> submitted(const QString &submitId);
    static constexpr qint64 KeptSubmitIds = 10000;
    // The owner's hold: no other connection opens the store's file with SQLite from now on (a reader gets
    // "locked"). Throws StoreError (busy: 100019) when another connection has it open.
    void holdExclusively();

    // The reads from beginRead to endRead see one snapshot of the store, in one read transaction; a write
    // transaction ends it first.
    void beginRead() override;
    void endRead() override;

    // Seeding and tools: plain writes inside an explicit transaction.
    void begin();
    void commitTransaction();
    void rollback();
    // Runs the writes in one transaction: all of them are stored, or, when one throws (a refusal names its
    // cause), none, and the error goes on. A read-only store refuses at the start, with its reason.
    template <class Writes> void inTransaction(Writes writes)
    {
        begin();
        auto undo = qScopeGuard([this] { rollback(); });
        writes();
        commitTransaction();
        undo.dismiss();
    }
    QString insertElement(int type, const QString &parentId, const QString &name,
                          const QList<std::pair<QString, QString>> &values = {});
    void setValue(const QString &id, const QString &key, const QString &value);
    void addDataField(int level, const QString &typeId, const QString &elementId, const QString &name,
                      const QString &description, const QString &configFlag = {}, const QString &blobId = {});
    void addXmlMessage(const QStringList &values);
    void addAssignment(const QString &wbsId, const QString &accountId);

    static QString newId();

    // Custom fields: the definitions of each custom-field folder and the values elements hold.
    struct CustomFieldDefinition {
        QString folderId, key, caption, defaultText;
        int kind = 0, dataType = 0, securityLevel = 0, dataFieldType = 0, groupIndex = -1;
        bool groupHeading = false;
    };
    void addCustomField(const CustomFieldDefinition &field);
    static QStringList customFieldColumns();
    QList<RowPtr> customFields() override;
    // ELEMENT_ID (the value's id), OWNER_ID, FIELD_ID, FIELD_VALUE of one element.
    static QStringList customFieldValueColumns();
    QList<RowPtr> customFieldValues(const QString &elementId) override;

    // The value key under which the rich text of a table type is kept (empty for a table type out of range).
    static QString richTextKey(int tableType);

private:
    friend struct StoreInternals; // the tests' raw changes
    EmbeddedStore(sqlite3 *db, QString path);
    // A kept statement; in a read, the first one opens the read transaction.
    sqlite3_stmt *prepare(const char *sql);
    sqlite3_stmt *prepareKept(const char *sql);
    void openRead();
    sqlite3_stmt *prepareLive(const char *sql);
    void exec(const char *sql);
    sqlite3 *live();
    sqlite3 *openLive(const QString &path, bool existed, QString *why);
    // The connection's settings and the schema check of open, ending with the first look at the file.
    void setUpConnection(const storefiles::FileHeader &header);
    qint64 idleSeconds();
    const QString &standInHash();
    void createSchema();
    void applyOp(const PendingOp &op, const CommitContext &ctx, QHash<QString, QString> &tempMap,
                 QList<QString> &added);
    QString resolve(const QString &uid, const QHash<QString, QString> &tempMap) const;
    int elementType(const QString &id); // -1 when absent
    void checkComplexWbsRight(const CommitContext &ctx, const QString &id);
    QString elementParent(const QString &id);
    void checkParentRule(int type, const QString &parentId);
    bool isInSubtree(const QString &candidate, const QString &rootId);
    void checkNotInUse(const QString &id, const CommitContext &ctx);
    void deleteElement(const QString &id, const CommitContext &ctx);
    void updateElement(const QString &id, const QString &key, const QString &value, const CommitContext &ctx);
    bool replaceStoredValue(const QString &id, const QString &key, const QString &value,
                            const CommitContext &ctx);
    void setRichText(const QString &id, int tableType, const QString &text);
    void updateXmlMessage(const QString &uid, const QString &key, const QString &value);
    void copySubtree(const QString &sourceId, const QString &targetId);
    // The rows of a statement with their values; knownId and knownParent are texts the rows' ids and parents
    // may spell (shared instead of made again), knownParent then the last parent read.
    QList<RowPtr> rowsWithValues(sqlite3_stmt *rows, sqlite3_stmt *values, const QString &knownId,
                                 QString &knownParent);
    QString valueKey(sqlite3_stmt *values);
    std::optional<UserInfo> userByLogon(const QString &logonName);
    void storeHash(const QString &userId, const QString &hash, std::optional<QDateTime> expires,
                   bool keepHistory);

    sqlite3 *m_db;
    QString m_path;
    QByteArray m_encodedPath;
    QHash<QByteArray, sqlite3_stmt *> m_statements;
    sqlite3 *m_live = nullptr;
    QHash<QByteArray, sqlite3_stmt *> m_liveStatements;
    int m_lockFd = -1;
    // Whether the file at the path is the one this store last wrote (absent for a store being created).
    mutable std::unique_ptr<storefiles::FileJudge> m_judge;
    // Refuses with the reason once the file is not in place.
    void requireInPlace() const;
    // The frames in the log after the last commit, and the checkpoint they call for.
    int m_logFrames = 0;
    static int logHook(void *store, sqlite3 *, const char *, int frames);
    void checkpointIfDue();
    // Writes the whole log into the file and starts it again when no reader needs it.
    void restartLog();
    // The log's frames and the time when a restart last waited for readers in vain.
    struct RestartMissed {
        qint64 frames = 0, atMs = 0;
    } m_restartMissed;
    std::unique_ptr<storevfs::PathWatch> m_pathWatch;
    // A statement the first commit after each checkpoint runs, so that the first page moves with every
    // checkpoint; whether a commit since the last checkpoint seen ran it.
    QByteArray m_touchFirstPage;
    bool m_firstPageTouched = false;
    bool m_readOnly = false;
    bool m_reading = false;
    sqlite3_stmt *m_readStatement = nullptr; // holds the read transaction from beginRead to endRead
    qint64 m_readVersion = -1;
    // Value keys shared by the rows read; for each, the key read after it last time, and the key read last.
    static constexpr qsizetype MaxSharedValueKeys = 64;
    QList<QString> m_valueKeys;
    std::array<qint8, MaxSharedValueKeys> m_valueKeyFollower{};
    qsizetype m_lastValueKey = -1;
    sqlite3_stmt *m_elementRows = nullptr, *m_elementValues = nullptr; // kept in m_statements
    QString m_lastParent;                                              // of the last element read
    // The statements of the root level of each type list read (kept in m_statements).
    struct RootStatements {
        QList<int> types;
        sqlite3_stmt *rows = nullptr, *values = nullptr;
    };
    QList<RootStatements> m_rootStatements;
    QString m_readOnlyReason;
    QString m_notice;
    // Whether closing must leave the files alone (a refused file: no checkpoint into it).
    bool m_keepFilesOnClose = false;
    qint64 m_idleSeconds = -1;
    // The last session answer, valid while no connection has changed the store or the sessions and its use
    // was just written.
    using SessionsMark = std::array<char, 48>;
    struct SessionCache {
        Session session;
        qint64 dataVersion = -1;
        SessionsMark sessionsMark{};
        qint64 lastUsed = 0;
        qint64 writes = 0; // this connection's write transactions when it was read
    };
    std::optional<SessionCache> m_sessionCache;
    qint64 m_writes = 0;
    qint64 dataVersion();
    bool sessionsMark(SessionsMark &mark);
    // The sessions file's index as its connection mapped it; it stays mapped while the connection is open.
    const volatile char *m_sessionsIndex = nullptr;
    QString m_standIn;

    void recordSubmit(const QString &submitId, const QHash<QString, QString> &tempMap,
                      const QList<QString> &added);
    bool m_submitsKept = false;

    void createCustomFieldSchema();
    bool hasCustomFieldSchema();
    void applyCustomFieldOp(const PendingOp &op, QHash<QString, QString> &tempMap, QList<QString> &added);
};
