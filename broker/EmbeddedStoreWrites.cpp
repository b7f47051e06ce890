/*
 * Writes single rows for elements, their values, data fields, messages and assignments through
 * prepared statements with bound parameters. insertElement() makes the id, stores the element and
 * only then passes its values to setValue(). No method here opens a transaction, so grouping
 * several writes is up to the caller.
 */
#include "broker/EmbeddedStore.h"

#include <sqlite3.h>

#include "broker/EmbeddedStoreParts.h"
#include "broker/StoreKinds.h"

using namespace storekinds;
using namespace storecodes;
using namespace storeparts;

// ---- plain writes ----

QString EmbeddedStore::insertElement(int type, const QString &parentId, const QString &name,
                                     const QList<std::pair<QString, QString>> &values)
{
    const QString id = newId();
    // ?1 fills both id and original_id, so a new element is its own original.
    Stmt s(prepare("INSERT INTO elements(id, type, parent, name, original_id) VALUES(?1, ?2, ?3, ?4, ?1)"));
    s.bind(1, id).bind(2, qint64(type)).bindOptional(3, parentId).bind(4, name).run();
    // If a key occurs twice in the list, the later value wins, because setValue() overwrites.
    for (const auto &[key, value] : values)
        setValue(id, key, value);
    return id;
}

void EmbeddedStore::setValue(const QString &id, const QString &key, const QString &value)
{
    // The conflict clause needs a unique index or primary key on (element_id, key); SQLite rejects
    // the statement without one.
    Stmt s(prepare("INSERT INTO element_values(element_id, key, value) VALUES(?1, ?2, ?3) "
                   "ON CONFLICT(element_id, key) DO UPDATE SET value = ?3"));
    s.bind(1, id).bind(2, key).bind(3, value).run();
}

void EmbeddedStore::addDataField(int level, const QString &typeId, const QString &elementId,
                                 const QString &name, const QString &description, const QString &configFlag,
                                 const QString &blobId)
{
    Stmt s(prepare(
        "INSERT INTO datafields(level_id, type_id, element_id, element_name, description, config_flag, "
        "blob_id) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7)"));
    s.bind(1, qint64(level))
        .bind(2, typeId)
        .bind(3, elementId)
        .bind(4, name)
        .bind(5, description)
        .bind(6, configFlag);
    s.bind(7, blobId).run();
}

void EmbeddedStore::addXmlMessage(const QStringList &values)
{
    Stmt s(
        prepare("INSERT INTO xml_messages(uid, type, name, account_no, state, project_manager, contact_tel, "
                "destination, flag, send_count, project_name, rec_datetime) "
                "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12)"));
    // Values are matched to columns by position. Ten values leave project_name and rec_datetime as
    // empty strings, and values after the twelfth are ignored.
    for (int i = 0; i < 12; ++i)
        s.bind(i + 1, i < values.size() ? values[i] : QString());
    s.run();
}

void EmbeddedStore::addAssignment(const QString &wbsId, const QString &accountId)
{
    Stmt s(prepare("INSERT INTO assignments(wbs_id, account_id) VALUES(?1, ?2)"));
    s.bind(1, wbsId).bind(2, accountId).run();
}
