/*
 * Shows and edits percentages that are stored as the text of whole hundredths, so "1250" stands
 * for 12.50 %. The column formats the stored text for display and converts it in both directions.
 * Its editor opens with the percent text, snaps a new value to the step and hands hundredths back.
 * The stored text is kept beside the shown one, so a cancelled or unchanged edit returns exactly
 * what was loaded.
 */
#include "QelPercentColumns.h"

#include "QelDecimalTexts.h"
#include "QelKeyDownWatch.h"
#include "SysUtils.h"
#include "treelist/TdxInplaceLineEdit.h"
#include "treelist/TdxTreeListNode.h"

#include <QKeyEvent>
#include <QStyle>
#include <cmath>

namespace
{
constexpr int kFolder = 64; // pmeFOLDER
// Shown in place of a stored "-1"; CustomDrawCell recognises the mask by comparing the text, so
// both must use this constant.
const QString kHidden = QStringLiteral("***");
} // namespace

QelTreelistPercentColumn::TNodeElementType QelTreelistPercentColumn::NodeElementType = nullptr;

QelTreelistPercentColumn::QelTreelistPercentColumn(TCustomdxTreeList *owner) : QelTreeListSpinColumn(owner)
{
    Increment = 1.0;
    ValueType = svtFloat;
    // The cells hold text, and as text "1000" would sort before "200".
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

// "1250" gives 12.5 and an empty text 0. Anything that is not a whole number, such as "12.5",
// throws.
double QelTreelistPercentColumn::PercentFromHundredths(const QString &text)
{
    if (text.isEmpty())
        return 0;
    bool ok = false;
    const qint64 hundredths = text.toLongLong(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return double(hundredths) / 100.0;
}

QString QelTreelistPercentColumn::HundredthsFromPercent(double value)
{
    // The helper goes first because a plain product can fall just short: 0.29 * 100 is
    // 28.999999999999996 as a double, which truncates to 28.
    qint64 hundredths = 0;
    if (!TruncDecimalTimes(value, 100, hundredths))
        hundredths = qint64(std::trunc(value * 100));
    return QString::number(hundredths);
}

bool QelTreelistPercentColumn::HundredthsFromPercentText(const QString &text, QString &hundredths) const
{
    qint64 value = 0;
    if (!TruncDecimalTextTimes(text, 100, value, FormatSettings()))
        return false;
    hundredths = QString::number(value);
    return true;
}

QString QelTreelistPercentColumn::FormatPercent(const QString &text) const
{
    const double value = PercentFromHundredths(text);
    if (HideZeroPercent && value == 0)
        return {};
    // The call above has already thrown for text that is no whole number, so the conversion here
    // cannot fail unnoticed; an empty text counts as 0.
    return DivisionText(text.toLongLong(), 100, DecimalPlaces, FormatSettings(), false);
}

void QelTreelistPercentColumn::GetDisplayText(TdxTreeListNode *node, const QString &value,
                                              QString &text) const
{
    const QString stored = value.isEmpty() && node ? node->ValueById(Id()) : value;
    if (node && NodeElementType && NodeElementType(node) == kFolder) {
        bool whole = false;
        // The flag tells a real zero from text that cannot be read, which also converts to 0. A
        // folder shows a blank only for an empty or zero value.
        if (stored.isEmpty() || (stored.toLongLong(&whole) == 0 && whole)) {
            text.clear();
            return;
        }
    }
    if (stored == QLatin1String("-1")) {
        text = kHidden;
        return;
    }
    try {
        text = FormatPercent(stored);
    } catch (const EConvertError &) {
        text = stored; // shown as it stands
        return;
    }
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
    : TdxInplaceTreeListSpinEdit(parent, column.FormatSettings()), m_column(&column)
{
    // The watch calls back into this editor, so the destructor takes the filter off the line edit
    // before the watch goes.
    m_escapeWatch = std::make_unique<TQelKeyDownWatch>([this](int key) { KeyDown(key); });
    LineEdit()->installEventFilter(m_escapeWatch.get());
    const QFontMetrics fm(LineEdit()->font());
    LineEdit()->setMinimumWidth(fm.horizontalAdvance(QStringLiteral("888.8")) +
                                LineEdit()->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
}

QelInplaceTreelistPercentEdit::~QelInplaceTreelistPercentEdit()
{
    LineEdit()->removeEventFilter(m_escapeWatch.get());
}

QString QelInplaceTreelistPercentEdit::fixedText(double value) const
{
    return FloatToStrF(value, ffFixed, 15, m_column->DecimalPlaces, FormatSettings());
}

void QelInplaceTreelistPercentEdit::SetText(const QString &text)
{
    Cancelled = false;
    Typed = false;
    StoredValue = text;
    double percent = 0;
    try {
        percent = QelTreelistPercentColumn::PercentFromHundredths(text);
    } catch (const EConvertError &) {
        percent = 0; // a stored text that is no whole hundredths opens as 0; it comes back untouched
    }
    // Kept to detect an untouched edit later: "1250" with two decimals opens as "12.50".
    InitialText = fixedText(percent);
    TdxInplaceTreeListSpinEdit::SetText(InitialText);
}

void QelInplaceTreelistPercentEdit::KeyDown(int key)
{
    if (key == Qt::Key_Escape)
        Cancelled = true;
}

bool QelInplaceTreelistPercentEdit::KeyPress(QKeyEvent *event)
{
    const bool refused = TdxInplaceTreeListSpinEdit::KeyPress(event);
    // Only an accepted printable character counts as typing; it makes SetValue use
    // KeypressIncrement instead of the spin step.
    if (!refused && !event->text().isEmpty() && event->text().at(0).isPrint())
        Typed = true;
    return refused;
}

double QelInplaceTreelistPercentEdit::GetValue() const
{
    QString text = EditText();
    if (text.isEmpty())
        text = QStringLiteral("0");
    double value = 0;
    return TryStrToFloat(text, value, FormatSettings()) ? value : 0;
}

bool QelInplaceTreelistPercentEdit::ValidateEdit()
{
    if (EditText() == InitialText) {
        // Keeps digits that the display rounds away: a stored "1234" with one decimal shows "12.3"
        // and, left alone, goes back as "1234".
        Cancelled = true; // the stored value goes back untouched
        return true;
    }
    TdxInplaceTreeListSpinEdit::ValidateEdit();
    if (Cancelled)
        SetEditText(InitialText);
    return true;
}

// Limits the value, snaps it to the step and rounds it to the shown decimals. With a step of 0.25,
// 12.40 has 40 hundredths; 40 / 25 is 1.6, which rounds to 2 steps, so the result is 12.50.
void QelInplaceTreelistPercentEdit::SetValue(double x)
{
    if (Cancelled)
        return;
    const double lo = GetMinValue(), hi = GetMaxValue();
    // Equal limits mean that no range applies.
    if (hi != lo)
        x = std::min(std::max(x, lo), hi);
    qint64 f = qint64(std::nearbyint((x - std::trunc(x)) * 100));
    const double step = Typed ? m_column->KeypressIncrement : GetIncrement();
    const qint64 s = qint64(std::trunc(step));
    const qint64 l = qint64(std::nearbyint((step - std::trunc(step)) * 100));
    // The whole part drops to a multiple of the step and is not rounded to the nearest: 12 with a
    // step of 5 gives 10.
    double result = s >= 1 ? double((qint64(std::trunc(x)) / s) * s) : std::trunc(x);
    if (l > 0) {
        const double ratio = double(f) / double(l);
        qint64 multiple = qint64(std::trunc(ratio));
        if (ratio - std::trunc(ratio) >= 0.5)
            ++multiple;
        result += double(multiple * l) / 100.0;
    }
    const double scale = std::pow(10.0, m_column->DecimalPlaces);
    const double scaledValue = result * scale;
    double rounded = std::trunc(scaledValue);
    if (scaledValue - rounded >= 0.5)
        rounded += 1;
    result = rounded / scale;
    // Reset so that the next change by spinning uses the normal increment again.
    Typed = false;
    SetEditText(fixedText(result));
}

QString QelInplaceTreelistPercentEdit::GetEditValueText() const
{
    // Cancelled, empty or unreadable input returns the loaded text; otherwise "12.5", with a point
    // as separator, comes back as "1250".
    if (Cancelled)
        return StoredValue;
    const QString text = EditText();
    QString hundredths;
    if (text.isEmpty() || !m_column->HundredthsFromPercentText(text, hundredths))
        return StoredValue;
    return hundredths;
}
