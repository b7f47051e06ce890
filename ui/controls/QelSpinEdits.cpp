/*
 * Implements a numeric edit whose text holds the value divided by a conversion factor. Reading
 * multiplies the text by the factor and writing divides by it after optional step rounding, so the
 * key filter compares in the shown unit. Typed digits and separators pass that filter, and pasted,
 * middle-clicked or dropped text runs through it one character at a time before the edit changes.
 * Leaving the edit writes the parsed text back through the setter, which formats it again.
 */
#include "ui/controls/QelSpinEdits.h"

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <cmath>

#include "ui/buttons/QelSpeedButtons.h"

#include "platform/base/SysUtils.h"

TQelSpinButtons::TQelSpinButtons(QWidget *parent)
    : TRzSpinButtons(parent, [](QWidget *owner) { return new TQelRapidFireButton(owner); })
{
    resize(17, 17);
    setVisible(true);
}

TQelSpinEdit::TQelSpinEdit(QWidget *parent) : TRzSpinEdit(parent)
{
    AllowKeyEdit = true;
    setMouseTracking(true);
    setContextMenuPolicy(Qt::NoContextMenu); // no paste through the menu either
    SetButtons(new TQelSpinButtons(this));
    if (testAttribute(Qt::WA_WState_Created))
        RegisterWithFrameController(this);
}

TQelSpinEdit::~TQelSpinEdit()
{
    // Ends the tracking that mouseMoveEvent starts for this widget, before the object goes away.
    StopHoverTracking(this);
}

void TQelSpinEdit::SetConvertBy(double factor)
{
    // Read before the factor changes, because GetValue multiplies the text by the current factor.
    const double keep = Value();
    // SetValueVirtual divides by the factor, so it is kept away from zero.
    if (std::fabs(factor) < 0.001)
        factor = 0.001;
    m_convertBy = factor;
    if (Reading)
        SetValue(keep);
}

QString TQelSpinEdit::GetValueText() const
{
    return text();
}

void TQelSpinEdit::SetValueText(const QString &value)
{
    if (value != text())
        setText(value);
}

double TQelSpinEdit::GetValue() const
{
    const QString t = GetValueText();
    if (IsIncompleteNumber(t))
        return 0;
    return StrToFloat(t, FormatSettings) * m_convertBy;
}

bool TQelSpinEdit::IsIncompleteNumber(const QString &text) const
{
    const QString sep(FormatSettings.DecimalSeparator);
    return text.isEmpty() || text == sep || text == QLatin1String("-") || text == u'-' + sep;
}

void TQelSpinEdit::SetValueVirtual(double x)
{
    if (IntegersOnly) {
        // Halves go to the even neighbour in the default rounding mode, 2.5 to 2; RoundAt has no
        // effect in this branch.
        SetValueText(QString::number(qint64(std::nearbyint(CheckValue(x / m_convertBy)))));
        return;
    }
    if (RoundAt > 0) {
        // The small allowance keeps a value that is a whole multiple from being pushed up by float noise.
        const double scaled = x * 100 / m_convertBy;
        if (std::fabs(scaled) < 9e15) {
            qint64 h = qint64(std::trunc(scaled + (scaled >= 0 ? 1e-7 : -1e-7)));
            // With RoundAt 25 and a factor of 1, 1.10 gives h = 110 and remainder 10, so h becomes
            // (4 + 1) * 25 = 125 and x becomes 1.25.
            if (h % RoundAt > 0) {
                h = (h / RoundAt + 1) * RoundAt;
                x = double(h) / 100 * m_convertBy;
            }
        }
    }
    SetValueText(FloatToStrF(CheckValue(x / m_convertBy), ffFixed, 18, Decimals, FormatSettings));
}

bool TQelSpinEdit::FilterAccepts(QChar key) const
{
    const int selLength = int(selectedText().size());
    const int start = hasSelectedText() ? selectionStart() : cursorPosition();
    return filterAccepts(GetValueText(), start, selLength, key);
}

bool TQelSpinEdit::filterAccepts(const QString &t, int start, int selLength, QChar key) const
{
    const QChar sep = FormatSettings.DecimalSeparator;
    // The key replaces the selection, so selected characters do not count: with MaxLength 3, "123"
    // is full, but passes this test when one character is selected.
    if (MaxLength() > 0 && t.size() == selLength + MaxLength())
        return false;
    if (key == sep && t.contains(sep))
        return false;
    QString candidate = t;
    candidate.replace(start, selLength, key);
    if (!IsIncompleteNumber(candidate) && StrToFloat(candidate, FormatSettings) > Max)
        return false;
    const qsizetype at = candidate.indexOf(sep);
    // With "." as separator the list reads ".00.25.50.75", and the fraction typed so far must
    // occur in it: ".2" and ".25" do, ".3" and ".255" do not. A separator at the end passes
    // unchecked.
    if (at >= 0 && at + 1 < candidate.size()) {
        QString quarters;
        for (const char *q : {"00", "25", "50", "75"})
            quarters += sep + QLatin1String(q);
        if (!quarters.contains(candidate.mid(at)))
            return false;
    }
    return true;
}

void TQelSpinEdit::KeyPress(QChar &key)
{
    if (key == u'\r' && !TabOnEnter) {
        if (OnKeyPress)
            OnKeyPress(this, key);
        key = QChar();
        return;
    }
    if (key == u'+' || (key == u'-' && Min >= 0)) {
        key = QChar();
        return;
    }
    if ((key.isDigit() || key == FormatSettings.DecimalSeparator) && !FilterAccepts(key)) {
        key = QChar();
        return;
    }
    TRzSpinEdit::KeyPress(key);
}

bool TQelSpinEdit::typeInto(QString &t, int &start, int &selLength, QChar key) const
{
    const QChar sep = FormatSettings.DecimalSeparator;
    if (!AllowKeyEdit || isReadOnly())
        return false;
    if (key == u'-') {
        if (Min >= 0)
            return false;
    } else if (key == sep) {
        if (IntegersOnly || !filterAccepts(t, start, selLength, key))
            return false;
    } else if (!key.isDigit() || !filterAccepts(t, start, selLength, key)) {
        return false;
    }
    t.replace(start, selLength, key);
    ++start;
    selLength = 0;
    return true;
}

bool TQelSpinEdit::InsertFiltered(const QString &inserted)
{
    // The characters are tried on copies of the text, caret and selection, so a refusal half way
    // leaves the edit as it was. The first character taken replaces the selection; the rest are
    // inserted behind it.
    QString t = GetValueText();
    int selLength = int(selectedText().size());
    int start = hasSelectedText() ? selectionStart() : cursorPosition();
    try {
        for (QChar key : inserted.trimmed())
            if (!typeInto(t, start, selLength, key))
                return false;
        // typeInto does not check where a minus sign stands, so a result such as "5-" is caught
        // only here; a digit after it makes StrToFloat raise inside the filter, hence the catch.
        double value = 0;
        if (!IsIncompleteNumber(t) && !TryStrToFloat(t, value, FormatSettings))
            return false;
    } catch (const EConvertError &) {
        return false;
    }
    setText(t);
    setCursorPosition(start);
    return true;
}

void TQelSpinEdit::DoExit()
{
    const QString t = GetValueText();
    // Min and the text are in the shown unit, so the result is multiplied back before SetValue:
    // with a factor of 0.5, "3" is written as 1.5 and shown as 3 again.
    const double x = IsIncompleteNumber(t) ? Min : StrToFloat(t, FormatSettings);
    SetValue(x * m_convertBy);
    TRzSpinEdit::DoExit();
}

void TQelSpinEdit::IncValue(double amount)
{
    // The amount is given in the shown unit: with a factor of 0.5, a step of 1 is passed on as
    // 0.5.
    TRzSpinEdit::IncValue(amount * m_convertBy);
    selectAll();
}

void TQelSpinEdit::DecValue(double amount)
{
    TRzSpinEdit::DecValue(amount * m_convertBy);
    selectAll();
}

void TQelSpinEdit::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Paste)) {
        InsertFiltered(QApplication::clipboard()->text());
        event->accept();
        return;
    }
    TRzSpinEdit::keyPressEvent(event);
}

void TQelSpinEdit::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::MiddleButton) { // the selection paste of X11
        if (QApplication::clipboard()->supportsSelection()) {
            setCursorPosition(cursorPositionAt(event->position().toPoint()));
            InsertFiltered(QApplication::clipboard()->text(QClipboard::Selection));
        }
        event->accept();
        return;
    }
    TRzSpinEdit::mouseReleaseEvent(event);
}

void TQelSpinEdit::dropEvent(QDropEvent *event)
{
    if (event->mimeData()->hasText() && event->source() != this) {
        setCursorPosition(cursorPositionAt(event->position().toPoint()));
        if (InsertFiltered(event->mimeData()->text())) {
            event->setDropAction(Qt::CopyAction);
            event->accept();
            return;
        }
    }
    event->ignore();
}

void TQelSpinEdit::mouseMoveEvent(QMouseEvent *event)
{
    StartHoverTracking(this);
    TRzSpinEdit::mouseMoveEvent(event);
}

void TQelSpinEdit::SetFrameSettings(const TFrameSettings &settings)
{
    m_frame = settings;
    SetFrameFlat(settings.FrameFlat);
}
