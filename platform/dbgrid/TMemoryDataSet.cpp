/*
 * Keeps typed records in memory and passes every change on to observers. Edits never touch a
 * stored record directly: Edit or Append fills one buffer, the fields convert values into it and
 * read from it, and Post moves it into the records while Cancel drops it. Each record holds its
 * values by field index, so adding or removing a field reshapes the records too. Changes leave
 * through notify, which holds them back while controls are disabled; a data source, itself an
 * observer, hands them to its controls. Record ids only grow, and the search by id depends on that
 * order.
 */
#include "platform/dbgrid/TMemoryDataSet.h"

#include <QDateTime>
#include <algorithm>
#include <atomic>
#include <cmath>

namespace
{
// The constructor puts this field at index 0, and the rest of the code knows it by that position;
// RemoveField refuses it by name.
const QString kRecId = QStringLiteral("RecId");

// The text QVariant gives a local date and time of the years 1 to 9999 (ISO with milliseconds),
// written without its formatter; empty for any other, which QVariant then writes itself.
QString localIsoText(const QDateTime &stamp)
{
    // A UTC or offset time carries a suffix in its ISO text, so only plain local times take this
    // path.
    if (stamp.timeSpec() != Qt::LocalTime)
        return {};
    const QDate date = stamp.date();
    const QTime time = stamp.time();
    if (!date.isValid() || !time.isValid() || date.year() < 1 || date.year() > 9999)
        return {};
    // 10 characters of date, the T and 12 of time make 23. The string starts uninitialized, so
    // each position has to be written below.
    QString text(23, Qt::Uninitialized);
    QChar *out = text.data();
    // Fills from the last digit backwards and pads with zeros: put(5, 3, 2) writes 3 at position
    // 6, then 0 at position 5.
    const auto put = [out](int at, int value, int digits) {
        for (int i = digits - 1; i >= 0; --i, value /= 10)
            out[at + i] = QChar(u'0' + value % 10);
    };
    put(0, date.year(), 4);
    out[4] = u'-';
    put(5, date.month(), 2);
    out[7] = u'-';
    put(8, date.day(), 2);
    out[10] = u'T';
    put(11, time.hour(), 2);
    out[13] = u':';
    put(14, time.minute(), 2);
    out[16] = u':';
    put(17, time.second(), 2);
    out[19] = u'.';
    put(20, time.msec(), 3);
    return text;
}

QString textOfValue(const QVariant &value)
{
    if (value.typeId() == QMetaType::QDateTime) {
        QString text = localIsoText(value.toDateTime());
        if (!text.isEmpty())
            return text;
    }
    return value.toString();
}
} // namespace

// ---------------------------------------------------------------- field

TField::TField(TMemoryDataSet *owner, QString name, TFieldType type, int size)
    : m_owner(owner), m_name(std::move(name)), m_type(type), m_size(std::max(size, 1))
{
}

int TField::Index() const
{
    return m_index;
}

QVariant TField::Convert(const QVariant &value) const
{
    // Null stays null for every field type, which is how Clear empties a field.
    if (!value.isValid() || value.isNull())
        return {};
    const bool isText = value.typeId() == QMetaType::QString;
    // Only a text value or a string field reads the value as text.
    const QString text = isText || m_type == ftString ? textOfValue(value) : QString();
    switch (m_type) {
    case ftString:
        return text.left(m_size);
    case ftInteger:
    case ftAutoInc: {
        if (!isText)
            return value.toInt();
        // A blank text clears the field instead of raising a conversion error; floats and
        // date-times do the same.
        if (text.trimmed().isEmpty())
            return {};
        return StrToInt(text);
    }
    case ftFloat: {
        if (!isText)
            return value.toDouble();
        if (text.trimmed().isEmpty())
            return {};
        // The local form first, then the server's "." form (a value as the server sends it).
        const QString trimmed = text.trimmed();
        double number = 0;
        if (TryStrToFloat(trimmed, number, m_owner->m_fs))
            return number;
        TFormatSettings server = m_owner->m_fs;
        server.DecimalSeparator = u'.';
        if (TryStrToFloat(trimmed, number, server))
            return number;
        // Reached only when both forms have failed; converting once more with the local settings
        // raises the error for the caller.
        return StrToFloat(trimmed, m_owner->m_fs);
    }
    case ftDateTime: {
        if (value.typeId() == QMetaType::QDateTime)
            return value.toDateTime().isValid()
                       ? QVariant(EncodeDateTime(value.toDate(), value.toDateTime().time()))
                       : QVariant();
        if (value.typeId() == QMetaType::QDate)
            return value.toDate().isValid() ? QVariant(EncodeDateTime(value.toDate())) : QVariant();
        // A number is taken as a date-time already in its numeric form: whole days, with the time
        // as the fraction.
        if (!isText)
            return value.toDouble();
        if (text.trimmed().isEmpty())
            return {};
        return StrToDateTime(text.trimmed(), m_owner->m_fs);
    }
    }
    return {};
}

QString TField::TextOf(const QVariant &value) const
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (m_type) {
    case ftString:
        return value.toString();
    case ftInteger:
    case ftAutoInc:
        return QString::number(value.toInt());
    case ftFloat:
        return FloatToStrF(value.toDouble(), ffGeneral, 15, 0, m_owner->m_fs);
    case ftDateTime: {
        const TDateTime v = value.toDouble();
        QDate date;
        QTime time;
        // A number that is no valid date is shown as the bare number.
        if (!DecodeDateTime(v, date, time))
            return QString::number(v);
        // The whole part gives the date, and the time follows only when it is not midnight:
        // 45000.5 shows a date and noon, 45000.0 the date alone.
        QString out = DateToStr(std::trunc(v), m_owner->m_fs);
        if (time != QTime(0, 0))
            out += u' ' + time.toString(m_owner->m_fs.LongTimeFormat);
        return out;
    }
    }
    return {};
}

bool TField::IsNull() const
{
    const QVariant v = Value();
    return !v.isValid() || v.isNull();
}

QVariant TField::Value() const
{
    return m_owner->bufferValue(Index());
}

void TField::SetValue(const QVariant &value)
{
    // The conversion comes first, so a text that does not convert raises before the buffer is
    // touched.
    m_owner->setBufferValue(Index(), Convert(value));
}

QString TField::AsString() const
{
    return TextOf(Value());
}

void TField::SetAsString(const QString &text)
{
    SetValue(text);
}

double TField::AsFloat() const
{
    const QVariant v = Value();
    return v.isValid() && !v.isNull() ? v.toDouble() : 0.0;
}

// ---------------------------------------------------------------- data set

namespace
{
// One counter serves all data sets, so a revision number also tells two data sets apart; being
// atomic, it stays unique when they are created on different threads.
int nextFieldsRevision()
{
    static std::atomic<int> revision{0};
    return ++revision;
}
} // namespace

TMemoryDataSet::TMemoryDataSet()
{
    // Built directly, because AddField refuses auto-increment fields.
    m_fields.push_back(std::make_unique<TField>(this, kRecId, ftAutoInc, 4));
    indexFields();
}

// Rebuilds the positions and both name tables from m_fields and takes a new revision. It must run
// after a removal, since every later field has moved down by one.
void TMemoryDataSet::indexFields()
{
    m_fieldsRevision = nextFieldsRevision();
    m_fieldByName.clear();
    m_fieldByLowerName.clear();
    for (int i = 0; i < FieldCount(); ++i) {
        TField *f = m_fields[size_t(i)].get();
        f->m_index = i;
        m_fieldByName.insert(f->FieldName(), i);
        m_fieldByLowerName.insert(f->FieldName().toLower(), i);
    }
}

TMemoryDataSet::~TMemoryDataSet()
{
    // Works on a copy, as an observer may unregister itself while being told. The call bypasses
    // notify, so it arrives even while controls are disabled.
    const auto observers = m_observers;
    for (IDataSetObserver *o : observers)
        o->DataSetDestroyed();
}

TField *TMemoryDataSet::FindField(const QString &name) const
{
    // The name as given is tried first, which spares lower-casing it when the case matches.
    auto at = m_fieldByName.constFind(name);
    if (at == m_fieldByName.constEnd()) {
        at = m_fieldByLowerName.constFind(name.toLower());
        if (at == m_fieldByLowerName.constEnd())
            return nullptr;
    }
    return m_fields[size_t(*at)].get();
}

TField *TMemoryDataSet::FieldByName(const QString &name) const
{
    if (TField *f = FindField(name))
        return f;
    throw EDatabaseError(QStringLiteral("Field '%1' not found").arg(name));
}

TField *TMemoryDataSet::AddField(const QString &name, TFieldType type, int size)
{
    if (Active())
        throw EDatabaseError(QStringLiteral("Cannot perform this operation on an open dataset"));
    // FindField ignores case, so "amount" is refused beside "Amount"; this keeps the lower-cased
    // names unique.
    if (name.isEmpty() || FindField(name) || type == ftAutoInc)
        throw EDatabaseError(QStringLiteral("Field '%1' cannot be added").arg(name));
    m_fields.push_back(std::make_unique<TField>(this, name, type, size));
    TField *added = m_fields.back().get();
    // The new field goes last and shifts no other, so the tables gain one entry instead of being
    // rebuilt.
    added->m_index = FieldCount() - 1;
    m_fieldsRevision = nextFieldsRevision();
    m_fieldByName.insert(name, added->m_index);
    m_fieldByLowerName.insert(name.toLower(), added->m_index);
    // Gives each stored record a null value at the new index. Records survive closing, so there
    // may be some here.
    for (Record &r : m_records)
        r.values.resize(m_fields.size());
    notify([](IDataSetObserver *o) { o->DataSetChanged(); });
    return m_fields.back().get();
}

void TMemoryDataSet::RemoveField(const QString &name)
{
    if (Active())
        throw EDatabaseError(QStringLiteral("Cannot perform this operation on an open dataset"));
    TField *f = FindField(name);
    if (!f || f->FieldName() == kRecId)
        throw EDatabaseError(QStringLiteral("Field '%1' cannot be removed").arg(name));
    // Read before the erase, which destroys the field object.
    const int index = f->Index();
    m_fields.erase(m_fields.begin() + index);
    indexFields();
    for (Record &r : m_records)
        if (size_t(index) < r.values.size())
            r.values.erase(r.values.begin() + index);
    notify([](IDataSetObserver *o) { o->DataSetChanged(); });
}

// Opening goes to the first record, or to none when empty. Closing only gives up the position and
// state; the records stay for the next opening.
void TMemoryDataSet::SetActive(bool value)
{
    if (value == Active())
        return;
    if (value) {
        m_state = dsBrowse;
        m_current = m_records.empty() ? -1 : 0;
    } else {
        m_state = dsInactive;
        m_current = -1;
    }
    notify([](IDataSetObserver *o) { o->DataSetChanged(); });
}

void TMemoryDataSet::checkActive() const
{
    if (!Active())
        throw EDatabaseError(QStringLiteral("Cannot perform this operation on a closed dataset"));
}

void TMemoryDataSet::checkWritable() const
{
    checkActive();
    if (ReadOnly)
        throw EDatabaseError(QStringLiteral("Cannot modify a read-only dataset"));
}

bool TMemoryDataSet::MoveTo(int index)
{
    if (!Active() || index < 0 || index >= RecordCount())
        return false;
    // Leaving a record posts its pending changes. An index out of range has already returned, so a
    // failed move posts nothing.
    if (m_state == dsEdit || m_state == dsInsert)
        Post();
    // Compared after Post, because posting an insert makes the new record current.
    if (m_current != index) {
        m_current = index;
        notify([index](IDataSetObserver *o) { o->CurrentChanged(index); });
    }
    return true;
}

// The records keep the order of their ids, which only grow: without deletions a record's id less the
// first one's is its index; otherwise a binary search finds it.
int TMemoryDataSet::IndexOfRecId(int recId) const
{
    if (m_records.empty())
        return -1;
    // Computed in 64 bits so that the subtraction cannot overflow. With ids 5, 6, 7, id 6 gives
    // index 1 at once; with 5, 7, 8, id 7 guesses index 2, finds 8 there and falls through to the
    // search, which returns 1.
    const qint64 guess = qint64(recId) - m_records.front().recId;
    if (guess >= 0 && guess < qint64(m_records.size()) && m_records[size_t(guess)].recId == recId)
        return int(guess);
    const auto found = std::lower_bound(m_records.begin(), m_records.end(), recId,
                                        [](const Record &r, int id) { return r.recId < id; });
    return found != m_records.end() && found->recId == recId ? int(found - m_records.begin()) : -1;
}

bool TMemoryDataSet::Locate(int recId)
{
    // An unknown id arrives as -1, which MoveTo refuses without moving.
    return MoveTo(IndexOfRecId(recId));
}

int TMemoryDataSet::RecIdOf(int index) const
{
    // 0 can stand for no record because ids start at 1.
    return index >= 0 && index < RecordCount() ? m_records[size_t(index)].recId : 0;
}

QVariant TMemoryDataSet::RecordValue(int index, int field) const
{
    if (index < 0 || index >= RecordCount() || field < 0 || field >= FieldCount())
        return {};
    // The id is kept in the record itself; slot 0 of the values is not used for it.
    if (field == 0)
        return m_records[size_t(index)].recId;
    const auto &values = m_records[size_t(index)].values;
    return size_t(field) < values.size() ? values[size_t(field)] : QVariant();
}

QString TMemoryDataSet::RecordText(int index, int field) const
{
    if (field < 0 || field >= FieldCount())
        return {};
    if (field == 0 || index < 0 || index >= RecordCount())
        return Fields(field)->TextOf(RecordValue(index, field));
    // The stored value read in place, not copied.
    const auto &values = m_records[size_t(index)].values;
    return size_t(field) < values.size() ? Fields(field)->TextOf(values[size_t(field)]) : QString();
}

QVariant TMemoryDataSet::bufferValue(int field) const
{
    if (field < 0)
        return {};
    if (m_state == dsEdit || m_state == dsInsert) {
        // During an insert this is already the id the record will have once posted.
        if (field == 0)
            return m_buffer.recId;
        return size_t(field) < m_buffer.values.size() ? m_buffer.values[size_t(field)] : QVariant();
    }
    return RecordValue(m_current, field);
}

void TMemoryDataSet::setBufferValue(int field, const QVariant &value)
{
    if (m_state != dsEdit && m_state != dsInsert)
        throw EDatabaseError(QStringLiteral("Dataset not in edit or insert mode"));
    // Also catches a negative index, before it is used on m_fields.
    if (field <= 0)
        throw EDatabaseError(QStringLiteral("Field 'RecId' cannot be modified"));
    if (m_fields[size_t(field)]->ReadOnly)
        throw EDatabaseError(
            QStringLiteral("Field '%1' cannot be modified").arg(m_fields[size_t(field)]->FieldName()));
    m_buffer.values.resize(m_fields.size());
    m_buffer.values[size_t(field)] = value;
}

// Opens an insert buffer without moving the current record. The buffer borrows the next id, but
// only Post advances the counter, so a cancelled insert uses up no id.
void TMemoryDataSet::Append()
{
    checkWritable();
    // Has to come before the buffer is filled: it saves the pending changes and may advance the
    // next id.
    if (m_state == dsEdit || m_state == dsInsert)
        Post();
    m_buffer = Record{m_nextRecId, std::vector<QVariant>(m_fields.size())};
    m_state = dsInsert;
}

void TMemoryDataSet::Edit()
{
    checkWritable();
    // A second Edit keeps the buffer, so values already entered are not lost.
    if (m_state == dsEdit || m_state == dsInsert)
        return;
    if (m_current < 0)
        throw EDatabaseError(QStringLiteral("Cannot edit: the dataset is empty"));
    // Edits go to a copy, which lets Cancel leave the stored record as it was.
    m_buffer = m_records[size_t(m_current)];
    m_buffer.values.resize(m_fields.size());
    m_state = dsEdit;
}

// Stores the buffer at the end for an insert or over the current record for an edit; in other
// states it does nothing. The state returns to browse before anyone is told, so observers read the
// stored record and may move without posting again. AfterPost runs last, after the observers.
void TMemoryDataSet::Post()
{
    if (m_state == dsInsert) {
        ++m_nextRecId;
        m_records.push_back(std::move(m_buffer));
        m_buffer = {};
        m_state = dsBrowse;
        m_current = RecordCount() - 1;
        // Copied so that each observer gets the same index even if one of them moves the current
        // record.
        const int index = m_current;
        notify([index](IDataSetObserver *o) { o->RecordAppended(index); });
    } else if (m_state == dsEdit) {
        m_records[size_t(m_current)] = std::move(m_buffer);
        m_buffer = {};
        m_state = dsBrowse;
        const int index = m_current;
        notify([index](IDataSetObserver *o) { o->RecordChanged(index); });
    } else {
        return;
    }
    if (AfterPost)
        AfterPost(this);
}

void TMemoryDataSet::Cancel()
{
    // Observers are not told, since no stored record has changed.
    if (m_state == dsEdit || m_state == dsInsert) {
        m_buffer = {};
        m_state = dsBrowse;
    }
}

void TMemoryDataSet::Delete()
{
    checkWritable();
    Cancel();
    if (m_current < 0)
        throw EDatabaseError(QStringLiteral("Cannot delete: the dataset is empty"));
    // Remembers the id, not the index: the handler may delete other records and shift this one.
    const int recId = RecIdOf(m_current);
    if (BeforeDelete)
        BeforeDelete(this);
    const int index = IndexOfRecId(recId);
    if (index < 0 || !Active())
        return; // the handler took the record away itself
    m_records.erase(m_records.begin() + index);
    // The following record takes the place of the deleted one, or the new last one does: of three
    // records, deleting index 1 leaves 1 current, and so does deleting index 2.
    m_current = m_records.empty() ? -1 : std::min(index, RecordCount() - 1);
    // The index is the one the record had; by now it holds the next record or lies past the end.
    notify([index](IDataSetObserver *o) { o->RecordDeleted(index); });
}

// Works on a closed data set too. The id counter is not reset, so ids of removed records do not
// come back.
void TMemoryDataSet::EmptyTable()
{
    Cancel();
    m_records.clear();
    m_current = -1;
    notify([](IDataSetObserver *o) { o->DataSetChanged(); });
}

void TMemoryDataSet::LoadFromStrings(const QStringList &lines, QChar delimiter, bool replace)
{
    checkWritable();
    if (lines.isEmpty())
        throw EDatabaseError(QStringLiteral("The text holds no field names"));
    // Drops one empty part at the end: with a tab as delimiter, "1", tab, "A", tab gives two
    // values. Empty parts in between are kept and clear their field.
    auto split = [delimiter](const QString &line) {
        QStringList parts = line.split(delimiter);
        if (parts.size() > 1 && parts.back().isEmpty())
            parts.removeLast();
        return parts;
    };
    std::vector<TField *> fields;
    for (const QString &name : split(lines.front())) {
        TField *f = FindField(name);
        // The id column is refused as well, because loaded records get their ids here.
        if (!f || f->Index() == 0)
            throw EDatabaseError(QStringLiteral("Field '%1' not found").arg(name));
        fields.push_back(f);
    }
    // Everything is converted before anything changes.
    std::vector<Record> loaded;
    loaded.reserve(size_t(lines.size()));
    // Counted in a local variable, so a failed load leaves the data set's counter alone.
    int recId = m_nextRecId;
    for (qsizetype l = 1; l < lines.size(); ++l) {
        if (lines[l].isEmpty())
            continue;
        const QStringList values = split(lines[l]);
        // A line with fewer values is accepted; its remaining fields stay null.
        if (values.size() > qsizetype(fields.size()))
            throw EDatabaseError(QStringLiteral("Line %1 holds more values than fields").arg(l + 1));
        Record r{recId++, std::vector<QVariant>(m_fields.size())};
        try {
            for (qsizetype i = 0; i < values.size(); ++i)
                r.values[size_t(fields[size_t(i)]->Index())] = fields[size_t(i)]->Convert(values[i]);
        } catch (const EConvertError &e) {
            // Turns the conversion error into a data-set error that names the line.
            throw EDatabaseError(QStringLiteral("Line %1: %2").arg(l + 1).arg(e.message()));
        }
        loaded.push_back(std::move(r));
    }
    // From here on nothing is refused, so only now may a pending edit be dropped and the old
    // records go.
    Cancel();
    if (replace)
        m_records.clear();
    for (Record &r : loaded)
        m_records.push_back(std::move(r));
    // Ids continue after the earlier ones even when the records were replaced, which keeps them in
    // ascending order. The first record becomes current in either case.
    m_nextRecId = recId;
    m_current = m_records.empty() ? -1 : 0;
    notify([](IDataSetObserver *o) { o->DataSetChanged(); });
}

void TMemoryDataSet::DisableControls()
{
    ++m_disabled;
}

void TMemoryDataSet::EnableControls()
{
    // Only the call that brings the count to zero goes on; a call without a matching
    // DisableControls is ignored.
    if (m_disabled == 0 || --m_disabled > 0)
        return;
    // The flag is cleared before the observers are told, so a change one of them makes in a new
    // bracket is recorded afresh.
    if (std::exchange(m_changedWhileDisabled, false))
        notify([](IDataSetObserver *o) { o->DataSetChanged(); });
}

void TMemoryDataSet::notify(const std::function<void(IDataSetObserver *)> &step)
{
    // Whatever kind of step is held back, even a mere move, is later told as a single
    // DataSetChanged.
    if (m_disabled > 0) {
        m_changedWhileDisabled = true;
        return;
    }
    // A copy, so observers may add or remove themselves during the call.
    const auto observers = m_observers;
    for (IDataSetObserver *o : observers)
        step(o);
}

void TMemoryDataSet::AddObserver(IDataSetObserver *observer)
{
    // A repeated registration is ignored, so each observer hears a change once and one removal is
    // enough.
    if (std::find(m_observers.begin(), m_observers.end(), observer) == m_observers.end())
        m_observers.push_back(observer);
}

void TMemoryDataSet::RemoveObserver(IDataSetObserver *observer)
{
    std::erase(m_observers, observer);
}

// ---------------------------------------------------------------- data source

TDataSource::~TDataSource()
{
    // Unregisters from the data set first, so it keeps no pointer to this source; the controls
    // then learn that the source itself is going.
    SetDataSet(nullptr);
    const auto controls = m_controls;
    for (IDataSetObserver *c : controls)
        c->DataSetDestroyed();
}

void TDataSource::SetDataSet(TMemoryDataSet *dataSet)
{
    if (m_dataSet == dataSet)
        return;
    if (m_dataSet)
        m_dataSet->RemoveObserver(this);
    m_dataSet = dataSet;
    if (m_dataSet)
        m_dataSet->AddObserver(this);
    // Told only after the switch, so controls that read DataSet() find the new one, or null.
    DataSetChanged();
}

void TDataSource::AddControl(IDataSetObserver *control)
{
    if (std::find(m_controls.begin(), m_controls.end(), control) == m_controls.end())
        m_controls.push_back(control);
}

void TDataSource::RemoveControl(IDataSetObserver *control)
{
    std::erase(m_controls, control);
}

// Passes one call on to a copy of the control list, so a control may remove itself meanwhile.
// While the source is disabled the call is dropped, not kept for later.
#define FORWARD(call)                                                                                        \
    if (!Enabled)                                                                                            \
        return;                                                                                              \
    const auto controls = m_controls;                                                                        \
    for (IDataSetObserver * c : controls)                                                                    \
        c->call;

void TDataSource::DataSetChanged()
{
    FORWARD(DataSetChanged())
}
void TDataSource::RecordAppended(int index)
{
    FORWARD(RecordAppended(index))
}
void TDataSource::RecordChanged(int index)
{
    FORWARD(RecordChanged(index))
}
void TDataSource::RecordDeleted(int index)
{
    FORWARD(RecordDeleted(index))
}
void TDataSource::CurrentChanged(int index)
{
    FORWARD(CurrentChanged(index))
}
#undef FORWARD

void TDataSource::DataSetDestroyed()
{
    // No unregistering is needed, as the data set is being destroyed. Clearing the pointer first
    // lets controls see a source without data; they get DataSetChanged, because DataSetDestroyed
    // is sent to them only when the source goes.
    m_dataSet = nullptr;
    DataSetChanged();
}
