// The sorvath-store command line: create stores, add users, set passwords, list stores and users.
#pragma once

#include <QString>
#include <QStringList>
#include <QTextStream>
#include <functional>
#include <optional>

struct StoreToolIo {
    QTextStream *out = nullptr;
    QTextStream *err = nullptr;
    // Reads a password (from standard input when it is not a terminal, else asked for without echo);
    // nothing when none could be read.
    std::function<std::optional<QString>(const QString &prompt)> readPassword;
};

// Runs one command (arguments without the program name); returns the exit code.
int RunStoreTool(const QStringList &args, StoreToolIo &io);
