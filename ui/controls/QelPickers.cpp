/*
 * Gives the keyed edits their Enter and select-on-click behaviour and ties the pickers to the
 * check-in controller through rules. RegisterPickerCheckInRules adds three kinds: an enable rule
 * locks and colours a widget, a load rule may write the column's text into it, and a hook rule
 * carries the user's changes back through UpdateField. The load and hook rules of the button edit
 * share the flag g_loading, because writing its text fires the same signal as typing. The check
 * list gets no rule here.
 */
#include "ui/controls/QelPickers.h"

#include <QMouseEvent>

#include "core/QelElementUtils.h"
#include "core/checkin/QelCheckInControllerUnit.h"
#include "ui/controls/QelCheckInRules.h"

namespace
{
// Enter without TabOnEnter: OnKeyPress sees it, then it is dropped.
void keepEnter(TRzEdit *edit, QChar &key)
{
    if (edit->TabOnEnter || key != QLatin1Char('\r'))
        return;
    // The handler gets a copy, so whatever it writes into its argument cannot bring the Enter
    // back.
    QChar enter = key;
    if (edit->OnKeyPress)
        edit->OnKeyPress(edit, enter);
    key = QChar();
}
} // namespace

TQelButtonEdit::TQelButtonEdit(QWidget *parent) : TRzButtonEdit(parent)
{
    RegisterWithFrameController(this);
}

void TQelButtonEdit::KeyPress(QChar &key)
{
    keepEnter(this, key);
    if (!key.isNull())
        TRzButtonEdit::KeyPress(key);
}

void TQelButtonEdit::CMEnter()
{
    // Arms the select-all for the first left click after the focus arrives. Entering by keyboard
    // arms it too, and it stays armed until that click or until CMExit.
    m_selectOnClick = true;
    TRzButtonEdit::CMEnter();
}

void TQelButtonEdit::CMExit()
{
    m_selectOnClick = false;
    TRzButtonEdit::CMExit();
}

// The base class handles the release first, so a selection the user has just dragged is already
// visible to hasSelectedText and is kept. A release of another button returns before the flag is
// cleared, so the next left click still selects everything.
void TQelButtonEdit::mouseReleaseEvent(QMouseEvent *event)
{
    TRzButtonEdit::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton || !m_selectOnClick)
        return;
    m_selectOnClick = false;
    if (!hasSelectedText())
        selectAll();
}

TQelMaskEdit::TQelMaskEdit(QWidget *parent) : TRzMaskEdit(parent)
{
    RegisterWithFrameController(this);
}

void TQelMaskEdit::KeyPress(QChar &key)
{
    keepEnter(this, key);
    if (!key.isNull())
        TRzMaskEdit::KeyPress(key);
}

TQelCheckList::TQelCheckList(QWidget *parent) : TRzCheckList(parent)
{
    RegisterWithFrameController(this);
}

TQelFontComboBox::TQelFontComboBox(QWidget *parent) : TRzFontComboBox(parent)
{
    RegisterWithFrameController(this);
}

TQelColorComboBox::TQelColorComboBox(QWidget *parent) : TRzColorComboBox(parent)
{
    RegisterWithFrameController(this);
}

// ---------------------------------------------------------------- check-in rules

namespace
{
using Ctrl = TQelCheckInController;

// The test of each rule row. It accepts derived classes as well and is false for null; the
// static_casts in the rule bodies rely on it having passed for the widget.
template <class T> bool isA(QWidget *w)
{
    return dynamic_cast<T *>(w) != nullptr;
}

// Works on the caller's E, so it must run before E and ControlColor are applied to the widget.
// When E is already false, the colour set by the controller stays as it is.
void doco(Ctrl &c, bool disabledOnCheckOut, bool &E)
{
    if (disabledOnCheckOut && E) {
        c.ControlColor = GetFieldColor();
        E = false;
    }
}

// Set while a load rule writes a control's text, so that its change hook records nothing.
bool g_loading = false;

void loadText(Ctrl &c, TRzEdit *edit, const QString &key)
{
    // QLineEdit emits textChanged from within setText, so the flag needs to be up only for this
    // one call.
    g_loading = true;
    edit->setText(c.ColumnText(key));
    g_loading = false;
}

// Wraps the handler in Guard, so each run started by a signal goes through the controller. The
// handler is copied into the slot but the controller is held by reference, so it must outlive
// every call of the slot.
TQelControllerHookSlot *onSignal(Ctrl &c, QWidget *w, std::function<void()> handler)
{
    return new TQelControllerHookSlot(w, TQelControllerHookSlot::OnSignal,
                                      [&c, handler] { c.Guard(handler); });
}
} // namespace

void RegisterPickerCheckInRules()
{
    RegisterCheckInEnableRule({1, "TQelButtonEdit", isA<TQelButtonEdit>, [](Ctrl &c, QWidget *w, bool E) {
                                   auto *b = static_cast<TQelButtonEdit *>(w);
                                   doco(c, b->DisabledOnCheckOut, E);
                                   // A locked button edit becomes both read-only and disabled,
                                   // while the mask edit below becomes read-only alone and keeps
                                   // its enabled state.
                                   b->setReadOnly(!E);
                                   b->SetEnabled(E);
                                   SetControlColor(b, c.ControlColor);
                                   return true;
                               }});
    RegisterCheckInEnableRule(
        {12, "TQelFontComboBox", isA<TQelFontComboBox>, [](Ctrl &c, QWidget *w, bool E) {
             auto *b = static_cast<TQelFontComboBox *>(w);
             doco(c, b->DisabledOnCheckOut, E);
             // A combo box is locked by disabling it; the hook rules test isEnabled for that
             // reason.
             b->setEnabled(E);
             SetControlColor(b, c.ControlColor);
             return true;
         }});
    RegisterCheckInEnableRule(
        {13, "TQelColorComboBox", isA<TQelColorComboBox>, [](Ctrl &c, QWidget *w, bool E) {
             auto *b = static_cast<TQelColorComboBox *>(w);
             doco(c, b->DisabledOnCheckOut, E);
             b->setEnabled(E);
             b->SetCustomColor(c.ControlColor);
             return true;
         }});
    RegisterCheckInEnableRule({21, "TQelMaskEdit", isA<TQelMaskEdit>, [](Ctrl &c, QWidget *w, bool E) {
                                   auto *m = static_cast<TQelMaskEdit *>(w);
                                   doco(c, m->DisabledOnCheckOut, E);
                                   m->setReadOnly(!E);
                                   SetControlColor(m, c.ControlColor);
                                   return true;
                               }});

    RegisterCheckInLoadRule({8, "TQelMaskEdit", isA<TQelMaskEdit>, [](Ctrl &c, QWidget *w) {
                                 auto *m = static_cast<TQelMaskEdit *>(w);
                                 loadText(c, m, m->QelKey);
                             }});
    RegisterCheckInLoadRule({9, "TQelButtonEdit", isA<TQelButtonEdit>, [](Ctrl &c, QWidget *w) {
                                 auto *b = static_cast<TQelButtonEdit *>(w);
                                 loadText(c, b, b->QelKey);
                             }});
    // Both combo boxes have a load row with an empty body, so loading leaves what they show
    // unchanged.
    RegisterCheckInLoadRule({13, "TQelColorComboBox", isA<TQelColorComboBox>, [](Ctrl &, QWidget *) {}});
    RegisterCheckInLoadRule({13, "TQelFontComboBox", isA<TQelFontComboBox>, [](Ctrl &, QWidget *) {}});

    RegisterCheckInHookRule({9, "TQelButtonEdit", isA<TQelButtonEdit>, [](Ctrl &c, QWidget *w) {
                                 auto *b = static_cast<TQelButtonEdit *>(w);
                                 auto *slot = onSignal(c, b, [&c, b] {
                                     // AllowKeyEdit decides only whether the text is recorded.
                                     // OnQelChange is raised either way, after the update, so its
                                     // handler finds the field already written.
                                     if (b->AllowKeyEdit)
                                         c.UpdateField(b->QelKey, b->text());
                                     if (b->OnQelChange)
                                         b->OnQelChange(&c);
                                 });
                                 // Runs for each change of the text, not just at the end of an
                                 // edit. Testing g_loading here, before Run, keeps a load from
                                 // recording the value and also from raising OnQelChange.
                                 QObject::connect(b, &QLineEdit::textChanged, slot, [slot] {
                                     if (!g_loading)
                                         slot->Run();
                                 });
                             }});
    RegisterCheckInHookRule({11, "TQelMaskEdit", isA<TQelMaskEdit>, [](Ctrl &c, QWidget *w) {
                                 auto *m = static_cast<TQelMaskEdit *>(w);
                                 // The mask edit is recorded on leaving it, so a half-typed value
                                 // never reaches the field and g_loading is not needed. This slot
                                 // is not built by onSignal and therefore calls Guard itself.
                                 new TQelControllerHookSlot(m, TQelControllerHookSlot::OnExit, [&c, m] {
                                     c.Guard([&c, m] {
                                         if (!m->isReadOnly())
                                             c.UpdateField(m->QelKey, m->text());
                                     });
                                 });
                             }});
    RegisterCheckInHookRule({14, "TQelColorComboBox", isA<TQelColorComboBox>, [](Ctrl &c, QWidget *w) {
                                 auto *b = static_cast<TQelColorComboBox *>(w);
                                 auto *slot = onSignal(c, b, [&c, b] {
                                     if (b->isEnabled())
                                         c.UpdateField(b->QelKey, b->ColorNames().Custom);
                                 });
                                 // QComboBox emits activated for a choice by the user, not for an
                                 // index set by code, so this hook needs no loading flag.
                                 QObject::connect(b, &QComboBox::activated, slot,
                                                  &TQelControllerHookSlot::Run);
                             }});
    RegisterCheckInHookRule({15, "TQelFontComboBox", isA<TQelFontComboBox>, [](Ctrl &c, QWidget *w) {
                                 auto *b = static_cast<TQelFontComboBox *>(w);
                                 auto *slot = onSignal(c, b, [&c, b] {
                                     if (b->isEnabled())
                                         c.UpdateField(b->QelKey, b->FontName());
                                 });
                                 QObject::connect(b, &QComboBox::activated, slot,
                                                  &TQelControllerHookSlot::Run);
                             }});
}
