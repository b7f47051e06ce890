/*
 * Checks log-on names and passwords, hands out session ids and answers later requests with the
 * session's user and current rights. Users, hashes and password history are reached through
 * prepare(), session rows through prepareLive() in a sessions file of their own. logOn() verifies,
 * purges idle rows, inserts a new one and returns through session(), which tries the single entry
 * in m_sessionCache before it reads the table. Both ways of setting a password for an existing
 * user end in storeHash(), which moves the old hash into a bounded history.
 */
#include "broker/EmbeddedStore.h"

#include <QFile>
#include <atomic>
#include <sqlite3.h>

#include "broker/EmbeddedStoreParts.h"
#include "broker/PasswordHash.h"
#include "broker/StoreKinds.h"
#include "broker/include/PasswordMask.h"

using namespace storekinds;
using namespace storecodes;
using namespace storeparts;

namespace
{

// Counts old hashes only. changePassword() also checks the current one, so a new password must
// differ from up to six earlier ones.
constexpr int PasswordHistoryLength = 5;
constexpr qint64 DefaultIdleHours = 12;
constexpr qint64 SessionTouchSeconds = 60; // a session's last use is written at most once a minute
constexpr int WalIndexPageBytes = 32768;   // the size of a region of SQLite's shared-memory index

} // namespace

// ---- users and sessions ----

std::optional<EmbeddedStore::UserInfo> EmbeddedStore::userByLogon(const QString &logonName)
{
    // The inner join means that a user without an elements row is not found and counts as unknown.
    Stmt s(prepare("SELECT u.element_id, u.logon_name, e.name, u.expires_at FROM users u JOIN elements e ON "
                   "e.id = u.element_id WHERE u.logon_name = ?1"));
    s.bind(1, logonName);
    if (!s.step())
        return std::nullopt;
    UserInfo u;
    u.id = s.text(0);
    u.logonName = s.text(1);
    u.name = s.text(2);
    // A NULL expiry leaves the optional empty, which logOn() takes as a password that does not
    // expire.
    if (!s.isNull(3))
        u.expires = QDateTime::fromSecsSinceEpoch(s.int64(3));
    return u;
}

// Made on first use and then kept, so later checks pay only for the verification.
const QString &EmbeddedStore::standInHash()
{
    // Checked in place of the hash of an unknown user: the same work as the store's own hashes.
    if (m_standIn.isEmpty())
        m_standIn = passwordhash::standIn(hashIterations());
    return m_standIn;
}

// A negative m_idleSeconds means the setting must be read again. A setting of "8" gives 28800
// seconds; a missing row, "0" or text that is not a number gives the default, 12 * 3600 = 43200.
qint64 EmbeddedStore::idleSeconds()
{
    if (m_idleSeconds < 0) {
        const RowPtr row = setting(QStringLiteral("SESSION_IDLE_HOURS"));
        bool ok = false;
        const qint64 hours = row ? row->value(QStringLiteral("SETTING_VALUE")).toLongLong(&ok) : 0;
        m_idleSeconds = (ok && hours > 0 ? hours : DefaultIdleHours) * 3600;
    }
    return m_idleSeconds;
}

// The order of the checks matters: an expired password is reported only to a caller who gave the
// right one, and nothing is written until all checks have passed.
EmbeddedStore::Session EmbeddedStore::logOn(const QString &logonName, const QString &password,
                                            const QString &version)
{
    // Only the caller's version is trimmed. The entries of the stored list are compared as they
    // stand, so a space after a comma would become part of the next version.
    const QStringList accepted = meta(QStringLiteral("accepted_versions"), QStringLiteral("481")).split(u',');
    if (!accepted.contains(version.trimmed()))
        throw StoreError{IncompatibleVersion, {}};
    const auto user = userByLogon(logonName);
    QString stored;
    if (user) {
        Stmt s(prepare("SELECT password_hash FROM users WHERE element_id = ?1"));
        s.bind(1, user->id);
        if (s.step())
            stored = s.text(0);
    }
    // verify() stands to the left of the test for a user so that it runs for unknown names too;
    // the other way round, && would skip the hashing. The test for a user still refuses an unknown
    // name whatever verify() returns.
    const bool ok = passwordhash::verify(password, stored.isEmpty() ? standInHash() : stored) && user;
    if (!ok)
        throw StoreError{BadCredentials, {}};
    // The expiry second itself already counts as expired.
    if (user->expires && user->expires->toSecsSinceEpoch() <= nowSecs())
        throw StoreError{PasswordExpired, {}};
    m_idleSeconds = -1; // the setting may have changed since the last log-on
    const qint64 now = nowSecs();
    {
        // Uses the same limit as session(): at 12 hours and a clock of 100000, rows last used
        // before 56800 are removed.
        Stmt s(prepareLive("DELETE FROM sessions WHERE last_used < ?1"));
        s.bind(1, now - idleSeconds()).run();
    }
    Session session;
    session.id = newId();
    {
        Stmt s(
            prepareLive("INSERT INTO sessions(id, user_id, created_at, last_used) VALUES(?1, ?2, ?3, ?3)"));
        s.bind(1, session.id).bind(2, user->id).bind(3, now).run();
    }
    // Reading the new row back fills in the user's rights, and the cache where a mark can be had,
    // in the one place that does so.
    return this->session(session.id);
}

EmbeddedStore::Session EmbeddedStore::session(const QString &sessionId)
{
    if (sessionId.isEmpty())
        throw StoreError{UserNotLoggedIn, {}};
    // Read before the rights are, so that a store commit landing in between gives the next request
    // a different version and a cache miss.
    const qint64 version = dataVersion();
    SessionsMark mark{};
    // The user's rights as stored now.
    const auto withRights = [this](Session out) {
        Stmt s(prepare("SELECT u.logon_name, "
                       "(SELECT value FROM element_values WHERE element_id = u.element_id AND key = ?2), "
                       "(SELECT value FROM element_values WHERE element_id = u.element_id AND key = ?3) "
                       "FROM users u WHERE u.element_id = ?1"));
        s.bind(1, out.userId).bind(2, clearance::FirstWordField).bind(3, clearance::SixthWordField);
        // A session whose user has been removed is refused even though its own row still exists.
        if (!s.step())
            throw StoreError{UserNotLoggedIn, {}};
        out.logonName = s.text(0);
        // Rights are stored as text; text that is not a number becomes 0.
        out.clearance1 = s.text(1).toLongLong();
        out.clearance6 = s.text(2).toLongLong();
        return out;
    };
    // The age test sends a request to the table once a minute so that the last use gets written:
    // with a last use of 1000, the cache serves up to 1059 and 1060 goes on below. sessionsMark()
    // must stay left of the comparison, because it fills the mark being compared.
    if (m_sessionCache && m_sessionCache->session.id == sessionId && m_sessionCache->dataVersion == version &&
        nowSecs() - m_sessionCache->lastUsed < SessionTouchSeconds && sessionsMark(mark) &&
        mark == m_sessionCache->sessionsMark) {
        // This connection's own commits since may have changed the rights; the sessions are as they were.
        if (m_sessionCache->writes != m_writes) {
            m_sessionCache->session = withRights(m_sessionCache->session);
            m_sessionCache->writes = m_writes;
        }
        return m_sessionCache->session;
    }
    // Dropped before anything below can throw, so a refused session leaves no entry behind.
    m_sessionCache.reset();
    // Taken before the sessions are read: a commit after it is seen by the next request.
    live();
    const bool marked = sessionsMark(mark);
    QString userId;
    qint64 lastUsed = 0;
    {
        Stmt s(prepareLive("SELECT user_id, last_used FROM sessions WHERE id = ?1"));
        s.bind(1, sessionId);
        if (!s.step())
            throw StoreError{UserNotLoggedIn, {}};
        userId = s.text(0);
        lastUsed = s.int64(1);
        const qint64 idle = nowSecs() - lastUsed;
        // At the default limit, 43200 idle seconds are still accepted and 43201 end the session.
        if (idle > idleSeconds()) {
            endSession(sessionId);
            throw StoreError{UserNotLoggedIn, QStringLiteral("the session expired")};
        }
        if (idle >= SessionTouchSeconds) {
            Stmt touch(prepareLive("UPDATE sessions SET last_used = ?2 WHERE id = ?1"));
            touch.bind(1, sessionId).bind(2, nowSecs());
            // lastUsed moves only after the write has succeeded. After a failure it stays at least
            // a minute old, so the cache test fails next time and the write is tried again.
            try {
                touch.run();
                lastUsed = nowSecs();
            } catch (const StoreError &) {
                // a busy sessions file leaves the last use as it was; the next request writes it
            }
        }
    }
    Session out;
    out.id = sessionId;
    out.userId = userId;
    // withRights() looks the user up by out.userId, which must be set by now.
    out = withRights(out);
    // Without a mark a later commit to the sessions could not be noticed, so nothing is cached. If
    // the last use was written above, that commit came after the mark was taken, and the next
    // request reads the table once more.
    if (marked)
        m_sessionCache = SessionCache{out, version, mark, lastUsed, m_writes};
    return out;
}

qint64 EmbeddedStore::dataVersion()
{
    // Changes when another connection commits to the store; this connection's own writes drop the cache.
    openRead();
    if (m_readStatement)
        return m_readVersion;
    Stmt s(prepare("PRAGMA data_version"));
    return s.step() ? s.int64(0) : -1;
}

bool EmbeddedStore::sessionsMark(SessionsMark &mark)
{
    // The header of the sessions file's shared-memory index, which every commit to the file rewrites. It is
    // read without a lock, as SQLite's readers read it first: a commit still writing it only makes the
    // sessions be read again. Nothing while the sessions connection has no index mapped.
    if (!m_sessionsIndex) {
        // xShmMap exists only in method tables from version 2 on, so iVersion is tested before the
        // member is touched.
        sqlite3_file *file = nullptr;
        if (!m_live || sqlite3_file_control(m_live, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK ||
            !file || !file->pMethods || file->pMethods->iVersion < 2 || !file->pMethods->xShmMap)
            return false;
        volatile void *index = nullptr;
        // The zero after the page size asks for an existing region without creating one; a missing
        // region comes back as a null pointer with SQLITE_OK, hence the second test.
        if (file->pMethods->xShmMap(file, 0, WalIndexPageBytes, 0, &index) != SQLITE_OK || !index)
            return false;
        // Kept so that later calls only copy bytes. The pointer is good only as long as the
        // sessions connection keeps its mapping.
        m_sessionsIndex = static_cast<const volatile char *>(index);
    }
    std::atomic_thread_fence(std::memory_order_acquire);
    // Other processes can change these bytes at any time; volatile forces a fresh read of each
    // one.
    for (size_t i = 0; i < mark.size(); ++i)
        mark[i] = m_sessionsIndex[i];
    return true;
}

// The cache goes first, whichever session it holds, so a failing delete cannot leave the ended
// session cached. An id without a row deletes nothing and is no error.
void EmbeddedStore::endSession(const QString &sessionId)
{
    m_sessionCache.reset();
    Stmt s(prepareLive("DELETE FROM sessions WHERE id = ?1"));
    s.bind(1, sessionId).run();
}

// Opens no transaction itself; changePassword() runs it inside one. The history copy must come
// before the update, because it takes the old hash from the users row that the update overwrites.
void EmbeddedStore::storeHash(const QString &userId, const QString &hash, std::optional<QDateTime> expires,
                              bool keepHistory)
{
    if (keepHistory) {
        Stmt h(prepare("INSERT INTO password_history(element_id, password_hash, changed_at) "
                       "SELECT element_id, password_hash, ?2 FROM users WHERE element_id = ?1"));
        h.bind(1, userId).bind(2, nowSecs()).run();
        // The highest rowids are the newest entries: when a sixth hash is added, the one with the
        // lowest rowid goes.
        Stmt trim(prepare(
            "DELETE FROM password_history WHERE element_id = ?1 AND rowid NOT IN "
            "(SELECT rowid FROM password_history WHERE element_id = ?1 ORDER BY rowid DESC LIMIT ?2)"));
        trim.bind(1, userId).bind(2, qint64(PasswordHistoryLength)).run();
    }
    Stmt s(prepare("UPDATE users SET password_hash = ?2, expires_at = ?3 WHERE element_id = ?1"));
    s.bind(1, userId).bind(2, hash);
    // No expiry writes NULL and so clears an earlier one.
    if (expires)
        s.bind(3, expires->toSecsSinceEpoch());
    else
        s.bindNull(3);
    s.run();
}

// Needs no session and does not look at the expiry, so a user whom logOn() turns away with an
// expired password can still change it here. An unknown name and a wrong old password give the
// same error.
void EmbeddedStore::changePassword(const QString &logonName, const QString &oldPassword,
                                   const QString &newPassword)
{
    const auto user = userByLogon(logonName);
    QStringList hashes; // current first, then the history
    if (user) {
        Stmt s(prepare("SELECT password_hash FROM users WHERE element_id = ?1"));
        s.bind(1, user->id);
        if (s.step())
            hashes << s.text(0);
        Stmt h(
            prepare("SELECT password_hash FROM password_history WHERE element_id = ?1 ORDER BY rowid DESC"));
        h.bind(1, user->id);
        while (h.step())
            hashes << h.text(0);
    }
    if (!passwordhash::verify(oldPassword, hashes.isEmpty() ? standInHash() : hashes.first()) || !user)
        throw StoreError{OldPasswordWrong, {}};
    if (newPassword.isEmpty())
        throw StoreError{PasswordEmpty, {}};
    if (!PasswordFitsLimit(newPassword))
        throw StoreError{TextTooLong, {}};
    if (newPassword.compare(user->logonName, Qt::CaseInsensitive) == 0)
        throw StoreError{PasswordIsUserName, {}};
    // The mask is the setting's DESCRIPTION; without the row, no mask applies.
    const RowPtr mask = setting(QStringLiteral("PASSWORD_MASK"));
    if (mask && !MatchesPasswordMask(newPassword, mask->value(QStringLiteral("DESCRIPTION"))))
        throw StoreError{PasswordMaskMismatch, {}};
    // Includes the current hash, so keeping the same password is refused too. Each entry costs a
    // full verification.
    for (const QString &h : std::as_const(hashes))
        if (passwordhash::verify(newPassword, h))
            throw StoreError{PasswordReused, {}};
    // Zero, a negative number or text that is not a number gives a password without expiry.
    const int days = meta(QStringLiteral("password_lifetime_days"), QStringLiteral("90")).toInt();
    std::optional<QDateTime> expires;
    if (days > 0)
        expires = QDateTime::currentDateTimeUtc().addDays(days);
    begin();
    // Rolls back if storing or committing throws; it is dismissed only once the commit has gone
    // through.
    auto undo = qScopeGuard([this] { rollback(); });
    storeHash(user->id, passwordhash::hash(newPassword, hashIterations()), expires, true);
    commitTransaction();
    undo.dismiss();
}

// The element and the users row share one id. All checks on the input come before the first write,
// so a refused user leaves no element behind.
QString EmbeddedStore::addUser(const QString &logonName, const QString &displayName, const QString &parentId,
                               qint64 clearance1, qint64 clearance6, const QString &password,
                               std::optional<QDateTime> expires)
{
    if (logonName.trimmed().isEmpty() || logonName.size() > 64)
        throw StoreError{InvalidParameter, QStringLiteral("a log-on name of 1 to 64 characters is required")};
    if (password.isEmpty())
        throw StoreError{PasswordEmpty, QStringLiteral("the password cannot be empty")};
    if (!PasswordFitsLimit(password))
        throw StoreError{TextTooLong,
                         QStringLiteral("the password is longer than %1 bytes").arg(MaxPasswordBytes)};
    if (userByLogon(logonName))
        throw StoreError{LogonNameTaken, QStringLiteral("the log-on name \"%1\" is taken").arg(logonName)};
    // An empty parent is allowed and skips the type test.
    const int parentType = parentId.isEmpty() ? -1 : elementType(parentId);
    if (!parentId.isEmpty() && !IsOrganisationType(parentType))
        throw StoreError{CannotCreateUnder, QStringLiteral("the parent is not an organisation element")};
    const QString name = displayName.isEmpty() ? logonName : displayName;
    checkName(logonName);
    checkName(name);
    // The rights are written as decimal text, which session() and users() turn back into numbers.
    const QString id = insertElement(pmeRESOURCE, parentId, name,
                                     {{"FS_CODE", QString()},
                                      {clearance::FirstWordField, QString::number(clearance1)},
                                      {clearance::SixthWordField, QString::number(clearance6)},
                                      {"DESCRIPTION", QString()}});
    Stmt s(prepare(
        "INSERT INTO users(element_id, logon_name, password_hash, expires_at) VALUES(?1, ?2, ?3, ?4)"));
    s.bind(1, id).bind(2, logonName).bind(3, passwordhash::hash(password, hashIterations()));
    if (expires)
        s.bind(4, expires->toSecsSinceEpoch());
    else
        s.bindNull(4);
    s.run();
    return id;
}

// Asks for no old password and applies neither the mask nor the reuse check of changePassword(),
// but the replaced hash still enters the history.
void EmbeddedStore::setPassword(const QString &logonName, const QString &password,
                                std::optional<QDateTime> expires)
{
    const auto user = userByLogon(logonName);
    if (!user)
        throw StoreError{BadCredentials,
                         QStringLiteral("no user with the log-on name \"%1\"").arg(logonName)};
    if (password.isEmpty())
        throw StoreError{PasswordEmpty, QStringLiteral("the password cannot be empty")};
    if (!PasswordFitsLimit(password))
        throw StoreError{TextTooLong,
                         QStringLiteral("the password is longer than %1 bytes").arg(MaxPasswordBytes)};
    storeHash(user->id, passwordhash::hash(password, hashIterations()), expires, true);
}

QList<EmbeddedStore::UserInfo> EmbeddedStore::users()
{
    QList<UserInfo> out;
    Stmt s(prepare("SELECT u.element_id, u.logon_name, e.name, u.expires_at, "
                   "(SELECT value FROM element_values WHERE element_id = u.element_id AND key = ?1), "
                   "(SELECT value FROM element_values WHERE element_id = u.element_id AND key = ?2) "
                   "FROM users u JOIN elements e ON e.id = u.element_id ORDER BY u.logon_name"));
    s.bind(1, clearance::FirstWordField).bind(2, clearance::SixthWordField);
    while (s.step()) {
        UserInfo u;
        u.id = s.text(0);
        u.logonName = s.text(1);
        u.name = s.text(2);
        if (!s.isNull(3))
            u.expires = QDateTime::fromSecsSinceEpoch(s.int64(3));
        // Converted as in session(), so both report the same rights for a user.
        u.clearance1 = s.text(4).toLongLong();
        u.clearance6 = s.text(5).toLongLong();
        out.append(u);
    }
    return out;
}
