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
    // Starts FileName with Parameters in StartDir (a document opens with its program); False when
    // it could not be started.
    bool Launch();
    // Raised after a failed start.
    TNotifyEvent OnError;
};
