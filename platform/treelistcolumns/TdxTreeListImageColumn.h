// The image column of a tree list: a stored value picks an image and a description from the
// column's parallel lists; edited with a combo box over the descriptions.
#pragma once

#include "platform/treelistcolumns/TdxTreeListColumn.h"

#include <QIcon>
#include <QList>
#include <QStringList>

class QComboBox;
class TdxTreeListImageColumn;

class TdxInplaceImageEdit : public TdxInplaceEdit
{
public:
    TdxInplaceImageEdit(QWidget *parent, const TdxTreeListImageColumn &column);
    ~TdxInplaceImageEdit() override;

    QWidget *Widget() override;
    // The value of the chosen entry.
    QString Text() const override;
    void SetText(const QString &text) override;
    void SetMaxLength(int) override {}
    void SelectAll() override {}
    QComboBox *ComboBox() const { return m_combo.get(); }

private:
    QStringList m_values;
    std::unique_ptr<QComboBox> m_combo;
};

class TdxTreeListImageColumn : public TdxTreeListColumn
{
    Q_OBJECT
public:
    explicit TdxTreeListImageColumn(TCustomdxTreeList *owner);

    QStringList Values;
    QStringList Descriptions;
    QList<QIcon> Images; // indexed by the value's position
    bool ShowDescription = false;

    // Runs after the column's properties came from a form; designing tells design time.
    virtual void Loaded(bool designing);
    // The description shown for a stored value; empty when the value is not among Values.
    virtual QString GetDisplayValue(TdxTreeListNode *node, const QString &value) const;
    // The image of a stored value; a null icon when there is none.
    QIcon ImageOfValue(const QString &value) const;
    // The description when ShowDescription is set, else nothing (the cell shows the image).
    void GetDisplayText(TdxTreeListNode *node, const QString &value, QString &text) const override;
    void Assign(const TdxTreeListColumn &source) override;
    std::unique_ptr<TdxInplaceEdit> CreateInplaceEdit(QWidget *parent) override;
};
