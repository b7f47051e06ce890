// Custom-field definitions: the process-wide lists of the fields each element type's custom-field
// folder defines, their lookups, the inspector row of a custom field ("RowCust" and its key) and the
// loader that fills the lists from the server.
#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "platform/base/Variant.h"

class TdxInspectorRow;
class TQelInspector;
class TQelInspectorDataFieldRow;
class IQelInspectorLayoutHost;

class TQelCustomFieldData
{
public:
    static constexpr qint32 GroupHeadingKind = 64;
    enum DataType : quint8 {
        cfText = 0,
        cfCurrency = 1,
        cfDate = 2,
        cfSpin = 3,
        cfDataField = 4,
        cfCheck = 5
    };

    QString Key;
    QString Caption;
    qint32 Kind = 0;
    quint8 DataType = cfText;
    QString DefaultText;
    qint32 SecurityLevel = 0;
    qint32 DataFieldType = 0;
    qint32 GroupIndex = -1;
    bool GroupHeading = false;
    // Already placed in an inspector of the layout.
    bool Placed = false;
};

// The definitions of one folder, in definition order.
using TQelCustomFieldHolder = std::vector<std::unique_ptr<TQelCustomFieldData>>;

// Replaces the lists: one holder per folder id, in the order of the folders' first definitions.
void SetCustomFieldDefinitions(std::vector<std::pair<QString, TQelCustomFieldHolder>> folders);
// Frees the lists.
void FreeCustomFieldDefinitions();

// Reads the definitions from the server (a broker of kind pebCUSTOM_FIELDS, selectNoCache) and
// replaces the lists. A row whose numbers do not read is skipped and counted; the rest still fill.
// Returns the number of definitions kept.
int LoadCustomFieldDefinitions(const Variant &broker, int *skipped = nullptr);

const TQelCustomFieldHolder *GetElementTypeCustomFields(int elementType);
TQelCustomFieldData *FindCustomFieldInList(const QString &key, const TQelCustomFieldHolder *holder);
TQelCustomFieldData *FindCustomField(const QString &key, const QString &folderId);
TQelCustomFieldData *FindCustomFieldByKey(const QString &key);
QString GetCustomFieldRowName(const TQelCustomFieldData *field);
TdxInspectorRow *FindCustomFieldRow(IQelInspectorLayoutHost *layout, const QString &rowName);

// The custom row of the matching definition (element type 0: every folder), created hidden when
// missing; nullptr without definition or layout control.
TdxInspectorRow *CreateCustomFieldRow(TQelInspector *inspector, IQelInspectorLayoutHost *layout,
                                      int elementType, const QString &key);
TdxInspectorRow *CreateCustomFieldRowFor(TQelInspector *inspector, IQelInspectorLayoutHost *layout,
                                         TQelCustomFieldData *field, bool visible);
void LoadCustomFieldDataFieldItems(TQelInspectorDataFieldRow *row);
