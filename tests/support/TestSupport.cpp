/*
 * Backs tests with files in a temporary folder, key events and line splitting; failing to create
 * the folder or write a file throws, while a file that can't be opened reads as empty.
 */
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <stdexcept>

namespace testsupport
{

ScratchDir::ScratchDir()
{
    if (!m_dir.isValid())
        throw std::runtime_error("cannot create a scratch folder");
}

QByteArray ScratchDir::read(const QString &name) const
{
    QFile f(file(name));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

void ScratchDir::write(const QString &name, const QByteArray &data) const
{
    const QString p = file(name);
    // Creates the parent folders first, so name may contain subfolders.
    QDir().mkpath(QFileInfo(p).absolutePath());
    QFile f(p);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(data) != data.size())
        throw std::runtime_error("cannot write scratch file");
}

void typeKeys(QWidget *target, const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x80)
            QTest::keyClick(target, c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

QList<QByteArray> linesOf(const QByteArray &data)
{
    QList<QByteArray> lines;
    qsizetype from = 0;
    while (from < data.size()) {
        const qsizetype lf = data.indexOf('\n', from);
        // The cut falls just after the line feed: "a\n\nb" gives "a\n", "\n" and "b". A last line
        // without one runs to the end, and empty data gives no lines.
        const qsizetype to = lf < 0 ? data.size() : lf + 1;
        lines << data.mid(from, to - from);
        from = to;
    }
    return lines;
}

} // namespace testsupport
