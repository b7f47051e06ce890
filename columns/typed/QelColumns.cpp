/*
 * Holds what the typed tree-list columns share: copying the key and rights set between columns,
 * keeping the default-column flag exclusive at design time, and turning a server value into cell
 * text. A loaded value goes through the translation step, then at most one page hook, then the
 * base rule that blanks what the user may not read. Other columns are probed by cast, so one of a
 * different kind is skipped without an error.
 */
#include "columns/typed/QelColumns.h"
#include "columns/typed/QelColumnClassRegistry.h"

#include "broker/include/ServerRow.h"
#include "columns/typed/QelColumnsMultyType.h"
#include "columns/typed/QelColumnsNumber.h"
#include "columns/typed/QelColumnsPick.h"
#include "platform/window/Translation.h"

#include "platform/treelistbase/TCustomdxTreeList.h"
#include "platform/treelistcolumns/TdxTreeListColumnClasses.h"

#include <QMetaObject>
#include <iterator>

// ---------------------------------------------------------------- key and rights set

void TQelColumnKeyRights::AssignKeyRights(const TdxTreeListColumn &source)
{
    const auto *column = dynamic_cast<const QelTreelistColumn *>(&source);
    if (!column)
        return;
    const TQelColumnKeyRights *from = column;
    QelKey = from->QelKey;
    // Written to the field directly: going through the setter could clear the flag on the other
    // columns of this list.
    m_qelIsDefaultCol = from->m_qelIsDefaultCol;
    SecurID = from->SecurID;
    // One assignment copies the eight-byte base as a block. SecureReadByte20 and SecureWriteByte21
    // lie outside it and keep their values.
    static_cast<TQelSecureBytes8 &>(*this) = static_cast<const TQelSecureBytes8 &>(*from);
    ExtraSecureByte1 = from->ExtraSecureByte1;
    ExtraSecureByte2 = from->ExtraSecureByte2;
    MaxChar = from->MaxChar;
}

void TQelColumnKeyRights::SetQelIsDefaultCol(bool Value)
{
    if (Value == m_qelIsDefaultCol)
        return;
    // Clearing has to come before the assignment below, because the loop also visits this column
    // and would take the new flag away again.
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
    if (const auto *text = dynamic_cast<const QelTreelistColumn *>(&source))
        SingleLine = text->SingleLine;
}

std::unique_ptr<TdxInplaceEdit> QelTreelistColumn::CreateInplaceEdit(QWidget *parent)
{
    // The column's line rule is handed over once, so a later change of SingleLine reaches only
    // editors created after it.
    auto edit = std::make_unique<QelInplaceTreelistEdit>(parent);
    edit->SetSingleLine(SingleLine);
    return edit;
}

// ---------------------------------------------------------------- unit functions

bool IsQelTreeListColumn(const TdxTreeListColumn *column)
{
    return IsQelColumnOfFamily(column, cfTreeList);
}

void ClearQelDefaultColumns(TCustomdxTreeList *treeList)
{
    if (!treeList)
        return;
    for (int i = 0; i < treeList->ColumnCount(); ++i) {
        TdxTreeListColumn *column = treeList->Columns(i);
        if (!IsQelTreeListColumn(column))
            continue;
        if (auto *secured = dynamic_cast<IQelSecuredColumn *>(column))
            secured->SetQelIsDefaultCol(false);
    }
}

void QelTranslateByLookup(QString &value, const QString &key, QObject *lookup, const QString &lookupKey,
                          bool needTranslate, const Variant &row)
{
    const auto *translations = qobject_cast<const TTranslationStrings *>(lookup);
    bool changed = false;
    if (translations && !lookupKey.isEmpty() && !row.isNull()) {
        if (const auto serverRow = row.as<IQelServerRow>()) {
            const QString translated = translations->Translate(serverRow->rowString(lookupKey), value);
            changed = translated != value;
            // The translation also goes back into the row, so later readers of this key get the
            // translated text.
            if (changed) {
                value = translated;
                serverRow->setRowString(key, value);
            }
        }
    }
    // The dictionary is a fallback: a lookup that returns the same text counts as no change and
    // still lets it run.
    if (!changed && needTranslate)
        value = TranslateDataValue(value);
}

bool QelTreelistColumn::ServerToCell(const TQelCellValueContext &context, QString &value)
{
    QelTranslateByLookup(value, QelKey, LookupTranslations, LookupQelKey, GetNeedTranslate(), context.Row);
    // OverrideValueEx runs only when OverrideValue is unset. Either hook comes before the base
    // rule, so a text it supplies for an unreadable cell is still cleared.
    if (OverrideValue)
        OverrideValue(this, context.Row, value);
    else if (OverrideValueEx)
        OverrideValueEx(this, context.Node, value);
    return IQelColumnValues::ServerToCell(context, value);
}

bool TQelColumnKeyRights::CsvTextsByStoredText() const
{
    const TQelColumnClassRow *row = QelColumnClassRowOf(m_self);
    return row && row->CsvByStoredText;
}

TQelCsvTextKind QelTreelistColumn::CsvTextKind() const
{
    // Compares the exact class, not ancestry: a descendant with its own meta-object gets Shown.
    return metaObject() == &staticMetaObject ? TQelCsvTextKind::Stored : TQelCsvTextKind::Shown;
}
