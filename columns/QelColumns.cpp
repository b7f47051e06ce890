/*
 * Carries the key, rights and default flag shared by the typed tree-list columns, and recognises
 * those columns by class name. Assigning a column runs the platform's copy first and then copies
 * the key and rights set. The default flag goes through a setter that, while designing, first
 * clears it on the tree list's family columns through ClearQelDefaultColumns. That sweep relies on
 * IsQelTreeListColumn, which checks a column's meta-object chain against the table of root class
 * names.
 */
#include "QelColumns.h"
#include "QelColumnsMultyType.h"
#include "QelColumnsNumber.h"
#include "QelColumnsPick.h"

#include "treelist/TCustomdxTreeList.h"
#include "treelist/TdxTreeListColumnClasses.h"

#include <QMetaObject>
#include <iterator>

namespace
{
// The family's classes that derive from a platform column; every other typed column derives from
// one of them.
const char *const kQelRootColumnClasses[] = {
    "QelTreelistColumn",           "QelTreeListButtonColumn", "QelTreeListCalcColumn",
    "QelTreeListCheckColumn",      "QelTreeListBitColumn",    "QelTreeListCurrencyColumn",
    "QelTreeListDataFieldColumn",  "QelTreeListDateColumn",   "QelTreeListHyperLinkColumn",
    "QelTreeListImageColumn",      "QelTreelistMaskColumn",   "QelTreeListMemoColumn",
    "QelTreeListPickColumn",       "QelTreeListSpinColumn",   "QelTreeListTimeColumn",
    "QelTreeListTranslatedColumn",
};

bool derivesFrom(const QMetaObject *meta, const char *className)
{
    // The walk starts at the class itself, so an exact match counts as well as a descendant.
    for (; meta; meta = meta->superClass())
        if (qstrcmp(meta->className(), className) == 0)
            return true;
    return false;
}
} // namespace

// ---------------------------------------------------------------- key and rights set

void TQelColumnKeyRights::AssignKeyRights(const TdxTreeListColumn &source)
{
    const auto *column = dynamic_cast<const QelTreelistColumn *>(&source);
    // A source of any other class leaves the whole set as it was.
    if (!column)
        return;
    const TQelColumnKeyRights *from = column;
    QelKey = from->QelKey;
    // The flag is copied straight into its field, not through SetQelIsDefaultCol, so this copy
    // never clears the default of other columns.
    m_qelIsDefaultCol = from->m_qelIsDefaultCol;
    SecurID = from->SecurID;
    static_cast<TQelSecureBytes8 &>(*this) = static_cast<const TQelSecureBytes8 &>(*from);
    ExtraSecureByte1 = from->ExtraSecureByte1;
    ExtraSecureByte2 = from->ExtraSecureByte2;
    MaxChar = from->MaxChar;
}

void TQelColumnKeyRights::SetQelIsDefaultCol(bool Value)
{
    if (Value == m_qelIsDefaultCol)
        return;
    // Clearing comes before the flag is set because the sweep can reach this column too and would
    // wipe a flag set earlier. The sweep passes false, so the nested setter calls never start
    // another sweep.
    if (Designing && Value)
        ClearQelDefaultColumns(m_self ? m_self->TreeList() : nullptr);
    m_qelIsDefaultCol = Value;
}

// ---------------------------------------------------------------- base column

QelTreelistColumn::QelTreelistColumn(TCustomdxTreeList *owner)
    : TdxTreeListColumn(owner), TQelColumnKeyRights(this)
{
    SetDisableFilter(false);
}

QelTreelistColumn::~QelTreelistColumn() = default;

void QelTreelistColumn::Assign(const TdxTreeListColumn &source)
{
    TdxTreeListColumn::Assign(source);
    AssignKeyRights(source);
}

std::unique_ptr<TdxInplaceEdit> QelTreelistColumn::CreateInplaceEdit(QWidget *parent)
{
    return std::make_unique<QelInplaceTreelistEdit>(parent);
}

// ---------------------------------------------------------------- unit functions

bool IsQelTreeListColumn(const TdxTreeListColumn *column)
{
    if (!column)
        return false;
    const QMetaObject *meta = column->metaObject();
    for (const char *name : kQelRootColumnClasses)
        if (derivesFrom(meta, name))
            return true;
    return false;
}

void ClearQelDefaultColumns(TCustomdxTreeList *treeList)
{
    if (!treeList)
        return;
    for (int i = 0; i < treeList->ColumnCount(); ++i) {
        TdxTreeListColumn *column = treeList->Columns(i);
        if (!IsQelTreeListColumn(column))
            continue;
        // A matching class name gives no access to the setter, so a column without the interface
        // is passed over.
        if (auto *secured = dynamic_cast<IQelSecuredColumn *>(column))
            secured->SetQelIsDefaultCol(false);
    }
}
