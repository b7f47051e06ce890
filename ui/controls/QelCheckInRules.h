// The check-in controller's per-class rules for the controls of this layer: the walk steps of page
// controls, rich edits, frames and captioned frames, and the load, enable and hook rules of the
// value controls. Each hooked control gets one controller-hook slot, apart from the form's own
// handlers: a child object that runs the controller's handler after the control's own event.
#pragma once

#include <QObject>
#include <functional>

#include "core/checkin/QelCheckInControllerUnit.h"
#include "ui/controls/QelControlsUnit.h"

// The controller's handler on one control; at most one per control (a new hook replaces it).
class TQelControllerHookSlot : public QObject
{
    Q_OBJECT
public:
    enum TTrigger { OnExit, OnSignal };
    TQelControllerHookSlot(QWidget *control, TTrigger trigger, std::function<void()> handler);
    // The control's slot; nullptr when the control is not hooked.
    static TQelControllerHookSlot *Of(const QWidget *control);
    void Run();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<void()> m_handler;
    bool m_inside = false;
    // The control's class when hooked; a control being destroyed has lost it and records nothing.
    const QMetaObject *m_controlClass = nullptr;
};

// The rights bytes of a control as the rules test them.
TQelRightsBytes RightsBytesOf(const TQelSecureBytes8 &bytes);
TQelRightsBytes RightsBytesOf(const TQelSecureBytes18 &bytes);

// Number texts of the server ("." decimal separator) for the spin edits.
QString ServerNumberText(double value);
double ServerNumberValue(const QString &text);

// The background of a value control.
void SetControlColor(QWidget *control, const QColor &color);
QColor ControlBackColor(const QWidget *control);

// Registers the rules of this layer's controls (once; later calls do nothing).
void RegisterControlCheckInRules();
