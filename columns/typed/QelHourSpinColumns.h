// The hour-spin column: durations stored as whole minutes, shown and edited as hours with decimals
// in a spin editor that snaps to quarter hours; two such columns can share one header caption.
#pragma once

#include "columns/typed/QelColumnsNumber.h"
#include "columns/typed/QelInplaceUnitSpinEdit.h"

#include <QPointer>

enum THourColumnType { htNormal, htRegular, htSpecial };

using TOnQelGetColumnValue = std::function<void(QObject *Sender, double &AValue)>;

class QelTreeListHourSpinColumn : public QelTreeListSpinColumn
{
    Q_OBJECT
    Q_PROPERTY(int DecimalPlaces MEMBER DecimalPlaces)
    Q_PROPERTY(double KeypressIncrement MEMBER KeypressIncrement)
    Q_PROPERTY(bool IsNonWorking MEMBER IsNonWorking)
    Q_PROPERTY(bool HideNegtiveValue MEMBER HideNegtiveValue)
    Q_PROPERTY(bool HideZero MEMBER HideZero)
public:
    explicit QelTreeListHourSpinColumn(TCustomdxTreeList *owner);
    // The page's hook, then whole minutes ("0" for an empty value); a value the user may not read
    // shows empty.
    bool ServerToCell(const TQelCellValueContext &context, QString &value) override;
    // The filter compares and lists the shown hours.
    void FilterTexts(TdxTreeListNode *node, const QString &stored, QString &text,
                     QString &value) const override;
    // The CSV export writes the minutes as hours.
    TQelCsvTextKind CsvTextKind() const override { return TQelCsvTextKind::HourMinutes; }

    int DecimalPlaces = 2;
    double KeypressIncrement = 0.25;
    THourColumnType HourColumnType = htNormal;
    bool IsNonWorking = false; // kept for the host
    bool HideNegtiveValue = false;
    bool HideZero = true;
    TOnQelGetColumnValue OnGetMinValue;
    TOnQelGetColumnValue OnGetMaxValue;

    // 0 for an empty text, else the whole minutes over 60; EConvertError for any other text.
    static double HoursFromMinutes(const QString &text);
    // The minutes of a number of hours, truncated, as a decimal text (computed on the decimal text).
    static QString MinutesFromHours(double hours);
    // The minutes of the hours an editor text reads; false when it is no number.
    bool MinutesFromHoursText(const QString &text, QString &minutes) const;
    // Non-zero hours with DecimalPlaces decimals and thousands separators; zero "" with HideZero,
    // else "0". EConvertError for a value that is not whole minutes.
    QString FormatHours(const QString &text) const;
    // FormatHours without the error: false for a value that is not whole minutes.
    bool HoursText(const QString &text, QString &hours) const;

    // FormatHours; a value that is not whole minutes shows as it stands.
    void GetDisplayText(TdxTreeListNode *node, const QString &value, QString &text) const override;
    std::unique_ptr<TdxInplaceEdit> CreateInplaceEdit(QWidget *parent) override;
    void Assign(const TdxTreeListColumn &source) override;

    // The range as the column's MinValue and MaxValue, changed by OnGetMinValue and OnGetMaxValue
    // unless designing.
    double GetMinValue() const;
    double GetMaxValue() const;

    // After the owner built the column: an htRegular or htSpecial column draws its own header
    // unless the header drawing is taken or the column is designed. Runs once by itself.
    void Loaded();
    // The shared-caption header of htRegular and htSpecial columns.
    void DrawHourHeader(QPainter &painter, const QRect &rect, const QString &caption) const;

private:
    bool m_loaded = false;
};

// The hour-spin editor: it opens on the stored minutes as hours, snaps on leaving and hands back
// whole minutes; a text left as it opened, or an Escape, hands back the stored minutes untouched.
class QelInplaceTreeListHourSpinEdit : public QelInplaceUnitSpinEdit
{
public:
    QelInplaceTreeListHourSpinEdit(QWidget *parent, QelTreeListHourSpinColumn &column);

    // Begin edit with the cell's stored minutes.
    void SetText(const QString &text) override;
    QString GetEditValueText() const override;
    bool ValidateEdit() override;
    // Clamps and snaps to the step, then shows DecimalPlaces decimals; skipped while Cancelled.
    void SetValue(double value) override;
    double GetMinValue() const override { return m_column->GetMinValue(); }
    double GetMaxValue() const override { return m_column->GetMaxValue(); }
    double GetIncrement() const override { return m_column->Increment; }

protected:
    bool WholeCount(const QString &text, QString &count) const override
    {
        return m_column->MinutesFromHoursText(text, count);
    }

private:
    QString fixedText(double value) const;
    QPointer<QelTreeListHourSpinColumn> m_column;
};
