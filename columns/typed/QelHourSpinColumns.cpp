/*
 * Shows stored whole minutes as decimal hours and edits them in a spin editor that writes minutes
 * back. On the way in, the server value is normalized to whole minutes, and the display and filter
 * texts are both derived from that stored text. The editor opens on the hours, keeps the stored
 * text and its own opening text, and converts back when the text has changed. Range, steps and
 * decimals are read from the column whenever the editor needs them, so the column has to outlive
 * the edit.
 */
#include "columns/typed/QelHourSpinColumns.h"

#include "columns/typed/QelDecimalTexts.h"
#include "platform/base/SysUtils.h"
#include "platform/edits/TdxInplaceLineEdit.h"
#include "platform/treelistbase/TCustomdxTreeList.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QTimer>
#include <cmath>

// ---------------------------------------------------------------- column

QelTreeListHourSpinColumn::QelTreeListHourSpinColumn(TCustomdxTreeList *owner) : QelTreeListSpinColumn(owner)
{
    Increment = 0.25;
    ValueType = svtFloat;
    NumericSort = true;
    // Deferred to the event loop so that the creator can first set the column type and its own
    // header handler. With the column as context, the call is dropped if the column is destroyed
    // before.
    QTimer::singleShot(0, this, [this] {
        if (!m_loaded)
            Loaded();
    });
}

void QelTreeListHourSpinColumn::Assign(const TdxTreeListColumn &source)
{
    QelTreeListSpinColumn::Assign(source);
    // A source of another column type passes on what the base class copies, and the hour settings
    // here stay as they are.
    if (const auto *hours = dynamic_cast<const QelTreeListHourSpinColumn *>(&source)) {
        DecimalPlaces = hours->DecimalPlaces;
        KeypressIncrement = hours->KeypressIncrement;
        HourColumnType = hours->HourColumnType;
        IsNonWorking = hours->IsNonWorking;
        HideNegtiveValue = hours->HideNegtiveValue;
        HideZero = hours->HideZero;
    }
}

double QelTreeListHourSpinColumn::HoursFromMinutes(const QString &text)
{
    return UnitsFromWholeText(text, 60);
}

QString QelTreeListHourSpinColumn::MinutesFromHours(double hours)
{
    return WholeTextFromUnits(hours, 60);
}

bool QelTreeListHourSpinColumn::MinutesFromHoursText(const QString &text, QString &minutes) const
{
    // Read with the column's separators and cut, not rounded: 1.5 hours are 90 minutes, 0.83 hours
    // are 49.
    return WholeTextFromUnitsText(text, 60, minutes, FormatSettings());
}

bool QelTreeListHourSpinColumn::HoursText(const QString &text, QString &hours) const
{
    qint64 minutes = 0;
    if (!text.isEmpty()) {
        bool whole = false;
        minutes = text.toLongLong(&whole);
        if (!whole)
            return false;
    }
    // The test is on the minutes, not on the rounded text: with one decimal, 1 minute shows as
    // "0.0" even under HideZero. An empty text counts as 0 minutes.
    if (minutes == 0)
        hours = HideZero ? QString() : QStringLiteral("0");
    else
        hours = DivisionText(minutes, 60, DecimalPlaces, FormatSettings(), true);
    return true;
}

QString QelTreeListHourSpinColumn::FormatHours(const QString &text) const
{
    QString hours;
    // Both parse the text alike and accept an empty one, so whatever HoursText refuses throws here
    // and no empty result gets out.
    if (!HoursText(text, hours))
        HoursFromMinutes(text); // raises the conversion's error
    return hours;
}

void QelTreeListHourSpinColumn::GetDisplayText(TdxTreeListNode *, const QString &value, QString &text) const
{
    if (!HoursText(value, text))
        text = value;
}

double QelTreeListHourSpinColumn::GetMinValue() const
{
    double value = MinValue;
    // The handler receives the column's own limit and may leave it as it is. The cast is needed
    // because Sender is not const.
    if (!Designing && OnGetMinValue)
        OnGetMinValue(const_cast<QelTreeListHourSpinColumn *>(this), value);
    return value;
}

double QelTreeListHourSpinColumn::GetMaxValue() const
{
    double value = MaxValue;
    if (!Designing && OnGetMaxValue)
        OnGetMaxValue(const_cast<QelTreeListHourSpinColumn *>(this), value);
    return value;
}

void QelTreeListHourSpinColumn::Loaded()
{
    // Set before the early return, so a direct call also keeps the pending timer from running this
    // again.
    m_loaded = true;
    if (Designing || OnCustomDrawColumnHeader)
        return;
    OnCustomDrawColumnHeader = [this](TdxTreeListColumn *, QPainter &painter, const QRect &rect,
                                      const QString &caption, bool &done) {
        // Looked up at each painting, so a later change of the type takes effect. Leaving done
        // alone hands an htNormal header back to the caller's drawing.
        if (HourColumnType == htNormal)
            return;
        DrawHourHeader(painter, rect, caption);
        done = true;
    };
}

// An htRegular column on the left and an htSpecial one on its right together read as one caption.
// The left one starts the full caption so that its first half ends at its right edge; the right
// one draws the second half from its left edge. "Overtime" splits into "Over" and "time".
void QelTreeListHourSpinColumn::DrawHourHeader(QPainter &painter, const QRect &rect,
                                               const QString &caption) const
{
    TCustomdxTreeList *tree = TreeList();
    const QPalette pal = tree ? tree->palette() : QApplication::palette();
    const QColor highlight = pal.color(QPalette::Light);
    const QColor shadow = pal.color(QPalette::Dark);
    painter.save();
    painter.fillRect(rect,
                     tree && tree->HeaderColor.isValid() ? tree->HeaderColor : pal.color(QPalette::Button));
    painter.setPen(highlight);
    painter.drawLine(rect.left(), rect.top(), rect.right(), rect.top());
    const QString firstHalf = caption.left(caption.size() / 2);
    const int w = painter.fontMetrics().horizontalAdvance(firstHalf);
    const int textTop = rect.top() + 2;
    const int right = rect.left() + rect.width();
    // Each kind draws just its outer edge, so no divider cuts through the shared caption.
    if (HourColumnType == htRegular) {
        painter.drawLine(rect.left(), rect.top() + 2, rect.left(), rect.bottom() - 2);
    } else {
        painter.setPen(shadow);
        painter.drawLine(right - 2, rect.top() + 2, right - 2, rect.bottom() - 2);
    }
    painter.setPen(tree && tree->HeaderFontColor.isValid() ? tree->HeaderFontColor
                                                           : pal.color(QPalette::ButtonText));
    const int textHeight = painter.fontMetrics().height();
    if (HourColumnType == htRegular)
        painter.drawText(QRect(right - w, textTop, rect.width() + w, textHeight),
                         Qt::AlignLeft | Qt::AlignTop, caption);
    else
        painter.drawText(QRect(rect.left(), textTop, rect.width(), textHeight), Qt::AlignLeft | Qt::AlignTop,
                         caption.mid(caption.size() / 2));
    painter.setPen(shadow);
    painter.drawLine(rect.left(), rect.bottom() - 1, rect.right(), rect.bottom() - 1);
    painter.restore();
}

std::unique_ptr<TdxInplaceEdit> QelTreeListHourSpinColumn::CreateInplaceEdit(QWidget *parent)
{
    auto editor = std::make_unique<QelInplaceTreeListHourSpinEdit>(parent, *this);
    SetupEditor(*editor);
    return editor;
}

// ---------------------------------------------------------------- editor

QelInplaceTreeListHourSpinEdit::QelInplaceTreeListHourSpinEdit(QWidget *parent,
                                                               QelTreeListHourSpinColumn &column)
    : QelInplaceUnitSpinEdit(parent, column.FormatSettings(), QStringLiteral("888.88")), m_column(&column)
{
}

QString QelInplaceTreeListHourSpinEdit::fixedText(double value) const
{
    return QelInplaceUnitSpinEdit::fixedText(value, m_column->DecimalPlaces);
}

void QelInplaceTreeListHourSpinEdit::SetText(const QString &text)
{
    // Also clears Cancelled and Typed and keeps the raw text as StoredValue; a text that is not
    // whole minutes opens as 0 hours.
    const double hours = OpenStoredText(text, &QelTreeListHourSpinColumn::HoursFromMinutes);
    InitialText = fixedText(hours);
    TdxInplaceTreeListSpinEdit::SetText(hours < 0 && m_column->HideNegtiveValue ? fixedText(0) : InitialText);
}

bool QelInplaceTreeListHourSpinEdit::ValidateEdit()
{
    return QelInplaceUnitSpinEdit::ValidateEdit();
}

void QelInplaceTreeListHourSpinEdit::SetValue(double x)
{
    if (Cancelled)
        return;
    // Equal limits mean no range at all.
    const double lo = GetMinValue(), hi = GetMaxValue();
    if (hi != lo)
        x = std::min(std::max(x, lo), hi);
    // Whole hours and hundredths are snapped apart, toward zero. With step 0.25, 2.40 gives 40
    // hundredths, 40 / 25 * 25 = 25, so 2.25. Rounding to hundredths first removes binary noise
    // and lets 1.999 become 100 hundredths, which carries to 2.00.
    qint64 f = qint64(std::nearbyint((x - std::trunc(x)) * 100));
    const double step = Typed ? m_column->KeypressIncrement : m_column->Increment;
    const qint64 s = qint64(std::trunc(step));
    const qint64 l = qint64(std::nearbyint((step - std::trunc(step)) * 100));
    // A step below one hour leaves the whole hours alone and avoids a division by zero; a step
    // without hundredths drops the fraction.
    double result = s >= 1 ? double((qint64(std::trunc(x)) / s) * s) : std::trunc(x);
    if (l > 0) {
        f = (f / l) * l;
        result += double(f) / 100.0;
    }
    // Cleared once used, so that the next change by the spin buttons takes Increment again.
    Typed = false;
    SetEditText(fixedText(result));
}

QString QelInplaceTreeListHourSpinEdit::GetEditValueText() const
{
    const QString text = EditText();
    // An unchanged text must not be converted back, since the display is rounded: 50 minutes open
    // as "0.83", which would return as 49.
    if (Cancelled || text == InitialText)
        return StoredValue;
    QString minutes;
    if (!m_column->MinutesFromHoursText(text.isEmpty() ? QStringLiteral("0") : text, minutes))
        return StoredValue;
    return minutes;
}

bool QelTreeListHourSpinColumn::ServerToCell(const TQelCellValueContext &context, QString &value)
{
    // The hook runs first so that its result is normalized like a server value.
    if (OverrideValue)
        OverrideValue(this, context.Row, value);
    double minutes = 0;
    if (value.isEmpty())
        value = QStringLiteral("0");
    // Minutes beyond the whole numbers the cell can hold stay as they are stored.
    else if (TryStrToFloat(value, minutes, TFormatSettings()) && std::fabs(std::nearbyint(minutes)) < 9.2e18)
        value = QString::number(qint64(std::nearbyint(minutes)));
    // Last on purpose: cleared any earlier, the value would be turned into "0" above.
    if (!context.Readable)
        value.clear();
    return true;
}

void QelTreeListHourSpinColumn::FilterTexts(TdxTreeListNode *node, const QString &stored, QString &text,
                                            QString &value) const
{
    // Values that look alike share one filter entry: with one decimal, 1 and 2 minutes are both
    // "0.0".
    GetDisplayText(node, stored, text);
    value = text;
}
