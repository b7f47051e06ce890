#include "platform/edits/RzLinks.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QMouseEvent>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

TRzURLLabel::TRzURLLabel(QWidget *parent) : QLabel(parent)
{
    setCursor(Qt::PointingHandCursor);
    QFont f = font();
    f.setUnderline(true);
    setFont(f);
}

bool TRzURLLabel::Open()
{
    const QString address = Address().trimmed();
    if (address.isEmpty())
        return false;
    return QDesktopServices::openUrl(QUrl::fromUserInput(address));
}

void TRzURLLabel::mouseReleaseEvent(QMouseEvent *event)
{
    QLabel::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()))
        return;
    if (OnClick)
        OnClick(this);
    Open();
}

namespace
{
// A file the system runs: executable, and a binary or a script naming its interpreter. A document on a
// mount that marks every file executable is none.
bool isProgram(const QFileInfo &info)
{
    if (!info.isExecutable() || info.isDir())
        return false;
    QFile file(info.absoluteFilePath());
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(4);
    return head == QByteArrayLiteral("\x7f"
                                     "ELF") ||
           head.startsWith("#!");
}
} // namespace

bool TRzLauncher::open(const QString &fileName)
{
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty())
        return false;
    // Not owned by the launcher: the opener may run as long as the program it opened, and is not
    // stopped when the launcher goes. It frees itself when it ends.
    auto *process = new QProcess;
    process->setProgram(opener);
    process->setArguments({fileName});
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->setStandardInputFile(QProcess::nullDevice());
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    QObject::connect(process, &QProcess::finished, this, [this](int exitCode, QProcess::ExitStatus status) {
        --m_openersRunning;
        if ((status != QProcess::NormalExit || exitCode != 0) && OnError)
            OnError(this);
        if (m_released && m_openersRunning == 0)
            deleteLater();
    });
    process->start();
    if (!process->waitForStarted()) {
        delete process;
        return false;
    }
    ++m_openersRunning;
    return true;
}

bool TRzLauncher::Launch()
{
    bool started = false;
    if (!FileName.isEmpty()) {
        const QFileInfo info(FileName);
        if (isProgram(info))
            started = QProcess::startDetached(FileName, Parameters, StartDir);
        else if (info.exists())
            started = open(info.absoluteFilePath());
    }
    if (!started && OnError)
        OnError(this);
    return started;
}

void TRzLauncher::Release()
{
    m_released = true;
    if (m_openersRunning == 0)
        deleteLater();
}
