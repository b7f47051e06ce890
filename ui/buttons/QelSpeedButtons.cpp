/*
 * Constructors, hover tracking, action glyphs, colours and check-in rules of the flat buttons.
 * Buttons that track hovering turn on mouse tracking, start hover tracking on each move and stop
 * it in their destructor. The speed button also takes its images from its action's list and paints
 * either its own colour or the parent's background. The registered walk rules let a check-in
 * controller enable or disable the menu button and the speed button.
 */
#include "ui/buttons/QelSpeedButtons.h"

#include "core/checkin/QelCheckInControllerUnit.h"
#include "ui/controls/QelCheckInRules.h"

TQelToolbar::TQelToolbar(QWidget *parent) : TRzToolbar(parent)
{
    RegisterWithFrameController(this);
}

TQelToolbarButton::TQelToolbarButton(QWidget *parent)
    : TRzToolbarButton(parent), TQelListGlyph(TQelGlyphRebuild::WhenListAssigned)
{
    // Without mouse tracking Qt sends move events only while a button is held, so plain hovering
    // would never reach mouseMoveEvent.
    setMouseTracking(true);
}

TQelToolbarButton::~TQelToolbarButton()
{
    StopHoverTracking(this);
}

void TQelToolbarButton::mouseMoveEvent(QMouseEvent *event)
{
    StartHoverTracking(this);
    TRzToolbarButton::mouseMoveEvent(event);
}

TQelMenuToolbarButton::TQelMenuToolbarButton(QWidget *parent)
    : TRzMenuToolbarButton(parent), TQelListGlyph(TQelGlyphRebuild::Always)
{
    RegisterWithFrameController(this);
    setMouseTracking(true);
}

TQelMenuToolbarButton::~TQelMenuToolbarButton()
{
    StopHoverTracking(this);
}

void TQelMenuToolbarButton::mouseMoveEvent(QMouseEvent *event)
{
    StartHoverTracking(this);
    TRzMenuToolbarButton::mouseMoveEvent(event);
}

TQelSpeedButton::TQelSpeedButton(QWidget *parent)
    : TSpeedButton(parent), TQelListGlyph(TQelGlyphRebuild::WhenListAssigned)
{
    setMouseTracking(true);
}

TQelSpeedButton::~TQelSpeedButton()
{
    StopHoverTracking(this);
}

void TQelSpeedButton::mouseMoveEvent(QMouseEvent *event)
{
    StartHoverTracking(this);
    TSpeedButton::mouseMoveEvent(event);
}

void TQelSpeedButton::SetAction(TBasicAction *action)
{
    // The old connection goes first; otherwise the previous action's changes would still run
    // ActionChange on this button.
    QObject::disconnect(m_actionChanged);
    TSpeedButton::SetAction(action);
    // The lambda asks for the current action at each change, while the direct call below applies
    // the new action's images at once.
    if (action)
        m_actionChanged = connect(action, &TBasicAction::Changed, this, [this] { ActionChange(Action()); });
    ActionChange(action);
}

void TQelSpeedButton::ActionChange(TBasicAction *action)
{
    auto *custom = qobject_cast<TCustomAction *>(action);
    TActionList *list = custom ? custom->ActionList() : nullptr;
    // Without an action list that has images the present glyph stays, also when the action is
    // cleared.
    if (!list || !list->Images())
        return;
    // The index is cleared before the list is swapped and set last, so the old index is never
    // paired with the new list.
    SetImageIndex(-1);
    SetDisabledImages(nullptr);
    SetNumGlyphs(1);
    SetImages(list->Images());
    SetImageIndex(custom->ImageIndex());
}

void TQelSpeedButton::SetParentColor(bool value)
{
    m_parentColor = value;
    applyColor();
}

void TQelSpeedButton::SetColor(const TColor &color)
{
    m_color = color;
    // An explicit colour ends the use of the parent's. SetParentColor(true) later leaves m_color
    // alone, so switching back restores it.
    m_parentColor = false;
    applyColor();
}

void TQelSpeedButton::applyColor()
{
    if (m_parentColor) {
        setAutoFillBackground(false);
        // An empty palette drops the roles set below, and without auto-fill the parent's
        // background shows through.
        setPalette(QPalette());
        return;
    }
    QPalette p = palette();
    p.setColor(QPalette::Button, m_color.ToQColor());
    p.setColor(QPalette::Window, m_color.ToQColor());
    setPalette(p);
    setAutoFillBackground(true);
}

TQelRapidFireButton::TQelRapidFireButton(QWidget *parent) : TRzRapidFireButton(parent)
{
    setMouseTracking(true);
}

TQelRapidFireButton::~TQelRapidFireButton()
{
    StopHoverTracking(this);
}

void TQelRapidFireButton::mouseMoveEvent(QMouseEvent *event)
{
    StartHoverTracking(this);
    TRzRapidFireButton::mouseMoveEvent(event);
}

namespace
{
template <class T> bool isA(QWidget *w)
{
    return dynamic_cast<T *>(w) != nullptr;
}

// Only with DisabledOnCheckIn: enabled exactly while E holds and a write bit is granted.
template <class Button> void enableOnCheckIn(TQelCheckInController &c, QWidget *w, bool loadFlag)
{
    // The static cast relies on the isA test registered in the same rule. Without
    // DisabledOnCheckIn the enabled state is left untouched.
    auto *b = static_cast<Button *>(w);
    if (!b->DisabledOnCheckIn)
        return;
    // A false loadFlag disables the button whatever Editable says; a true one still needs the
    // write right checked next.
    bool E = loadFlag ? c.Editable() : false;
    if (!c.RightsOf(RightsBytesOf(static_cast<TQelSecureBytes8 &>(*b))).Writable)
        E = false;
    b->setEnabled(E);
}
} // namespace

void RegisterSpeedButtonCheckInRules()
{
    RegisterCheckInWalkRule({10, "TQelMenuToolbarButton", isA<TQelMenuToolbarButton>,
                             [](TQelCheckInController &c, QWidget *w, bool, bool lf) {
                                 enableOnCheckIn<TQelMenuToolbarButton>(c, w, lf);
                             }});
    RegisterCheckInWalkRule({10, "TQelSpeedButton", isA<TQelSpeedButton>,
                             [](TQelCheckInController &c, QWidget *w, bool, bool lf) {
                                 enableOnCheckIn<TQelSpeedButton>(c, w, lf);
                             }});
}
