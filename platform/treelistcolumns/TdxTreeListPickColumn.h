// The pick column of a tree list and its in-place editor: a combo box over the column's items,
// editable unless the column keeps the value to the list.
#pragma once

#include "platform/treelistcolumns/TdxTreeListColumn.h"

#include <QStringList>

class QComboBox;
class TdxTreeListPickColumn;

class TdxInplacePickEdit : public TdxInplaceEdit
{
public:
    TdxInplacePickEdit(QWidget *parent, TdxTreeListPickColumn *column);
    ~TdxInplacePickEdit() override;

    QWidget *Widget() override;
    QString Text() const override;
    void SetText(const QString &text) override;
    void SetMaxLength(int bytes) override;
    void SelectAll() override;

    // The column the editor belongs to; nil once the column is gone.
    virtual TdxTreeListPickColumn *Column() const { return m_column; }
    // What the list offers, whether the text is kept to it and whether it opens on show.
    virtual QStringList GetItems();
    virtual bool GetDropDownListStyle();
    virtual bool GetDropDownOnShow();
    // Fills the combo box from GetItems and GetDropDownListStyle; the owner calls it once the
    // editor is complete, and again to refresh.
    void LoadItems();
    // Opens the list when GetDropDownOnShow says so.
    void Shown();
    QComboBox *ComboBox() const { return m_combo.get(); }

private:
    TdxTreeListPickColumn *m_column;
    std::unique_ptr<QComboBox> m_combo;
    int m_maxBytes = 0;
};

class TdxTreeListPickColumn : public TdxTreeListColumn
{
    Q_OBJECT
public:
    explicit TdxTreeListPickColumn(TCustomdxTreeList *owner);
    bool HasDropDown() const override { return true; }

    QStringList Items;
    bool DropDownListStyle = false;
    bool ImmediateDropDown = false;
    int DropDownRows = 7;

    void Assign(const TdxTreeListColumn &source) override;
    // Puts the platform's creation settings back.
    virtual void RestoreDefaults();
    std::unique_ptr<TdxInplaceEdit> CreateInplaceEdit(QWidget *parent) override;
};
