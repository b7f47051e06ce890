/*
 * Builds a server's store path by checking the name, then appending it to the override folder or,
 * when that is empty, the per-user default.
 */
#include "broker/BrokerDataFolder.h"

#include <QStandardPaths>
#include <utility>

namespace
{
QString &overrideFolder()
{
    static QString folder;
    return folder;
}
} // namespace

QString BrokerDataFolder()
{
    QString folder = overrideFolder();
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                 QStringLiteral("/Varkon/Quorvane");
    // StorePathForServer appends straight to this, so "/tmp/x" must become "/tmp/x/".
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}

TBrokerDataFolderScope::TBrokerDataFolderScope(QString folder)
    : m_previous(std::exchange(overrideFolder(), std::move(folder)))
{
}

// Nested scopes must end innermost first, or a stale folder is put back.
TBrokerDataFolderScope::~TBrokerDataFolderScope()
{
    overrideFolder() = std::move(m_previous);
}

bool IsValidStoreName(const QString &serverName)
{
    // Both dot names would pass the character test below.
    if (serverName.isEmpty() || serverName.size() > 128 || serverName == u"." || serverName == u"..")
        return false;
    for (const QChar c : serverName) {
        // ASCII only; without separators a name cannot leave "stores/".
        const bool ok = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
                        c == u'.' || c == u'_' || c == u'-';
        if (!ok)
            return false;
    }
    return true;
}

QString StorePathForServer(const QString &serverName)
{
    if (!IsValidStoreName(serverName))
        return {};
    return BrokerDataFolder() + QStringLiteral("stores/") + serverName + QStringLiteral(".sqlite");
}
