// Where the embedded stores live: the program's per-user data folder and its "stores" sub-folder.
#pragma once

#include <QString>

// The per-user data folder with a trailing separator ("…/Varkon/Quorvane/").
QString BrokerDataFolder();
// Tests point the data folder elsewhere; an empty text restores the default.
void SetBrokerDataFolder(const QString &folder);
// A server name may hold only letters, digits, '.', '_' and '-' (and is not "." or "..").
bool IsValidStoreName(const QString &serverName);
// The store file of a server name; empty for a name that is not valid.
QString StorePathForServer(const QString &serverName);
