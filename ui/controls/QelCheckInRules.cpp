/*
 * Supplies the rules, one set per control class, by which a check-in controller walks, enables,
 * loads and hooks the widgets of a form. RegisterControlCheckInRules enters them in four tables,
 * each row holding an order number, a class name, a type test and a function. Most load rules
 * first run the control's enable rule, whose result says whether the value may be shown, and then
 * read column text from the controller. Hook rules hang a slot object on the control that, on
 * leaving it or on a signal, records the value through UpdateField under Guard. Rich text is
 * instead read and written through broker calls. The rules share the controller's Editable,
 * EnableActive and ControlColor, so the order in which they run matters.
 */
#include "ui/controls/QelCheckInRules.h"

#include <QApplication>
#include <QEvent>
#include <QLocale>
#include <QScopeGuard>
#include <cmath>

#include "broker/include/CoQelBroker.h"
#include "core/QelBusyCursor.h"
#include "core/QelElementUtils.h"
#include "core/QelNumberTexts.h"
#include "platform/base/Clock.h"
#include "platform/base/SysUtils.h"
#include "platform/window/MessageBoxCodes.h"
#include "platform/window/Translation.h"
#include "ui/buttons/QelButtons.h"
#include "ui/buttons/QelMenus.h"
#include "ui/buttons/QelSpeedButtons.h"
#include "ui/buttons/QelToolbars.h"
#include "ui/controls/QelComboBoxes.h"
#include "ui/controls/QelDataFieldComboBox.h"
#include "ui/controls/QelEdits.h"
#include "ui/controls/QelNumericEdit.h"
#include "ui/controls/QelPickers.h"
#include "ui/controls/QelRichEdit.h"
#include "ui/controls/QelSmallControls.h"
#include "ui/controls/QelSpinEdits.h"
#include "ui/controls/QelUnitSpinEdits.h"
#include "ui/dialogs/QVNDialogs.h"
#include "ui/panels/QelCaptionPanel.h"
#include "ui/panels/QelCaptionedFrameUnit.h"
#include "ui/panels/QelPageControls.h"
#include "ui/panels/QelPanels.h"

// ---------------------------------------------------------------- hook slot

TQelControllerHookSlot::TQelControllerHookSlot(QWidget *control, TTrigger trigger,
                                               std::function<void()> handler)
    : QObject(control), m_handler(std::move(handler))
{
    // The base constructor has already made this object a child of the control, so Of can find it
    // too. An older slot stands earlier in the child list and is found first. Deleting it drops
    // its connections and event filters, so hooking a control twice does not record its value
    // twice.
    if (TQelControllerHookSlot *old = Of(control); old && old != this)
        delete old;
    setObjectName(QStringLiteral("QelControllerHook"));
    // Kept for eventFilter: while a widget is being destroyed, metaObject() reports the base class
    // whose destructor is running, so a difference from this pointer shows that the control is
    // going away.
    m_controlClass = control->metaObject();
    if (trigger == OnExit) {
        // Parts of a control that take the focus (the unit letters of a unit spin edit) leave it
        // only when the focus goes outside the whole control.
        control->installEventFilter(this);
        // Only parts that exist now are watched; a focusable child added later needs the control
        // to be hooked again.
        for (QWidget *part : control->findChildren<QWidget *>())
            if (part->focusPolicy() != Qt::NoFocus)
                part->installEventFilter(this);
    }
}

TQelControllerHookSlot *TQelControllerHookSlot::Of(const QWidget *control)
{
    // Looks at direct children only and returns the first slot, which is the only one because the
    // constructor removes its predecessor.
    for (QObject *child : control->children())
        if (auto *slot = qobject_cast<TQelControllerHookSlot *>(child))
            return slot;
    return nullptr;
}

void TQelControllerHookSlot::Run()
{
    // hookRich makes a slot with an empty handler, for which this does nothing.
    if (m_handler)
        m_handler();
}

// Turns a raw focus-out into "the user has left the whole control". The event is delivered by hand
// first, so the original must be swallowed with true afterwards or the control would handle it
// twice.
bool TQelControllerHookSlot::eventFilter(QObject *watched, QEvent *event)
{
    // The control's own exit handling (re-formatting, rounding) runs first, then the handler.
    if (event->type() == QEvent::FocusOut && !m_inside) {
        auto *hooked = qobject_cast<QWidget *>(parent());
        if (hooked && hooked->metaObject() != m_controlClass)
            return false; // the focus leaves a control being destroyed
        m_inside = true;
        // sendEvent comes back through this same filter; with m_inside set the nested call returns
        // false and the event reaches the watched widget.
        QCoreApplication::sendEvent(watched, event);
        m_inside = false;
        auto *control = qobject_cast<QWidget *>(parent());
        QWidget *now = QApplication::focusWidget();
        // Focus that moved from the number to the unit letters of the same control is no exit, so
        // the handler waits. If no widget of the application has the focus, now is null and the
        // handler does run.
        if (control && now && (now == control || control->isAncestorOf(now)))
            return true;
        Run();
        return true;
    }
    return false;
}

// ---------------------------------------------------------------- helpers

TQelRightsBytes RightsBytesOf(const TQelSecureBytes8 &b)
{
    // Read and write bytes are interleaved in the source: 1, 2 and 5 govern reading, 3, 4, 6, 7
    // and 8 writing. ExtraWrite is left at its default here.
    TQelRightsBytes r;
    r.Read1 = b.SecureReadByte1;
    r.Read2 = b.SecureReadByte2;
    r.Read5 = b.SecureReadByte5;
    r.Write3 = b.SecureWriteByte3;
    r.Write4 = b.SecureWriteByte4;
    r.Write6 = b.SecureWriteByte6;
    r.Write7 = b.SecureWriteByte7;
    r.Write8 = b.SecureWriteByte8;
    return r;
}

TQelRightsBytes RightsBytesOf(const TQelSecureBytes18 &b)
{
    // The cast selects the eight-byte overload; without it this function would call itself without
    // end.
    TQelRightsBytes r = RightsBytesOf(static_cast<const TQelSecureBytes8 &>(b));
    // Each extra byte travels with its number, so the receiver can tell which of 14 to 18 it has.
    r.ExtraWrite = {{14, b.SecureWriteByte14},
                    {15, b.SecureWriteByte15},
                    {16, b.SecureWriteByte16},
                    {17, b.SecureWriteByte17},
                    {18, b.SecureWriteByte18}};
    return r;
}

QString ServerNumberText(double value)
{
    // QString::number ignores the user's locale, so the decimal sign is a point. Fifteen
    // significant digits hide binary rounding noise: 0.1 + 0.2 is sent as "0.3". From 1e15 upward
    // the text takes exponent form, "1e+15".
    return QString::number(value, 'g', 15);
}

// The reverse of ServerNumberText, again independent of the user's locale. Empty or blank text
// counts as 0; other text that is not a number throws EConvertError instead of turning silently
// into 0.
double ServerNumberValue(const QString &text)
{
    if (text.trimmed().isEmpty())
        return 0;
    bool ok = false;
    const double v = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
    return v;
}

void SetControlColor(QWidget *control, const QColor &color)
{
    // Rich edits take their background through their own SetColor; for the rest it is the
    // palette's Base role, the one Qt's input fields paint behind their text.
    if (auto *rich = dynamic_cast<TRzRichEdit *>(control)) {
        rich->SetColor(color);
        return;
    }
    QPalette p = control->palette();
    p.setColor(QPalette::Base, color);
    control->setPalette(p);
}

QColor ControlBackColor(const QWidget *control)
{
    return control->palette().color(QPalette::Base);
}

namespace
{
using Ctrl = TQelCheckInController;

// Also true for classes derived from T, so a row for a derived class has to come before the row of
// its base.
template <class T> bool isA(QWidget *w)
{
    return dynamic_cast<T *>(w) != nullptr;
}

// Step 1 of the full rule: locked while the element is open, in the editable colour.
void Doco(Ctrl &c, bool disabledOnCheckOut, bool &E)
{
    // E is changed in the caller. With the flag set and E true, the control ends up locked but
    // coloured like an editable one; with E already false, ControlColor keeps whatever it held.
    if (disabledOnCheckOut && E) {
        c.ControlColor = GetFieldColor();
        E = false;
    }
}
// Like Doco, but a control that stays editable gets the field colour as well. Only when E arrives
// false does ControlColor pass through unchanged.
void DocoPlus(Ctrl &c, bool disabledOnCheckOut, bool &E)
{
    Doco(c, disabledOnCheckOut, E);
    if (E)
        c.ControlColor = GetFieldColor();
}

void setFont(QWidget *w, const QColor &color)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Text, color);
    w->setPalette(p);
}

QString key(const QWidget *w)
{
    // A null widget, or one without keyed properties, gives an empty key.
    if (auto *k = dynamic_cast<const TQelKeyedProperties *>(w))
        return k->QelKey;
    return {};
}

void fire(const TNotifyEvent &event, QObject *sender)
{
    if (event)
        event(sender);
}

// The handler of a control: records through the controller, a server failure shown and kept.
void hook(Ctrl &c, QWidget *w, TQelControllerHookSlot::TTrigger trigger, std::function<void()> handler)
{
    // The widget owns the slot as its child. The handler is copied into it but the controller is
    // held by reference, so the controller must outlive the hooked widgets or their slots.
    auto *slot = new TQelControllerHookSlot(w, trigger, [&c, handler] { c.Guard(handler); });
    Q_UNUSED(slot);
}

QString comboValue(TQelImageComboBox *combo, bool useBoolean)
{
    // With useBoolean only index 1 means "Y"; index 0 and the unselected -1 both give "N".
    // loadCombo maps back the same way. Without it the index itself is the stored value.
    if (useBoolean)
        return combo->ItemIndex() == 1 ? QStringLiteral("Y") : QStringLiteral("N");
    return QString::number(combo->ItemIndex());
}

// ---- enable rules

bool enableEdit(Ctrl &c, QWidget *w, bool E)
{
    // The return value tells loadEdit whether it may show the column. Enabled state needs both E
    // and the write right, while the read-only state follows E alone: a readable control without
    // the write right is disabled but not read-only.
    auto *e = static_cast<TQelEdit *>(w);
    DocoPlus(c, e->DisabledOnCheckOut, E);
    const TQelControlRights r = c.RightsOf(RightsBytesOf(static_cast<TQelSecureBytes8 &>(*e)));
    if (!r.Readable)
        E = false;
    e->setEnabled(E && r.Writable);
    e->setReadOnly(!E);
    // Must come after DocoPlus, which may have replaced the controller's ControlColor.
    SetControlColor(e, c.ControlColor);
    return r.Readable;
}

bool enableDataFieldCombo(Ctrl &c, QWidget *w, bool E)
{
    auto *b = static_cast<TQelDataFieldComboBox *>(w);
    Doco(c, b->DisabledOnCheckOut, E);
    const TQelControlRights r = c.RightsOf(RightsBytesOf(static_cast<TQelSecureBytes8 &>(*b)));
    // A combo is given no read-only state here, so read right, write right and E all go into the
    // enabled state.
    b->setEnabled(r.Readable && E && r.Writable);
    SetControlColor(b, c.ControlColor);
    return r.Readable;
}

bool enableCombo(Ctrl &c, QWidget *w, bool E)
{
    auto *b = static_cast<TQelComboBox *>(w);
    Doco(c, b->DisabledOnCheckOut, E);
    const TQelControlRights r = c.RightsOf(RightsBytesOf(static_cast<TQelSecureBytes8 &>(*b)));
    // EnabledOnCheckIn wins over everything else: such a combo stays usable when the rights are
    // missing or E is false.
    b->setEnabled(b->EnabledOnCheckIn || (r.Readable && E && r.Writable));
    SetControlColor(b, c.ControlColor);
    return r.Readable;
}

bool enableRtfCombo(Ctrl &, QWidget *w, bool E)
{
    auto *b = static_cast<TQelRTFComboBox *>(w);
    // No rights are consulted for this combo, and the answer is always readable, so loadRtfCombo
    // has no unreadable case to handle.
    b->setEnabled(b->EnabledOnCheckIn || (!b->DisabledOnCheckOut && E));
    SetControlColor(b, GetFieldColor());
    return true;
}

bool enableCheckBox(Ctrl &c, QWidget *w, bool E)
{
    auto *b = static_cast<TQelCheckBox *>(w);
    const TQelControlRights r = c.RightsOf(RightsBytesOf(static_cast<TQelSecureBytes8 &>(*b)));
    // Only the write right counts here; the result stays true even when the read right is missing.
    b->setEnabled(!b->DisabledOnCheckOut && E && r.Writable);
    return true;
}

bool enableRadio(Ctrl &c, QWidget *w, bool E)
{
    auto *b = static_cast<TQelRadioButton *>(w);
    Doco(c, b->DisabledOnCheckOut, E);
    b->setEnabled(E);
    return true;
}

bool enableSpin(Ctrl &c, QWidget *w, bool E)
{
    auto *s = static_cast<TQelSpinEdit *>(w);
    Doco(c, s->DisabledOnCheckOut, E);
    const TQelControlRights r = c.RightsOf(RightsBytesOf(static_cast<TQelSecureBytes8 &>(*s)));
    // A missing read right locks the field as well, so the 0 that loadSpin shows in its place
    // cannot be edited.
    if (!r.Readable)
        E = false;
    s->setEnabled(E && r.Writable);
    // A spin edit may have no button part; where it has one, it must follow the field or the value
    // could still be stepped while the field is disabled.
    if (s->Buttons())
        s->Buttons()->setEnabled(E && r.Writable);
    s->setReadOnly(!E);
    SetControlColor(s, c.ControlColor);
    return r.Readable;
}

// The spin edit's rule; the unit letters follow the number's read-only state.
bool enableUnitSpin(Ctrl &c, QWidget *w, bool E)
{
    // enableSpin gets its own copy of E, so its final decision is not visible in this one. The
    // unit letters therefore take the state back from the control.
    const bool readable = enableSpin(c, w, E);
    auto *s = static_cast<TUnitSpinEdit *>(w);
    s->NumeratorEdit()->setReadOnly(s->isReadOnly());
    s->DenominatorEdit()->setReadOnly(s->isReadOnly());
    return readable;
}

bool enableNumeric(Ctrl &c, QWidget *w, bool E)
{
    auto *n = static_cast<TQelNumericEdit *>(w);
    DocoPlus(c, n->DisabledOnCheckOut, E);
    const TQelControlRights r = c.RightsOf(RightsBytesOf(static_cast<TQelSecureBytes8 &>(*n)));
    // The number is replaced by 0 so that it is not shown. loadNumeric does not run this rule
    // itself, so the zero stands only when enabling follows loading.
    if (!r.Readable) {
        n->SetValue(0);
        E = false;
    }
    n->setEnabled(E && r.Writable);
    n->setReadOnly(!E);
    SetControlColor(n, c.ControlColor);
    return r.Readable;
}

bool enableMemo(Ctrl &c, QWidget *w, bool E)
{
    auto *m = static_cast<TQelMemo *>(w);
    // Memos are governed by E and DisabledOnCheckOut alone; no rights bytes are read.
    Doco(c, m->DisabledOnCheckOut, E);
    m->SetReadOnly(!E);
    SetControlColor(m, c.ControlColor);
    return true;
}

void defaultRichFont(TRzRichEdit *rich)
{
    QFont f = rich->font();
    // The font is set only when the size differs, so repeated enabling does not touch the widget
    // for nothing.
    if (f.pointSize() != TGUISettings::FontSize) {
        f.setPointSize(TGUISettings::FontSize);
        rich->setFont(f);
    }
    // An empty document has no text to carry a format, so the format for the next typed characters
    // is set. A document with content keeps the formatting it was loaded with.
    if (rich->document()->isEmpty()) {
        QTextCharFormat fmt;
        fmt.setFontPointSize(TGUISettings::FontSize);
        fmt.setForeground(QColor(Qt::black));
        fmt.setFontFamilies({TGUISettings::FontName});
        fmt.setFontWeight(QFont::Normal);
        fmt.setFontItalic(false);
        rich->setCurrentCharFormat(fmt);
    }
}

bool enableRich(Ctrl &c, QWidget *w, bool E)
{
    auto *rich = static_cast<TQelRichEdit *>(w);
    Doco(c, rich->DisabledOnCheckOut, E);
    const TQelControlRights r = c.RightsOf(RightsBytesOf(static_cast<TQelSecureBytes18 &>(*rich)));
    // Tested after Doco, so the value font colour is set only when the missing write right is what
    // locks the text, not when DisabledOnCheckOut has already done so.
    if (!r.Writable && E) {
        setFont(rich, GetValueFontColor());
        E = false;
    }
    rich->SetReadOnly(!E);
    defaultRichFont(rich);
    // The colour comes from the final E, not from ControlColor. A text locked by
    // DisabledOnCheckOut therefore looks read-only, unlike an edit in the same state, which keeps
    // the field colour.
    rich->SetColor(E ? GetFieldColor() : GetReadOnlyFieldColor());
    // The write right alone is enough for the text to be shown.
    return r.Writable || r.Readable;
}

bool enablePlainRich(Ctrl &, QWidget *w, bool E)
{
    auto *rich = static_cast<TRzRichEdit *>(w);
    // Plain rich edits have no rights bytes or check-out flag; E alone decides their state.
    if (E)
        setFont(rich, GetValueFontColor());
    rich->SetReadOnly(!E);
    defaultRichFont(rich);
    rich->SetColor(E ? GetFieldColor() : GetReadOnlyFieldColor());
    return true;
}

bool enableToolbar(Ctrl &, QWidget *w, bool E)
{
    auto *t = static_cast<TQelALGRToolbar *>(w);
    // Toolbars without the flag keep whatever button state they had, whether E is true or false.
    if (t->DisabledOnCheckIn)
        t->SetToolButtonEnabled(E);
    return true;
}

bool enableMenuButton(Ctrl &c, QWidget *w, bool E)
{
    auto *b = static_cast<TQelMenuButton *>(w);
    const TQelControlRights r = c.RightsOf(RightsBytesOf(static_cast<TQelSecureBytes8 &>(*b)));
    // The DisabledOnCheckOut test is written out because a button needs only E, not the field
    // colour that Doco would also set.
    if (b->DisabledOnCheckOut || !r.Writable)
        E = false;
    b->setEnabled(E);
    return true;
}

bool enableListBox(Ctrl &c, QWidget *w, bool E)
{
    auto *b = static_cast<TQelListBox *>(w);
    // No rights are read for list boxes: E after Doco is the whole decision.
    Doco(c, b->DisabledOnCheckOut, E);
    b->setEnabled(E);
    SetControlColor(b, c.ControlColor);
    return true;
}

bool enableBitBtn(Ctrl &c, QWidget *w, bool E)
{
    auto *b = static_cast<TQelBitBtn *>(w);
    // Called for its effect on E; the button itself is not recoloured. The popup and bitmap
    // buttons below work the same way.
    Doco(c, b->DisabledOnCheckOut, E);
    b->setEnabled(E);
    return true;
}

bool enablePopupButton(Ctrl &c, QWidget *w, bool E)
{
    auto *b = static_cast<TQelPopupButton *>(w);
    Doco(c, b->DisabledOnCheckOut, E);
    b->setEnabled(E);
    return true;
}

bool enableBmpButton(Ctrl &c, QWidget *w, bool E)
{
    auto *b = static_cast<TQelBmpButton *>(w);
    Doco(c, b->DisabledOnCheckOut, E);
    b->setEnabled(E);
    return true;
}

// ---- load rules

void loadEdit(Ctrl &c, QWidget *w)
{
    auto *e = static_cast<TQelEdit *>(w);
    // The enable rule runs even for an edit without a key, which is then left with its present
    // text.
    const bool readable = c.RunEnableRule(e, c.Editable());
    if (e->QelKey.isEmpty())
        return;
    const QString text = c.ColumnText(e->QelKey);
    if (readable) {
        e->setText(text);
        // The colour is set on both branches, so an edit that showed the notice for one element
        // returns to normal when the next one is readable.
        setFont(e, GetValueFontColor());
    } else {
        e->setText(TranslateText(QStringLiteral("Insufficient security")));
        setFont(e, GetNoAccessFontColor());
    }
}

void loadCheckBox(Ctrl &c, QWidget *w)
{
    auto *b = static_cast<TQelCheckBox *>(w);
    QString value = c.ColumnText(b->QelKey);
    // A companion label overrides the box's own column: if the label's column holds text, the box
    // is ticked even when its own column says "N". An empty label column leaves the label's
    // present text alone.
    if (b->QelLabel()) {
        const QString labelText = c.ColumnText(key(b->QelLabel()));
        if (!labelText.isEmpty()) {
            value = QStringLiteral("Y");
            b->QelLabel()->setText(labelText);
        }
    }
    b->SetChecked(value == u"Y");
}

void loadRadio(Ctrl &c, QWidget *w)
{
    auto *b = static_cast<TQelRadioButton *>(w);
    b->setChecked(c.ColumnText(b->QelKey) == u"Y");
}

void loadDataFieldCombo(Ctrl &c, QWidget *w)
{
    auto *b = static_cast<TQelDataFieldComboBox *>(w);
    const bool readable = c.RunEnableRule(b, c.Editable());
    if (b->QelKey.isEmpty())
        return;
    // An empty column leaves the current selection as it is, while an unreadable one falls back to
    // the first item. loadCombo differs here: it clears the selection with -1.
    if (readable) {
        const QString text = c.ColumnText(b->QelKey);
        if (!text.isEmpty())
            b->SelectByKey(text);
    } else {
        b->SetItemIndex(0);
    }
}

void loadCombo(Ctrl &c, QWidget *w)
{
    auto *b = static_cast<TQelComboBox *>(w);
    const bool readable = c.RunEnableRule(b, c.Editable());
    if (b->QelKey.isEmpty())
        return;
    if (!readable) {
        b->SetItemIndex(-1);
        return;
    }
    const QString text = c.ColumnText(b->QelKey);
    if (text.isEmpty())
        return;
    // Boolean combos have "N" at index 0 and "Y" at index 1, and anything but "Y" counts as 0.
    // Otherwise the column holds the index itself, so "3" selects the fourth item.
    b->SetItemIndex(b->QelUseBoolean ? (text == u"Y" ? 1 : 0) : StrToInt(text));
}

void loadRtfCombo(Ctrl &c, QWidget *w)
{
    auto *b = static_cast<TQelRTFComboBox *>(w);
    c.RunEnableRule(b, c.Editable());
    if (b->QelKey.isEmpty())
        return;
    const QString text = c.ColumnText(b->QelKey);
    if (!text.isEmpty())
        b->SetItemIndex(StrToInt(text));
}

void loadNumeric(Ctrl &c, QWidget *w)
{
    auto *n = static_cast<TQelNumericEdit *>(w);
    const QString text = c.ColumnText(n->QelKey);
    // An empty column counts as 0. The enable rule is not run here, so rights play no part in this
    // step.
    n->SetValue(text.isEmpty() ? 0 : ServerNumberValue(text));
}

void loadSpin(Ctrl &c, QWidget *w)
{
    auto *s = static_cast<TQelSpinEdit *>(w);
    const bool readable = c.RunEnableRule(s, c.Editable());
    if (!s->QelKey.isEmpty()) {
        const QString text = c.ColumnText(s->QelKey);
        double v = readable && !text.isEmpty() ? ServerNumberValue(text) : 0;
        // Halves round away from zero: 2.5 loads as 3 and -2.5 as -3.
        if (s->IntegersOnly)
            v = std::round(v);
        s->SetValue(v);
    } else if (!s->UseFrameController) {
        s->SetValue(0);
    }
}

void loadMemo(Ctrl &c, QWidget *w)
{
    auto *m = static_cast<TQelMemo *>(w);
    if (!m->QelKey.isEmpty())
        m->SetText(c.ColumnText(m->QelKey));
    // The memo's enable rule is not run here; only the background is matched to the controller's
    // Editable.
    SetControlColor(m, c.Editable() ? GetFieldColor() : GetReadOnlyFieldColor());
}

// The update broker; before a host set one, the broker of the main slot.
Variant mainBrokerOf(Ctrl &c)
{
    if (!c.MainBroker().isEmptyOrNull())
        return c.MainBroker();
    return c.GetBroker(c.GetMainBrokerType());
}

const char *const kNoRightsRtf =
    "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033{\\fonttbl{\\f0\\fnil\\fcharset0 Tahoma;}}{\\colortbl "
    ";\\red128\\green128\\blue128;}\\viewkind4\\uc1\\pard\\cf1\\i\\f0\\fs18\\{Insufficient security rights "
    "to view "
    "data\\}\\cf0\\i0\\fs20\\par }";

void loadRich(Ctrl &c, QWidget *w)
{
    auto *rich = static_cast<TQelRichEdit *>(w);
    // Such a text is filled by its combo's choice. hookRtfCombo clears the flag for the length of
    // its own LoadControl call to get past this return.
    if (rich->LoadFromCombo)
        return;
    Variant b;
    // pebNONE means the text belongs to the controller's main broker. Any other type asks the
    // controller for that broker, and one is created on the spot if it has none.
    const bool viaMain = rich->QelBroker == pebNONE;
    if (!viaMain) {
        c.GetBroker(rich->QelBroker, b);
        if (b.isEmptyOrNull()) {
            b = CoQelBroker::Create();
            b.put("brokerType", int(rich->QelBroker));
        }
    } else {
        b = mainBrokerOf(c);
    }
    const bool readable = c.RunEnableRule(rich, c.Editable());
    const int savedMax = rich->MaxLength();
    // The limit is raised to 16777216 (2 to the power 24) for the load, so that a long stored text
    // is not cut by the limit meant for typing. The old limit is put back after the load.
    rich->SetMaxLength(16777216);
    QString keyName = rich->QelKey;
    bool fetch = true;
    if (!rich->QelSecondKey.isEmpty()) {
        const QString second = c.ColumnText(rich->QelSecondKey);
        const int bits = StrToInt(second.isEmpty() ? QStringLiteral("0") : second);
        // Every bit of QelSecondKeyInt must be set in the column. With a mask of 6, a column of 7
        // gives 6 and the text is fetched; a column of 4 gives 4, so nothing is fetched and the
        // text stays empty. A mask of 0 always fetches.
        fetch = (bits & rich->QelSecondKeyInt) == rich->QelSecondKeyInt;
    }
    QString text;
    if (!readable) {
        text = QString::fromLatin1(kNoRightsRtf);
    } else if (fetch) {
        const QString uid = c.Uid();
        const int table = int(rich->tableType);
        // The call depends on the source. With a second key, select is given the table type on
        // either broker. Without one, the main broker uses selectRTF, and a broker of the text's
        // own is searched with Find first.
        if (viaMain) {
            const Variant inner = b.call("getBroker");
            text = rich->QelSecondKey.isEmpty() ? inner.call("selectRTF", {uid, keyName}).toString()
                                                : inner.call("select", {table, uid, keyName}).toString();
        } else if (!rich->QelSecondKey.isEmpty()) {
            Variant r = b.call("getBroker").call("select", {table, uid, keyName});
            text = r.toString();
        } else {
            // Find is tried by uid first, and select is called only when it returns nothing. The
            // select result may be one object or an array; from an array the first entry is taken,
            // and the column is read from its child.
            Variant r = b.call("Find", {uid});
            if (!r.isEmptyOrNull()) {
                text = r.call("getColumn", {keyName}).toString();
            } else {
                r = b.call("getBroker").call("select", {uid, keyName});
                if (!r.isEmptyOrNull()) {
                    Variant first = r.isArray() ? r.at(0) : r;
                    text = first.call("getChild").call("getColumn", {keyName}).toString();
                }
            }
        }
    }
    rich->ClearLines();
    // The flag brackets the load, as it brackets SaveToRTF in saveRich, so the control can tell
    // this streaming from other use.
    rich->StreamingForController = true;
    rich->LoadFromRTF(RemoveObjSubControlWord(text).toUtf8());
    rich->StreamingForController = false;
    rich->SetMaxLength(savedMax);
    rich->setEnabled(true);
    // Loading is not an edit: with Modified cleared, saveRich returns early and does not send the
    // text just loaded back to the server.
    rich->SetModified(false);
}

void saveRich(Ctrl &c, TQelRichEdit *rich)
{
    Variant b;
    if (rich->QelBroker != pebNONE)
        c.GetBroker(rich->QelBroker, b);
    else
        b = mainBrokerOf(c);
    // Untouched and read-only texts are never sent.
    if (!rich->Modified() || rich->ReadOnly())
        return;
    const int table = int(rich->tableType);
    // Formatting without visible text counts as empty. An empty string is stored then, rather than
    // RTF that holds nothing but markup.
    if (rich->Text().trimmed().isEmpty()) {
        b.call("getBroker").call("UpdateClob", {c.Uid(), table, QString()});
        rich->SetModified(false);
        return;
    }
    rich->StreamingForController = true;
    QByteArray rtf = rich->SaveToRTF();
    rich->StreamingForController = false;
    // The limit is measured in bytes of RTF, not in visible characters, so heavy formatting
    // reaches it with much less text.
    if (rtf.size() > 32000) {
        const int answer = QVNDialogs::MessageBox(
            rich,
            TranslateText(
                QStringLiteral("RTF portlets support only a limited amount of text.\r\nPlease use document "
                               "attachment instead.\r\n\r\nDo you want to truncate the text and continue?")),
            TranslateText(QStringLiteral("Text entry too long!")), MB_YESNO | MB_ICONEXCLAMATION);
        // Any answer but Yes sends nothing and leaves Modified set, so the next save asks again.
        if (answer != IDYES)
            return;
        bool fits = false;
        {
            // The guard unlocks the window even if truncating throws. The block ends before the
            // message box below, so the window can repaint while the box is open.
            LockMainWindowUpdate(true);
            const auto unlock = qScopeGuard([] { LockMainWindowUpdate(false); });
            fits = rich->TruncateToRTFLimit(&rtf);
        }
        if (!fits) {
            // What is left cannot be cut (a journal's old text): nothing is sent, the text stays modified.
            QVNDialogs::MessageBox(
                rich,
                TranslateText(QStringLiteral("RTF portlets support only a limited amount of "
                                             "text.\r\nPlease use document attachment instead.")),
                TranslateText(QStringLiteral("Text entry too long!")), MB_OK | MB_ICONEXCLAMATION);
            return;
        }
    }
    // The last byte of the stream is always dropped, then one closing line break: "}", CR, LF and
    // one more byte become "}". The same control word filter as in loadRich is applied.
    QString text = RemoveObjSubControlWord(QString::fromUtf8(rtf.left(rtf.size() - 1)));
    if (text.endsWith(QStringLiteral("\r\n")))
        text.chop(2);
    b.call("getBroker").call("UpdateClob", {c.Uid(), table, text});
    // Reached only when the call above has returned; if it throws, the text stays modified and can
    // be saved again.
    rich->SetModified(false);
}

// ---- hooks

void hookEdit(Ctrl &c, QWidget *w)
{
    auto *e = static_cast<TQelEdit *>(w);
    // A read-only edit records nothing on exit, but its OnQelChange still fires.
    hook(c, e, TQelControllerHookSlot::OnExit, [&c, e] {
        if (!e->isReadOnly())
            c.UpdateField(e->QelKey, e->text());
        fire(e->OnQelChange, e);
    });
}

// QComboBox emits activated only when the user picks an item, not when the index is set from code,
// so the load rules do not cause a record. It also fires when the same item is picked again.
template <class Combo> void connectActivated(Ctrl &c, Combo *combo, std::function<void()> handler)
{
    auto *slot = new TQelControllerHookSlot(combo, TQelControllerHookSlot::OnSignal,
                                            [&c, handler] { c.Guard(handler); });
    QObject::connect(combo, &QComboBox::activated, slot, &TQelControllerHookSlot::Run);
}

void hookDataFieldCombo(Ctrl &c, QWidget *w)
{
    auto *b = static_cast<TQelDataFieldComboBox *>(w);
    connectActivated(c, b, [&c, b] {
        if (b->isEnabled() && b->ItemIndex() != -1)
            c.UpdateField(b->QelKey, b->GetSelectedKey());
        fire(b->OnQelChange, b);
    });
}

// A combo's choice, recorded unless the form vetoes it through OnOverrideValueChange.
template <class Combo> void recordChoice(Ctrl &c, Combo *b, const QString &value)
{
    if (!b->isEnabled())
        return;
    // Recording is the default, and the handler has to set allow to false to stop it. It is given
    // the plain index even where the recorded value would be "Y" or "N".
    bool allow = true;
    if (b->OnOverrideValueChange)
        b->OnOverrideValueChange(&c, b->QelKey, QString::number(b->ItemIndex()), allow);
    if (allow)
        c.UpdateField(b->QelKey, value);
}

void hookCombo(Ctrl &c, QWidget *w)
{
    auto *b = static_cast<TQelComboBox *>(w);
    connectActivated(c, b, [&c, b] {
        recordChoice(c, b, comboValue(b, b->QelUseBoolean));
        fire(b->OnQelChange, b);
    });
}

void hookRtfCombo(Ctrl &c, QWidget *w)
{
    auto *b = static_cast<TQelRTFComboBox *>(w);
    connectActivated(c, b, [&c, b] {
        recordChoice(c, b, QString::number(b->ItemIndex()));
        // Runs after the choice is recorded, so the text reloaded below follows the new item.
        b->ApplySelectedItem();
        if (b->QelRTF()) {
            // loadRich returns at once while LoadFromCombo is set, so the flag is lowered for this
            // one load and then restored.
            const bool fromCombo = b->QelRTF()->LoadFromCombo;
            b->QelRTF()->LoadFromCombo = false;
            c.LoadControl(b->QelRTF());
            b->QelRTF()->LoadFromCombo = fromCombo;
        }
        // The sender is the controller, not the combo as in hookCombo.
        fire(b->OnQelChange, &c);
    });
}

void hookCheckBox(Ctrl &c, QWidget *w)
{
    auto *b = static_cast<TQelCheckBox *>(w);
    auto *slot = new TQelControllerHookSlot(b, TQelControllerHookSlot::OnSignal, [&c, b] {
        c.Guard([&c, b] {
            if (b->QelLabel()) {
                QString user;
                // The login broker is asked for the name only when the box is ticked; clearing it
                // passes an empty name to the companions.
                if (b->Checked()) {
                    Variant login = CoQelBroker::Create();
                    login.put("brokerType", int(pebLOGIN));
                    user = login.call("getUserName").toString();
                }
                b->UpdateCompanions(b->Checked(), user, EncodeDateTime(Today()));
                // The date was changed from code, so the user never leaves that control and its
                // exit handler would not run. Running its slot by hand records the new date.
                if (b->QelDate())
                    if (TQelControllerHookSlot *dateSlot = TQelControllerHookSlot::Of(b->QelDate()))
                        dateSlot->Run();
                // The label's text is recorded under its own key. loadCheckBox later reads that
                // column and ticks the box when it is not empty.
                c.UpdateField(key(b->QelLabel()), b->QelLabel()->text());
            }
            if (b->isEnabled())
                c.UpdateField(b->QelKey, b->Checked() ? QStringLiteral("Y") : QStringLiteral("N"));
            fire(b->OnQelChange, &c);
        });
    });
    // QAbstractButton emits clicked for the user's action but not for setChecked, so loading a
    // value does not record it.
    QObject::connect(b, &QCheckBox::clicked, slot, &TQelControllerHookSlot::Run);
}

void hookRadio(Ctrl &c, QWidget *w)
{
    auto *b = static_cast<TQelRadioButton *>(w);
    auto *slot = new TQelControllerHookSlot(b, TQelControllerHookSlot::OnSignal, [&c, b] {
        c.Guard([&c, b] {
            // Only the button that becomes checked writes, and it writes "Y"; nothing is written
            // here for the button that loses the mark.
            if (b->isEnabled() && b->isChecked())
                c.UpdateField(b->QelKey, QStringLiteral("Y"));
        });
    });
    QObject::connect(b, &QRadioButton::clicked, slot, &TQelControllerHookSlot::Run);
}

void hookMemo(Ctrl &c, QWidget *w)
{
    auto *m = static_cast<TQelMemo *>(w);
    hook(c, m, TQelControllerHookSlot::OnExit, [&c, m] {
        if (!m->ReadOnly()) {
            QString text = m->Text();
            // A MaxLength of 0 or less means no limit; otherwise the surplus at the end is dropped
            // from the recorded text while the memo keeps it on screen.
            if (m->MaxLength() > 0)
                text = text.left(m->MaxLength());
            c.UpdateField(m->QelKey, text);
        }
        fire(m->OnQelChange, m);
    });
}

void hookRich(Ctrl &c, QWidget *w)
{
    auto *rich = static_cast<TQelRichEdit *>(w);
    // The slot has no handler because saving is started through OnControllerSave, not by leaving
    // the control. Guard wraps the save as it does for other hooks.
    new TQelControllerHookSlot(rich, TQelControllerHookSlot::OnSignal, {});
    rich->OnControllerSave = [&c, rich](QObject *) { c.Guard([&c, rich] { saveRich(c, rich); }); };
}

void hookSpin(Ctrl &c, QWidget *w)
{
    auto *s = static_cast<TQelSpinEdit *>(w);
    hook(c, s, TQelControllerHookSlot::OnExit, [&c, s] {
        // The value is sent in the server's number format, the one loadSpin reads back.
        if (!s->isReadOnly())
            c.UpdateField(s->QelKey, ServerNumberText(s->Value()));
        fire(s->OnQelChange, s);
    });
}

void hookNumeric(Ctrl &c, QWidget *w)
{
    auto *n = static_cast<TQelNumericEdit *>(w);
    // Unlike the spin edit's hook, this one fires no change event.
    hook(c, n, TQelControllerHookSlot::OnExit, [&c, n] {
        if (!n->isReadOnly())
            c.UpdateField(n->QelKey, ServerNumberText(n->Value()));
    });
}

void hookListBox(Ctrl &c, QWidget *w)
{
    auto *b = static_cast<TQelListBox *>(w);
    auto *slot = new TQelControllerHookSlot(b, TQelControllerHookSlot::OnSignal, [&c, b] {
        c.Guard([&c, b] {
            if (b->isEnabled())
                c.UpdateField(b->QelKey, b->currentItem() ? b->currentItem()->text() : QString());
        });
    });
    QObject::connect(b, &QListWidget::itemClicked, slot, &TQelControllerHookSlot::Run);
}

// ---- walk steps

void walkPageControl(Ctrl &c, QWidget *w, bool ftl, bool lf)
{
    auto *pc = static_cast<TQelPageControl *>(w);
    if (!pc->UseInCheckinController)
        return;
    if (!pc->QelCheckinController())
        pc->SetQelCheckinController(&c);
    // Has to precede the LoadChildren call, because it may change which page is active and only
    // the active page is loaded.
    if (ftl)
        pc->RestoreGlobalTab();
    if (pc->PageCount() > 0)
        c.LoadChildren(pc->ActivePage(), ftl, lf);
}

void walkRichEdit(Ctrl &c, QWidget *w, bool, bool lf)
{
    auto *rich = static_cast<TQelRichEdit *>(w);
    if (!lf) {
        // Without a load the text is still forced to read-only: Editable is lowered just for this
        // EnableControl call, then put back for the controls that follow. The colour is set last
        // because the enable rule sets one of its own.
        const bool saved = c.Editable();
        c.SetEditable(false);
        c.EnableControl(rich);
        c.SetEditable(saved);
        rich->SetColor(GetReadOnlyBackColor());
    } else if (!c.DialogMode()) {
        c.LoadControl(rich);
        c.EnableControl(rich);
    }
    c.HookControl(rich);
}

void walkPlainRichEdit(Ctrl &c, QWidget *w, bool, bool)
{
    // EnableActive is raised for this one call and restored, so the siblings walked next see the
    // controller's own setting.
    const bool saved = c.EnableActive();
    c.SetEnableActive(true);
    c.EnableControl(w);
    c.SetEnableActive(saved);
}

Variant elementBroker(Ctrl &c)
{
    // Without a uid the frame callbacks get a null broker.
    return c.Uid().isEmpty() ? Variant::null() : c.MainBroker();
}

TQelNodeData *nodeDataOf(Ctrl &c)
{
    return c.NodeData() ? c.NodeData()->AsQelNodeData() : nullptr;
}

void walkFrame(Ctrl &c, QWidget *w, bool ftl, bool lf)
{
    auto *frame = static_cast<TQelFrame *>(w);
    // The callbacks bracket the children: BeforeElementLoad first, then the children, then
    // AfterControlsLoaded and AfterElementNodeLoaded. All three are left out when the walk does
    // not load, but the children are still walked.
    if (lf)
        frame->BeforeElementLoad(c.Uid(), elementBroker(c), c.Record(), c.Editable(), nodeDataOf(c));
    c.LoadChildren(frame, ftl, lf);
    if (lf) {
        frame->AfterControlsLoaded(c.Uid(), elementBroker(c), c.Record(), c.Editable());
        frame->AfterElementNodeLoaded(c.Uid(), elementBroker(c), c.Record(), c.Editable(), nodeDataOf(c));
    }
}

void walkCaptionedFrame(Ctrl &c, QWidget *w, bool ftl, bool)
{
    auto *frame = static_cast<TQelCaptionedFrame *>(w);
    // The frame's own flag replaces the walk's load argument for everything inside it, so one form
    // can hold loaded and unloaded frames side by side.
    const bool frameLoad = frame->IsLoadedPortlet;
    if (TQelCaptionPanel *panel = frame->GetCaptionPanel())
        panel->SetInactive(!frame->PortletActive);
    frame->NodeData = nodeDataOf(c);
    // isVisibleTo asks whether the frame would show if its parent did, which works before the
    // window itself is on screen. A frame that would stay hidden gets no content while opening.
    if (c.Opening() && !frame->isVisibleTo(frame->parentWidget() ? frame->parentWidget() : frame)) {
        UpdateFrameAfterLoad(frame, false);
        return;
    }
    if (!c.Opening() && (frame->isHidden() || FrameLoadBlocked(frame)))
        return;
    // Read once, so the Before and After callbacks agree on whether the content was loaded even if
    // a callback changes the frame.
    const bool skipped = frame->IsContentLoadSkipped();
    frame->SetFrameReadOnly((frameLoad || frame->PortletActive) && !c.Editable());
    if (frameLoad && !skipped)
        frame->BeforeElementLoad(c.Uid(), elementBroker(c), c.Record(), c.Editable(), nodeDataOf(c));
    if (frameLoad && c.Opening() && !frame->KeepsStateFlag())
        frame->SetStateFlag(false);
    // Children are loaded in a locked state: Editable is false until the end of this function, so
    // the After callbacks see false too, while BeforeElementLoad above still saw the old value.
    // KeepEditState leaves it alone throughout.
    if (!frame->KeepEditState) {
        BeforeFrameLoad(frame, c.EditableAtOpen());
        c.SetEditable(false);
    }
    if (!skipped)
        c.LoadChildren(frame, ftl, frameLoad);
    UpdateFrameAfterLoad(frame, frameLoad && !skipped);
    // Stays true after this frame; it is not restored here as it is in walkPlainRichEdit.
    c.SetEnableActive(true);
    if (frameLoad)
        frame->AfterLoadState(frame->GetPortletState(), c.Editable());
    if (frameLoad && !skipped) {
        frame->AfterControlsLoaded(c.Uid(), elementBroker(c), c.Record(), c.Editable());
        frame->AfterElementNodeLoaded(c.Uid(), elementBroker(c), c.Record(), c.Editable(), nodeDataOf(c));
    }
    // Called even when the content load was skipped, unlike the two callbacks just above.
    if (frameLoad)
        frame->AfterElementLoaded(c.Uid(), elementBroker(c), c.Record(), c.Editable(), nodeDataOf(c));
    // Restores the value from the time of opening, not the one found on entry.
    if (!frame->KeepEditState)
        c.SetEditable(c.EditableAtOpen());
}

void walkDataFieldCombo(Ctrl &c, QWidget *w, bool ftl, bool lf)
{
    auto *b = static_cast<TQelDataFieldComboBox *>(w);
    // The items must be there before the value is loaded, because loadDataFieldCombo picks one of
    // them by key.
    if (!b->IgnoreController)
        b->LoadItems();
    c.WalkValueControl(b, ftl, lf);
}

void walkMenuButton(Ctrl &c, QWidget *w, bool, bool lf)
{
    // The rule is called directly, and a walk that does not load passes false, which disables the
    // button whatever its rights.
    enableMenuButton(c, w, lf ? c.Editable() : false);
}
} // namespace

void RegisterControlCheckInRules()
{
    static bool done = false;
    // A second call would enter every row again, so only the first one registers.
    if (done)
        return;
    done = true;

    RegisterCheckInWalkRule({1, "TQelPageControl", isA<TQelPageControl>, walkPageControl});
    // Must stay ahead of the TRichEdit row: a TQelRichEdit passes that test as well and would
    // otherwise lose its loading and hooking.
    RegisterCheckInWalkRule({2, "TQelRichEdit", isA<TQelRichEdit>, walkRichEdit});
    RegisterCheckInWalkRule({3, "TRichEdit", isA<TRzRichEdit>, walkPlainRichEdit});
    RegisterCheckInWalkRule({5, "TQelCaptionedFrame", isA<TQelCaptionedFrame>, walkCaptionedFrame});
    RegisterCheckInWalkRule({6, "TQelFrame", isA<TQelFrame>, walkFrame});
    RegisterCheckInWalkRule({10, "TQelMenuButton", isA<TQelMenuButton>, walkMenuButton});
    RegisterCheckInWalkRule({16, "TQelDataFieldComboBox", isA<TQelDataFieldComboBox>, walkDataFieldCombo});

    RegisterCheckInEnableRule({3, "TQelEdit", isA<TQelEdit>, enableEdit});
    RegisterCheckInEnableRule({4, "TQelDataFieldComboBox", isA<TQelDataFieldComboBox>, enableDataFieldCombo});
    RegisterCheckInEnableRule({5, "TQelComboBox", isA<TQelComboBox>, enableCombo});
    RegisterCheckInEnableRule({6, "TQelRTFComboBox", isA<TQelRTFComboBox>, enableRtfCombo});
    RegisterCheckInEnableRule({7, "TQelCheckBox", isA<TQelCheckBox>, enableCheckBox});
    RegisterCheckInEnableRule({8, "TQelRadioButton", isA<TQelRadioButton>, enableRadio});
    // The unit spin edit takes the spin edit's rows, before them (it derives from the spin edit).
    RegisterCheckInEnableRule({10, "TUnitSpinEdit", isA<TUnitSpinEdit>, enableUnitSpin});
    RegisterCheckInEnableRule({10, "TQelSpinEdit", isA<TQelSpinEdit>, enableSpin});
    RegisterCheckInEnableRule({11, "TQelNumericEdit", isA<TQelNumericEdit>, enableNumeric});
    RegisterCheckInEnableRule({14, "TQelMemo", isA<TQelMemo>, enableMemo});
    // The same dependence as in the walk table: after the plain rich edit's row, the rights bytes
    // would never be checked for a TQelRichEdit.
    RegisterCheckInEnableRule({15, "TQelRichEdit", isA<TQelRichEdit>, enableRich});
    RegisterCheckInEnableRule({16, "TRichEdit", isA<TRzRichEdit>, enablePlainRich});
    RegisterCheckInEnableRule({18, "TQelALGRToolbar", isA<TQelALGRToolbar>, enableToolbar});
    RegisterCheckInEnableRule({19, "TQelMenuButton", isA<TQelMenuButton>, enableMenuButton});
    RegisterCheckInEnableRule({20, "TQelListBox", isA<TQelListBox>, enableListBox});
    RegisterCheckInEnableRule({22, "TQelBitBtn", isA<TQelBitBtn>, enableBitBtn});
    RegisterCheckInEnableRule({23, "TQelBmpButton", isA<TQelBmpButton>, enableBmpButton});
    RegisterCheckInEnableRule({24, "TQelPopupButton", isA<TQelPopupButton>, enablePopupButton});

    RegisterCheckInLoadRule({1, "TQelEdit", isA<TQelEdit>, loadEdit});
    RegisterCheckInLoadRule({2, "TQelCheckBox", isA<TQelCheckBox>, loadCheckBox});
    RegisterCheckInLoadRule({3, "TQelRadioButton", isA<TQelRadioButton>, loadRadio});
    RegisterCheckInLoadRule({4, "TQelDataFieldComboBox", isA<TQelDataFieldComboBox>, loadDataFieldCombo});
    // The empty rule means a list box's column is not loaded, although hookListBox records a click
    // in it.
    RegisterCheckInLoadRule({5, "TQelListBox", isA<TQelListBox>, [](Ctrl &, QWidget *) {}});
    RegisterCheckInLoadRule({6, "TQelComboBox", isA<TQelComboBox>, loadCombo});
    RegisterCheckInLoadRule({7, "TQelRTFComboBox", isA<TQelRTFComboBox>, loadRtfCombo});
    RegisterCheckInLoadRule({10, "TQelNumericEdit", isA<TQelNumericEdit>, loadNumeric});
    // loadSpin serves both spin classes, since only the enable rule has to treat the unit letters
    // separately.
    RegisterCheckInLoadRule({12, "TUnitSpinEdit", isA<TUnitSpinEdit>, loadSpin});
    RegisterCheckInLoadRule({12, "TQelSpinEdit", isA<TQelSpinEdit>, loadSpin});
    RegisterCheckInLoadRule({14, "TQelMemo", isA<TQelMemo>, loadMemo});
    RegisterCheckInLoadRule({15, "TQelRichEdit", isA<TQelRichEdit>, loadRich});

    RegisterCheckInHookRule({1, "TQelEdit", isA<TQelEdit>, hookEdit});
    RegisterCheckInHookRule({2, "TQelDataFieldComboBox", isA<TQelDataFieldComboBox>, hookDataFieldCombo});
    RegisterCheckInHookRule({3, "TQelComboBox", isA<TQelComboBox>, hookCombo});
    RegisterCheckInHookRule({4, "TQelRTFComboBox", isA<TQelRTFComboBox>, hookRtfCombo});
    RegisterCheckInHookRule({5, "TQelCheckBox", isA<TQelCheckBox>, hookCheckBox});
    RegisterCheckInHookRule({6, "TQelRadioButton", isA<TQelRadioButton>, hookRadio});
    RegisterCheckInHookRule({7, "TQelMemo", isA<TQelMemo>, hookMemo});
    RegisterCheckInHookRule({8, "TQelRichEdit", isA<TQelRichEdit>, hookRich});
    // Both spin classes share hookSpin, and for the unit edit the slot's constructor also watches
    // the focusable parts inside it.
    RegisterCheckInHookRule({12, "TUnitSpinEdit", isA<TUnitSpinEdit>, hookSpin});
    RegisterCheckInHookRule({12, "TQelSpinEdit", isA<TQelSpinEdit>, hookSpin});
    RegisterCheckInHookRule({13, "TQelNumericEdit", isA<TQelNumericEdit>, hookNumeric});
    RegisterCheckInHookRule({16, "TQelListBox", isA<TQelListBox>, hookListBox});

    // Ties in order keep registration order: these follow the rows above.
    RegisterPanelCheckInRules();
    RegisterPickerCheckInRules();
    RegisterSpeedButtonCheckInRules();
}
