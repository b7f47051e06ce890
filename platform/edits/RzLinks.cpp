#include "platform/edits/RzLinks.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QMouseEvent>
#include <QProcess>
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

bool TRzLauncher::Launch()
{
    bool started = false;
    if (!FileName.isEmpty()) {
        const QFileInfo info(FileName);
        if (info.isExecutable() && !info.isDir())
            started = QProcess::startDetached(FileName, Parameters, StartDir);
        else if (info.exists())
            started = QDesktopServices::openUrl(QUrl::fromLocalFile(info.absoluteFilePath()));
    }
    if (!started && OnError)
        OnError(this);
    return started;
}
