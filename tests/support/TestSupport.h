// Helpers shared by the test programs.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QWidget>

#include "platform/window/MessageBeep.h"
#include <QTemporaryDir>
#include <ostream>

// Readable failure messages for texts.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace testsupport
{

// A fresh folder for one test, removed with the object.
class ScratchDir
{
public:
    ScratchDir();
    QString path() const { return m_dir.path(); }
    QString file(const QString &name) const { return m_dir.filePath(name); }
    QByteArray read(const QString &name) const;
    void write(const QString &name, const QByteArray &data) const;

private:
    QTemporaryDir m_dir;
};

// Counts the beeps sounded while it lives, and the type of the last one.
class BeepCounter
{
public:
    BeepCounter() = default;
    BeepCounter(const BeepCounter &) = delete;
    BeepCounter &operator=(const BeepCounter &) = delete;
    int count = 0;
    int lastType = -1;

private:
    TMessageBeepHooksScope m_scope{{[this](unsigned type) {
        ++count;
        lastType = int(type);
    }}};
};

// One key press per character, with its text, as a keyboard sends it: a character that is no ASCII key
// (an Arabic-Indic digit, a no-break space) comes as a key without a key code.
void typeKeys(QWidget *target, const QString &text);

// A file's text cut into its lines, each with its own line end, so that joined they give the text back.
QList<QByteArray> linesOf(const QByteArray &data);

} // namespace testsupport
