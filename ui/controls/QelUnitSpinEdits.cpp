/*
 * Implements a spin edit whose number carries a unit fraction, such as hours per day, shown in two
 * small child edits around a slash. The child edits never take typed text themselves: their keys
 * go to the owner, which asks m_state for the change and passes the answer to afterUnitChange,
 * where letters, limit, increment and notifications are brought in line. The active part kept in
 * m_state (0 number, 1 numerator, 2 denominator) decides what the spin buttons step and where
 * focus returns, so it has to be set before focus is moved. A single-unit variant closes the file.
 */
#include "ui/controls/QelUnitSpinEdits.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <cmath>

#include "core/QelNumberTexts.h"

namespace
{
bool usable(const QWidget *w)
{
    // Tests isHidden rather than isVisible, so a unit edit counts as usable even while the window
    // around it is not shown yet.
    return w && !w->isHidden() && w->isEnabled();
}

// Moves the focus to the next (or previous) control of the tab chain outside the owner.
void focusOutside(QWidget *owner, bool next)
{
    // Qt's focus chain is a ring that also contains the owner's own child edits. Those are
    // skipped, otherwise Tab would land inside the control again; coming back round to the owner
    // ends the search with the focus left where it was.
    QWidget *w = next ? owner->nextInFocusChain() : owner->previousInFocusChain();
    while (w && w != owner) {
        if (!owner->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isVisible() &&
            w->isEnabled()) {
            w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return;
        }
        w = next ? w->nextInFocusChain() : w->previousInFocusChain();
    }
}
} // namespace

// ---------------------------------------------------------------- TUnitEdit

TUnitEdit::TUnitEdit(TUnitSpinEdit *owner, int unitKind)
    : QLineEdit(owner), m_owner(owner), m_unitKind(unitKind)
{
    setFrame(false);
    setContextMenuPolicy(Qt::NoContextMenu);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void TUnitEdit::StepUp()
{
    m_owner->StepUnit(m_unitKind, true);
}

void TUnitEdit::StepDown()
{
    m_owner->StepUnit(m_unitKind, false);
}

void TUnitEdit::keyPress(QChar key)
{
    if (OnKeyPress)
        OnKeyPress(this, key);
}

void TUnitEdit::keyPressEvent(QKeyEvent *event)
{
    // Accepted up front so that keys with no use here do not travel on to the parent spin edit,
    // which would treat them as input for the number.
    event->accept();
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_PageUp:
        StepUp();
        return;
    case Qt::Key_Down:
    case Qt::Key_PageDown:
        StepDown();
        return;
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
        // Swallowed, so that the field cannot be emptied of its unit letter.
        return;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        m_owner->TabFrom(m_unitKind,
                         event->key() == Qt::Key_Backtab || (event->modifiers() & Qt::ShiftModifier));
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (m_owner->UnitEditEnterEnabled) {
            keyPress(u'\r');
            QLineEdit::keyPressEvent(event);
        } else if (m_owner->TabOnEnter) {
            // Posted rather than handled at once, so this key press finishes first. The Tab then
            // comes in through event() and reaches TabFrom without a shift modifier, which moves
            // the focus forward.
            QCoreApplication::postEvent(this, new QKeyEvent(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier));
        } else {
            keyPress(u'\r');
        }
        return;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
        QLineEdit::keyPressEvent(event);
        return;
    default:
        break;
    }
    if (event->matches(QKeySequence::Copy) || event->matches(QKeySequence::SelectAll)) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    // The character is offered as a unit letter and not inserted; the field's text changes only
    // when afterUnitChange writes the letters back. The handler is told afterwards with a null
    // character, because the key has been used up.
    const QString typed = event->text();
    if (typed.size() == 1 && typed[0].isPrint()) {
        if (m_unitKind == 1)
            m_owner->SetUnitFromKey(1, typed);
        else
            m_owner->SetUnitFromKey(2, typed);
        keyPress(QChar());
    }
}

bool TUnitEdit::event(QEvent *event)
{
    // Tab reaches keyPressEvent instead of the widget's own focus chain.
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            keyPressEvent(key);
            return true;
        }
    }
    return QLineEdit::event(event);
}

void TUnitEdit::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    if (m_onEntered)
        m_onEntered(this);
    selectAll();
}

// ---------------------------------------------------------------- TUnitSpinEdit

TUnitSpinEdit::TUnitSpinEdit(QWidget *parent)
    : TQelSpinEdit(parent), m_numeratorEdit(new TUnitEdit(this, 1)),
      m_denominatorEdit(new TUnitEdit(this, 2)), m_slash(new QLabel(QStringLiteral("/"), this))
{
    resize(80, height());
    QFont f = font();
    f.setFamily(TGUISettings::FontName);
    setFont(f);
    for (TUnitEdit *e : {m_numeratorEdit, m_denominatorEdit}) {
        e->SetOnEntered([this](TUnitEdit *edit) { UnitEditEntered(edit); });
        e->setObjectName(e == m_numeratorEdit ? QStringLiteral("NumeratorEdit")
                                              : QStringLiteral("DenominatorEdit"));
    }
    m_numeratorEdit->setText(TTimeLetter::Hour);
    m_numeratorEdit->SetAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_denominatorEdit->setText(TTimeLetter::Day);
    m_denominatorEdit->SetAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_slash->setObjectName(QStringLiteral("SlashText"));
    m_slash->setAlignment(Qt::AlignCenter);
    SetNumeratorUnit(TTimeLetter::Hour);
    SetValueText(QStringLiteral("0"));
    LastValue = 0;
    TabOnEnter = true;
    ApplyUnitLimit();
    // Both buttons act on the active part, through the overridden IncValue and DecValue: the
    // number changes by Increment, while a unit moves one step and ignores the amount.
    if (Buttons()) {
        Buttons()->OnUpLeftClick = [this](QObject *) {
            ActivateField(m_state.ActivePart);
            IncValue(Increment);
        };
        Buttons()->OnDownRightClick = [this](QObject *) { DecValue(Increment); };
    }
    layoutUnits();
}

void TUnitSpinEdit::afterUnitChange(TUnitSpinState::TResult result, bool numerator)
{
    // A refused letter leaves everything as it is. Other results refresh the letters, the limit
    // and the increment, but only a real change outside of form reading goes on to the number
    // format and the handlers. OnUnitChange takes precedence; OnChange is called only when it is
    // not set.
    if (result == TUnitSpinState::Refused)
        return;
    m_numeratorEdit->setText(m_state.NumeratorLetter());
    m_denominatorEdit->setText(m_state.DenominatorLetter());
    ApplyUnitLimit();
    UpdateIncrement();
    if (result != TUnitSpinState::Changed || Reading)
        return;
    if (numerator) {
        IntegersOnly = !m_state.FractionalNumerator();
        Decimals = IntegersOnly ? 0 : 2;
    }
    if (OnUnitChange)
        OnUnitChange(this);
    else if (OnChange)
        OnChange(this);
}

void TUnitSpinEdit::SetNumeratorUnit(const QString &letter)
{
    afterUnitChange(m_state.SetNumeratorUnit(letter), true);
}

void TUnitSpinEdit::SetDenominatorUnit(const QString &letter)
{
    afterUnitChange(m_state.SetDenominatorUnit(letter), false);
}

void TUnitSpinEdit::SetUnitFromKey(int part, const QString &letter)
{
    if (isReadOnly())
        return;
    if (part == 2)
        SetDenominatorUnit(letter);
    else
        SetNumeratorUnit(letter);
}

void TUnitSpinEdit::SetCurrentState(TUnit2States state)
{
    // The two units are set one after the other, so a state that differs in both can notify twice,
    // the first time with the old denominator still in place.
    const auto [num, den] = TUnitSpinState::LettersOf(state);
    SetNumeratorUnit(num);
    SetDenominatorUnit(den);
}

void TUnitSpinEdit::StepUnit(int part, bool up)
{
    if (isReadOnly())
        return;
    afterUnitChange(up ? m_state.StepUp(part) : m_state.StepDown(part), part != 2);
    ActivateField(part);
}

int TUnitSpinEdit::UnitLimit() const
{
    // Works on a copy because the method is const and the visibility of the numerator matters only
    // for this calculation. isHidden gives the right answer before the window is shown, too.
    TUnitSpinState state = m_state;
    state.NumeratorShown = !m_numeratorEdit->isHidden();
    return state.UnitLimit();
}

void TUnitSpinEdit::ApplyUnitLimit()
{
    const int limit = UnitLimit();
    // -1 means the units impose no limit, and Max keeps its earlier value. Otherwise Max and the
    // text are both in the shown unit, so they are compared without the conversion factor: with a
    // limit of 24, "30" becomes "24".
    if (limit == -1)
        return;
    Max = limit;
    const QString t = GetValueText();
    double v = 0;
    // A text that is no number is left for the exit rule to correct.
    if (!t.trimmed().isEmpty() && TryStrToFloat(t, v, FormatSettings) && v > limit)
        SetValueText(QString::number(limit));
}

void TUnitSpinEdit::SetSingleUnit(bool on)
{
    if (on == m_state.SingleUnit)
        return;
    m_state.SingleUnit = on;
    m_denominatorEdit->setVisible(!on);
    m_slash->setVisible(!on);
    layoutUnits();
}

void TUnitSpinEdit::ActivateField(int part)
{
    // Recorded before any focus change, because focusInEvent reads it: with a unit still active,
    // focusing the number would send the focus straight back to that unit's edit. It is also
    // recorded while the control is hidden or disabled, when no focus is moved.
    m_state.ActivePart = part;
    if (isHidden() || !isEnabled())
        return;
    if (part == 1 || part == 2) {
        TUnitEdit *edit = part == 1 ? m_numeratorEdit : m_denominatorEdit;
        edit->setFocus(Qt::OtherFocusReason);
        edit->selectAll();
        return;
    }
    if (!hasFocus())
        setFocus(Qt::OtherFocusReason);
    if (!hasSelectedText())
        selectAll();
}

int TUnitSpinEdit::FocusedPart() const
{
    if (m_numeratorEdit->hasFocus())
        return 2;
    if (m_denominatorEdit->hasFocus())
        return 0;
    return 4;
}

void TUnitSpinEdit::UnitEditEntered(TUnitEdit *edit)
{
    m_state.ActivePart = edit == m_numeratorEdit ? 1 : 2;
}

void TUnitSpinEdit::TabFrom(int part, bool backwards)
{
    // Forward order is number, numerator, denominator, then the next control outside; backward is
    // the reverse. Unit edits that are hidden or disabled are passed over, so with a single unit
    // Tab leaves from the numerator.
    if (part == 0) {
        if (backwards)
            focusOutside(this, false);
        else if (usable(m_numeratorEdit))
            ActivateField(1);
        else if (usable(m_denominatorEdit))
            ActivateField(2);
        else
            focusOutside(this, true);
    } else if (part == 1) {
        if (backwards) {
            m_state.ActivePart = 0;
            setFocus(Qt::BacktabFocusReason);
        } else if (usable(m_denominatorEdit)) {
            ActivateField(2);
        } else {
            focusOutside(this, true);
        }
    } else {
        if (!backwards)
            focusOutside(this, true);
        else if (usable(m_numeratorEdit))
            ActivateField(1);
        else {
            m_state.ActivePart = 0;
            setFocus(Qt::BacktabFocusReason);
        }
    }
}

void TUnitSpinEdit::Loaded()
{
    m_state.ActivePart = 0;
    // Both limits at 0 are taken as a range that was not set, so a form cannot ask for a range of
    // exactly 0 to 0.
    if (Max == 0 && Min == 0)
        Max = 999;
}

void TUnitSpinEdit::IncValue(double amount)
{
    switch (m_state.ActivePart) {
    case 1:
    case 2:
        StepUnit(m_state.ActivePart, true);
        break;
    default:
        TQelSpinEdit::IncValue(amount);
        selectAll();
    }
}

void TUnitSpinEdit::DecValue(double amount)
{
    switch (m_state.ActivePart) {
    case 1:
    case 2:
        if (!isReadOnly())
            afterUnitChange(m_state.StepDown(m_state.ActivePart), m_state.ActivePart == 1);
        break;
    default:
        TQelSpinEdit::DecValue(amount);
        FocusValueField();
    }
}

void TUnitSpinEdit::KeyPress(QChar &key)
{
    if (!AllowKeyEdit) {
        key = QChar();
        TQelSpinEdit::KeyPress(key);
        return;
    }
    // A unit letter typed in the number field changes the numerator, in either case. The key is
    // cleared even when the edit is read-only and the unit stays. The null test comes first
    // because a null character would still make a string of length one.
    if (!key.isNull() && m_state.NumeratorLetters.contains(QString(key), Qt::CaseInsensitive)) {
        SetUnitFromKey(1, QString(key));
        key = QChar();
        return;
    }
    TQelSpinEdit::KeyPress(key);
}

void TUnitSpinEdit::Change()
{
    if (Reading)
        return;
    double v = 0;
    const QString t = GetValueText();
    // Blank text goes on as 0, whereas text such as a lone "-" waits for more input.
    if (!t.trimmed().isEmpty() && !TryStrToFloat(t, v, FormatSettings))
        return; // half typed
    v *= ConvertBy();
    if (v == LastValue)
        return;
    // Stored before the handlers run, so a handler that causes another call with the same value
    // ends at the comparison above. OnValueChange replaces the inherited notification.
    LastValue = v;
    if (OnValueChange)
        OnValueChange(this);
    else
        TQelSpinEdit::Change();
}

bool TUnitSpinEdit::event(QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            TabFrom(0, key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier));
            return true;
        }
    }
    return TQelSpinEdit::event(event);
}

void TUnitSpinEdit::focusInEvent(QFocusEvent *event)
{
    TQelSpinEdit::focusInEvent(event);
    const Qt::FocusReason reason = event->reason();
    // A click on the spin buttons focuses the edit too: the active part stays.
    if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason)
        m_state.ActivePart = 0;
    else if (m_state.ActivePart == 1 || m_state.ActivePart == 2)
        ActivateField(m_state.ActivePart);
}

void TUnitSpinEdit::mousePressEvent(QMouseEvent *event)
{
    // Cleared before the focus is requested; otherwise focusInEvent would see a mouse reason with
    // an active unit and hand the focus back to the unit edit.
    m_state.ActivePart = 0;
    if (!hasFocus())
        setFocus(Qt::MouseFocusReason);
    TQelSpinEdit::mousePressEvent(event);
}

void TUnitSpinEdit::resizeEvent(QResizeEvent *event)
{
    TQelSpinEdit::resizeEvent(event);
    layoutUnits();
}

void TUnitSpinEdit::changeEvent(QEvent *event)
{
    TQelSpinEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::LayoutDirectionChange)
        layoutUnits();
}

void TUnitSpinEdit::layoutUnits()
{
    if (!m_slash)
        return;
    const QFontMetrics fm(font());
    if (height() < fm.height() + 2) {
        resize(width(), fm.height() + 2);
        return; // the resize lays it out again
    }
    // The widest of the five letters sets the width of both unit edits, so changing a unit does
    // not shift the layout.
    int w = 0;
    for (const QString &letter :
         {TTimeLetter::Hour, TTimeLetter::Day, TTimeLetter::Week, TTimeLetter::Month, TTimeLetter::Percent})
        w = qMax(w, fm.horizontalAdvance(letter) + 2);
    const int slashWidth = m_state.SingleUnit ? 0 : fm.horizontalAdvance(m_slash->text()) + 2;
    const int denominatorWidth = m_state.SingleUnit ? 0 : w;
    const int buttonWidth = Buttons() && !Buttons()->isHidden() ? Buttons()->width() : 0;
    const int top = 1;
    const int h = qMax(1, height() - 2);
    if (layoutDirection() == Qt::LeftToRight) {
        // Laid out from the button edge inwards. With width 80, buttons 17, letters 12 and slash
        // 5, the denominator starts at 80 - 17 - 12 - 1 = 50, the slash at 45 and the numerator at
        // 33.
        const int buttonLeft = width() - buttonWidth;
        const int denominatorLeft = buttonLeft - denominatorWidth - 1;
        const int slashLeft = denominatorLeft - slashWidth;
        m_denominatorEdit->setGeometry(denominatorLeft, top, denominatorWidth, h);
        m_slash->setGeometry(slashLeft, top, slashWidth, h);
        m_numeratorEdit->setGeometry(slashLeft - w, top, w, h);
    } else {
        const int buttonRight = buttonWidth;
        const int denominatorLeft = buttonRight + 1;
        const int slashLeft = denominatorLeft + denominatorWidth;
        m_denominatorEdit->setGeometry(denominatorLeft, top, denominatorWidth, h);
        m_slash->setGeometry(slashLeft, top, slashWidth, h);
        m_numeratorEdit->setGeometry(slashLeft + slashWidth, top, w, h);
    }
    // The same parts added up give the margin that keeps the number clear of the units: 12 + 12 +
    // 5 + 17 + 1 = 47, which ends the text area at 80 - 47 = 33, where the numerator begins.
    const int units = w + denominatorWidth + slashWidth + buttonWidth + 1;
    if (layoutDirection() == Qt::LeftToRight)
        setTextMargins(0, 0, units, 0);
    else
        setTextMargins(units, 0, 0, 0);
}

// ---------------------------------------------------------------- TQelDWMSpinEdit

TQelDWMSpinEdit::TQelDWMSpinEdit(QWidget *parent) : TUnitSpinEdit(parent)
{
    // Hides the slash and the denominator, which also takes the denominator out of the Tab order
    // in TabFrom.
    SetSingleUnit(true);
    // KeyPress looks in this list, so in the number field only the hour and day letters are taken
    // as units.
    m_state.NumeratorLetters = {TTimeLetter::Hour, TTimeLetter::Day};
    // Enter in the unit edit then follows TabOnEnter, which the base constructor turned on, and so
    // moves on like Tab.
    UnitEditEnterEnabled = false;
    // The base constructor applied the limit for a two-part unit, so it is worked out again now
    // that m_state has changed.
    ApplyUnitLimit();
}
