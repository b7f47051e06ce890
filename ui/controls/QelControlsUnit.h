// What the keyed controls of the control library share: the keyed, help and check-in properties,
// the rights bytes and their defaults, the security-id interface, the drag-over adapter, the shared
// frame controller, hover tracking of the mouse, the keyboard hook of the portlet layout control,
// and two small routines (button glyphs from image lists, removing thousands separators).
#pragma once

#include <QEvent>
#include <QImage>
#include <QString>
#include <QWidget>
#include <functional>

#include "core/QelEnums.h"
#include "core/QelSecurity.h"
#include "platform/base/FormatSettings.h"
#include "platform/base/HooksScope.h"
#include "platform/controls/FrameController.h"
#include "platform/controls/ImageList.h"
#include "platform/controls/NotifyEvent.h"
#include "platform/window/DragManager.h"

// The server field a control shows, the broker kind that serves it and its security id.
struct TQelKeyedProperties {
    QString QelKey;
    TQelEnumBroker QelBroker = pebNONE;
    int SecurID = 0;
};

// Help text and help page key of a control.
struct TQelHelpProperties {
    QString QelHelpHint;
    QString QelHelpLink;
};

// Check-in flags that the enable rules read.
struct TQelDisabledOnCheckOut {
    bool DisabledOnCheckOut = false; // read-only (in the editable colour) even while the element is open
};
struct TQelDisabledOnCheckIn {
    bool DisabledOnCheckIn = false; // disabled while the element is not open for editing
};
struct TQelEnabledOnCheckIn {
    bool EnabledOnCheckIn = false; // enabled even while the element is not open for editing
};

// Raised by the check-in controller after it took a changed value from the control.
struct TQelChangeNotify {
    TNotifyEvent OnQelChange;
};

// The eight rights bytes: each names one bit of its rights word; Read bytes guard showing the
// value, Write bytes changing it. By default words 1, 3 and 5 to 8 name their NONE bit and words 2
// and 4 their non-secure-data bit.
struct TQelSecureBytes8 {
    TSecureByte1Op SecureReadByte1 = soB1_NONE;
    TSecureByte2Op SecureReadByte2 = soB2_NonSecureData;
    TSecureByte3Op SecureWriteByte3 = soB3_NONE;
    TSecureByte4Op SecureWriteByte4 = soB4_NonSecureData;
    TSecureByte5Op SecureReadByte5 = soB5_NONE;
    TSecureByte6Op SecureWriteByte6 = soB6_NONE;
    TSecureByte7Op SecureWriteByte7 = soB7_NONE;
    TSecureByte8Op SecureWriteByte8 = soB8_NONE;
};

// The eighteen rights bytes of the rich edit and the caption panel.
struct TQelSecureBytes18 : TQelSecureBytes8 {
    TSecureByte9Op SecureReadByte9 = soB9_NONE;
    TSecureByte10Op SecureReadByte10 = soB10_NONE;
    TSecureByte11Op SecureReadByte11 = soB11_NONE;
    TSecureByte12Op SecureReadByte12 = soB12_NONE;
    TSecureByte13Op SecureReadByte13 = soB13_NONE;
    TSecureByte14Op SecureWriteByte14 = soB14_NONE;
    TSecureByte15Op SecureWriteByte15 = soB15_NONE;
    TSecureByte16Op SecureWriteByte16 = soB16_NONE;
    TSecureByte17Op SecureWriteByte17 = soB17_NONE;
    TSecureByte18Op SecureWriteByte18 = soB18_NONE;
};

// Gives a control's security id; found on a control with dynamic_cast.
class IQelDataControl
{
public:
    virtual ~IQelDataControl() = default;
    virtual int GetSecurID() const = 0;
};

// The keyed properties together with the security-id interface that answers their SecurID.
struct TQelKeyedDataControl : TQelKeyedProperties, IQelDataControl {
    int GetSecurID() const override { return SecurID; }
};

// The drag-over event of the keyed controls: Sender is the control under the mouse.
using TDragOverEvent =
    std::function<void(QObject *Sender, TDragObject *Source, int X, int Y, TDragState State, bool &Accept)>;

// What every keyed control's drag-over event forwards to: the control-information handler, which its
// unit puts in force. None by default: the controls just accept.
struct TControlInfoHooks {
    TDragOverEvent DragOver;

    static TControlInfoHooks Defaults() { return {}; }
};

// Puts other hooks in force for its lifetime and then the ones it found.
using TControlInfoHooksScope = THooksScope<TControlInfoHooks>;

// Drag target of a keyed control: Accept starts True, then OnDragOver runs when assigned. The
// constructor points OnDragOver at ControlInfoDragOver (read when a drag arrives); no drop handling.
class TQelDragOverAdapter : public IDragTarget
{
public:
    TQelDragOverAdapter();
    TDragOverEvent OnDragOver;
    void DragOver(TDragObject *source, int x, int y, TDragState state, bool &accept) override;
    void DragDrop(TDragObject *source, int x, int y) override;
};

// The process-wide frame controller: groove when flat, status frame, lowered when focused, visible,
// flat buttons, button-shadow colour, all four sides.
TFrameController &QelFrameController();
// Registers a new control with the shared frame controller (controls that take frames only).
void RegisterWithFrameController(QWidget *control);

// The main window clears the plug-in flag of the application record when it is created, so hover
// tracking and focusing the first control of a newly shown page stay off; tracking in progress ends.
void ClearPlugInFlag();

// Sent to a control when hover tracking starts on it and when the mouse has left it.
inline constexpr QEvent::Type CM_MOUSEENTER = QEvent::Type(0xB013);
inline constexpr QEvent::Type CM_MOUSELEAVE = QEvent::Type(0xB014);

// Called from a control's mouse-move handling before its own (the control needs mouse tracking
// on). Only in plug-in mode and for a control not already tracked: sends CM_MOUSEENTER, installs a
// mouse hook and tracks the control; the first mouse event outside the control then removes the
// hook and sends CM_MOUSELEAVE. At most one control is tracked. Returns True always.
bool StartHoverTracking(QWidget *control);
// Called when a control is destroyed: ends tracking when it is the tracked control.
void StopHoverTracking(QWidget *control);
QWidget *HoverTrackedControl();
bool HoverHookInstalled();

// What the layout keyboard hook asks of the portlet layout control, which implements it.
class IQelLayoutControl
{
public:
    virtual ~IQelLayoutControl() = default;
    virtual int VertScrollPos() const = 0;
    virtual void SetVertScrollPos(int pos) = 0;
};

// The control itself or its first parent that is a layout control; nullptr when there is none.
QWidget *FindEnclosingLayoutControl(QWidget *control);

// The keyboard hook of the layout controls, counted: each layout control installs it once when it
// is created and removes it when destroyed. With Alt held, Up and Down (pressed or released) in a
// layout control focus the layout control and scroll it by 10 pixels; the next key release without
// Alt is swallowed. With Ctrl held, Up and Down are swallowed and their release moves the focus to
// the previous or next tab stop of the enclosing layout control.
void InstallLayoutKeyboardHook();
void RemoveLayoutKeyboardHook();
bool LayoutKeyboardHookInstalled();

// Builds a button glyph: NumGlyphs image widths by one image height, filled with the transparent
// colour $FF00FF, image ImageIndex drawn at the left and, for two glyphs, the disabled image beside
// it. Nothing changes when Images is missing or ImageIndex lies outside it.
inline const QColor QelGlyphTransparentColor = QColor(255, 0, 255);
void BuildGlyphFromImageList(const TImageList *Images, const TImageList *DisabledImages, QImage &Glyph,
                             int ImageIndex, int NumGlyphs);

// Text without any thousands-separator character of the given settings.
QString RemoveSeparatorChars(const QString &Text, const TFormatSettings &fs = SystemFormatSettings());
