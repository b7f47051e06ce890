// The caption bar of a page section: a 19-pixel bar at the top of its section with the section's
// caption and a row of icons (filter, back, customise, minimise or restore, full screen, two free
// buttons). A click on an icon is reported as a request with the state asked for; the panel never
// changes its own state on a click. It gives hints for its icons and takes part in keyboard
// navigation between sections.
#pragma once

#include <QPointer>
#include <QRect>
#include <functional>

#include "core/ColorUtils.h"
#include "core/QelSecurity.h"
#include "platform/controls/CustomPanel.h"
#include "platform/controls/ImageList.h"
#include "platform/controls/PopupMenu.h"
#include "platform/window/Translation.h"
#include "ui/controls/QelControlsUnit.h"

// Values are 0, 1 and 2, and an unscoped enum turns into int silently: GetPortletState of
// TQelCaptionedFrame returns pcsMaximized as the int 1. Reordering the names would change such
// numbers wherever they are kept or compared.
enum TQelCaptionPanelState { pcsMinimized, pcsMaximized, pcsFullScreen };

// What the panel asks of its section's inspector: opening the inspector's customisation window.
// The inspector class implements it.
class IQelInspectorCustomizing
{
public:
    // Virtual, so that deleting an inspector through a pointer to this interface runs the
    // inspector's own destructor.
    virtual ~IQelInspectorCustomizing() = default;
    // The panel is given its inspector as a plain QWidget and this interface is no QWidget, so an
    // inspector has to derive from both for the panel to reach this call.
    virtual void ShowCustomizing() = 0;
};

using TQelCaptionPanelStateEvent = std::function<void(QObject *Sender, TQelCaptionPanelState AState)>;
using TQelPopupMenuEvent = std::function<void(QObject *Sender, const QPoint &MousePos, bool &Handled)>;
using TQelShrinkExpandEvent = std::function<void(QObject *Sender, bool AIsShrink)>;
using TQelSecurityCheckEvent =
    std::function<void(QObject *Sender, TSecurityObject *Security, bool &HasSecurity)>;

// TCustomPanel has to stay first among the bases, because Qt's moc expects the QObject branch
// there. Most of the look is set through small inline setters that hand the private field to one
// of four helpers (colour, flag, index, image list). State, inactivity and the asterisk have
// setters of their own, as they mean more than storing a value.
class TQelCaptionPanel : public TCustomPanel, public TQelSecureBytes18, public IMirrorableControl
{
    Q_OBJECT
    Q_PROPERTY(TQelCaptionPanelState QelState READ QelState WRITE SetQelState)
    Q_PROPERTY(TColor QelBackgroundPanelColor READ QelBackgroundPanelColor WRITE SetQelBackgroundPanelColor)
    Q_PROPERTY(TColor QelFocusedPanelBackgroundColor READ QelFocusedPanelBackgroundColor WRITE
                   SetQelFocusedPanelBackgroundColor)
    Q_PROPERTY(TColor QelBorderPanelColor READ QelBorderPanelColor WRITE SetQelBorderPanelColor)
    Q_PROPERTY(TColor QelCaptionColor READ QelCaptionColor WRITE SetQelCaptionColor)
    Q_PROPERTY(TColor QelFocusedPanelCaptionColor READ QelFocusedPanelCaptionColor WRITE
                   SetQelFocusedPanelCaptionColor)
    Q_PROPERTY(TColor QelBackgrounColor READ QelBackgrounColor WRITE SetQelBackgrounColor)
    Q_PROPERTY(
        TColor QelFocusedBackgrounColor READ QelFocusedBackgrounColor WRITE SetQelFocusedBackgrounColor)
    Q_PROPERTY(
        TColor QelDisabledBackgrounColor READ QelDisabledBackgrounColor WRITE SetQelDisabledBackgrounColor)
    Q_PROPERTY(TColor QelDisabledFocusedBackgrounColor READ QelDisabledFocusedBackgrounColor WRITE
                   SetQelDisabledFocusedBackgrounColor)
    Q_PROPERTY(TColor QelDisabledFocusedCaptionColor READ QelDisabledFocusedCaptionColor WRITE
                   SetQelDisabledFocusedCaptionColor)
    Q_PROPERTY(TColor QelFocusedCaptionColor READ QelFocusedCaptionColor WRITE SetQelFocusedCaptionColor)
    Q_PROPERTY(TColor QelDisabledCapitonColor READ QelDisabledCapitonColor WRITE SetQelDisabledCapitonColor)
    Q_PROPERTY(TColor QelEnabledFrameColor READ QelEnabledFrameColor WRITE SetQelEnabledFrameColor)
    Q_PROPERTY(TColor QelTextColor READ QelTextColor WRITE SetQelTextColor)
    Q_PROPERTY(bool CanPanelClick READ CanPanelClick WRITE SetCanPanelClick)
    Q_PROPERTY(bool QelShowFullScreenBtn READ QelShowFullScreenBtn WRITE SetQelShowFullScreenBtn)
    Q_PROPERTY(bool QelShowBackBtn READ QelShowBackBtn WRITE SetQelShowBackBtn)
    Q_PROPERTY(bool QelShowFilterBtn READ QelShowFilterBtn WRITE SetQelShowFilterBtn)
    Q_PROPERTY(bool QelShowCustomizeBtn READ QelShowCustomizeBtn WRITE SetQelShowCustomizeBtn)
    Q_PROPERTY(bool QelShowBtn1 READ QelShowBtn1 WRITE SetQelShowBtn1)
    Q_PROPERTY(bool QelShowBtn2 READ QelShowBtn2 WRITE SetQelShowBtn2)
    Q_PROPERTY(bool QelShrinkExpandPanel READ QelShrinkExpandPanel WRITE SetQelShrinkExpandPanel)
    Q_PROPERTY(bool DrawTopBorderOnly READ DrawTopBorderOnly WRITE SetDrawTopBorderOnly)
    Q_PROPERTY(int QelFilterIconIndex READ QelFilterIconIndex WRITE SetQelFilterIconIndex)
    Q_PROPERTY(int QelBackIconIndex READ QelBackIconIndex WRITE SetQelBackIconIndex)
    Q_PROPERTY(int QelCustomizeIconIndex READ QelCustomizeIconIndex WRITE SetQelCustomizeIconIndex)
    Q_PROPERTY(int QelMinimizeIconIndex READ QelMinimizeIconIndex WRITE SetQelMinimizeIconIndex)
    Q_PROPERTY(int QelMaximizeIconIndex READ QelMaximizeIconIndex WRITE SetQelMaximizeIconIndex)
    Q_PROPERTY(int QelFullScreenIconIndex READ QelFullScreenIconIndex WRITE SetQelFullScreenIconIndex)
    Q_PROPERTY(int QelRestoreIconIndex READ QelRestoreIconIndex WRITE SetQelRestoreIconIndex)
    Q_PROPERTY(int QelBtn1IconIndex READ QelBtn1IconIndex WRITE SetQelBtn1IconIndex)
    Q_PROPERTY(int QelBtn2IconIndex READ QelBtn2IconIndex WRITE SetQelBtn2IconIndex)
    Q_PROPERTY(int QelIconIndex READ QelIconIndex WRITE SetQelIconIndex)
    Q_PROPERTY(int QelFocusedIconIndex READ QelFocusedIconIndex WRITE SetQelFocusedIconIndex)
    Q_PROPERTY(TImageList *QelLargeImages READ QelLargeImages WRITE SetQelLargeImages)
    Q_PROPERTY(TImageList *QelSmallImages READ QelSmallImages WRITE SetQelSmallImages)
    Q_PROPERTY(TImageList *MouseOverImages READ MouseOverImages WRITE SetMouseOverImages)
    Q_PROPERTY(TImageList *ShrinkExpandImages READ ShrinkExpandImages WRITE SetShrinkExpandImages)
    Q_PROPERTY(QString Hint READ Hint WRITE SetHint)
    Q_PROPERTY(QString QelKey MEMBER QelKey)
    Q_PROPERTY(int SecurID MEMBER SecurID)
    Q_PROPERTY(int QelMaxHeight MEMBER QelMaxHeight)
    Q_PROPERTY(QString IniSectionName MEMBER IniSectionName)
    Q_PROPERTY(QString IniFileName MEMBER IniFileName)
    Q_PROPERTY(bool QelUseStyle MEMBER QelUseStyle)
public:
    // A parent given here deletes the panel along with itself, as is usual for Qt widgets, so a
    // panel with a parent needs no delete by its creator.
    explicit TQelCaptionPanel(QWidget *parent = nullptr);
    ~TQelCaptionPanel() override;

    // Minimised when that flag is set, else full screen when that flag is set, else maximised.
    TQelCaptionPanelState QelState() const;
    // Sets the two flags, applies the tab-stop rule, raises OnStateChanged when the state differs
    // and repaints.
    void SetQelState(TQelCaptionPanelState state);

    // The caption is painted followed by a blank and "(*)" in red while this is set.
    void SetCaptionAsterisk(bool value);
    // The mark is kept apart from the caption text: with the caption "Orders" and this flag set,
    // PaintedCaption gives "Orders (*)" while the caption itself remains "Orders". Code that
    // compares or stores captions therefore never has to strip it.
    bool CaptionAsterisk() const { return m_asterisk; }

    // Set while the section is not the active portlet: read-only background, inactive caption
    // colour, clicks on the filter and back icons ignored.
    bool Inactive() const { return m_inactive; }
    // This flag is independent of the two flags behind QelState, so an inactive panel can still be
    // minimised, maximised or full screen, and changing one must not be taken to change the other.
    void SetInactive(bool value);

    TColor QelBackgroundPanelColor() const { return m_QelBackgroundPanelColor; }
    // The setter passes the member itself, by reference, and setColorValue does the writing. A new
    // colour property should follow the same form, so that a change is treated as for the other
    // colours; writing the field directly would bypass the helper.
    void SetQelBackgroundPanelColor(const TColor &value) { setColorValue(m_QelBackgroundPanelColor, value); }
    TColor QelFocusedPanelBackgroundColor() const { return m_QelFocusedPanelBackgroundColor; }
    void SetQelFocusedPanelBackgroundColor(const TColor &value)
    {
        setColorValue(m_QelFocusedPanelBackgroundColor, value);
    }
    TColor QelBorderPanelColor() const { return m_QelBorderPanelColor; }
    void SetQelBorderPanelColor(const TColor &value) { setColorValue(m_QelBorderPanelColor, value); }
    TColor QelCaptionColor() const { return m_QelCaptionColor; }
    void SetQelCaptionColor(const TColor &value) { setColorValue(m_QelCaptionColor, value); }
    TColor QelFocusedPanelCaptionColor() const { return m_QelFocusedPanelCaptionColor; }
    void SetQelFocusedPanelCaptionColor(const TColor &value)
    {
        setColorValue(m_QelFocusedPanelCaptionColor, value);
    }
    TColor QelBackgrounColor() const { return m_QelBackgrounColor; }
    // The spelling is part of the property name. Code that reaches it by string, as with
    // QObject::setProperty, must use it exactly as it stands: an unmatched name is not an error in
    // Qt but creates a dynamic property, and the panel's colour stays as it was.
    void SetQelBackgrounColor(const TColor &value) { setColorValue(m_QelBackgrounColor, value); }
    TColor QelFocusedBackgrounColor() const { return m_QelFocusedBackgrounColor; }
    void SetQelFocusedBackgrounColor(const TColor &value)
    {
        setColorValue(m_QelFocusedBackgrounColor, value);
    }
    TColor QelDisabledBackgrounColor() const { return m_QelDisabledBackgrounColor; }
    void SetQelDisabledBackgrounColor(const TColor &value)
    {
        setColorValue(m_QelDisabledBackgrounColor, value);
    }
    TColor QelDisabledFocusedBackgrounColor() const { return m_QelDisabledFocusedBackgrounColor; }
    void SetQelDisabledFocusedBackgrounColor(const TColor &value)
    {
        setColorValue(m_QelDisabledFocusedBackgrounColor, value);
    }
    TColor QelDisabledFocusedCaptionColor() const { return m_QelDisabledFocusedCaptionColor; }
    void SetQelDisabledFocusedCaptionColor(const TColor &value)
    {
        setColorValue(m_QelDisabledFocusedCaptionColor, value);
    }
    TColor QelFocusedCaptionColor() const { return m_QelFocusedCaptionColor; }
    void SetQelFocusedCaptionColor(const TColor &value) { setColorValue(m_QelFocusedCaptionColor, value); }
    TColor QelDisabledCapitonColor() const { return m_QelDisabledCapitonColor; }
    // As with QelBackgrounColor, the property is found by this exact spelling, so a rename has to
    // cover the Q_PROPERTY line, both accessors and any use of the name as a string.
    void SetQelDisabledCapitonColor(const TColor &value) { setColorValue(m_QelDisabledCapitonColor, value); }
    TColor QelEnabledFrameColor() const { return m_QelEnabledFrameColor; }
    void SetQelEnabledFrameColor(const TColor &value) { setColorValue(m_QelEnabledFrameColor, value); }
    TColor QelTextColor() const { return m_QelTextColor; }
    void SetQelTextColor(const TColor &value) { setColorValue(m_QelTextColor, value); }
    bool CanPanelClick() const { return m_CanPanelClick; }
    void SetCanPanelClick(bool value) { setFlagValue(m_CanPanelClick, value); }
    bool QelShowFullScreenBtn() const { return m_QelShowFullScreenBtn; }
    // Of the six show flags this is the one that starts true; the other five start false, so an
    // owner that wants no full-screen icon has to switch it off explicitly.
    void SetQelShowFullScreenBtn(bool value) { setFlagValue(m_QelShowFullScreenBtn, value); }
    bool QelShowBackBtn() const { return m_QelShowBackBtn; }
    void SetQelShowBackBtn(bool value) { setFlagValue(m_QelShowBackBtn, value); }
    bool QelShowFilterBtn() const { return m_QelShowFilterBtn; }
    void SetQelShowFilterBtn(bool value) { setFlagValue(m_QelShowFilterBtn, value); }
    bool QelShowCustomizeBtn() const { return m_QelShowCustomizeBtn; }
    void SetQelShowCustomizeBtn(bool value) { setFlagValue(m_QelShowCustomizeBtn, value); }
    bool QelShowBtn1() const { return m_QelShowBtn1; }
    void SetQelShowBtn1(bool value) { setFlagValue(m_QelShowBtn1, value); }
    bool QelShowBtn2() const { return m_QelShowBtn2; }
    void SetQelShowBtn2(bool value) { setFlagValue(m_QelShowBtn2, value); }
    bool QelShrinkExpandPanel() const { return m_QelShrinkExpandPanel; }
    // IsShrunk needs this flag as well as the height: a panel 7 pixels high with the flag off does
    // not count as shrunk, nor does one with the flag on and its usual height of 19.
    void SetQelShrinkExpandPanel(bool value) { setFlagValue(m_QelShrinkExpandPanel, value); }
    bool DrawTopBorderOnly() const { return m_DrawTopBorderOnly; }
    void SetDrawTopBorderOnly(bool value) { setFlagValue(m_DrawTopBorderOnly, value); }
    int QelFilterIconIndex() const { return m_QelFilterIconIndex; }
    // Each icon index starts at 0, so an index never set cannot be told from one set to 0 on
    // purpose. The owner has to choose the indexes that suit its image lists, as
    // TQelCaptionedFrame does in its constructor.
    void SetQelFilterIconIndex(int value) { setIndexValue(m_QelFilterIconIndex, value); }
    int QelBackIconIndex() const { return m_QelBackIconIndex; }
    void SetQelBackIconIndex(int value) { setIndexValue(m_QelBackIconIndex, value); }
    int QelCustomizeIconIndex() const { return m_QelCustomizeIconIndex; }
    void SetQelCustomizeIconIndex(int value) { setIndexValue(m_QelCustomizeIconIndex, value); }
    int QelMinimizeIconIndex() const { return m_QelMinimizeIconIndex; }
    void SetQelMinimizeIconIndex(int value) { setIndexValue(m_QelMinimizeIconIndex, value); }
    int QelMaximizeIconIndex() const { return m_QelMaximizeIconIndex; }
    void SetQelMaximizeIconIndex(int value) { setIndexValue(m_QelMaximizeIconIndex, value); }
    int QelFullScreenIconIndex() const { return m_QelFullScreenIconIndex; }
    void SetQelFullScreenIconIndex(int value) { setIndexValue(m_QelFullScreenIconIndex, value); }
    int QelRestoreIconIndex() const { return m_QelRestoreIconIndex; }
    void SetQelRestoreIconIndex(int value) { setIndexValue(m_QelRestoreIconIndex, value); }
    int QelBtn1IconIndex() const { return m_QelBtn1IconIndex; }
    void SetQelBtn1IconIndex(int value) { setIndexValue(m_QelBtn1IconIndex, value); }
    int QelBtn2IconIndex() const { return m_QelBtn2IconIndex; }
    void SetQelBtn2IconIndex(int value) { setIndexValue(m_QelBtn2IconIndex, value); }
    int QelIconIndex() const { return m_QelIconIndex; }
    void SetQelIconIndex(int value) { setIndexValue(m_QelIconIndex, value); }
    int QelFocusedIconIndex() const { return m_QelFocusedIconIndex; }
    // A negative value has to be accepted here: TQelCaptionedFrame sets this index to -1, while
    // its QelIconIndex is 1.
    void SetQelFocusedIconIndex(int value) { setIndexValue(m_QelFocusedIconIndex, value); }
    // Gives null when no list was set and also after the list was deleted elsewhere, so callers
    // should test the result each time and not keep it.
    TImageList *QelLargeImages() const { return m_QelLargeImages; }
    // The large list decides IconSize before the small one does. With large images 24 wide and
    // small ones 16 wide the size is 24; once the large list is gone it is 16, and with neither
    // list it is 16 as the fallback.
    void SetQelLargeImages(TImageList *value) { setImagesValue(m_QelLargeImages, value); }
    TImageList *QelSmallImages() const { return m_QelSmallImages; }
    void SetQelSmallImages(TImageList *value) { setImagesValue(m_QelSmallImages, value); }
    TImageList *MouseOverImages() const { return m_MouseOverImages; }
    void SetMouseOverImages(TImageList *value) { setImagesValue(m_MouseOverImages, value); }
    TImageList *ShrinkExpandImages() const { return m_ShrinkExpandImages; }
    void SetShrinkExpandImages(TImageList *value) { setImagesValue(m_ShrinkExpandImages, value); }

    TPopupMenu *QelFilterMenu() const { return m_filterMenu; }
    // Stores a guarded pointer and nothing else: the panel does not become the menu's parent, and
    // whoever created the menu still has to delete it. Passing null removes the menu.
    void SetQelFilterMenu(TPopupMenu *menu) { m_filterMenu = menu; }
    // The section's inspector; its customisation opens from the customise icon when it implements
    // IQelInspectorCustomizing.
    QWidget *MainInspector() const { return m_mainInspector; }
    // The inspector is held through a QPointer, so it may be destroyed before the panel;
    // MainInspector then returns null instead of a dangling pointer.
    void SetMainInspector(QWidget *inspector);
    QWidget *QelInvisibleComponent() const { return m_invisibleComponent; }
    // Only the guarded pointer changes here; the control given is neither hidden nor shown by this
    // call.
    void SetQelInvisibleComponent(QWidget *control) { m_invisibleComponent = control; }

    // Read by the frame or by nothing; the panel itself does not use them.
    QString QelKey;
    // Like the other public fields in this group, it is bound to its property with MEMBER: a write
    // through the property goes straight into the field, with no setter and so no repaint.
    int SecurID = 0;
    int QelMaxHeight = 0;
    QString IniSectionName;
    QString IniFileName;
    bool QelUseStyle = false;

    // The hint of the icon under the mouse when the panel has a parent and a window; else the
    // stored hint.
    QString Hint() const;
    // Setter and getter are not a matching pair: Hint can answer with the hint of the icon under
    // the mouse, so reading the property back need not give the text stored here. Saving and
    // restoring the hint through the property could therefore store an icon's text.
    void SetHint(const QString &hint) { m_hint = hint; }
    // The hint of the icon at a point of the panel; empty where there is none.
    QString IconHintAt(const QPoint &pos) const;

    // Icon size: the width of the large images, else of the small images, else 16.
    int IconSize() const;
    // The icon rectangles in left-to-right geometry (the filter icon at the client left).
    QRect FilterIconRect() const;
    // Like the other icon rectangles, this one ignores the reading direction. Pass it through
    // forDrawing before painting with it, and do not compare it directly with a mouse position in
    // a right-to-left panel.
    QRect FullScreenIconRect() const;
    QRect MinimizeIconRect() const;
    QRect BackIconRect() const;
    QRect CustomizeIconRect() const;
    // Rectangles of the free buttons as last painted; empty before the first painting.
    QRect Btn1Rect() const { return m_btn1Rect; }
    // Unlike the icon rectangles above, which are worked out on request, this is a stored value. A
    // default QRect contains no point, so a hit test made before the first painting finds no
    // button.
    QRect Btn2Rect() const { return m_btn2Rect; }
    // Shrunk: QelShrinkExpandPanel with a height of 7.
    bool IsShrunk() const;
    // The text painted as the caption: the caption, and " (*)" with the asterisk flag.
    QString PaintedCaption() const;

    // Mirroring: swaps the left and right anchors of every child and flips the children.
    bool IsMirrored() const override { return m_mirrored; }
    void Mirror() override;

    // Handles a click at a point of the panel as a reported click does.
    void ClickAt(const QPoint &pos);
    // Takes no position, whereas finding the icon needs one, so the point has to come from
    // elsewhere; code that knows the point can call ClickAt directly.
    void Click() override;

    // The events declared with std::function hold one handler each, and assigning a second
    // replaces the first. Calling one with no handler throws std::bad_function_call, so test it
    // before raising it.
    TQelCaptionPanelStateEvent OnMinMaxIconClick;
    // The state passed is a wish, not the current state. For it to take effect the handler has to
    // call SetQelState; a handler that does nothing thereby refuses the request.
    TQelCaptionPanelStateEvent OnFullScreenIconClick;
    TNotifyEvent OnBackIconClick;
    TNotifyEvent OnQelBtn1Click;
    TNotifyEvent OnQelBtn2Click;
    TNotifyEvent OnBeforeCustomizing;
    // Tied to SetQelState and not to the icons, so a change made by code is reported too. A
    // handler that sets the same state again causes no endless loop, because an equal state raises
    // nothing.
    TQelCaptionPanelStateEvent OnStateChanged;
    // Handled is passed by reference so that the handler's answer gets back to the caller. The
    // reference is good only during the call, so a handler must answer at once and not keep it for
    // later.
    TQelPopupMenuEvent OnPopupMenu;
    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;
    // Kept for forms that shrink and expand a panel themselves; the panel never raises it.
    TQelShrinkExpandEvent OnBeforeShrinkExpand;
    // Kept for the frame; the panel never raises it.
    TQelSecurityCheckEvent OnQelSecurityCheck;

    bool MouseOver() const { return m_mouseOver; }

protected:
    void Paint(QPainter &painter) override;
    // Qt delivers events here before the specific handlers below. Whatever this override does not
    // deal with must go on to the base class, or mouse, focus and key handlers would no longer be
    // called. QWidget::event also uses Tab and Backtab for focus moves before keyPressEvent sees
    // them, which matters for the navigation between sections.
    bool event(QEvent *event) override;
    // Qt sends moves without a pressed button only while mouse tracking is on, so following the
    // pointer over the icons depends on that setting.
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    // A key the panel has no use for should go to the base version, which ignores the event so
    // that Qt offers it to the parent widget.
    void keyPressEvent(QKeyEvent *event) override;
    // Qt also sends this event for the keyboard's menu key, so the position need not come from a
    // mouse click.
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    bool rightToLeft() const;
    QRect mirrored(const QRect &r) const;
    // Returns the rectangle unchanged in a left-to-right panel. Apply it once, just before
    // drawing, and only to left-to-right rectangles; one that is already mirrored would be
    // mirrored again.
    QRect forDrawing(const QRect &r) const { return rightToLeft() ? mirrored(r) : r; }
    // A mouse position is in the geometry the user sees, while the icon rectangles are in
    // left-to-right geometry. In a right-to-left panel a plain QRect::contains would test the
    // wrong end of the bar.
    bool hitMirrorable(const QRect &r, const QPoint &pos) const;
    bool customizeShown() const;
    bool activeControlInside() const;
    void layoutButtons();
    // The list can be null, since the panel's lists are guarded pointers that clear themselves,
    // and an icon index can be -1, so neither argument may be taken for granted.
    void drawIcon(QPainter &painter, const TImageList *images, int index, const QRect &r) const;
    void raiseMinMax();
    void applyTabStop(bool wasTabStop);
    QWidget *firstControlOfParent() const;
    void focusNextSection(bool backwards);
    // Shared by the fourteen colour setters, so a change here affects each of them. The field must
    // be a member of this panel; the helper gets only the reference and cannot tell which colour
    // it is.
    void setColorValue(TColor &field, const TColor &value);
    // Serves the nine plain flags that have inline setters. The asterisk and inactive flags do not
    // come through here, as their setters are defined separately.
    void setFlagValue(bool &field, bool value);
    void setIndexValue(int &field, int value);
    // Takes the QPointer itself and not a raw pointer, so that the member goes on tracking the
    // list's lifetime after the assignment.
    void setImagesValue(QPointer<TImageList> &field, TImageList *value);

    TColor m_QelBackgroundPanelColor = clWindow;
    TColor m_QelFocusedPanelBackgroundColor = clWindow;
    TColor m_QelBorderPanelColor = clActiveBorder;
    TColor m_QelCaptionColor = clWindowText;
    TColor m_QelFocusedPanelCaptionColor = clWindowText;
    TColor m_QelBackgrounColor = clWindow;
    TColor m_QelFocusedBackgrounColor = clWindow;
    TColor m_QelDisabledBackgrounColor = clWindow;
    TColor m_QelDisabledFocusedBackgrounColor = clWindow;
    TColor m_QelDisabledFocusedCaptionColor = clWindowText;
    TColor m_QelFocusedCaptionColor = clWindow;
    TColor m_QelDisabledCapitonColor = clWindowText;
    TColor m_QelEnabledFrameColor = clWindowText;
    TColor m_QelTextColor = clWindowText;
    bool m_CanPanelClick = true;
    bool m_QelShowFullScreenBtn = true;
    bool m_QelShowBackBtn = false;
    bool m_QelShowFilterBtn = false;
    bool m_QelShowCustomizeBtn = false;
    bool m_QelShowBtn1 = false;
    bool m_QelShowBtn2 = false;
    bool m_QelShrinkExpandPanel = false;
    bool m_DrawTopBorderOnly = false;
    int m_QelFilterIconIndex = 0;
    int m_QelBackIconIndex = 0;
    int m_QelCustomizeIconIndex = 0;
    int m_QelMinimizeIconIndex = 0;
    int m_QelMaximizeIconIndex = 0;
    int m_QelFullScreenIconIndex = 0;
    int m_QelRestoreIconIndex = 0;
    int m_QelBtn1IconIndex = 0;
    int m_QelBtn2IconIndex = 0;
    int m_QelIconIndex = 0;
    int m_QelFocusedIconIndex = 0;
    // These lists may be shared: captioned frames take theirs from CaptionedFrameImages, so
    // several panels can point to the same list. The panel must not delete or alter them.
    QPointer<TImageList> m_QelLargeImages;
    QPointer<TImageList> m_QelSmallImages;
    QPointer<TImageList> m_MouseOverImages;
    QPointer<TImageList> m_ShrinkExpandImages;
    QPointer<TPopupMenu> m_filterMenu;
    QPointer<QWidget> m_mainInspector;
    QPointer<QWidget> m_invisibleComponent;
    QString m_hint;
    // Two flags give four combinations for three states, and this one is tested first. With both
    // set the state is pcsMinimized, with only m_fullScreen it is pcsFullScreen, and with both
    // false, as at the start, it is pcsMaximized.
    bool m_minimized = false;
    bool m_fullScreen = false;
    bool m_asterisk = false;
    bool m_inactive = false;
    bool m_mirrored = false;
    bool m_mouseOver = false;
    QRect m_btn1Rect;
    QRect m_btn2Rect;
    QPoint m_clickPos;
    // Tells a recorded point from none: a default QPoint is (0, 0), which is also a real point of
    // the panel, so m_clickPos alone could not show that nothing was recorded.
    bool m_haveClickPos = false;
};
