// The tree list's customize groups: the attribute and custom-field pages of the customize form and
// the dynamic columns created from their items.
#include "treelist/QelTreeList.h"

#include "columns/QelCustomFields.h"
#include "columns/typed/QelColumns.h"
#include "columns/typed/QelColumnsDate.h"
#include "columns/typed/QelColumnsNumber.h"
#include "columns/typed/QelColumnsPick.h"
#include "core/QelEnums.h"

namespace
{

// Stripping this text from a key leaves the uid that FindCustomFieldByKey is asked for in
// CreateGroupColumn.
const QString DynamicKeyPrefix = QStringLiteral("ELEMENT_ID_");

// A key that names a layout section safely: no line break, control character, "[" or "]", and a
// uid after the prefix.
bool IsSafeDynamicKey(const QString &key)
{
    // "ELEMENT_ID_42" leaves "42" and goes on; an empty key or the bare prefix leaves nothing and
    // is refused.
    if (QString(key).remove(DynamicKeyPrefix).isEmpty())
        return false;
    for (const QChar c : key)
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator || c == u'[' || c == u']')
            return false;
    return true;
}

// Besides pmeCUSTOM_FIELD, these are the element types CreateGroupColumn accepts; an item of
// another type gets -1 there.
bool IsAttributeType(int type)
{
    return type == pmeSYSTEM_ATTRIBUTE || type == pmeCLASSIFICATION || type == pmeSINGLEATTRIBUTE ||
           type == pmeSINGLECLASSIFICATION;
}

// Kind of the values of a custom field: text, currency, date, whole number, data field, check.
enum { vkText, vkCurrency, vkDate, vkNumber, vkDataField, vkCheck };

} // namespace

// Deletes the lists that GetCustomizeGroups built. Deleting null does nothing, so either list may
// never have been created.
void TQelTreeList::TQelCustomizeLists::Free()
{
    delete Attributes.data();
    delete CustomFields.data();
}

// The result separates two cases: no value at all when both header options are off, otherwise a
// vector with one or two groups, attributes first. The groups hold plain pointers to lists kept in
// m_customizeLists, which CustomizeFormClosed deletes, so they must not be used after that.
void TQelTreeList::GetCustomizeGroups(std::optional<std::vector<TdxCustomizeGroup>> &groups)
{
    groups.reset();
    if (!ShowHeaderAttribute && !ShowHeaderCustomField)
        return;
    groups.emplace();
    auto prepare = [this](TdxGroupCustomizingListBox *list, const char *name) {
        list->setObjectName(QString::fromLatin1(name));
        list->SetTreeList(this);
        list->SetFlatLook(FlatLookAndFeel());
    };
    if (ShowHeaderAttribute) {
        // Built on first request and handed out again later. The look is set only at that moment,
        // so a list already built does not pick up a later change of FlatLookAndFeel here.
        if (!m_customizeLists.Attributes) {
            m_customizeLists.Attributes = new TdxHeadersAttributeListBox;
            prepare(m_customizeLists.Attributes, "AttributeListBox");
        }
        groups->push_back({QStringLiteral("Attributes"), m_customizeLists.Attributes});
    }
    if (ShowHeaderCustomField) {
        if (!m_customizeLists.CustomFields) {
            m_customizeLists.CustomFields = new TdxHeadersCustomFieldListBox;
            prepare(m_customizeLists.CustomFields, "CustomFieldListBox");
        }
        groups->push_back({QStringLiteral("Custom Fields"), m_customizeLists.CustomFields});
    }
}

// Picks a column class from the item's element type and kind, sets its rights, then gives it the
// properties common to all dynamic columns. Returns the column's index, or -1 for a null item, an
// unsafe key, an unsupported type or kind, a name taken by a fixed column, or an exception.
int TQelTreeList::CreateGroupColumn(TCustomListBoxItemData *item)
{
    if (!item || !IsSafeDynamicKey(item->Key))
        return -1;
    const bool customField = item->ElementType == pmeCUSTOM_FIELD;
    if (!customField && !IsAttributeType(item->ElementType))
        return -1;
    // A repeated request gives the index of the column made earlier. A fixed column of that name
    // gives -1, so the caller never takes it for a group column.
    if (TdxTreeListColumn *existing = ColumnByName(item->Key))
        return existing->DynamicColumn ? existing->Index() : -1; // one column per key

    // Both pointers end up on the same object, seen through two of its base classes, and make sets
    // them together. They stay null until a constructor has finished.
    TdxTreeListColumn *column = nullptr;
    TQelColumnKeyRights *rights = nullptr;
    auto make = [&](auto *typed) {
        column = typed;
        rights = typed;
        return typed;
    };
    try {
        if (customField) {
            // Only the low seven bits choose the class: 0x83 & 0x7F is 3, which is vkNumber.
            switch (item->Kind & 0x7F) {
            case vkText: {
                auto *c = make(new QelTreelistColumn(this));
                c->Alignment = Qt::AlignLeft | Qt::AlignVCenter;
                c->EditLimit = 240;
                c->Hint = item->Caption;
                c->BoldBestFit = true;
                break;
            }
            case vkCurrency:
            case vkNumber: {
                auto *c = make(new QelTreeListCurrencyColumn(this));
                c->Alignment = Qt::AlignRight | Qt::AlignVCenter;
                c->HeaderAlignment = Qt::AlignRight | Qt::AlignVCenter;
                c->MaxValue = 9999999999999.99;
                // Whole numbers share the currency column and its upper limit; only the missing
                // decimals set them apart.
                if ((item->Kind & 0x7F) == vkNumber)
                    c->DecimalPlaces = 0;
                break;
            }
            case vkDate:
                make(new QelTreeListDateColumn(this))->Hint = item->Caption;
                break;
            case vkDataField: {
                auto *c = make(new QelTreeListDataFieldColumn(this));
                c->SetQelDataFieldType(item->DataFieldType);
                // A data field type of zero or less leaves the column unfilled. When set, the
                // OverrideDataFieldLoad handler replaces the standard fill instead of adding to
                // it.
                if (item->DataFieldType > 0) {
                    if (OverrideDataFieldLoad)
                        OverrideDataFieldLoad(this, c, item->DataFieldType);
                    else
                        FillDataFieldColumn(*c);
                }
                break;
            }
            case vkCheck: {
                auto *c = make(new QelTreeListCheckColumn(this));
                c->ValueChecked = QStringLiteral("Y");
                c->ValueUnchecked = QStringLiteral("N");
                c->SetDisableFilter(true);
                break;
            }
            default:
                // No column has been made at this point, so there is nothing to delete.
                return -1;
            }
            rights->QelCustomFieldColumn = true;
            if (UseSecurity) {
                const TQelCustomFieldData *field =
                    FindCustomFieldByKey(QString(item->Key).remove(DynamicKeyPrefix));
                // A field that is not found, or has level 0, keeps the rights its column was built
                // with. Any other level decides the read bit through CustomFieldReadBit.
                if (field && field->SecurityLevel != 0) {
                    rights->SecureReadByte2 = soB2_NONE;
                    rights->SecureWriteByte4 = soB4_NONE;
                    rights->ExtraSecureByte1 = quint8(CustomFieldReadBit(field->SecurityLevel));
                }
            }
        } else {
            // Attribute kinds are numbered differently from custom-field kinds and are not masked:
            // 1 is a text column here but currency above, and 0x82 falls to the default instead of
            // counting as 2.
            switch (item->Kind) {
            case 0:
            case 1: {
                auto *c = make(new QelTreelistColumn(this));
                c->Alignment = Qt::AlignLeft | Qt::AlignVCenter;
                c->DisableCustomizing = false;
                c->DisableDragging = false;
                c->EditLimit = 240;
                c->Hint = item->Caption;
                c->BoldBestFit = true;
                break;
            }
            case 2:
                make(new QelTreeListDateColumn(this))->Hint = item->Caption;
                break;
            case 3:
                make(new QelTreeListCurrencyColumn(this))->Alignment = Qt::AlignRight | Qt::AlignVCenter;
                break;
            case 4:
            case 5: {
                auto *c = make(new QelTreeListSpinColumn(this));
                c->Alignment = Qt::AlignRight | Qt::AlignVCenter;
                c->Increment = 0.01;
                c->ValueType = svtFloat;
                break;
            }
            default:
                return -1;
            }
            rights->QelAttributeColumn = true;
            column->SetHeaderImageIndex(item->HeaderImage);
            if (UseSecurity) {
                // All attribute columns get this same read right; unlike custom fields they have
                // no level of their own.
                rights->SecureReadByte5 = soB5_ATTRIBUTES_VEIW_SEC;
                rights->SecureReadByte2 = soB2_NONE;
                rights->SecureWriteByte4 = soB4_NONE;
            }
        }
        // The key becomes the column name, which is what the ColumnByName check above finds on the
        // next request.
        column->SetName(item->Key);
        rights->QelKey = item->Key;
        column->Caption = item->Caption;
        column->ReadOnly = true;
        column->SetWidth(100);
        column->QelBandIndex = 0;
        column->RowIndex = 0;
        // The column starts hidden in band 0, so showing and placing it is left to the caller.
        column->SetVisible(false);
        // RemoveGroupColumn and BandHiddenByDrag delete only columns with this mark.
        column->DynamicColumn = true;
        return column->Index();
    } catch (...) {
        // If the constructor itself threw, column is still null and the delete does nothing.
        delete column; // a column that could not be set up goes again
        return -1;
    }
}

// Goes by the two flags set in CreateGroupColumn, not by DynamicColumn. A column class without the
// key rights base makes the cast null and counts as no group column.
bool TQelTreeList::IsGroupColumn(int column)
{
    if (column < 0 || column >= ColumnCount())
        return false;
    const auto *rights = dynamic_cast<const TQelColumnKeyRights *>(Columns(column));
    return rights && (rights->QelAttributeColumn || rights->QelCustomFieldColumn);
}

// A negative index removes every dynamic column. An index from 0 up removes that one column, and
// does nothing if it is past the end or belongs to a fixed column.
void TQelTreeList::RemoveGroupColumn(int column)
{
    if (column >= 0) {
        if (column < ColumnCount() && Columns(column)->DynamicColumn)
            delete Columns(column);
        return;
    }
    TTreeListUpdateLock lock(*this);
    // Runs from the end because a deletion moves later columns down: with column 3 of 5 gone, the
    // old column 4 is number 3, and a forward loop would skip it.
    for (int i = ColumnCount() - 1; i >= 0; --i)
        if (Columns(i)->DynamicColumn)
            delete Columns(i);
}

// Deletes the dynamic columns lying in the hidden band; fixed columns there stay.
void TQelTreeList::BandHiddenByDrag(int band)
{
    TTreeListUpdateLock lock(*this);
    for (int i = ColumnCount() - 1; i >= 0; --i)
        if (Columns(i)->DynamicColumn && Columns(i)->BandIndex() == band)
            delete Columns(i);
}

void TQelTreeList::CustomizeFormClosed()
{
    m_customizeLists.Free();
}

// The name stays empty for an index out of range and for a column that is neither kind. The
// attribute flag is tested first and wins if both are set.
void TQelTreeList::GetColumnGroupPage(int column, QString &pageName)
{
    pageName.clear();
    if (column < 0 || column >= ColumnCount())
        return;
    if (const auto *rights = dynamic_cast<const TQelColumnKeyRights *>(Columns(column))) {
        if (rights->QelAttributeColumn)
            pageName = QStringLiteral("tsAttributes");
        else if (rights->QelCustomFieldColumn)
            pageName = QStringLiteral("tsCustomFields");
    }
}
