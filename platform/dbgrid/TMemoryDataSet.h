// The in-memory data set: typed fields added and removed at run time beside "RecId", records kept in
// memory, one current record with browse, edit and insert states, and the data sources through which
// grids hear of its changes. Plain C++ over Qt Core.
#pragma once

#include "platform/base/FormatSettings.h"
#include "platform/base/SysUtils.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

class TMemoryDataSet;

// A data-set operation refused: inactive, read-only, unknown field, wrong state, bad loaded text.
class EDatabaseError : public Exception
{
public:
    using Exception::Exception;
};

enum TFieldType { ftString, ftInteger, ftFloat, ftDateTime, ftAutoInc };
enum TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert };

// One field of a data set: its name, type and (strings) size; the value reads and writes the current
// record's buffer.
class TField
{
public:
    TField(TMemoryDataSet *owner, QString name, TFieldType type, int size);

    const QString &FieldName() const { return m_name; }
    TFieldType DataType() const { return m_type; }
    int Size() const { return m_size; }
    int Index() const;
    QString DisplayLabel; // empty: the field name
    bool ReadOnly = false;

    bool IsNull() const;
    QVariant Value() const;
    void SetValue(const QVariant &value);
    // Strings as they are; integers in decimal; floats in the general format and date-times as the
    // short date and long time, both with the data set's format settings; "" for null.
    QString AsString() const;
    void SetAsString(const QString &text);
    double AsFloat() const;
    void Clear() { SetValue(QVariant()); }

    // The value of a stored value in this field's type; raises EConvertError for a text that does
    // not convert. Strings are cut to Size.
    QVariant Convert(const QVariant &value) const;
    QString TextOf(const QVariant &value) const;

private:
    TMemoryDataSet *m_owner;
    QString m_name;
    TFieldType m_type;
    int m_size;
    friend class TMemoryDataSet;
    int m_index = 0; // kept by the data set
};

// What a data source tells its controls. RecordChanged and RecordAppended name a record index.
class IDataSetObserver
{
public:
    virtual ~IDataSetObserver() = default;
    virtual void DataSetChanged() = 0; // records or fields changed wholesale
    virtual void RecordAppended(int /*index*/) { DataSetChanged(); }
    virtual void RecordChanged(int /*index*/) { DataSetChanged(); }
    virtual void RecordDeleted(int /*index*/) { DataSetChanged(); }
    virtual void CurrentChanged(int /*index*/) {}
    virtual void DataSetDestroyed() {}
};

class TMemoryDataSet
{
public:
    TMemoryDataSet();
    ~TMemoryDataSet();
    TMemoryDataSet(const TMemoryDataSet &) = delete;
    TMemoryDataSet &operator=(const TMemoryDataSet &) = delete;

    // Fields; "RecId" (auto-increment) is always the first. Adding or removing a field needs an
    // inactive data set; the records lose the removed field's values.
    int FieldCount() const { return int(m_fields.size()); }
    TField *Fields(int index) const { return m_fields[size_t(index)].get(); }
    TField *FindField(const QString &name) const;   // case-insensitive, null when none
    TField *FieldByName(const QString &name) const; // raises EDatabaseError when none
    TField *AddField(const QString &name, TFieldType type, int size = 20);
    void RemoveField(const QString &name);
    // Changes whenever a field is added or removed; never the same in two data sets.
    int FieldsRevision() const { return m_fieldsRevision; }

    bool Active() const { return m_state != dsInactive; }
    void SetActive(bool value);
    void Open() { SetActive(true); }
    void Close() { SetActive(false); }
    TDataSetState State() const { return m_state; }
    bool ReadOnly = false;

    // Records
    int RecordCount() const { return int(m_records.size()); }
    int RecNo() const { return m_current; } // index of the current record, -1 when none
    bool MoveTo(int index);                 // false for an index outside the records
    bool Locate(int recId);                 // moves to the record with that RecId
    void First() { MoveTo(0); }
    void Next() { MoveTo(m_current + 1); }
    bool Eof() const { return m_current < 0 || m_current >= RecordCount(); }
    int RecIdOf(int index) const;
    int IndexOfRecId(int recId) const; // -1 when none
    // A stored value without moving (index into the records, field index).
    QVariant RecordValue(int index, int field) const;
    QString RecordText(int index, int field) const;

    void Append(); // an empty insert buffer
    void Edit();
    void Post();
    void Cancel();
    // BeforeDelete runs first; the current record goes unless it went meanwhile.
    void Delete();
    void EmptyTable();
    // Appends the lines after the first, whose delimited texts name the fields; a trailing delimiter
    // ends a line. Every field must exist and every text convert, else nothing changes and
    // EDatabaseError is raised. Records already held stay unless replace is set.
    void LoadFromStrings(const QStringList &lines, QChar delimiter = u'\t', bool replace = true);

    // Bracket in which controls hear nothing; the outermost EnableControls tells them once when
    // anything changed.
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return m_disabled > 0; }

    std::function<void(TMemoryDataSet *)> BeforeDelete;
    std::function<void(TMemoryDataSet *)> AfterPost;

    const TFormatSettings &FormatSettings() const { return m_fs; }
    void SetFormatSettings(const TFormatSettings &fs) { m_fs = fs; }

    void AddObserver(IDataSetObserver *observer);
    void RemoveObserver(IDataSetObserver *observer);

private:
    friend class TField;
    struct Record {
        int recId = 0;                // grows with every record posted: the records stay in its order
        std::vector<QVariant> values; // by field index, RecId included
    };
    void checkActive() const;
    void checkWritable() const;
    void notify(const std::function<void(IDataSetObserver *)> &step);
    void indexFields();
    QVariant bufferValue(int field) const;
    void setBufferValue(int field, const QVariant &value);

    std::vector<std::unique_ptr<TField>> m_fields;
    // Field positions by name as given and lower-cased: a lookup is a hash probe, not a walk.
    QHash<QString, int> m_fieldByName;
    QHash<QString, int> m_fieldByLowerName;
    int m_fieldsRevision = 0;
    std::vector<Record> m_records;
    Record m_buffer;
    TDataSetState m_state = dsInactive;
    int m_current = -1;
    int m_nextRecId = 1;
    int m_disabled = 0;
    bool m_changedWhileDisabled = false;
    TFormatSettings m_fs;
    std::vector<IDataSetObserver *> m_observers;
};

// Connects a data set to its controls; a disabled source passes nothing on.
class TDataSource : public IDataSetObserver
{
public:
    TDataSource() = default;
    ~TDataSource() override;
    TDataSource(const TDataSource &) = delete;
    TDataSource &operator=(const TDataSource &) = delete;

    TMemoryDataSet *DataSet() const { return m_dataSet; }
    void SetDataSet(TMemoryDataSet *dataSet);
    bool Enabled = true;

    void AddControl(IDataSetObserver *control);
    void RemoveControl(IDataSetObserver *control);

    void DataSetChanged() override;
    void RecordAppended(int index) override;
    void RecordChanged(int index) override;
    void RecordDeleted(int index) override;
    void CurrentChanged(int index) override;
    void DataSetDestroyed() override;

private:
    TMemoryDataSet *m_dataSet = nullptr;
    std::vector<IDataSetObserver *> m_controls;
};
