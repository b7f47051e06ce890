// A test program's throw-away home: HOME and the XDG folders point into a temporary folder that goes with
// the program, so no run reads or writes the user's own files or opens one with the desktop's programs.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace testsupport
{
// Points HOME and the XDG folders into `home`, with a runtime folder only its owner may enter.
inline void UseThrowAwayHome(const QTemporaryDir &home)
{
    const QByteArray root = home.path().toUtf8();
    qputenv("HOME", root);
    qputenv("XDG_DATA_HOME", root + "/data");
    qputenv("XDG_CONFIG_HOME", root + "/config");
    qputenv("XDG_CACHE_HOME", root + "/cache");
    qputenv("XDG_RUNTIME_DIR", root + "/runtime");
    QDir().mkpath(home.path() + QStringLiteral("/runtime"));
    QFile::setPermissions(home.path() + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // An opener that opens nothing comes first on the search path: no run opens a file with a program
    // of the desktop.
    QDir().mkpath(home.path() + QStringLiteral("/bin"));
    QFile opener(home.path() + QStringLiteral("/bin/xdg-open"));
    if (opener.open(QIODevice::WriteOnly)) {
        opener.write("#!/bin/sh\nexit 0\n");
        opener.close();
        opener.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    qputenv("PATH", root + "/bin:" + qgetenv("PATH"));
}
} // namespace testsupport
