/*
 * Keeps the definitions of custom fields and the values that elements hold for them in two SQLite
 * tables. Reads turn table rows into column and text pairs, and give an empty list when the store
 * lacks either table; a pending operation is refused there instead. A value is written in two
 * steps: an insert operation makes an empty value row and records its id under a temporary uid,
 * then an update operation checks the text against the field's data type and stores it.
 * Definitions and values are linked by key text alone.
 */
#include "broker/EmbeddedStore.h"

#include <QDate>
#include <QRegularExpression>
#include <QTime>
#include <sqlite3.h>

#include "broker/EmbeddedStoreParts.h"
#include "broker/StoreKinds.h"
#include "broker/include/ColumnNames.h"
#include "platform/base/UTF8Utils.h"

using namespace storekinds;
using namespace storecodes;
using namespace storeparts;

namespace
{

// Covers the whole text only because callers pass patterns built with anchoredPattern; a bare
// pattern would also match inside a longer text.
bool matchesWhole(const QRegularExpression &re, const QString &text)
{
    return re.match(text).hasMatch();
}

// Takes "-5" and "5.25" but not "+5", ".5", "5." or "1e3".
bool isNumberText(const QString &v)
{
    static const QRegularExpression number(
        QRegularExpression::anchoredPattern(QStringLiteral("-?[0-9]+(\\.[0-9]+)?")));
    return matchesWhole(number, v);
}

// Both tests are needed: toLongLong also takes "+5" and surrounding spaces, which the pattern
// refuses, while the pattern takes 9223372036854775808, which overflows 64 bits.
bool isWholeNumberText(const QString &v)
{
    static const QRegularExpression whole(QRegularExpression::anchoredPattern(QStringLiteral("-?[0-9]+")));
    bool ok = false;
    v.toLongLong(&ok);
    return matchesWhole(whole, v) && ok;
}

// A server date "yyyy-MM-dd", optionally with a time "hh:mm", "hh:mm:ss" or "hh:mm:ss.zzz".
bool isServerDateTime(const QString &v)
{
    // Groups 1 to 3 are the date and 4 the whole time part; 5, 6, 8 and 10 are hours, minutes,
    // seconds and milliseconds. Adding a group shifts the numbers used below.
    static const QRegularExpression form(QRegularExpression::anchoredPattern(QStringLiteral(
        "([0-9]{4})-([0-9]{2})-([0-9]{2})( ([0-9]{2}):([0-9]{2})(:([0-9]{2})(\\.([0-9]{1,3}))?)?)?")));
    const QRegularExpressionMatch m = form.match(v);
    if (!m.hasMatch())
        return false;
    // The pattern checks digits only; QDate refuses days such as 2023-02-29.
    if (!QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt()).isValid())
        return false;
    if (m.captured(4).isEmpty())
        return true;
    // Parts left out are captured as empty and read as 0, so "10:30" is checked as 10:30:00.000,
    // and "24:00" is refused.
    return QTime(m.captured(5).toInt(), m.captured(6).toInt(), m.captured(8).toInt(), m.captured(10).toInt())
        .isValid();
}

} // namespace

// ---- custom fields ----

void EmbeddedStore::createCustomFieldSchema()
{
    // A key is unique within a folder, not across folders, so field_key cannot be a foreign key to
    // it. SQLite assigns seq, which gives the order of definitions. The cascade from elements
    // works only on connections with foreign keys enabled.
    exec(R"(
CREATE TABLE IF NOT EXISTS custom_fields(
  seq INTEGER PRIMARY KEY, key TEXT NOT NULL CHECK(length(key) BETWEEN 1 AND 100),
  folder_id TEXT NOT NULL DEFAULT '', caption TEXT NOT NULL DEFAULT '', kind INTEGER NOT NULL DEFAULT 0,
  data_type INTEGER NOT NULL DEFAULT 0 CHECK(data_type BETWEEN 0 AND 255), default_text TEXT NOT NULL DEFAULT '',
  security_level INTEGER NOT NULL DEFAULT 0, datafield_type INTEGER NOT NULL DEFAULT 0,
  group_index INTEGER NOT NULL DEFAULT -1, group_heading INTEGER NOT NULL DEFAULT 0,
  UNIQUE(folder_id, key));
CREATE TABLE IF NOT EXISTS custom_field_values(
  id TEXT PRIMARY KEY CHECK(length(id) = 32),
  element_id TEXT NOT NULL REFERENCES elements(id) ON DELETE CASCADE,
  field_key TEXT NOT NULL,
  value TEXT NOT NULL DEFAULT '',
  UNIQUE(element_id, field_key)) WITHOUT ROWID;
)");
}

bool EmbeddedStore::hasCustomFieldSchema()
{
    Stmt s(prepare("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name IN "
                   "('custom_fields', 'custom_field_values')"));
    return s.step() && s.int64(0) == 2;
}

// Leaves seq to SQLite. A repeated folder and key, an empty or overlong key, or a data type
// outside 0 to 255 breaks a constraint, which Stmt throws as InvalidParameter.
void EmbeddedStore::addCustomField(const CustomFieldDefinition &f)
{
    Stmt s(prepare("INSERT INTO custom_fields(key, folder_id, caption, kind, data_type, default_text, "
                   "security_level, datafield_type, group_index, group_heading) "
                   "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)"));
    s.bind(1, f.key)
        .bind(2, f.folderId)
        .bind(3, f.caption)
        .bind(4, qint64(f.kind))
        .bind(5, qint64(f.dataType));
    s.bind(6, f.defaultText).bind(7, qint64(f.securityLevel)).bind(8, qint64(f.dataFieldType));
    s.bind(9, qint64(f.groupIndex)).bind(10, qint64(f.groupHeading ? 1 : 0)).run();
}

QStringList EmbeddedStore::customFieldColumns()
{
    // Paired by position with the SELECT in customFields: change the order in both together.
    return {"FOLDER_ID",    "FIELD_ID",       "CAPTION",        "KIND",        "DATA_TYPE",
            "DEFAULT_TEXT", "SECURITY_LEVEL", "DATAFIELD_TYPE", "GROUP_INDEX", "GROUP_HEADING"};
}

QList<RowPtr> EmbeddedStore::customFields()
{
    QList<RowPtr> out;
    if (!hasCustomFieldSchema())
        return out;
    const QStringList columns = customFieldColumns();
    Stmt s(prepare("SELECT folder_id, key, caption, kind, data_type, default_text, security_level, "
                   "datafield_type, group_index, CASE group_heading WHEN 0 THEN 'N' ELSE 'Y' END "
                   "FROM custom_fields ORDER BY seq"));
    while (s.step()) {
        auto row = std::make_shared<RowData>();
        for (int i = 0; i < columns.size(); ++i)
            row->cols.append({columns[i], s.text(i)});
        out.append(row);
    }
    return out;
}

QStringList EmbeddedStore::customFieldValueColumns()
{
    // Same order as the SELECT in customFieldValues.
    return {columnnames::ElementId, "OWNER_ID", "FIELD_ID", "FIELD_VALUE"};
}

QList<RowPtr> EmbeddedStore::customFieldValues(const QString &elementId)
{
    QList<RowPtr> out;
    if (!hasCustomFieldSchema())
        return out;
    // Several folders may define the same key; taking the smallest seq in a subquery keeps one row
    // per value, where a join would repeat it. A value without a definition sorts first, as its
    // seq is NULL.
    Stmt s(prepare("SELECT v.id, v.element_id, v.field_key, v.value FROM custom_field_values v "
                   "WHERE v.element_id = ?1 "
                   "ORDER BY (SELECT min(f.seq) FROM custom_fields f WHERE f.key = v.field_key)"));
    s.bind(1, elementId);
    const QStringList columns = customFieldValueColumns();
    while (s.step()) {
        auto row = std::make_shared<RowData>();
        for (int i = 0; i < columns.size(); ++i)
            row->cols.append({columns[i], s.text(i)});
        out.append(row);
    }
    return out;
}

void EmbeddedStore::applyCustomFieldOp(const PendingOp &op, QHash<QString, QString> &tempMap,
                                       QList<QString> &added)
{
    if (!hasCustomFieldSchema())
        throw StoreError{StoreReadOnly, QStringLiteral("the store keeps no custom fields")};
    if (op.kind == PendingOp::CustomFieldInsert) {
        // A uid already mapped is refused, so an earlier insert's id is never replaced.
        if (!op.uid.startsWith(u'%') || tempMap.contains(op.uid))
            throw StoreError{InvalidParameter, QStringLiteral("custom value uid %1").arg(op.uid)};
        const QString element = resolve(op.parent, tempMap);
        if (element.isEmpty() || elementType(element) < 0)
            throw StoreError{RecordNotFound, {}};
        // A definition of the key in any folder is enough.
        Stmt field(prepare("SELECT 1 FROM custom_fields WHERE key = ?1"));
        field.bind(1, op.key);
        if (!field.step())
            throw StoreError{InvalidParameter, QStringLiteral("custom field %1").arg(op.key)};
        // A second insert for the same field of an element names the value already there.
        Stmt existing(prepare("SELECT id FROM custom_field_values WHERE element_id = ?1 AND field_key = ?2"));
        existing.bind(1, element).bind(2, op.key);
        QString id = existing.step() ? existing.text(0) : QString();
        if (id.isEmpty()) {
            id = newId();
            // The value column takes its default, the empty text, until an update fills it.
            Stmt ins(
                prepare("INSERT INTO custom_field_values(id, element_id, field_key) VALUES(?1, ?2, ?3)"));
            ins.bind(1, id).bind(2, element).bind(3, op.key).run();
        }
        // Done for a found row too, so two uids may stand for one value id.
        tempMap.insert(op.uid, id);
        added.append(op.uid);
        return;
    }
    if (op.kind != PendingOp::Update)
        throw StoreError{InvalidAction, {}};
    if (op.key != u"FIELD_VALUE")
        throw StoreError{InvalidParameter, QStringLiteral("key %1").arg(op.key)};
    const QString id = resolve(op.uid, tempMap);
    // When folders share a key, the earliest definition decides the type: with type 3 first and
    // type 1 later, "1.5" is refused. A value whose key has no definition gives no row and counts
    // as not found.
    Stmt row(
        prepare("SELECT f.data_type FROM custom_field_values v JOIN custom_fields f ON f.key = v.field_key "
                "WHERE v.id = ?1 ORDER BY f.seq LIMIT 1"));
    row.bind(1, id);
    if (id.isEmpty() || !row.step())
        throw StoreError{RecordNotFound, {}};
    const qint64 type = row.int64(0);
    // The limit counts UTF-8 bytes, not characters: 2001 letters "é" take 4002 bytes and exceed
    // the 4000 allowed.
    if (Utf8Length(op.value) > MaxValueBytes)
        throw StoreError{TextTooLong, {}};
    // The value must be of the field's data type: "." numbers, 64-bit whole numbers, valid server dates and
    // times, Y or N; every pattern covers the whole value.
    const QString &v = op.value;
    // Empty text passes for every type, which lets an update clear a value. Types other than 1, 2,
    // 3 and 5 take any text.
    const bool valid = v.isEmpty() || (type == 1   ? isNumberText(v)
                                       : type == 2 ? isServerDateTime(v)
                                       : type == 3 ? isWholeNumberText(v)
                                       : type == 5 ? (v == u"Y" || v == u"N")
                                                   : true);
    if (!valid)
        throw StoreError{InvalidEntry, QStringLiteral("custom field value")};
    Stmt upd(prepare("UPDATE custom_field_values SET value = ?2 WHERE id = ?1"));
    upd.bind(1, id).bind(2, v).run();
}
