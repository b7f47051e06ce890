#include "broker/EmbeddedStore.h"
#include "broker/include/ColumnNames.h"

#include <QScopeGuard>
#include <algorithm>
#include <array>
#include <cstring>
#include <numeric>
#include <sqlite3.h>
#include <string>

#include "broker/EmbeddedStoreParts.h"
#include "broker/StoreKinds.h"
#include "platform/base/UTF8Utils.h"

using namespace storekinds;
using namespace storecodes;
using namespace storeparts;

namespace
{

const char *const ElementColumnsSql = "e.id, e.name, e.type, e.sub_type, e.parent, "
                                      "e.child_count, e.original_id, e.security_id";

// Whether UTF-8 bytes spell a text. A text of n UTF-16 units takes at least n bytes, and an ASCII byte is the
// unit it spells: most texts that differ are told apart at their first bytes, without converting.
bool spells(const char *utf8, int size, const QString &text)
{
    const qsizetype n = text.size();
    if (size < n)
        return false;
    const QChar *units = text.constData();
    for (int i = 0; i < size; ++i) {
        const auto b = uchar(utf8[i]);
        if (b >= 0x80)
            return text == QString::fromUtf8(utf8, size);
        if (i >= n || units[i].unicode() != b)
            return false;
    }
    return size == n;
}

// The texts of the small whole numbers that most rows hold, in static storage: a text made from them
// holds no buffer of its own, so its copies count no references.
struct SmallNumberTexts {
    static constexpr int Count = 1024;
    char16_t chars[Count][5]{}; // the digits and a terminating zero
    quint8 sizes[Count]{};
};

constexpr SmallNumberTexts makeSmallNumberTexts()
{
    SmallNumberTexts t;
    for (int i = 0; i < SmallNumberTexts::Count; ++i) {
        char16_t digits[4]{};
        int size = 0;
        for (int n = i; size == 0 || n > 0; n /= 10)
            digits[size++] = char16_t(u'0' + n % 10);
        for (int d = 0; d < size; ++d)
            t.chars[i][d] = digits[size - 1 - d];
        t.sizes[i] = quint8(size);
    }
    return t;
}

constexpr SmallNumberTexts smallNumberTexts = makeSmallNumberTexts();

// The text of a whole number.
QString numberText(qint64 n)
{
    if (n < 0 || n >= SmallNumberTexts::Count)
        return QString::number(n);
    const auto i = size_t(n);
    return QString::fromRawData(reinterpret_cast<const QChar *>(smallNumberTexts.chars[i]),
                                smallNumberTexts.sizes[i]);
}

// A text column that often repeats a text already made (a row's own id, its siblings' parent): the known text
// is shared when the column spells it, and becomes the column's text otherwise.
QString sharedText(const Stmt &s, int col, QString &known)
{
    const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(s.raw(), col));
    const int size = sqlite3_column_bytes(s.raw(), col);
    if (!p || size == 0)
        return s.text(col);
    if (!spells(p, size, known))
        known = QString::fromUtf8(p, size);
    return known;
}

// The element row of a statement over ElementColumnsSql. knownId and knownParent are texts the row's id and
// parent may spell. The columns are made in place, each text moved into its column.
RowPtr rowFromElement(const Stmt &s, QString knownId, QString &knownParent)
{
    static const QString elementName(columnnames::ElementName); // made once, shared by every row
    auto row = std::make_shared<RowData>();
    row->cols.reserve(12);
    row->cols.resize(8);
    auto *c = row->cols.data();
    c[0].first = QString(columnnames::ElementId);
    c[0].second = sharedText(s, 0, knownId);
    const QString &id = c[0].second;
    c[1].first = elementName;
    c[1].second = s.text(1);
    c[2].first = QString(columnnames::TypeId);
    c[2].second = numberText(s.int64(2));
    c[3].first = QStringLiteral("SUB_TYPE_ID");
    c[3].second = numberText(s.int64(3));
    c[4].first = QStringLiteral("PARENT_ID");
    c[4].second = sharedText(s, 4, knownParent);
    c[5].first = QStringLiteral("CHILD_COUNT");
    c[5].second = numberText(s.int64(5));
    // Most elements are their own originals: the id text is shared. The two columns' bytes are compared.
    const auto *original = reinterpret_cast<const char *>(sqlite3_column_text(s.raw(), 6));
    const int originalSize = sqlite3_column_bytes(s.raw(), 6);
    const auto *idBytes = reinterpret_cast<const char *>(sqlite3_column_text(s.raw(), 0));
    const bool ownOriginal = !original || originalSize == 0 ||
                             (idBytes && originalSize == sqlite3_column_bytes(s.raw(), 0) &&
                              std::memcmp(original, idBytes, size_t(originalSize)) == 0);
    c[6].first = QStringLiteral("ORIGINAL_ID");
    c[6].second = ownOriginal ? id : s.text(6);
    c[7].first = QStringLiteral("SECURITY_ID");
    c[7].second = s.text(7);
    return row;
}

RowPtr rowFromElement(const Stmt &s)
{
    QString parent;
    return rowFromElement(s, QString(), parent);
}

// A value text; the small whole numbers that many values hold (rights words, flags) are shared.
QString valueText(const Stmt &s, int col)
{
    const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(s.raw(), col));
    const int size = sqlite3_column_bytes(s.raw(), col);
    if (p && size >= 1 && size <= 3 && (size == 1 || p[0] != '0') &&
        std::all_of(p, p + size, [](char c) { return c >= '0' && c <= '9'; }))
        return numberText(std::accumulate(p, p + size, 0, [](int n, char c) { return n * 10 + (c - '0'); }));
    return s.text(col);
}

} // namespace

namespace
{

qint64 wordConversions = 0;
qint64 searchVmSteps = 0;

} // namespace

namespace storeparts
{

// Case-insensitive containment for words that SQLite's LIKE does not fold (non-ASCII letters). The word is
// the same for every row of a statement: it is converted once and kept with the statement.
void containsFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    const auto *word = static_cast<const QString *>(sqlite3_get_auxdata(ctx, 1));
    if (!word) {
        const auto *bytes = reinterpret_cast<const char *>(sqlite3_value_text(argv[1]));
        if (!bytes) {
            sqlite3_result_int(ctx, 0);
            return;
        }
        ++wordConversions;
        sqlite3_set_auxdata(ctx, 1, new QString(QString::fromUtf8(bytes, sqlite3_value_bytes(argv[1]))),
                            [](void *p) { delete static_cast<QString *>(p); });
        word = static_cast<const QString *>(sqlite3_get_auxdata(ctx, 1));
        if (!word) {
            sqlite3_result_error_nomem(ctx);
            return;
        }
    }
    const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(argv[0]));
    if (!text) {
        sqlite3_result_int(ctx, 0);
        return;
    }
    sqlite3_result_int(
        ctx, QString::fromUtf8(text, sqlite3_value_bytes(argv[0])).contains(*word, Qt::CaseInsensitive));
}
} // namespace storeparts

namespace
{

bool isAscii(const QString &s)
{
    for (const QChar c : s)
        if (c.unicode() > 0x7f)
            return false;
    return true;
}

QString likePattern(const QString &word, bool wordStart)
{
    QString escaped;
    for (const QChar c : word) {
        if (c == u'%' || c == u'_' || c == u'\\')
            escaped += u'\\';
        escaped += c;
    }
    return (wordStart ? QStringLiteral("% ") : QStringLiteral("%")) + escaped + u'%';
}

} // namespace

qint64 EmbeddedStore::searchSteps()
{
    return searchVmSteps;
}

qint64 EmbeddedStore::searchWordConversions()
{
    return wordConversions;
}

// ---- reads ----

namespace
{

// Binds one key text as the first parameter of a rows statement and its values statement.
void bindKey(sqlite3_stmt *rows, sqlite3_stmt *values, const QString &key)
{
    const QByteArray u = key.toUtf8();
    sqlite3_bind_text(rows, 1, u.constData(), int(u.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(values, 1, u.constData(), int(u.size()), SQLITE_TRANSIENT);
}

} // namespace

QList<RowPtr> EmbeddedStore::rowsWithValues(sqlite3_stmt *rowsStmt, sqlite3_stmt *valuesStmt,
                                            const QString &knownId, QString &knownParent)
{
    QList<RowPtr> rows;
    {
        Stmt s(rowsStmt);
        while (s.step())
            rows.append(rowFromElement(s, knownId, knownParent));
    }
    // The values come grouped by element, as a rule in the order of the rows: each group is matched with
    // the next row, and only values in another order make the rows be looked up by id.
    Stmt v(valuesStmt);
    QHash<QString, RowData *> byId;
    qsizetype next = 0;
    RowData *last = nullptr;
    // The id bytes of the last value's element: the next value of the same element has the same bytes.
    std::string lastId;
    bool looked = false;
    while (v.step()) {
        const auto *id = reinterpret_cast<const char *>(sqlite3_column_text(v.raw(), 0));
        const int size = sqlite3_column_bytes(v.raw(), 0);
        if (!looked || !id || size_t(size) != lastId.size() ||
            std::memcmp(id, lastId.data(), size_t(size)) != 0) {
            looked = true;
            lastId.assign(id ? id : "", id ? size_t(size) : 0);
            if (next < rows.size() && spells(id, size, rows.at(next)->cols.constFirst().second)) {
                last = rows.at(next++).get();
            } else {
                if (byId.isEmpty())
                    for (const RowPtr &r : std::as_const(rows))
                        byId.insert(r->cols.constFirst().second, r.get());
                last = byId.value(QString::fromUtf8(id, size));
            }
        }
        if (last)
            last->set(valueKey(v.raw()), valueText(v, 2));
    }
    return rows;
}

QString EmbeddedStore::valueKey(sqlite3_stmt *values)
{
    // The store holds few value keys: each is made once and shared by every row that holds it.
    // Rows hold their keys in the same order: the key that followed the last one last time is tried first.
    const auto *key = reinterpret_cast<const char *>(sqlite3_column_text(values, 1));
    const int size = sqlite3_column_bytes(values, 1);
    const qsizetype guess = m_lastValueKey < 0 ? 0 : m_valueKeyFollower[size_t(m_lastValueKey)];
    qsizetype found = guess < m_valueKeys.size() && spells(key, size, m_valueKeys.at(guess)) ? guess : -1;
    for (qsizetype i = 0; found < 0 && i < m_valueKeys.size(); ++i)
        if (spells(key, size, m_valueKeys.at(i)))
            found = i;
    if (found < 0 && m_valueKeys.size() < MaxSharedValueKeys) {
        found = m_valueKeys.size();
        m_valueKeys.append(QString::fromUtf8(key, size));
    }
    if (m_lastValueKey >= 0 && found >= 0)
        m_valueKeyFollower[size_t(m_lastValueKey)] = qint8(found);
    m_lastValueKey = found;
    return found >= 0 ? m_valueKeys.at(found) : QString::fromUtf8(key, size);
}

RowPtr EmbeddedStore::element(const QString &id)
{
    static const QByteArray rowsSql =
        QByteArray("SELECT ") + ElementColumnsSql + " FROM elements e WHERE e.id = ?1";
    // The most frequent read: its statements are kept at hand rather than looked up by their text.
    openRead();
    if (!m_elementRows) {
        m_elementRows = prepareKept(rowsSql.constData());
        m_elementValues =
            prepareKept("SELECT element_id, key, value FROM element_values WHERE element_id = ?1");
    }
    bindKey(m_elementRows, m_elementValues, id);
    // Elements are mostly found among siblings: the last parent's text is shared.
    const QList<RowPtr> found = rowsWithValues(m_elementRows, m_elementValues, id, m_lastParent);
    return found.isEmpty() ? RowPtr() : found.first();
}

QList<RowPtr> EmbeddedStore::children(const QString &parentId, const QList<int> &rootTypes)
{
    if (!parentId.isEmpty()) {
        static const QByteArray rowsSql = QByteArray("SELECT ") + ElementColumnsSql +
                                          " FROM elements e WHERE e.parent = ?1 ORDER BY e.rowid";
        sqlite3_stmt *rows = prepare(rowsSql.constData());
        sqlite3_stmt *values =
            prepare("SELECT v.element_id, v.key, v.value FROM elements e JOIN element_values v "
                    "ON v.element_id = e.id WHERE e.parent = ?1");
        bindKey(rows, values, parentId);
        QString parent = parentId;
        return rowsWithValues(rows, values, {}, parent);
    }
    // The root level's statements are kept by their type list, which is the same for every request of a kind.
    const auto kept = std::find_if(m_rootStatements.cbegin(), m_rootStatements.cend(),
                                   [&](const RootStatements &r) { return r.types == rootTypes; });
    if (kept != m_rootStatements.cend()) {
        openRead();
        QString parent;
        return rowsWithValues(kept->rows, kept->values, {}, parent);
    }
    // The type list is made of integers only.
    QByteArray types;
    for (const int t : rootTypes)
        types += (types.isEmpty() ? "" : ",") + QByteArray::number(t);
    const QByteArray where = rootTypes.isEmpty() ? QByteArray("e.parent IS NULL")
                                                 : "e.parent IS NULL AND e.type IN (" + types + ")";
    // The root level is read through the parent index: the type index would walk every element of a type.
    const QByteArray rowsSql = "SELECT " + QByteArray(ElementColumnsSql) +
                               " FROM elements e INDEXED BY elements_by_parent WHERE " + where +
                               " ORDER BY e.rowid";
    const QByteArray valuesSql =
        "SELECT v.element_id, v.key, v.value FROM elements e INDEXED BY elements_by_parent "
        "JOIN element_values v ON v.element_id = e.id WHERE " +
        where;
    const RootStatements made{rootTypes, prepare(rowsSql.constData()), prepare(valuesSql.constData())};
    m_rootStatements.append(made);
    QString parent;
    return rowsWithValues(made.rows, made.values, {}, parent);
}

QList<RowPtr> EmbeddedStore::search(const QList<int> &types, const QString &column, const QStringList &words,
                                    SearchMode mode, int limit)
{
    qsizetype textBytes = 0;
    for (const QString &word : words)
        textBytes += Utf8Length(word);
    if (textBytes > MaxSearchTextBytes || words.size() > MaxSearchWords)
        throw StoreError{TextTooLong, QStringLiteral("the search text is too long")};
    const bool byName = column == columnnames::ElementName;
    // A word longer than the column holds never matches.
    const qsizetype columnBytes = byName ? MaxNameBytes : MaxValueBytes;
    QStringList fitting;
    for (const QString &word : words) {
        if (Utf8Length(word) <= columnBytes)
            fitting << word;
        else if (mode == SearchMode::AllWords)
            return {};
    }
    if (types.isEmpty() || fitting.isEmpty() || limit <= 0)
        return {};
    const bool wordStart = mode == SearchMode::AnyWordStart;
    const QByteArray target = byName ? "e.name" : "v.value";
    const QByteArray haystack = wordStart ? "(' ' || " + target + ")" : target;
    // The statement text holds only integers and placeholders; every text is bound.
    QByteArray typeList, typeOrder = "CASE e.type";
    for (qsizetype i = 0; i < types.size(); ++i) {
        typeList += (i ? "," : "") + QByteArray::number(types[i]);
        typeOrder += " WHEN " + QByteArray::number(types[i]) + " THEN " + QByteArray::number(i);
    }
    typeOrder += " END";
    QByteArray where;
    int param = byName ? 1 : 2;
    QList<std::pair<int, QString>> binds;
    for (const QString &word : std::as_const(fitting)) {
        const bool ascii = isAscii(word);
        const QByteArray n = QByteArray::number(param);
        const QByteArray test = ascii ? haystack + " LIKE ?" + n + " ESCAPE '\\'"
                                      : "sorvath_contains(" + haystack + ", ?" + n + ")";
        binds.append({param++, ascii ? likePattern(word, wordStart) : (wordStart ? u' ' + word : word)});
        where += (where.isEmpty() ? "" : mode == SearchMode::AllWords ? " AND " : " OR ") + test;
    }
    const QByteArray sql =
        "SELECT " + QByteArray(ElementColumnsSql) + " FROM elements e " +
        (byName ? QByteArray() : "JOIN element_values v ON v.element_id = e.id AND v.key = ?1 ") +
        "WHERE e.type IN (" + typeList + ") AND (" + where + ") ORDER BY " + typeOrder + ", e.rowid LIMIT " +
        QByteArray::number(limit);
    QList<RowPtr> out;
    {
        // Search statements differ with every text: prepared for this search only, never kept.
        openRead();
        sqlite3_stmt *raw = nullptr;
        const int rc = sqlite3_prepare_v3(m_db, sql.constData(), int(sql.size()), 0, &raw, nullptr);
        const auto finalize = qScopeGuard([&raw] {
            if (raw)
                searchVmSteps += sqlite3_stmt_status(raw, SQLITE_STMTSTATUS_VM_STEP, 0);
            sqlite3_finalize(raw);
        });
        if (rc != SQLITE_OK)
            throw sqliteError(rc, m_db);
        Stmt s(raw);
        if (!byName)
            s.bind(1, column);
        for (const auto &[i, text] : std::as_const(binds))
            s.bind(i, text);
        while (s.step())
            out.append(rowFromElement(s));
    }
    Stmt v(prepare("SELECT key, value FROM element_values WHERE element_id = ?1"));
    for (const RowPtr &row : std::as_const(out)) {
        v.bind(1, row->cols.first().second);
        while (v.step())
            row->set(v.text(0), v.text(1));
        sqlite3_reset(v.raw());
    }
    return out;
}

RowPtr EmbeddedStore::setting(const QString &key)
{
    Stmt s(prepare("SELECT key, setting_value, description FROM settings WHERE key = ?1"));
    s.bind(1, key);
    if (!s.step())
        return {};
    auto row = std::make_shared<RowData>();
    row->cols = {{columnnames::ElementId, s.text(0)},
                 {columnnames::ElementName, s.text(0)},
                 {columnnames::TypeId, QString::number(pmeSETTING)},
                 {"SETTING_VALUE", s.text(1)},
                 {"DESCRIPTION", s.text(2)}};
    return row;
}

void EmbeddedStore::setSetting(const QString &key, const QString &value, const QString &description)
{
    Stmt s(prepare("INSERT INTO settings(key, setting_value, description) VALUES(?1, ?2, ?3) "
                   "ON CONFLICT(key) DO UPDATE SET setting_value = ?2, description = ?3"));
    s.bind(1, key).bind(2, value).bind(3, description).run();
}

QList<RowPtr> EmbeddedStore::dataFields()
{
    QList<RowPtr> out;
    Stmt s(prepare("SELECT level_id, type_id, element_id, element_name, description, config_flag, blob_id "
                   "FROM datafields ORDER BY seq"));
    while (s.step()) {
        auto row = std::make_shared<RowData>();
        row->cols = {{"LEVEL_ID", QString::number(s.int64(0))},
                     {columnnames::TypeId, s.text(1)},
                     {columnnames::ElementId, s.text(2)},
                     {columnnames::ElementName, s.text(3)},
                     {"DESCRIPTION", s.text(4)},
                     {"CONFIG_FLAG", s.text(5)},
                     {"BLOB_ID", s.text(6)}};
        out.append(row);
    }
    return out;
}

QStringList EmbeddedStore::xmlMessageColumns()
{
    // One list for the program: the rows read and their cursor share the column names.
    static const QStringList columns = {"UID",
                                        "TYPE",
                                        "NAME",
                                        "TOLLAN_ACCOUNT_NO",
                                        "STATE",
                                        "PROJECT_MANAGER",
                                        "CONTACT_TEL_NO",
                                        "MESSAGE_DESTINATION",
                                        "FLAG",
                                        "SEND_COUNT",
                                        "PROJECT_NAME",
                                        "REC_DATE_TIME"};
    return columns;
}

QList<RowPtr> EmbeddedStore::xmlMessages()
{
    const QStringList columns = xmlMessageColumns();
    QList<RowPtr> out;
    Stmt s(
        prepare("SELECT uid, type, name, account_no, state, project_manager, contact_tel, destination, flag, "
                "send_count, project_name, rec_datetime FROM xml_messages ORDER BY seq"));
    // Texts repeat from row to row (state, flag, destination...): a text equal to the previous row's
    // in the same column shares it instead of holding a copy of its own.
    std::vector<std::string> lastBytes(size_t(columns.size()));
    const RowData *last = nullptr;
    while (s.step()) {
        auto row = std::make_shared<RowData>();
        row->cols.reserve(columns.size());
        for (int i = 0; i < columns.size(); ++i) {
            const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(s.raw(), i));
            const std::string_view bytes =
                p ? std::string_view(p, size_t(sqlite3_column_bytes(s.raw(), i))) : std::string_view();
            if (last && p && !bytes.empty() && lastBytes[size_t(i)] == bytes) {
                row->cols.append({columns[i], last->cols[i].second});
                continue;
            }
            row->cols.append({columns[i], p ? QString::fromUtf8(p, qsizetype(bytes.size())) : QString()});
            lastBytes[size_t(i)].assign(bytes); // empty or null never matches
        }
        last = row.get();
        out.append(row);
    }
    return out;
}

QList<RowPtr> EmbeddedStore::assignedAccounts(const QString &wbsId)
{
    static const QByteArray rowsSql =
        QByteArray("SELECT ") + ElementColumnsSql +
        " FROM assignments a JOIN elements e ON e.id = a.account_id WHERE a.wbs_id = ?1 "
        "ORDER BY e.rowid";
    sqlite3_stmt *rows = prepare(rowsSql.constData());
    sqlite3_stmt *values =
        prepare("SELECT v.element_id, v.key, v.value FROM assignments a JOIN element_values v "
                "ON v.element_id = a.account_id WHERE a.wbs_id = ?1");
    bindKey(rows, values, wbsId);
    QString parent;
    return rowsWithValues(rows, values, {}, parent);
}

qint64 EmbeddedStore::elementCount()
{
    Stmt s(prepare("SELECT count(*) FROM elements"));
    return s.step() ? s.int64(0) : 0;
}
