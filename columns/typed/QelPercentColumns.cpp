/*
 * Turns stored hundredths into the percent a cell shows, and an edited percent back into
 * hundredths. GetDisplayText settles folders, the hidden mark and unreadable texts before
 * FormatPercent may convert. An edit opens in SetText, which keeps both the stored text and its
 * shown form; ValidateEdit compares with that form, SetValue snaps a changed number and
 * GetEditValueText picks the result. Two inherited flags link these steps: Cancelled sends the
 * stored text back, and Typed chooses the snapping step.
 */
#include "columns/typed/QelPercentColumns.h"

#include "columns/typed/QelDecimalTexts.h"
#include "core/QelNumberTexts.h"
#include "core/checkin/QelCheckInTargets.h"
#include "platform/base/SysUtils.h"
#include "platform/edits/NumberTextCheck.h"
#include "platform/edits/TdxInplaceLineEdit.h"
#include "platform/treelistbase/TdxTreeListNode.h"

#include <QKeyEvent>
#include <QStyle>
#include <cmath>

namespace
{
constexpr int kFolder = 64; // pmeFOLDER
// Shown for a stored -1 and recognised again by its text when the cell is drawn, so both places
// must use this constant.
const QString kHidden = QStringLiteral("***");
} // namespace

QelTreelistPercentColumn::QelTreelistPercentColumn(TCustomdxTreeList *owner) : QelTreeListSpinColumn(owner)
{
    Increment = 1.0;
    ValueType = svtFloat;
    NumericSort = true;
}

void QelTreelistPercentColumn::Assign(const TdxTreeListColumn &source)
{
    QelTreeListSpinColumn::Assign(source);
    if (const auto *percent = dynamic_cast<const QelTreelistPercentColumn *>(&source)) {
        DecimalPlaces = percent->DecimalPlaces;
        KeypressIncrement = percent->KeypressIncrement;
        HideZeroPercent = percent->HideZeroPercent;
        QelShowEmptyPercent = percent->QelShowEmptyPercent;
    }
}

double QelTreelistPercentColumn::PercentFromHundredths(const QString &text)
{
    // A stored 1250 becomes 12.5; the 100 must match the one in the two reverse conversions, or an
    // edit would change the scale.
    return UnitsFromWholeText(text, 100);
}

QString QelTreelistPercentColumn::HundredthsFromPercent(double value)
{
    return WholeTextFromUnits(value, 100);
}

bool QelTreelistPercentColumn::HundredthsFromPercentText(const QString &text, QString &hundredths) const
{
    return WholeTextFromUnitsText(text, 100, hundredths, FormatSettings());
}

QString QelTreelistPercentColumn::FormatPercent(const QString &text) const
{
    // Runs before the formatting because it raises for an unreadable text, which toLongLong would
    // quietly turn into 0.
    const double value = PercentFromHundredths(text);
    if (HideZeroPercent && value == 0)
        return {};
    return DivisionText(text.toLongLong(), 100, DecimalPlaces, FormatSettings(), false);
}

void QelTreelistPercentColumn::GetDisplayText(TdxTreeListNode *node, const QString &value,
                                              QString &text) const
{
    const QString stored = value.isEmpty() && node ? node->ValueById(Id()) : value;
    const auto *data = node ? dynamic_cast<const IQelControllerNodeData *>(node->Data()) : nullptr;
    if (data && data->ControllerElementType() == kFolder) {
        bool whole = false;
        // toLongLong also returns 0 when it fails, so the flag tells a real "0" from a text such
        // as "abc", which goes on to be shown.
        if (stored.isEmpty() || (stored.toLongLong(&whole) == 0 && whole)) {
            text.clear();
            return;
        }
    }
    // Tested before the formatting, which would take -1 for a hundredth below zero.
    if (stored == QLatin1String("-1")) {
        text = kHidden;
        return;
    }
    // A text that is no whole number is shown as it stands, found without the conversion's
    // exception: a column of such texts is painted and exported cell by cell.
    bool whole = stored.isEmpty();
    if (!whole)
        stored.toLongLong(&whole);
    if (!whole) {
        text = stored;
        return;
    }
    // With HideZeroPercent a zero comes back empty and gets no sign; QelShowEmptyPercent then
    // gives "0 %" to an empty store only, not to a stored "0".
    text = FormatPercent(stored);
    if (!text.isEmpty())
        text += QStringLiteral(" %");
    else if (QelShowEmptyPercent && stored.isEmpty())
        text = QStringLiteral("0 %");
}

void QelTreelistPercentColumn::DoCustomDrawCell(QPainter &painter, const QRect &rect, TdxTreeListNode *node,
                                                bool selected, bool focused, QString &text, QColor &colour,
                                                QFont &font, QColor &fontColour, Qt::Alignment &alignment,
                                                bool &done)
{
    CustomDrawCell(&painter, rect, node, this, text, colour, font, fontColour, alignment, done);
    if (!done)
        QelTreeListSpinColumn::DoCustomDrawCell(painter, rect, node, selected, focused, text, colour, font,
                                                fontColour, alignment, done);
}

void QelTreelistPercentColumn::CustomDrawCell(QPainter *, const QRect &, TdxTreeListNode *,
                                              TdxTreeListColumn *, QString &AText, QColor &, QFont &,
                                              QColor &, Qt::Alignment &AAlignment, bool &)
{
    // Only the horizontal bits are replaced; the vertical alignment stays.
    if (AText == kHidden)
        AAlignment = (AAlignment & ~Qt::AlignHorizontal_Mask) | Qt::AlignHCenter;
}

std::unique_ptr<TdxInplaceEdit> QelTreelistPercentColumn::CreateInplaceEdit(QWidget *parent)
{
    auto editor = std::make_unique<QelInplaceTreelistPercentEdit>(parent, *this);
    SetupEditor(*editor);
    return editor;
}

// ---------------------------------------------------------------- editor

QelInplaceTreelistPercentEdit::QelInplaceTreelistPercentEdit(QWidget *parent,
                                                             QelTreelistPercentColumn &column)
    : QelInplaceUnitSpinEdit(parent, column.FormatSettings(), QStringLiteral("888.8")), m_column(&column)
{
}

QString QelInplaceTreelistPercentEdit::fixedText(double value) const
{
    return QelInplaceUnitSpinEdit::fixedText(value, m_column->DecimalPlaces);
}

void QelInplaceTreelistPercentEdit::SetText(const QString &text)
{
    const double percent = OpenStoredText(text, &QelTreelistPercentColumn::PercentFromHundredths);
    // Can hold fewer digits than StoredValue: 1234 with one decimal opens as 12.3.
    InitialText = fixedText(percent);
    TdxInplaceTreeListSpinEdit::SetText(InitialText);
}

bool QelInplaceTreelistPercentEdit::ValidateEdit()
{
    // The percent sign the cell shows after the number: the number it follows.
    QString unit;
    // Removing the sign first lets "12.5 %" match an InitialText of "12.5" below and count as
    // unchanged.
    if (ReadNumberText(EditText(), NumberForm(), nullptr, &unit) == QValidator::Acceptable && !unit.isEmpty())
        SetEditText(EditText().left(EditText().size() - unit.size()).trimmed());
    if (EditText().trimmed().isEmpty() || NothingTyped(EditText(), TextState(EditText())))
        SetEditText(
            InitialText); // emptied or a sign alone: the column holds no empty value, the stored one stays
    // Cancelled makes SetValue do nothing and GetEditValueText return the stored text, so a stored
    // 1234 shown as 12.3 keeps its last digit.
    if (EditText() == InitialText) {
        Cancelled = true; // the stored value goes back untouched
        return true;
    }
    return QelInplaceUnitSpinEdit::ValidateEdit();
}

void QelInplaceTreelistPercentEdit::SetValue(double x)
{
    if (Cancelled)
        return;
    // Equal limits mean no limits; otherwise the value is clamped before it is snapped.
    const double lo = GetMinValue(), hi = GetMaxValue();
    if (hi != lo)
        x = std::min(std::max(x, lo), hi);
    // Snaps the whole part and the hundredths apart. A typed 12.35 with a step of 0.1 gives f 35,
    // s 0 and l 10; the ratio 3.5 goes up to 4, so the result is 12 + 0.4 = 12.4. With a step of
    // 5, s is 5 and l is 0, so 12.7 loses its fraction and becomes 10. The tests on s and l also
    // prevent a division by zero.
    qint64 f = qint64(std::nearbyint((x - std::trunc(x)) * 100));
    const double step = Typed ? m_column->KeypressIncrement : GetIncrement();
    const qint64 s = qint64(std::trunc(step));
    const qint64 l = qint64(std::nearbyint((step - std::trunc(step)) * 100));
    double result = s >= 1 ? double((qint64(std::trunc(x)) / s) * s) : std::trunc(x);
    if (l > 0) {
        const double ratio = double(f) / double(l);
        qint64 multiple = qint64(std::trunc(ratio));
        if (ratio - std::trunc(ratio) >= 0.5)
            ++multiple;
        result += double(multiple * l) / 100.0;
    }
    // Rounds to the shown decimals: 12.25 with one decimal scales to 122.5, goes up to 123 and
    // gives 12.3.
    const double scale = std::pow(10.0, m_column->DecimalPlaces);
    const double scaledValue = result * scale;
    double rounded = std::trunc(scaledValue);
    if (scaledValue - rounded >= 0.5)
        rounded += 1;
    result = rounded / scale;
    // From here a further SetValue uses the spin increment until the user changes the text again.
    Typed = false;
    SetEditText(fixedText(result));
}

TNumberTextForm QelInplaceTreelistPercentEdit::NumberForm() const
{
    TNumberTextForm form = QelInplaceUnitSpinEdit::NumberForm();
    form.MaxDecimals = std::max(m_column->DecimalPlaces, 0); // what is typed is what is kept
    form.Units = {TTimeLetter::Percent};
    return form;
}

QString QelInplaceTreelistPercentEdit::GetEditValueText() const
{
    if (Cancelled)
        return StoredValue;
    const QString text = EditText();
    QString hundredths;
    if (text.isEmpty() || !m_column->HundredthsFromPercentText(text, hundredths))
        return StoredValue;
    return hundredths;
}

bool QelTreelistPercentColumn::ServerToCell(const TQelCellValueContext &context, QString &value)
{
    // The hook changes value in place, so the shared handling receives what the hook left in it.
    if (OverridePercentValue)
        OverridePercentValue(this, context.Row, value);
    return IQelColumnValues::ServerToCell(context, value);
}

void QelTreelistPercentColumn::FilterTexts(TdxTreeListNode *node, const QString &stored, QString &text,
                                           QString &value) const
{
    // An empty text is left alone when zeros are shown; in the other cases text becomes what the
    // cell shows, "12.5 %" for a stored 1250, and value follows it.
    if (!text.isEmpty() || HideZeroPercent) {
        GetDisplayText(node, stored, text);
        if (HideZeroPercent && text.trimmed() == QLatin1String("%"))
            text.clear();
    }
    value = text;
}
