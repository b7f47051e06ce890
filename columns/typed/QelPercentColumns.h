// The percent column: values stored as whole hundredths of a percent, shown with a fixed number of
// decimals and " %", "***" for a hidden value, nothing for zero and for empty or zero folder values,
// and edited in a spin editor that snaps the typed value.
#pragma once

#include "columns/typed/QelColumnsNumber.h"
#include "columns/typed/QelInplaceUnitSpinEdit.h"

#include <QPointer>

using TOverridePercentValue = std::function<void(QObject *sender, const Variant &ptNode, QString &Value)>;

class QelTreelistPercentColumn : public QelTreeListSpinColumn, public IQelColumnCustomDraw
{
    Q_OBJECT
    Q_PROPERTY(int DecimalPlaces MEMBER DecimalPlaces)
    Q_PROPERTY(double KeypressIncrement MEMBER KeypressIncrement)
    Q_PROPERTY(bool HideZeroPercent MEMBER HideZeroPercent)
    Q_PROPERTY(bool QelShowEmptyPercent MEMBER QelShowEmptyPercent)
public:
    explicit QelTreelistPercentColumn(TCustomdxTreeList *owner);
    // The page's hook, then a readable value as the server sent it.
    bool ServerToCell(const TQelCellValueContext &context, QString &value) override;
    // The CSV export and the filter take the percent shown.
    TQelCsvTextKind CsvTextKind() const override { return TQelCsvTextKind::Percent; }
    void FilterTexts(TdxTreeListNode *node, const QString &stored, QString &text,
                     QString &value) const override;

    int DecimalPlaces = 1;
    double KeypressIncrement = 0.1;
    bool HideZeroPercent = true;
    bool QelShowEmptyPercent = false;
    TOverridePercentValue OverridePercentValue;

    // 0 for an empty text, else the whole hundredths over 100; EConvertError for any other text.
    static double PercentFromHundredths(const QString &text);
    // The hundredths of a percent value, truncated, as a decimal text (computed on the decimal text).
    static QString HundredthsFromPercent(double value);
    bool HundredthsFromPercentText(const QString &text, QString &hundredths) const;
    // The percent with DecimalPlaces decimals, no thousands; "" for zero with HideZeroPercent.
    // EConvertError for a value that is not whole hundredths.
    QString FormatPercent(const QString &text) const;

    // Never raises: a value that is not whole hundredths shows as it stands.
    void GetDisplayText(TdxTreeListNode *node, const QString &value, QString &text) const override;
    std::unique_ptr<TdxInplaceEdit> CreateInplaceEdit(QWidget *parent) override;
    void Assign(const TdxTreeListColumn &source) override;
    // "***" is centred.
    QEL_COLUMN_CUSTOM_DRAW_MEMBERS
};

// The percent editor: it opens on the stored hundredths as a percent, snaps on leaving and hands
// back whole hundredths; a text left as it opened, an Escape, or a text that is no number hands
// back the stored value untouched.
class QelInplaceTreelistPercentEdit : public QelInplaceUnitSpinEdit
{
public:
    QelInplaceTreelistPercentEdit(QWidget *parent, QelTreelistPercentColumn &column);

    void SetText(const QString &text) override;
    QString GetEditValueText() const override;
    bool ValidateEdit() override;
    void SetValue(double value) override;
    // No digit past the column's DecimalPlaces, so that what is typed is what is kept; the "%" the cell
    // shows may follow the number.
    TNumberTextForm NumberForm() const override;

protected:
    bool WholeCount(const QString &text, QString &count) const override
    {
        return m_column->HundredthsFromPercentText(text, count);
    }

private:
    QString fixedText(double value) const;
    QPointer<QelTreelistPercentColumn> m_column;
};
