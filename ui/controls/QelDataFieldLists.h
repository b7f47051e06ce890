// The process-wide lookup-list cache of the data fields: one entry list per data-field type, the
// list of types, and every kept entry by its element id. Filled once after log-on from the
// definition rows of the server; read-only afterwards.
#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>

// The item object of combo-box items: a key, the text shown and a second text.
class TQelComboObject
{
public:
    TQelComboObject(QString key, QString caption, QString name)
        : Key(std::move(key)), Caption(std::move(caption)), Name(std::move(name))
    {
    }
    virtual ~TQelComboObject() = default;

    QString Key;
    QString Caption;
    QString Name;
};

// One entry of a lookup list.
class TQelDataFieldObject : public TQelComboObject
{
public:
    TQelDataFieldObject(QString key, QString caption, QString name, QString typeKey, QString typeName)
        : TQelComboObject(std::move(key), std::move(caption), std::move(name)), TypeKey(std::move(typeKey)),
          TypeName(std::move(typeName))
    {
    }

    qint32 ConfigFlag = 0; // clearance bits
    bool Flag = false;     // left to the users of the lists
    QString BlobId;
    QString TypeKey;
    QString TypeName;
    QString Description; // only for the types that keep descriptions
    // State transitions of state lists: the states this one may move to when restricted, and
    // whether it excludes every other exclusive state. The loader sets none of them.
    bool NextStatesRestricted = false;
    bool Exclusive = false;
    QStringList NextStates;
};

// A line of a list: its text and its object (owned by the cache).
template <class T> using TQelObjectLines = QList<QPair<QString, T *>>;
using TQelDataFieldEntries = TQelObjectLines<TQelDataFieldObject>;

// One type header of the cache: its key and the type's entries (text = the entry's caption).
struct TQelDataFieldHeader {
    QString Key;
    TQelDataFieldEntries Entries;
};

// The three lists; empty before the first fill.
const QList<TQelDataFieldHeader> &DataFieldLookupLists();
// Text = type name, object Key = type key; the per-element headers (type 344) first.
const TQelObjectLines<TQelComboObject> &DataFieldTypes();
// Text = entry element id, sorted; the objects are those of the type lists.
const TQelDataFieldEntries &DataFieldEntriesById();

// The entry list of the first header with that key; nullptr when there is none.
const TQelDataFieldEntries *GetDataFieldLookupList(const QString &TypeKey);
// The 22 type keys whose entries keep their description.
bool DataFieldTypeKeepsDescription(const QString &TypeKey);

// The entries whose ConfigFlag shares a bit with ClearanceID; all of them for ClearanceID 0.
TQelDataFieldEntries FilterByClearance(const TQelDataFieldEntries &entries, qint32 ClearanceID);

// One definition row as the server sends it.
struct TQelDataFieldRow {
    QString LevelId;
    QString TypeId;
    QString ElementId;
    QString ElementName;
    QString Description;
    QString ConfigFlag;
    QString BlobId;
};

// Gives the next row into the argument; False after the last one.
using TQelDataFieldRowSource = std::function<bool(TQelDataFieldRow &row)>;

// What a fill did: rows read and, per row it could not take, the row number (from 1) and why.
struct TQelDataFieldFillReport {
    int Rows = 0;
    QList<QPair<int, QString>> Skipped;
};

// Drops the cache and fills it anew from the rows in the server's order: level 1 rows are type
// headers, level 2 rows entries of the last header. An entry whose CONFIG_FLAG is no integer text
// is skipped and reported; the rest still fills.
TQelDataFieldFillReport FillDataFieldLists(const TQelDataFieldRowSource &rows);
// Frees every list of the cache and every object in them.
void FreeLookupLists();
