// The column kinds of the data-aware grid: the tree-list kinds bound to a field by name, with the
// group index, summaries and the operations the typed grid columns override, and their in-place
// editors on the tree-list editors.
#pragma once

#include "platform/dbgrid/TdxDBGridRows.h"
#include "platform/treelistcolumns/TdxTreeListButtonColumn.h"
#include "platform/treelistcolumns/TdxTreeListCalcColumn.h"
#include "platform/treelistcolumns/TdxTreeListCheckColumn.h"
#include "platform/treelistcolumns/TdxTreeListCurrencyColumn.h"
#include "platform/treelistcolumns/TdxTreeListDateColumn.h"
#include "platform/treelistcolumns/TdxTreeListHyperLinkColumn.h"
#include "platform/treelistcolumns/TdxTreeListImageColumn.h"
#include "platform/treelistcolumns/TdxTreeListMaskColumn.h"
#include "platform/treelistcolumns/TdxTreeListMemoColumn.h"
#include "platform/treelistcolumns/TdxTreeListPickColumn.h"
#include "platform/treelistcolumns/TdxTreeListSpinColumn.h"
#include "platform/treelistcolumns/TdxTreeListTimeColumn.h"

class TField;
class TCustomdxDBGrid;

// How the pivot grid summarises a column in a group row (its values take effect there).
enum TdxDBGridSummaryType {
    dstNone,
    dstCustomMax,
    dstCustomMin,
    dstCustomAvg,
    dstCustomHideDuplicate,
    dstCustomSum,
    dstCustMaxEQMin,
    dstCustomNotSupported
};

// What every grid column adds to its tree-list kind: the field it shows, its grouping position and
// its summaries. Found on a column with dynamic_cast.
class TdxDBGridColumnLink
{
public:
    explicit TdxDBGridColumnLink(TdxTreeListColumn *self) : m_self(self) {}
    virtual ~TdxDBGridColumnLink() = default;

    QString FieldName;
    // -1: not grouped; otherwise its place among the grouped columns. A change regroups the grid.
    int GroupIndex() const { return m_groupIndex; }
    void SetGroupIndex(int value);
    // The column groups the grid and its groups follow the summary of the grid's summary column.
    bool SortBySummary = false;
    TdxSummaryType SummaryType = cstNone;       // per group
    TdxSummaryType SummaryFooterType = cstNone; // over all shown rows

    TCustomdxDBGrid *Grid() const;
    TField *Field() const; // the bound field, null when none

    // The text the grid shows for a stored field text in group captions and value lists.
    virtual QString FieldTextToDisplayText(const QString &text) const { return text; }
    // Whether a cell wraps its text.
    virtual bool IsMultiLine() const { return false; }
    // Puts the platform's creation settings back.
    virtual void RestoreDefaults() {}
    // Writes an edited text into the field of the record being edited.
    virtual void UpdateFieldText(TField &field, const QString &text);

protected:
    // Copies the field name and the summary settings of another grid column.
    void AssignLink(const TdxTreeListColumn &source);

private:
    TdxTreeListColumn *m_self;
    int m_groupIndex = -1;
};

class TdxDBGridColumn : public TdxTreeListColumn, public TdxDBGridColumnLink
{
    Q_OBJECT
public:
    explicit TdxDBGridColumn(TCustomdxTreeList *owner) : TdxTreeListColumn(owner), TdxDBGridColumnLink(this)
    {
    }
    void Assign(const TdxTreeListColumn &source) override;
};

class TdxDBGridMaskColumn : public TdxTreeListMaskColumn, public TdxDBGridColumnLink
{
    Q_OBJECT
public:
    explicit TdxDBGridMaskColumn(TCustomdxTreeList *owner)
        : TdxTreeListMaskColumn(owner), TdxDBGridColumnLink(this)
    {
    }
    void Assign(const TdxTreeListColumn &source) override;
};

class TdxDBGridButtonColumn : public TdxTreeListButtonColumn, public TdxDBGridColumnLink
{
    Q_OBJECT
public:
    explicit TdxDBGridButtonColumn(TCustomdxTreeList *owner)
        : TdxTreeListButtonColumn(owner), TdxDBGridColumnLink(this)
    {
    }
    void Assign(const TdxTreeListColumn &source) override;
};

class TdxDBGridDateColumn : public TdxTreeListDateColumn, public TdxDBGridColumnLink
{
    Q_OBJECT
public:
    explicit TdxDBGridDateColumn(TCustomdxTreeList *owner)
        : TdxTreeListDateColumn(owner), TdxDBGridColumnLink(this)
    {
    }
    void Assign(const TdxTreeListColumn &source) override;
};

class TdxDBGridCheckColumn : public TdxTreeListCheckColumn, public TdxDBGridColumnLink
{
    Q_OBJECT
public:
    explicit TdxDBGridCheckColumn(TCustomdxTreeList *owner)
        : TdxTreeListCheckColumn(owner), TdxDBGridColumnLink(this)
    {
    }
    void Assign(const TdxTreeListColumn &source) override;
};

class TdxDBGridImageColumn : public TdxTreeListImageColumn, public TdxDBGridColumnLink
{
    Q_OBJECT
public:
    explicit TdxDBGridImageColumn(TCustomdxTreeList *owner)
        : TdxTreeListImageColumn(owner), TdxDBGridColumnLink(this)
    {
    }
    void Assign(const TdxTreeListColumn &source) override;
};

class TdxDBGridSpinColumn : public TdxTreeListSpinColumn, public TdxDBGridColumnLink
{
    Q_OBJECT
public:
    explicit TdxDBGridSpinColumn(TCustomdxTreeList *owner)
        : TdxTreeListSpinColumn(owner), TdxDBGridColumnLink(this)
    {
    }
    void Assign(const TdxTreeListColumn &source) override;
};

class TdxDBGridPickColumn : public TdxTreeListPickColumn, public TdxDBGridColumnLink
{
    Q_OBJECT
public:
    explicit TdxDBGridPickColumn(TCustomdxTreeList *owner)
        : TdxTreeListPickColumn(owner), TdxDBGridColumnLink(this)
    {
    }
    void Assign(const TdxTreeListColumn &source) override;
    void RestoreDefaults() override { TdxTreeListPickColumn::RestoreDefaults(); }
};

class TdxDBGridCalcColumn : public TdxTreeListCalcColumn, public TdxDBGridColumnLink
{
    Q_OBJECT
public:
    explicit TdxDBGridCalcColumn(TCustomdxTreeList *owner)
        : TdxTreeListCalcColumn(owner), TdxDBGridColumnLink(this)
    {
    }
    void Assign(const TdxTreeListColumn &source) override;
};

class TdxDBGridHyperLinkColumn : public TdxTreeListHyperLinkColumn, public TdxDBGridColumnLink
{
    Q_OBJECT
public:
    explicit TdxDBGridHyperLinkColumn(TCustomdxTreeList *owner)
        : TdxTreeListHyperLinkColumn(owner), TdxDBGridColumnLink(this)
    {
    }
    void Assign(const TdxTreeListColumn &source) override;
};

class TdxDBGridTimeColumn : public TdxTreeListTimeColumn, public TdxDBGridColumnLink
{
    Q_OBJECT
public:
    explicit TdxDBGridTimeColumn(TCustomdxTreeList *owner)
        : TdxTreeListTimeColumn(owner), TdxDBGridColumnLink(this)
    {
    }
    void Assign(const TdxTreeListColumn &source) override;
};

class TdxDBGridCurrencyColumn : public TdxTreeListCurrencyColumn, public TdxDBGridColumnLink
{
    Q_OBJECT
public:
    explicit TdxDBGridCurrencyColumn(TCustomdxTreeList *owner)
        : TdxTreeListCurrencyColumn(owner), TdxDBGridColumnLink(this)
    {
    }
    void Assign(const TdxTreeListColumn &source) override;
};

class TdxDBGridMemoColumn : public TdxTreeListMemoColumn, public TdxDBGridColumnLink
{
    Q_OBJECT
public:
    explicit TdxDBGridMemoColumn(TCustomdxTreeList *owner)
        : TdxTreeListMemoColumn(owner), TdxDBGridColumnLink(this)
    {
    }
    void Assign(const TdxTreeListColumn &source) override;
};

// The in-place editors of the grid columns: the tree-list editors under the grid's names.
class TdxInplaceDBTreeListButtonEdit : public TdxInplaceTextEdit
{
public:
    using TdxInplaceTextEdit::TdxInplaceTextEdit;
};
class TdxInplaceDBTreeListDateEdit : public TdxInplaceTreeListDateEdit
{
public:
    using TdxInplaceTreeListDateEdit::TdxInplaceTreeListDateEdit;
};
class TdxInplaceDBTreeListCheckEdit : public TdxInplaceCheckEdit
{
public:
    using TdxInplaceCheckEdit::TdxInplaceCheckEdit;
};
class TdxInplaceDBTreeListImageEdit : public TdxInplaceImageEdit
{
public:
    using TdxInplaceImageEdit::TdxInplaceImageEdit;
};
class TdxInplaceDBTreeListSpinEdit : public TdxInplaceTreeListSpinEdit
{
public:
    using TdxInplaceTreeListSpinEdit::TdxInplaceTreeListSpinEdit;
};
class TdxInplaceDBTreeListPickEdit : public TdxInplacePickEdit
{
public:
    using TdxInplacePickEdit::TdxInplacePickEdit;
};
class TdxInplaceDBTreeListCalcEdit : public TdxInplaceTreeListCalcEdit
{
public:
    using TdxInplaceTreeListCalcEdit::TdxInplaceTreeListCalcEdit;
};
class TdxInplaceDBTreeListHyperLinkEdit : public TdxInplaceTextEdit
{
public:
    using TdxInplaceTextEdit::TdxInplaceTextEdit;
};
class TdxInplaceDBTreeListTimeEdit : public TdxInplaceTextEdit
{
public:
    using TdxInplaceTextEdit::TdxInplaceTextEdit;
};
class TdxInplaceDBTreeListCurrencyEdit : public TdxInplaceCurrencyEdit
{
public:
    using TdxInplaceCurrencyEdit::TdxInplaceCurrencyEdit;
};
class TdxInplaceDBTreeListMemoEdit : public TdxInplaceTextEdit
{
public:
    using TdxInplaceTextEdit::TdxInplaceTextEdit;
};
