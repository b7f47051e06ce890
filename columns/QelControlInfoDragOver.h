// The control-information drag: while an image named "BullsEye" is dragged over a keyed control,
// the control's identity, key, broker kind, value text and anchors go into the image's record.
#pragma once

#include "platform/window/DragManager.h"

#include <QLabel>
#include <QPointer>
#include <memory>

struct TControlInfoRecord {
    QString ControlClassName;
    QString ControlName;
    QString ValueText;
    QString ControlKey;
    quint16 ControlBroker = 0;
    quint8 ControlDataFieldType = 0;
    bool AnchorLeft = false;
    bool AnchorTop = false;
    bool AnchorRight = false;
    bool AnchorBottom = false;
    QPointer<QObject> InfoControl;
};

// The target image a tool drags over a form. It refers to the tool's record without owning it; a
// record that is gone, or none, receives nothing.
class TBullsEyeImage : public QLabel
{
    Q_OBJECT
public:
    explicit TBullsEyeImage(QWidget *parent = nullptr) : QLabel(parent) {}
    std::weak_ptr<TControlInfoRecord> InfoRecord;
};

// The drag-over handler of every keyed control; never changes Accept.
void ControlInfoDragOver(QObject *Sender, TDragObject *Source, int X, int Y, TDragState State, bool &Accept);
// Installs ControlInfoDragOver as the keyed controls' drag-over handler.
void InstallControlInfoDragOver();
