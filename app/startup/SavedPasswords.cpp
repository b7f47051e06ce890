/*
 * Keeps passwords in the desktop keyring by turning QtKeychain's asynchronous jobs into calls that
 * wait. Read, Write and Remove first pass through Available, which probes the keyring once and
 * remembers the answer, then build a job under the key from EntryKey and hand it to runJob.
 * SavedPasswords creates the keyring store on first use in the slot that programStore holds. A
 * scope object swaps the content of that slot and puts the earlier store back when it ends.
 */
#include "app/startup/SavedPasswords.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QEventLoop>
#include <QTimer>
#include <qt6keychain/keychain.h>
#include <utility>

namespace
{

// Long enough for the keyring to ask the user to unlock it.
constexpr int JobTimeoutMs = 30000;

// Runs a job and waits for it; false when it did not finish in time. The user's input waits meanwhile,
// so no button of a form runs again inside the wait.
bool runJob(QKeychain::Job &job)
{
    QEventLoop loop;
    bool finished = false;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    // The loop is the timer's context object, so a timeout still pending when this function
    // returns goes with the loop and cannot fire into it.
    QTimer::singleShot(JobTimeoutMs, &loop, &QEventLoop::quit);
    // The callers keep their jobs on the stack and read the error afterwards, so the job must not
    // delete itself after finishing.
    job.setAutoDelete(false);
    job.start();
    // A job may finish inside start(). Its quit() would then come before exec() and have no
    // effect, and the wait would last the full timeout.
    if (!finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    return finished;
}

void wipe(QString &text)
{
    text.fill(u'\0');
    text.clear();
}

std::unique_ptr<ISavedPasswordStore> &programStore()
{
    // Built at the first call, so it does not depend on the initialisation order of other globals.
    // The reference lets callers replace the pointer itself.
    static std::unique_ptr<ISavedPasswordStore> store;
    return store;
}

} // namespace

TKeyringPasswordStore::TKeyringPasswordStore(QString service) : m_service(std::move(service)) {}

QString TKeyringPasswordStore::EntryKey(const QString &profile, const QString &user)
{
    // The length in front keeps pairs apart when a name holds a slash: "a/b" with "c" gives
    // "3:a/b/c", "a" with "b/c" gives "1:a/b/c". Profile and user go in with one arg() call, so a
    // "%3" inside a profile name is not taken for a placeholder.
    return QStringLiteral("%1:%2/%3").arg(profile.size()).arg(profile, user);
}

bool TKeyringPasswordStore::Available()
{
    // -1 means not asked yet; 0 and 1 are the kept answers, and a no is kept just as a yes is.
    if (m_available < 0) {
        // Only the Secret Service counts: no fall-back to a file in the clear.
        const QDBusConnection bus = QDBusConnection::sessionBus();
        bool reachable = bus.isConnected() && bus.interface();
        if (reachable) {
            const auto registered =
                bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.secrets"));
            const auto activatable = bus.interface()->activatableServiceNames();
            // A service that is not running still counts when the bus can start it on demand.
            reachable = (registered.isValid() && registered.value()) ||
                        (activatable.isValid() &&
                         activatable.value().contains(QStringLiteral("org.freedesktop.secrets")));
        }
        if (reachable) {
            QKeychain::ReadPasswordJob probe(m_service);
            probe.setInsecureFallback(false);
            probe.setKey(QStringLiteral("probe"));
            // A missing entry is a good answer too: it shows that the keyring was reached and
            // replied. The key "probe" cannot meet a real entry, since those begin with a length.
            reachable = runJob(probe) &&
                        (probe.error() == QKeychain::NoError || probe.error() == QKeychain::EntryNotFound);
        }
        m_available = reachable ? 1 : 0;
    }
    return m_available == 1;
}

QString TKeyringPasswordStore::Read(const QString &profile, const QString &user)
{
    if (!Available())
        return {};
    QKeychain::ReadPasswordJob job(m_service);
    job.setInsecureFallback(false);
    job.setKey(EntryKey(profile, user));
    if (!runJob(job) || job.error() != QKeychain::NoError)
        return {};
    return job.textData();
}

bool TKeyringPasswordStore::Write(const QString &profile, const QString &user, const QString &password)
{
    if (!Available())
        return false;
    if (password.isEmpty()) {
        Remove(profile, user);
        return true;
    }
    QKeychain::WritePasswordJob job(m_service);
    job.setInsecureFallback(false);
    job.setKey(EntryKey(profile, user));
    QString copy = password;
    job.setTextData(copy);
    wipe(copy);
    return runJob(job) && job.error() == QKeychain::NoError;
}

void TKeyringPasswordStore::Remove(const QString &profile, const QString &user)
{
    if (!Available())
        return;
    QKeychain::DeletePasswordJob job(m_service);
    job.setInsecureFallback(false);
    job.setKey(EntryKey(profile, user));
    runJob(job);
}

ISavedPasswordStore &SavedPasswords()
{
    auto &store = programStore();
    // The slot is also empty again after a scope that was opened before the first use has ended;
    // the keyring store is then created here.
    if (!store)
        store = std::make_unique<TKeyringPasswordStore>();
    return *store;
}

// The replaced store lives on in m_previous, so references to it stay valid. Nested scopes must
// end in reverse order for the right store to return.
TSavedPasswordStoreScope::TSavedPasswordStoreScope(std::unique_ptr<ISavedPasswordStore> store)
    : m_previous(std::exchange(programStore(), std::move(store)))
{
}

TSavedPasswordStoreScope::~TSavedPasswordStoreScope()
{
    // This assignment destroys the scope's own store, and references to it end here.
    programStore() = std::move(m_previous);
}
