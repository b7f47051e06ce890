// The URL label, which opens its address when clicked, and the launcher, a non-visual component
// that starts a program or opens a document.
#pragma once

#include <QLabel>
#include <QObject>

#include "platform/controls/NotifyEvent.h"

class TRzURLLabel : public QLabel
{
    Q_OBJECT
public:
    explicit TRzURLLabel(QWidget *parent = nullptr);
    // Empty: the caption is the address.
    QString URL;
    // The address a click opens.
    QString Address() const { return URL.isEmpty() ? text() : URL; }
    TNotifyEvent OnClick;

protected:
    // Opens Address with the desktop's handler; False when it could not.
    virtual bool Open();
    void mouseReleaseEvent(QMouseEvent *event) override;
};

class TRzLauncher : public QObject
{
    Q_OBJECT
public:
    explicit TRzLauncher(QObject *parent = nullptr) : QObject(parent) {}
    QString FileName;
    QStringList Parameters;
    QString StartDir;
    // Starts FileName with Parameters in StartDir when it is a program the system runs (executable,
    // and a binary or a script that names its interpreter); any other file opens with the desktop's
    // opener ("xdg-open" on the search path) whatever its mode. False when it could not be started.
    bool Launch();
    // Raised after a failed start, and when the desktop's opener ends without having opened the file.
    TNotifyEvent OnError;
    // Frees the launcher: at once, or once the opener it started has ended (its failure is told).
    void Release();

private:
    bool open(const QString &fileName);
    int m_openersRunning = 0;
    bool m_released = false;
};
