// The sorvath-store command line: create stores, add users, set passwords and settings, list stores and
// users.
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
    // nothing when none could be read; throws std::runtime_error when the typed confirmation differs.
    std::function<std::optional<QString>(const QString &prompt)> readPassword;
};

// Runs one command (arguments without the program name); returns the exit code.
int RunStoreTool(const QStringList &args, StoreToolIo &io);

// A password line as read from standard input: one trailing CR LF, LF or (the LF already gone) CR removed.
QString StripLineEnd(QString line);
// The least --hash-iterations the tool accepts (the tests lower it).
void SetStoreToolMinimumIterations(int iterations);
