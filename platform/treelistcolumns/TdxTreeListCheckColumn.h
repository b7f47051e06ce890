// The check column of a tree list: a cell holding one of two values, edited with a check box.
#pragma once

#include "platform/treelistcolumns/TdxTreeListColumn.h"

class QCheckBox;
class QPainter;
class QRect;
class QWidget;
class TdxTreeListCheckColumn;

class TdxInplaceCheckEdit : public TdxInplaceEdit
{
public:
    TdxInplaceCheckEdit(QWidget *parent, const TdxTreeListCheckColumn &column);
    TdxInplaceCheckEdit(QWidget *parent, const QString &checked, const QString &unchecked);
    ~TdxInplaceCheckEdit() override;

    QWidget *Widget() override;
    // ValueChecked or ValueUnchecked.
    QString Text() const override;
    // Checked when the text is ValueChecked.
    void SetText(const QString &text) override;
    void SetMaxLength(int) override {}
    void SelectAll() override {}
    QCheckBox *CheckBox() const { return m_check.get(); }

private:
    QString m_checked;
    QString m_unchecked;
    std::unique_ptr<QCheckBox> m_check;
};

class TdxTreeListCheckColumn : public TdxTreeListColumn
{
    Q_OBJECT
public:
    explicit TdxTreeListCheckColumn(TCustomdxTreeList *owner);

    QString ValueChecked = QStringLiteral("True");
    QString ValueUnchecked = QStringLiteral("False");

    void Assign(const TdxTreeListColumn &source) override;
    std::unique_ptr<TdxInplaceEdit> CreateInplaceEdit(QWidget *parent) override;
    // The style's check box centred in the cell: ticked for ValueChecked, clear for ValueUnchecked and
    // partly ticked for any other text but an empty one, which draws none.
    void PaintCheckBox(QPainter &painter, const QRect &rect, const QString &text, const QWidget *host) const;
    // Where PaintCheckBox draws the box in a cell of that rectangle.
    static QRect CheckBoxRect(const QRect &cell, const QWidget *host);
};
