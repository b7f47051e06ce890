// Where the embedded stores live: the program's per-user data folder and its "stores" sub-folder.
#pragma once

#include <QString>

// The per-user data folder with a trailing separator ("…/Varkon/Quorvane/").
QString BrokerDataFolder();
// Puts the data folder elsewhere for its lifetime (tests, helper processes, tools), then the one it
// found; an empty folder stands for the default.
class TBrokerDataFolderScope
{
public:
    explicit TBrokerDataFolderScope(QString folder);
    ~TBrokerDataFolderScope();
    TBrokerDataFolderScope(const TBrokerDataFolderScope &) = delete;
    TBrokerDataFolderScope &operator=(const TBrokerDataFolderScope &) = delete;

private:
    QString m_previous;
};
// A server name may hold only letters, digits, '.', '_' and '-' (and is not "." or "..").
bool IsValidStoreName(const QString &serverName);
// The store file of a server name; empty for a name that is not valid.
QString StorePathForServer(const QString &serverName);
