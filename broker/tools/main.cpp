// sorvath-store: the embedded store's administration tool.
#include <QCoreApplication>
#include <QTextStream>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <stdexcept>
#include <string>
#include <termios.h>
#include <unistd.h>

#include "broker/StoreTool.h"

namespace
{

std::optional<QString> readLineNoEcho(const QString &prompt)
{
    QTextStream err(stderr);
    err << prompt;
    err.flush();
    termios old{};
    // Fails when standard input is not a terminal; the echo is then neither switched off nor
    // restored.
    const bool tty = tcgetattr(STDIN_FILENO, &old) == 0;
    if (tty) {
        termios quiet = old;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        // TCSAFLUSH also discards input typed before the prompt, so stray keys do not become part
        // of the password.
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    std::string line;
    const bool got = bool(std::getline(std::cin, line));
    if (tty) {
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &old);
        // The user's Enter was not echoed, so the line is ended here.
        err << "\n";
    }
    if (!got)
        return std::nullopt;
    QString pw = QString::fromStdString(line);
    std::fill(line.begin(), line.end(), '\0');
    return pw;
}

std::optional<QString> readPassword(const QString &prompt)
{
    // Piped input gives the password as one line, without a prompt or a repetition. getline
    // removes only the '\n', so a '\r' before it can still be there for StripLineEnd.
    if (!isatty(STDIN_FILENO)) {
        std::string line;
        if (!std::getline(std::cin, line))
            return std::nullopt;
        QString pw = StripLineEnd(QString::fromStdString(line));
        std::fill(line.begin(), line.end(), '\0');
        return pw;
    }
    auto first = readLineNoEcho(prompt);
    auto second = readLineNoEcho(QStringLiteral("Again: "));
    // End of input at either prompt gives no password, which is kept apart from an empty one.
    if (!first || !second)
        return std::nullopt;
    if (*first != *second)
        throw std::runtime_error("the two passwords differ");
    return first;
}

} // namespace

int main(int argc, char **argv)
{
    // A file-size limit fails the write that passes it, which the tool reports, instead of ending it.
    std::signal(SIGXFSZ, SIG_IGN);
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    StoreToolIo io{&out, &err, readPassword};
    // The first argument is the program's own name, so it is dropped.
    const int rc = RunStoreTool(app.arguments().mid(1), io);
    out.flush();
    err.flush();
    return rc;
}
