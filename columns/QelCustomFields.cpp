/*
 * Keeps the process-wide custom-field definitions and builds inspector rows from them. The loader
 * reads server rows, groups them by folder and hands the result to SetCustomFieldDefinitions,
 * which replaces the lists and rebuilds the key index. Lookups return plain pointers into those
 * lists, so such pointers are valid only until the next replacement. Both row-creating functions
 * go through one helper, which reuses a row already known to the layout under the field's row name
 * and otherwise creates, fills and registers a new one.
 */
#include "columns/QelCustomFields.h"

#include "columns/inspector/QelInspector.h"
#include "columns/inspector/QelInspectorRows.h"
#include "core/QelElementUtils.h"
#include "core/QelSecurity.h"
#include "platform/base/SysUtils.h"

#include <QHash>

namespace
{
// The folders own the definitions, while byKey only points at them. Each definition is a separate
// heap object, so moving the vectors does not disturb those pointers.
struct Lists {
    std::vector<std::pair<QString, TQelCustomFieldHolder>> folders;
    QHash<QString, TQelCustomFieldData *> byKey; // the first definition of each key
};

Lists &lists()
{
    // Built on first use, so the lists exist whichever caller comes first.
    static Lists l;
    return l;
}

QString textOf(const Variant &v)
{
    return v.isEmptyOrNull() ? QString() : v.toString();
}

// The common part of both row creations.
TdxInspectorRow *findOrCreateRow(TQelInspector *inspector, IQelInspectorLayoutHost *layout,
                                 TQelCustomFieldData *field, bool visible, bool withDisplayFormat)
{
    const QString name = GetCustomFieldRowName(field);
    // An existing row is returned as it stands: caption, visibility and rights are not applied
    // again. It changes inspector only if it already belongs to a different one.
    if (TdxInspectorRow *row = FindCustomFieldRow(layout, name)) {
        if (row->Inspector() && row->Inspector() != inspector)
            row->SetInspector(inspector);
        return row;
    }
    TdxInspectorRow *row = nullptr;
    if (field->Kind == TQelCustomFieldData::GroupHeadingKind) {
        row = inspector->CreateRow<TQelInspectorTextRow>();
        row->IsGroup = true;
        row->SetImageIndex(0);
    } else {
        switch (field->DataType) {
        case TQelCustomFieldData::cfText:
            row = inspector->CreateRow<TQelInspectorTextRow>();
            row->MaxLength = 399;
            break;
        case TQelCustomFieldData::cfCurrency: {
            auto *currency = inspector->CreateRow<TQelInspectorTextCurrencyRow>();
            if (withDisplayFormat)
                currency->DisplayFormat = QStringLiteral(",0.00;-,0.00");
            row = currency;
            break;
        }
        case TQelCustomFieldData::cfDate:
            row = inspector->CreateRow<TQelInspectorTextDateRow>();
            break;
        case TQelCustomFieldData::cfSpin:
            row = inspector->CreateRow<TQelInspectorTextSpinRow>();
            static_cast<TQelInspectorTextSpinRow *>(row)->MaxValue = 2147483647.0;
            break;
        case TQelCustomFieldData::cfDataField: {
            auto *dataField = inspector->CreateRow<TQelInspectorDataFieldRow>();
            // The type must be set before the items are loaded, because
            // LoadCustomFieldDataFieldItems reads it from the row and returns at once when it is
            // 0.
            dataField->QelDataFieldType = field->DataFieldType;
            dataField->DropDownListStyle = true;
            LoadCustomFieldDataFieldItems(dataField);
            row = dataField;
            break;
        }
        case TQelCustomFieldData::cfCheck:
            row = inspector->CreateRow<TQelInspectorTextCheckRow>();
            break;
        // The loader accepts any type from 0 to 255, so a value such as 6 can arrive here. It
        // returns before a row is created or registered.
        default:
            return nullptr;
        }
        row->SetText(field->DefaultText);
    }
    row->SetName(name);
    row->SetIsCustom(true);
    // Group headings start hidden whatever the caller asked for.
    row->SetVisible(field->Kind == TQelCustomFieldData::GroupHeadingKind ? false : visible);
    row->SetCaption(field->Caption);
    row->GroupIndex = field->GroupIndex;
    if (IQelInspectorRow *intf = InspectorRowInterface(row)) {
        intf->SetQelKey(field->Key);
        intf->SetCustomReadBit(quint8(CustomFieldReadBit(field->SecurityLevel)));
        intf->SetCustomWriteBit(quint8(CustomFieldWriteBit(field->SecurityLevel)));
        // At security level 0 these two bytes keep the values the row was created with.
        if (field->SecurityLevel != 0) {
            intf->SetSecureReadByte2(29);  // soB2_NONE
            intf->SetSecureWriteByte4(31); // soB4_NONE
        }
    }
    // Registering under the same name that the search above uses lets a later call for this key
    // reuse the row.
    layout->AddCustomInspRow(name, row);
    return row;
}
} // namespace

void SetCustomFieldDefinitions(std::vector<std::pair<QString, TQelCustomFieldHolder>> folders)
{
    Lists &l = lists();
    // The index is emptied first because replacing the folders destroys the definitions it points
    // at. Any definition pointer a caller still holds is dangling after this function.
    l.byKey.clear();
    l.folders = std::move(folders);
    for (auto &[id, holder] : l.folders)
        for (auto &field : holder)
            if (!l.byKey.contains(field->Key))
                l.byKey.insert(field->Key, field.get());
}

void FreeCustomFieldDefinitions()
{
    SetCustomFieldDefinitions({});
}

int LoadCustomFieldDefinitions(const Variant &broker, int *skipped)
{
    std::vector<std::pair<QString, TQelCustomFieldHolder>> folders;
    int kept = 0, bad = 0;
    const Variant rows = broker.call("selectNoCache");
    // A null or empty result skips the loop, and the lists are then replaced with empty ones.
    while (!rows.isEmptyOrNull() && rows.call("next").toBool()) {
        auto field = std::make_unique<TQelCustomFieldData>();
        bool ok = true;
        // A failed conversion only clears ok, so the remaining columns are still read and the row
        // is judged once, after all of them.
        const auto number = [&](const char *column) {
            int value = 0;
            if (!TryStrToInt(textOf(rows.call("getColumn", {QString::fromLatin1(column)})), value))
                ok = false;
            return value;
        };
        const QString folder = textOf(rows.call("getColumn", {"FOLDER_ID"}));
        field->Key = textOf(rows.call("getColumn", {"FIELD_ID"}));
        field->Caption = textOf(rows.call("getColumn", {"CAPTION"}));
        field->DefaultText = textOf(rows.call("getColumn", {"DEFAULT_TEXT"}));
        field->Kind = number("KIND");
        // The full integer is kept for the range check below, since the narrowed copy would hide a
        // bad value: 260 becomes 4, which is cfDataField.
        const int type = number("DATA_TYPE");
        field->DataType = quint8(type);
        field->SecurityLevel = number("SECURITY_LEVEL");
        field->DataFieldType = number("DATAFIELD_TYPE");
        field->GroupIndex = number("GROUP_INDEX");
        field->GroupHeading = textOf(rows.call("getColumn", {"GROUP_HEADING"})) == u"Y";
        if (!ok || field->Key.isEmpty() || type < 0 || type > 255) {
            ++bad;
            continue;
        }
        // Folders are created when their first kept row arrives, so a folder whose rows were all
        // skipped gets no entry.
        auto it =
            std::find_if(folders.begin(), folders.end(), [&](const auto &f) { return f.first == folder; });
        if (it == folders.end()) {
            folders.emplace_back(folder, TQelCustomFieldHolder{});
            // Growing the vector may move its elements, so the iterator is taken afresh after the
            // insertion.
            it = folders.end() - 1;
        }
        it->second.push_back(std::move(field));
        ++kept;
    }
    // The swap happens after all rows are read, so the old lists stay in place during loading.
    SetCustomFieldDefinitions(std::move(folders));
    if (skipped)
        *skipped = bad;
    return kept;
}

const TQelCustomFieldHolder *GetElementTypeCustomFields(int elementType)
{
    const QString folder = GetCustomFieldFolderId(quint16(elementType));
    for (const auto &[id, holder] : lists().folders)
        if (id == folder)
            return &holder;
    return nullptr;
}

TQelCustomFieldData *FindCustomFieldInList(const QString &key, const TQelCustomFieldHolder *holder)
{
    if (!holder)
        return nullptr;
    for (const auto &field : *holder)
        if (field->Key == key)
            return field.get();
    return nullptr;
}

TQelCustomFieldData *FindCustomField(const QString &key, const QString &folderId)
{
    // If the named folder exists, its answer is final, even when the key is not in it. An unknown
    // folder id falls through to the search of every folder.
    if (!folderId.isEmpty())
        for (const auto &[id, holder] : lists().folders)
            if (id == folderId)
                return FindCustomFieldInList(key, &holder);
    for (const auto &[id, holder] : lists().folders)
        if (TQelCustomFieldData *field = FindCustomFieldInList(key, &holder))
            return field;
    return nullptr;
}

TQelCustomFieldData *FindCustomFieldByKey(const QString &key)
{
    // A missing key gives nullptr, the default value of the hash's pointer type.
    return lists().byKey.value(key);
}

QString GetCustomFieldRowName(const TQelCustomFieldData *field)
{
    // Key "12" gives "RowCust12"; a null field gives the bare prefix.
    return QStringLiteral("RowCust") + (field ? field->Key : QString());
}

TdxInspectorRow *FindCustomFieldRow(IQelInspectorLayoutHost *layout, const QString &rowName)
{
    return layout ? layout->FindCustomInspRow(rowName) : nullptr;
}

TdxInspectorRow *CreateCustomFieldRow(TQelInspector *inspector, IQelInspectorLayoutHost *layout,
                                      int elementType, const QString &key)
{
    // A nonzero type searches that type's folder alone, and a type without a folder finds nothing.
    TQelCustomFieldData *field = elementType != 0
                                     ? FindCustomFieldInList(key, GetElementTypeCustomFields(elementType))
                                     : FindCustomField(key, QString());
    if (!field || !layout || !inspector)
        return nullptr;
    return findOrCreateRow(inspector, layout, field, false, false);
}

TdxInspectorRow *CreateCustomFieldRowFor(TQelInspector *inspector, IQelInspectorLayoutHost *layout,
                                         TQelCustomFieldData *field, bool visible)
{
    if (!field || !layout || !inspector)
        return nullptr;
    // Unlike CreateCustomFieldRow, this passes on the caller's visibility and gives a new currency
    // row its display format.
    return findOrCreateRow(inspector, layout, field, visible, true);
}

void LoadCustomFieldDataFieldItems(TQelInspectorDataFieldRow *row)
{
    if (!row || row->QelDataFieldType == 0)
        return;
    // The lookup lists are keyed by the type number as decimal text, so type 12 asks for "12".
    const TQelDataFieldEntries *list = GetDataFieldLookupList(QString::number(row->QelDataFieldType));
    if (!list)
        return;
    // Only the entries left by the filter for the row's clearance become its items.
    row->SetItems(FilterByClearance(*list, row->ClearanceID()));
}
