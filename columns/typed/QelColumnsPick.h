// The pick, data-field, check, bit, image, calculated, button, memo and plain typed columns of the
// tree-list family, with their in-place editors.
#pragma once

#include "columns/QelLoadedTextEdit.h"
#include "columns/typed/QelColumns.h"
#include "columns/typed/QelColumnsNumber.h"
#include "platform/treelistcolumns/TdxTreeListButtonColumn.h"
#include "platform/treelistcolumns/TdxTreeListCheckColumn.h"
#include "platform/treelistcolumns/TdxTreeListHyperLinkColumn.h"
#include "platform/treelistcolumns/TdxTreeListImageColumn.h"
#include "platform/treelistcolumns/TdxTreeListMaskColumn.h"
#include "platform/treelistcolumns/TdxTreeListMemoColumn.h"
#include "platform/treelistcolumns/TdxTreeListPickColumn.h"
#include "platform/treelistcolumns/TdxTreeListTimeColumn.h"

#include <QLineEdit>
#include <QStringList>

// Fills a data-field column's Items and ItemKeys (the entries' captions and keys) from the lookup-list
// cache by its QelDataFieldType; a type without list leaves both empty and gives False.
class QelTreeListDataFieldColumn;
bool FillDataFieldColumn(QelTreeListDataFieldColumn &column);

using TOnQelGetPickEditItems = std::function<void(QObject *Sender, std::unique_ptr<QStringList> &AItems)>;
using TGetColumnData =
    std::function<void(QObject *sender, const QString &key, std::unique_ptr<QStringList> &Data)>;
using TOverrideMemoValue = std::function<void(QObject *sender, const Variant &ptNode, QString &Value)>;

// ---------------------------------------------------------------- plain columns

class QelTreelistMaskColumn : public TdxTreeListMaskColumn, public TQelColumnKeyRights
{
    Q_OBJECT
    QEL_TREE_COLUMN_COMMON_PROPERTIES
    Q_PROPERTY(QString EditMask MEMBER EditMask)
public:
    QEL_TYPED_COLUMN_MEMBERS(QelTreelistMaskColumn)
};

class QelTreeListHyperLinkColumn : public TdxTreeListHyperLinkColumn, public TQelColumnKeyRights
{
    Q_OBJECT
    QEL_TREE_COLUMN_COMMON_PROPERTIES
public:
    QEL_TYPED_COLUMN_MEMBERS(QelTreeListHyperLinkColumn)
};

class QelTreeListTimeColumn : public TdxTreeListTimeColumn, public TQelColumnKeyRights
{
    Q_OBJECT
    QEL_TREE_COLUMN_COMMON_PROPERTIES
public:
    QEL_TYPED_COLUMN_MEMBERS(QelTreeListTimeColumn)

    bool ServerToCell(const TQelCellValueContext &context, QString &value) override;
    // A typed time in the cell's fixed form; another text as it is.
    QString EditedTextToCell(const TQelCellValueContext &context, const QString &text) const override;
    // The typed time on the stored date; raises nothing: a stored row that cannot be read is
    // reported and nothing is sent.
    std::optional<Variant> CellToServer(const TQelCellValueContext &context, QString &cellText,
                                        const TQelStoredRowReader &storedRow) const override;

    // The time of day of a server timestamp in the cell's fixed form "hh:mm:ss" (the server's
    // time has no zone); empty for an empty text. Raises EConvertError for a text that is no date.
    static QString CellTimeText(const QString &serverText);
    // The time of a text in the user's own time forms (the settings' separator, 12-hour with the
    // AM/PM texts or 24-hour) or "h:mm[:ss]"; invalid for any other text.
    static QTime TypedTime(const QString &typed, const TFormatSettings &fs);
    // The server timestamp of a typed time on the stored value's date, or on today's when nothing
    // or no date is stored; empty when the text is no time.
    static QString ServerTimeText(const QString &typed, const QString &stored);
};

class QelTreeListCheckColumn : public TdxTreeListCheckColumn, public TQelColumnKeyRights
{
    Q_OBJECT
    QEL_TREE_COLUMN_COMMON_PROPERTIES
public:
    QEL_TYPED_COLUMN_MEMBERS(QelTreeListCheckColumn)
    // The filter shows "Checked" and "UnChecked"; any other value filters as empty.
    void FilterTexts(TdxTreeListNode *node, const QString &stored, QString &text,
                     QString &value) const override;
};

// ---------------------------------------------------------------- button and memo columns

// While DrawFirstLineOnly is set, a cell shows its text up to the first carriage return, on the
// screen and in exports.
class QelTreeListButtonColumn : public TdxTreeListButtonColumn,
                                public TQelColumnKeyRights,
                                public IQelColumnCustomDraw
{
    Q_OBJECT
    QEL_TREE_COLUMN_COMMON_PROPERTIES
    Q_PROPERTY(bool DrawFirstLineOnly MEMBER DrawFirstLineOnly)
    Q_PROPERTY(bool NeedTranslate MEMBER NeedTranslate)
    Q_PROPERTY(QString LookupQelKey MEMBER LookupQelKey)
public:
    QEL_TYPED_COLUMN_MEMBERS(QelTreeListButtonColumn)
    QEL_COLUMN_CUSTOM_DRAW_MEMBERS
    // The row's lookup translation or the dictionary's.
    bool ServerToCell(const TQelCellValueContext &context, QString &value) override;

    bool DrawFirstLineOnly = true;
    bool NeedTranslate = false;
    QObject *LookupTranslations = nullptr; // kept for the host, not owned
    QString LookupQelKey;
};

class QelTreeListMemoColumn : public TdxTreeListMemoColumn, public TQelColumnKeyRights
{
    Q_OBJECT
    QEL_TREE_COLUMN_COMMON_PROPERTIES
    Q_PROPERTY(bool NeedTranslate MEMBER NeedTranslate)
public:
    QEL_TYPED_COLUMN_MEMBERS(QelTreeListMemoColumn)
    // The data dictionary's translation with NeedTranslate, then the page's hook.
    bool ServerToCell(const TQelCellValueContext &context, QString &value) override;

    TOverrideMemoValue OverrideMemoValue;
    bool NeedTranslate = false;
};

// A memo column whose values the host translates.
class QelTreeListTranslatedColumn : public QelTreeListMemoColumn
{
    Q_OBJECT
public:
    using QelTreeListMemoColumn::QelTreeListMemoColumn;
    // The dictionary's translation of a readable value.
    bool ServerToCell(const TQelCellValueContext &context, QString &value) override;
};

// ---------------------------------------------------------------- pick columns

// The value can only be picked from the list (DropDownListStyle is set at creation).
class QelTreeListPickColumn : public TdxTreeListPickColumn, public TQelColumnKeyRights
{
    Q_OBJECT
    QEL_TREE_COLUMN_COMMON_PROPERTIES
    Q_PROPERTY(QStringList Items MEMBER Items)
    Q_PROPERTY(bool DropDownListStyle MEMBER DropDownListStyle)
    Q_PROPERTY(bool ImmediateDropDown MEMBER ImmediateDropDown)
public:
    QEL_TYPED_COLUMN_MEMBERS(QelTreeListPickColumn)
    // The item at the index the server sent ("0" for an empty or unreadable value); another value as
    // it is; without items nothing is written.
    bool ServerToCell(const TQelCellValueContext &context, QString &value) override;
    // With DropDownListStyle the index of the item shown (an unknown text becomes the first item);
    // otherwise the text.
    std::optional<Variant> CellToServer(const TQelCellValueContext &context, QString &cellText,
                                        const TQelStoredRowReader &storedRow) const override;
    // The items the stored indices count in, those the editor offers: what OnQelGetPickEditItems hands
    // over when it is assigned, else Items.
    virtual QStringList PickItems() const;

    TOnQelGetPickEditItems OnQelGetPickEditItems;
    TOverrideValue OverrideValue;
    TOverrideValueEx OverrideValueEx;
};

// Its items come from GetColumnData by the column's key; without it, "S", "A" and "F". The editor
// offers them and the stored indices count in them.
class QelTreeListSubsetPickColumn : public QelTreeListPickColumn
{
    Q_OBJECT
public:
    using QelTreeListPickColumn::QelTreeListPickColumn;
    std::unique_ptr<TdxInplaceEdit> CreateInplaceEdit(QWidget *parent) override;
    QStringList PickItems() const override;

    TGetColumnData GetColumnData;
};

class QelInplaceTreeListPickEdit : public TQelLoadedTextEdit<TdxInplacePickEdit>
{
public:
    using TQelLoadedTextEdit::TQelLoadedTextEdit;
    // The column as a family pick column; nil for another column. On a console each lookup
    // writes a trace line.
    QelTreeListPickColumn *GetColumn() const;
    bool GetDropDownListStyle() override;
    QStringList GetItems() override;
};

class QelInplaceTreeListSubsetPickEdit : public QelInplaceTreeListPickEdit
{
public:
    using QelInplaceTreeListPickEdit::QelInplaceTreeListPickEdit;
    QStringList GetItems() override;
};

// Offers the lookup list of its data-field type (Items, with the stored codes in ItemKeys); the
// list opens as soon as the editor is shown.
class QelTreeListDataFieldColumn : public TdxTreeListPickColumn, public TQelColumnKeyRights
{
    Q_OBJECT
    QEL_TREE_COLUMN_COMMON_PROPERTIES
    Q_PROPERTY(int QelDataFieldType READ QelDataFieldType WRITE SetQelDataFieldType)
    Q_PROPERTY(bool NeedTranslate MEMBER NeedTranslate)
    Q_PROPERTY(QStringList Items MEMBER Items)
    Q_PROPERTY(QStringList ItemKeys MEMBER ItemKeys)
    Q_PROPERTY(bool ImmediateDropDown MEMBER ImmediateDropDown)
public:
    QEL_TYPED_COLUMN_MEMBERS(QelTreeListDataFieldColumn)
    // The item text of the stored code (with a data-field type), or the dictionary's translation.
    bool ServerToCell(const TQelCellValueContext &context, QString &value) override;
    // The code of the item shown; a text that is no item as it is.
    std::optional<Variant> CellToServer(const TQelCellValueContext &context, QString &cellText,
                                        const TQelStoredRowReader &storedRow) const override;

    int QelDataFieldType() const { return m_dataFieldType; }
    void SetQelDataFieldType(int value) { m_dataFieldType = value; }
    int ItemListType() const override { return m_dataFieldType; }
    void LoadItemList() override { FillDataFieldColumn(*this); }

    bool NeedTranslate = false;
    QStringList ItemKeys; // the stored code of each item

private:
    int m_dataFieldType = 0;
};

class QelInplaceTreeListDataFieldEdit : public TdxInplacePickEdit
{
public:
    using TdxInplacePickEdit::TdxInplacePickEdit;
    bool GetDropDownOnShow() override;
};

// ---------------------------------------------------------------- bit column

// A check cell over the ClearanceID bits of an integer value; the host tests and sets the bits.
class QelTreeListBitColumn : public TdxTreeListCheckColumn, public TQelColumnKeyRights
{
    Q_OBJECT
    QEL_TREE_COLUMN_COMMON_PROPERTIES
    Q_PROPERTY(int ClearanceID MEMBER ClearanceID)
public:
    explicit QelTreeListBitColumn(TCustomdxTreeList *owner);
    // Besides the key and rights set, copies ClearanceID from another bit column.
    void Assign(const TdxTreeListColumn &source) override;
    std::unique_ptr<TdxInplaceEdit> CreateInplaceEdit(QWidget *parent) override;
    // "Y" when the integer value shares a bit with ClearanceID (with a key), else "N"; empty for a
    // value the user may not read.
    bool ServerToCell(const TQelCellValueContext &context, QString &value) override;
    // The stored integer with the ClearanceID bits set ("Y") or cleared. A stored value that cannot
    // be read is reported, nothing is sent and the cell shows its old state.
    std::optional<Variant> CellToServer(const TQelCellValueContext &context, QString &cellText,
                                        const TQelStoredRowReader &storedRow) const override;

    int ClearanceID = 0;
};

// ---------------------------------------------------------------- image columns

class QelTreeListImageColumn : public TdxTreeListImageColumn, public TQelColumnKeyRights
{
    Q_OBJECT
    QEL_TREE_COLUMN_COMMON_PROPERTIES
    Q_PROPERTY(bool QelShowWebToolTip MEMBER QelShowWebToolTip)
    Q_PROPERTY(bool QelAllowSizeNoDesc MEMBER QelAllowSizeNoDesc)
    Q_PROPERTY(bool ShowDescription MEMBER ShowDescription)
    Q_PROPERTY(bool Sizing MEMBER Sizing)
public:
    QEL_TYPED_COLUMN_MEMBERS(QelTreeListImageColumn)
    // At run time a sizable column without descriptions becomes fixed, unless QelAllowSizeNoDesc.
    void Loaded(bool designing) override;
    // The dictionary translation of the value's description; empty without one.
    QString GetDisplayValue(TdxTreeListNode *node, const QString &value) const override;
    // "-1" (no image) for an empty, "0" or unreadable value, then the page's hook.
    bool ServerToCell(const TQelCellValueContext &context, QString &value) override;
    // The filter shows the image's description; a value without one filters as empty.
    void FilterTexts(TdxTreeListNode *node, const QString &stored, QString &text,
                     QString &value) const override;

    TOverrideValue OverrideValue;
    bool QelAllowSizeNoDesc = false;
};

class QelInplaceTreeListImageEdit : public TQelLoadedTextEdit<TdxInplaceImageEdit>
{
public:
    using TQelLoadedTextEdit::TQelLoadedTextEdit;
};

// The status image column built from a calculated-column definition: the 26 status values, their
// colour descriptions translated at creation, and the host's value handler.
class QelTreeListCalculatedImageColumn : public QelTreeListImageColumn
{
    Q_OBJECT
public:
    explicit QelTreeListCalculatedImageColumn(TCustomdxTreeList *owner);
    // The page's hook and the host's handler; "-1" (no image) for a value the user may not read.
    bool ServerToCell(const TQelCellValueContext &context, QString &value) override;

    bool IsQelCalculatedColumn() const { return m_calculated; }
    void SetIsQelCalculatedColumn(bool flag) { m_calculated = flag; }
    QString QelFormula() const { return m_formula; }
    void SetQelFormula(const QString &text) { m_formula = text; }
    TOverrideValueEx OverrideValueEx; // installed by the host

private:
    bool m_calculated = false;
    QString m_formula;
};

// A currency column whose value the host's handler computes from a formula.
class QelTreeListCalculatedColumn : public QelTreeListCurrencyColumn
{
    Q_OBJECT
public:
    using QelTreeListCurrencyColumn::QelTreeListCurrencyColumn;
    // The amount rule with the value handler, always with thousand separators.
    bool ServerToCell(const TQelCellValueContext &context, QString &value) override;

    void SetIsQelCalculatedColumn(bool) {}
    QString QelFormula() const { return m_formula; }
    void SetQelFormula(const QString &text) { m_formula = text; }
    void SetOverrideValueEx(TOverrideValueEx handler) { m_valueHandler = std::move(handler); }
    const TOverrideValueEx &ValueHandler() const { return m_valueHandler; }

private:
    QString m_formula;
    TOverrideValueEx m_valueHandler;
};

// Editors that add nothing to the platform's.
class QelInplaceTreelistMaskEdit : public TdxInplaceTextEdit
{
public:
    using TdxInplaceTextEdit::TdxInplaceTextEdit;
};
class QelInplaceTreeListHyperLinkEdit : public TdxInplaceTextEdit
{
public:
    using TdxInplaceTextEdit::TdxInplaceTextEdit;
};
// Refuses a text that is no time with a message and keeps itself open.
class QelInplaceTreeListTimeEdit : public TdxInplaceTextEdit
{
public:
    using TdxInplaceTextEdit::TdxInplaceTextEdit;
    void SetText(const QString &text) override
    {
        TdxInplaceTextEdit::SetText(text);
        m_loaded = text;
    }
    bool ValidateEdit() override;

private:
    QString m_loaded;
};
class QelInplaceTreeListButtonEdit : public TdxInplaceTextEdit
{
public:
    using TdxInplaceTextEdit::TdxInplaceTextEdit;
};
class QelInplaceTreeListCheckEdit : public TQelLoadedTextEdit<TdxInplaceCheckEdit>
{
public:
    using TQelLoadedTextEdit::TQelLoadedTextEdit;
};
class QelInplaceTreeListBitEdit : public TdxInplaceCheckEdit
{
public:
    using TdxInplaceCheckEdit::TdxInplaceCheckEdit;
};
// The rich-edit window of the text in-place editor.
class QelInplaceTreeListMemoEdit : public QelInplaceTreelistEdit
{
public:
    using QelInplaceTreelistEdit::QelInplaceTreelistEdit;
};
