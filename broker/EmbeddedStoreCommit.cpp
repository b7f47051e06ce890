/*
 * Applies queued client changes to the SQLite store in one transaction. The commit's kind first
 * decides which rules apply, then each change is checked for rights, parents and use before it is
 * written. A temporary uid, one that starts with %, gets its stored id when its insert runs, so
 * later changes can name it but earlier ones cannot. A refusal at any point is thrown through to
 * the commit, where a guard rolls the transaction back and takes out the mappings this commit
 * added. Just before the end the new names are checked again and the submit id is recorded, so a
 * client can later ask whether its changes were stored.
 */
#include "broker/EmbeddedStore.h"
#include "broker/include/ClearanceNames.h"
#include "broker/include/ColumnNames.h"

#include <QRegularExpression>
#include <QScopeGuard>
#include <sqlite3.h>

#include "broker/EmbeddedStoreParts.h"
#include "broker/StoreKinds.h"
#include "platform/base/UTF8Utils.h"

using namespace storekinds;
using namespace storecodes;
using namespace storeparts;

namespace
{

constexpr int MaxRichTextBytes = 256 * 1024; // rich texts of up to 32,000 characters with room for markup
// Table types run from 0 to 23; richTextKey answers 24 and negative numbers with an empty key.
constexpr int TableTypeCount = 24;

// Keys that an update may not write as plain values, in any letter case: parent_id is refused just
// as PARENT_ID is. A parent changes through a Move, which runs the parent and subtree checks that
// a plain value write would bypass.
bool isReservedKey(const QString &key)
{
    static const QStringList reserved = {
        columnnames::ElementId, columnnames::TypeId, "PARENT_ID", "CHILD_COUNT",
        "ORIGINAL_ID",          "SUB_TYPE_ID",       "LEVEL_ID"};
    return reserved.contains(key, Qt::CaseInsensitive);
}

// The access bits of a resource, which only administrators change.
bool isAccessKey(const QString &key)
{
    return key.startsWith(clearance::FieldPrefix, Qt::CaseInsensitive);
}

bool isValidKey(const QString &key)
{
    // The pattern is anchored because match would otherwise accept a key that merely contains a
    // valid part: A-B would pass on its A. One to 64 ASCII letters, digits or underscores are
    // allowed, so an empty key fails too.
    static const QRegularExpression re(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9_]{1,64}")));
    return re.match(key).hasMatch();
}

} // namespace

// ---- commit ----

int EmbeddedStore::elementType(const QString &id)
{
    Stmt s(prepare("SELECT type FROM elements WHERE id = ?1"));
    s.bind(1, id);
    return s.step() ? int(s.int64(0)) : -1;
}

// Empty both for a root element and for an id that is not stored. A caller that must tell the two
// apart asks elementType first, as the Copy and Move case does with its target.
QString EmbeddedStore::elementParent(const QString &id)
{
    Stmt s(prepare("SELECT parent FROM elements WHERE id = ?1"));
    s.bind(1, id);
    return s.step() ? s.text(0) : QString();
}

// A temporary uid without a mapping gives an empty text, which callers must test before use, since
// an empty parent otherwise means the root. An id without the % is returned as it came, without a
// look at whether it is stored.
QString EmbeddedStore::resolve(const QString &uid, const QHash<QString, QString> &tempMap) const
{
    if (uid.startsWith(u'%'))
        return tempMap.value(uid);
    return uid;
}

// Complex-WBS catalogue: folders at the root and under folders, projects under folders.
void EmbeddedStore::checkParentRule(int type, const QString &parentId)
{
    // -1 stands for the root here. A parent that is named but not stored also has type -1, so it
    // is refused first; otherwise a folder under a missing parent would pass as a root folder.
    const int parentType = parentId.isEmpty() ? -1 : elementType(parentId);
    if (!parentId.isEmpty() && parentType < 0)
        throw StoreError{CannotCreateUnder, QStringLiteral("the parent does not exist")};
    // Types not named below may stand at the root or under any stored element.
    bool ok = true;
    if (type == pmeFOLDER)
        ok = parentType == -1 || parentType == pmeFOLDER;
    else if (type == pmePROJECT)
        ok = parentType == pmeFOLDER;
    // A work item needs a shared account directly above it, so it cannot stand at the root.
    if (type == pmeWORKITEM)
        ok = parentType == pmeSHAREDACCOUNT;
    if (!ok)
        throw StoreError{CannotCreateUnder, {}};
}

// Whether candidate is rootId or lies below it (walks up from candidate: the depth, not the tree size).
bool EmbeddedStore::isInSubtree(const QString &candidate, const QString &rootId)
{
    QString cur = candidate;
    // The walk ends at a root, whose parent is empty. The bound of 10000 steps ends it even if
    // stored parents formed a ring, and the answer is then false.
    for (int guard = 0; !cur.isEmpty() && guard < 10000; ++guard) {
        if (cur == rootId)
            return true;
        cur = elementParent(cur);
    }
    return false;
}

// Each query begins with sub, the element and everything below it, so a use deep in the tree also
// refuses the deletion of an ancestor. The queries only need to find one row, hence LIMIT 1, and
// the first hit throws.
void EmbeddedStore::checkNotInUse(const QString &id, const CommitContext &ctx)
{
    static const char *const checks[] = {
        // an assigned shared account or work item
        "WITH RECURSIVE sub(id) AS (SELECT ?1 UNION ALL SELECT e.id FROM elements e JOIN sub ON e.parent = "
        "sub.id) "
        "SELECT 1 FROM sub JOIN assignments a ON a.account_id = sub.id LIMIT 1",
        // a resource that manages a project
        "WITH RECURSIVE sub(id) AS (SELECT ?1 UNION ALL SELECT e.id FROM elements e JOIN sub ON e.parent = "
        "sub.id) "
        "SELECT 1 FROM sub JOIN element_values v ON v.key = 'MANAGER_ID' AND v.value = sub.id LIMIT 1",
        // a repository that a project targets
        "WITH RECURSIVE sub(id) AS (SELECT ?1 UNION ALL SELECT e.id FROM elements e JOIN sub ON e.parent = "
        "sub.id) "
        "SELECT 1 FROM sub JOIN elements q ON q.id = sub.id AND q.type = 219 "
        "JOIN element_values v ON v.key = 'TARGET_REPOSITORY' AND v.value = q.name LIMIT 1",
        // a repository in a resource's repository list
        "WITH RECURSIVE sub(id) AS (SELECT ?1 UNION ALL SELECT e.id FROM elements e JOIN sub ON e.parent = "
        "sub.id) "
        "SELECT 1 FROM sub JOIN elements q ON q.id = sub.id AND q.type = 219 "
        "JOIN element_values v ON v.key = 'DESCRIPTION' AND instr(';' || v.value, ';' || q.name || ';') > 0 "
        "JOIN elements r ON r.id = v.element_id AND r.type = 13 LIMIT 1",
    };
    for (const char *sql : checks) {
        Stmt s(prepare(sql));
        s.bind(1, id);
        if (s.step())
            throw StoreError{DeleteInUse, {}};
    }
    // Walks up from the user, so deleting the user's own element or an office above it is refused.
    // A context without a user id skips this check.
    if (!ctx.userId.isEmpty() && isInSubtree(ctx.userId, id))
        throw StoreError{DeleteInUse, QStringLiteral("the logged-on user")};
}

void EmbeddedStore::deleteElement(const QString &id, const CommitContext &ctx)
{
    // Tested before the use checks, so that an id already gone is answered as deleted. Without it
    // the DELETE would match no row and the change would seem to succeed.
    if (elementType(id) < 0)
        throw StoreError{ItemAlreadyDeleted, {}};
    checkNotInUse(id, ctx);
    Stmt s(prepare("DELETE FROM elements WHERE id = ?1"));
    s.bind(1, id).run();
}

void EmbeddedStore::updateElement(const QString &id, const QString &key, const QString &value,
                                  const CommitContext &ctx)
{
    if (replaceStoredValue(id, key, value, ctx))
        return;
    // Reached when the short way declined or found no stored value. The missing element is
    // reported before a bad key or a long text, so the order of these checks decides which message
    // code the client gets.
    const int type = elementType(id);
    if (type < 0)
        throw StoreError{RecordNotFound, {}};
    if (!isValidKey(key) || isReservedKey(key))
        throw StoreError{InvalidParameter, QStringLiteral("key %1").arg(key)};
    if (Utf8Length(value) > MaxValueBytes)
        throw StoreError{TextTooLong, {}};
    // Access keys are restricted on resources alone; on an element of another type the same key is
    // an ordinary value. That is why the type has to be read before this rule can be applied.
    if (type == pmeRESOURCE && isAccessKey(key) && !ctx.admin)
        throw StoreError{NoResourceRights, {}};
    if (key == columnnames::ElementName) {
        // A name has passed the general value limit above and must also keep to the limit for
        // names. Both count UTF-8 bytes, not characters: a letter such as é takes two.
        if (Utf8Length(value) > MaxNameBytes)
            throw StoreError{TextTooLong, {}};
        checkName(value);
        Stmt s(prepare("UPDATE elements SET name = ?2 WHERE id = ?1"));
        s.bind(1, id).bind(2, value).run();
        return;
    }
    if (key == u"SECURITY_ID") {
        Stmt s(prepare("UPDATE elements SET security_id = ?2 WHERE id = ?1"));
        s.bind(1, id).bind(2, value).run();
        return;
    }
    // The manager must be a stored resource. Its current name is written as FULL_NAME beside the
    // id, and the id itself is then stored by the last line of the method.
    if (key == u"MANAGER_ID" && !value.isEmpty()) {
        const RowPtr manager = element(value);
        if (!manager || manager->value(QString(columnnames::TypeId)).toInt() != pmeRESOURCE)
            throw StoreError{ResourceNotFound, {}};
        setValue(id, QStringLiteral("FULL_NAME"), manager->value(QString(columnnames::ElementName)));
    }
    // The value sent with this key is not used and no STATE_TO value is stored; the key is a
    // request to advance FS_STATE.
    if (key == u"STATE_TO") {
        // The next synchronisation state: synchronizable and synchronize-required become pending.
        Stmt s(prepare("SELECT value FROM element_values WHERE element_id = ?1 AND key = 'FS_STATE'"));
        s.bind(1, id);
        const QString state = s.step() ? s.text(0) : QStringLiteral("0");
        // An element without a stored FS_STATE counts as 0 and so becomes 2, and 1 becomes 3.
        // Other states stay, so a second request after 0 became 2 leaves 2.
        const QString next = state == u"0"   ? QStringLiteral("2")
                             : state == u"1" ? QStringLiteral("3")
                                             : state;
        setValue(id, QStringLiteral("FS_STATE"), next);
        return;
    }
    setValue(id, key, value);
}

// A plain value the element already holds, changed in place: the row's existence shows the element's, so its
// type is read only for the keys whose rules need it. False when the full rules must run.
bool EmbeddedStore::replaceStoredValue(const QString &id, const QString &key, const QString &value,
                                       const CommitContext &ctx)
{
    // These keys have effects or checks beyond storing a value, or would be refused. Returning
    // false instead of throwing leaves the refusals to updateElement, which reports a missing
    // element first. An access key from a non-administrator goes there too, since the rule depends
    // on the element's type.
    if (key == columnnames::ElementName || key == u"SECURITY_ID" || key == u"MANAGER_ID" ||
        key == u"STATE_TO" || (!ctx.admin && isAccessKey(key)) || !isValidKey(key) || isReservedKey(key) ||
        Utf8Length(value) > MaxValueBytes)
        return false;
    Stmt s(prepare("UPDATE element_values SET value = ?3 WHERE element_id = ?1 AND key = ?2"));
    s.bind(1, id).bind(2, key).bind(3, value).run();
    // SQLite counts a matched row even when the new value equals the old one, so 0 means that the
    // element holds no such key or does not exist. The count must be read before another write on
    // this connection.
    return sqlite3_changes(m_db) > 0;
}

QString EmbeddedStore::richTextKey(int tableType)
{
    if (tableType < 0 || tableType >= TableTypeCount)
        return {};
    return QStringLiteral("RICH_TEXT_%1").arg(tableType);
}

void EmbeddedStore::setRichText(const QString &id, int tableType, const QString &text)
{
    if (elementType(id) < 0)
        throw StoreError{RecordNotFound, {}};
    const QString key = richTextKey(tableType);
    if (key.isEmpty())
        throw StoreError{InvalidParameter, QStringLiteral("table type %1").arg(tableType)};
    // Rich texts have their own, larger limit: 262144 bytes leave about 8 bytes for each of 32,000
    // characters. They therefore go to setValue directly and not through updateElement, which
    // applies the general value limit.
    if (Utf8Length(text) > MaxRichTextBytes)
        throw StoreError{TextTooLong, {}};
    setValue(id, key, text);
}

void EmbeddedStore::updateXmlMessage(const QString &uid, const QString &key, const QString &value)
{
    Stmt exists(prepare("SELECT 1 FROM xml_messages WHERE uid = ?1"));
    exists.bind(1, uid);
    if (!exists.step())
        throw StoreError{RecordNotFound, {}};
    if (key == u"DELETE_FLAG") {
        // Only X deletes the message; another value is accepted and changes nothing.
        if (value == u"X") {
            Stmt s(prepare("DELETE FROM xml_messages WHERE uid = ?1"));
            s.bind(1, uid).run();
        }
    } else if (key == u"FLAG") {
        // Setting the flag to M also counts one more sending: a send_count of 2 becomes 3, while
        // another flag leaves the number at 2. The cast lets the sum work on a count kept as text.
        Stmt s(prepare("UPDATE xml_messages SET flag = ?2, send_count = CAST(send_count AS INTEGER) + "
                       "(CASE WHEN ?2 = 'M' THEN 1 ELSE 0 END) WHERE uid = ?1"));
        // The flag is cut to 20 characters before it is bound, and the comparison with M sees the
        // cut text.
        s.bind(1, uid).bind(2, value.left(20)).run();
    } else if (key != u"MSG_ID") {
        // MSG_ID is accepted without an effect; other unknown keys are refused.
        throw StoreError{InvalidParameter, QStringLiteral("key %1").arg(key)};
    }
}

// The caller must have made sure that the target does not lie in the source's subtree. The copy
// covers the elements and their values; assignments are not copied here.
void EmbeddedStore::copySubtree(const QString &sourceId, const QString &targetId)
{
    Stmt s(prepare(
        "WITH RECURSIVE sub(id, depth) AS (SELECT ?1, 0 UNION ALL "
        "SELECT e.id, sub.depth + 1 FROM elements e JOIN sub ON e.parent = sub.id) "
        "SELECT e.id, e.type, e.parent, e.name, e.sub_type, e.security_id FROM sub JOIN elements e ON "
        "e.id = sub.id ORDER BY sub.depth"));
    s.bind(1, sourceId);
    struct Item {
        QString id, parent, name, security;
        qint64 type, subType;
    };
    // The rows are collected before the first insert, so the query over the tree does not run
    // while the tree grows.
    QList<Item> items;
    while (s.step())
        items.append({s.text(0), s.text(2), s.text(3), s.text(5), s.int64(1), s.int64(4)});
    QHash<QString, QString> newIds;
    for (const Item &item : std::as_const(items)) {
        const QString id = newId();
        // Rows come ordered by depth, so a parent's new id is already in newIds when its child is
        // reached. The source itself is the exception: its copy hangs under the target, not under
        // the copy of its old parent.
        const QString parent = item.id == sourceId ? targetId : newIds.value(item.parent);
        newIds.insert(item.id, id);
        // The last two parameters are crossed: original_id takes ?7 and security_id takes ?6. Keep
        // the numbers and the binds below in step. A copy of a copy names the copy it was made
        // from, not the first element.
        Stmt ins(prepare("INSERT INTO elements(id, type, parent, name, sub_type, original_id, security_id) "
                         "VALUES(?1, ?2, ?3, ?4, ?5, ?7, ?6)"));
        ins.bind(1, id).bind(2, item.type).bindOptional(3, parent).bind(4, item.name).bind(5, item.subType);
        ins.bind(6, item.security).bind(7, item.id).run(); // a copy names the element it was copied from
        Stmt vals(prepare("INSERT INTO element_values(element_id, key, value) "
                          "SELECT ?2, key, value FROM element_values WHERE element_id = ?1"));
        vals.bind(1, item.id).bind(2, id).run();
    }
}

namespace
{
QStringList splitUids(const QString &uids)
{
    // With a separator the parts may have any length, which short temporary uids need. Without one
    // the text is cut into ids of 32 characters: 64 characters give two. An empty text gives an
    // empty list, so the copy or move then changes nothing.
    if (uids.contains(u';') || uids.contains(u','))
        return uids.split(QRegularExpression(QStringLiteral("[;,]")), Qt::SkipEmptyParts);
    QStringList out;
    for (int i = 0; i + 32 <= uids.size(); i += 32)
        out << uids.mid(i, 32);
    // A remainder means a cut or malformed list. It is refused whole, so that no operation runs on
    // just the ids that fitted.
    if (uids.size() % 32 != 0)
        throw StoreError{InvalidParameter, QStringLiteral("uid list")};
    return out;
}
} // namespace

// Complex-WBS elements are created, changed, assigned, moved, copied and deleted only with the complex-WBS
// right.
void EmbeddedStore::checkComplexWbsRight(const CommitContext &ctx, const QString &id)
{
    if (!ctx.extended && !id.isEmpty() && IsComplexWbsType(elementType(id)))
        throw StoreError{NoElementRights, QStringLiteral("complex-WBS elements need the complex-WBS right")};
}

void EmbeddedStore::applyOp(const PendingOp &op, const CommitContext &ctx, QHash<QString, QString> &tempMap,
                            QList<QString> &added)
{
    // The kind belongs to the whole commit, so these branches come before the switch on the single
    // change. Messages are not elements and accept updates alone; even their deletion comes as an
    // update of DELETE_FLAG.
    if (ctx.kind == pebFINSYS_XML_MESSAGING) {
        if (op.kind != PendingOp::Update)
            throw StoreError{InvalidAction, {}};
        updateXmlMessage(op.uid, op.key, op.value);
        return;
    }
    if (ctx.kind == pebSETTING)
        throw StoreError{InvalidAction, QStringLiteral("settings are changed with sorvath-store only")};
    if (IsCustomFieldValuesKind(ctx.kind)) {
        // The right depends on the element that owns the value. An insert names that element as
        // its parent, while other changes name the value's own id, so the owner is looked up
        // first.
        if (!ctx.extended && op.kind == PendingOp::CustomFieldInsert) {
            checkComplexWbsRight(ctx, resolve(op.parent, tempMap));
        } else if (!ctx.extended) {
            Stmt owner(prepare("SELECT element_id FROM custom_field_values WHERE id = ?1"));
            owner.bind(1, resolve(op.uid, tempMap));
            if (owner.step())
                checkComplexWbsRight(ctx, owner.text(0));
        }
        applyCustomFieldOp(op, tempMap, added);
        return;
    }
    switch (op.kind) {
    case PendingOp::CustomFieldInsert:
        throw StoreError{InvalidAction, QStringLiteral("custom-field values go through their own broker")};
    case PendingOp::Insert: {
        // A uid already mapped is refused because its mapping would be overwritten, and a rollback
        // would then remove it although an earlier change or commit had made it.
        if (!op.uid.startsWith(u'%') || tempMap.contains(op.uid))
            throw StoreError{InvalidParameter, QStringLiteral("insert uid %1").arg(op.uid)};
        if (op.type <= 0 || op.type >= ElementTypeCount)
            throw StoreError{InvalidParameter, QStringLiteral("element type %1").arg(op.type)};
        if (Utf8Length(op.name) > MaxNameBytes)
            throw StoreError{TextTooLong, {}};
        // A blank name may pass for now, because an update later in the same commit can supply it;
        // commit checks the final name.
        checkName(op.name, Blank::Allowed);
        const QString parent = op.parentNull ? QString() : resolve(op.parent, tempMap);
        // An unknown temporary parent resolves to an empty text, which would place the element at
        // the root. A parent that is null or empty from the start does mean the root.
        if (!op.parentNull && !op.parent.isEmpty() && parent.isEmpty())
            throw StoreError{CannotCreateUnder, QStringLiteral("the parent does not exist")};
        // The right is asked for twice: for the type being made here, and for the parent it goes
        // under in the next check.
        if (!ctx.extended && IsComplexWbsType(op.type))
            throw StoreError{NoElementRights,
                             QStringLiteral("complex-WBS elements need the complex-WBS right")};
        checkComplexWbsRight(ctx, parent);
        checkParentRule(op.type, parent);
        QList<std::pair<QString, QString>> defaults;
        if (op.type == pmePROJECT)
            defaults.append(std::pair<QString, QString>(QStringLiteral("FS_STATE"), QStringLiteral("0")));
        const QString id = insertElement(op.type, parent, op.name, defaults);
        tempMap.insert(op.uid, id);
        added.append(op.uid);
        return;
    }
    case PendingOp::Update: {
        const QString id = resolve(op.uid, tempMap);
        if (id.isEmpty())
            throw StoreError{RecordNotFound, {}};
        checkComplexWbsRight(ctx, id);
        updateElement(id, op.key, op.value, ctx);
        return;
    }
    case PendingOp::Clob: {
        const QString id = resolve(op.uid, tempMap);
        if (id.isEmpty())
            throw StoreError{RecordNotFound, {}};
        checkComplexWbsRight(ctx, id);
        setRichText(id, op.type, op.value);
        return;
    }
    case PendingOp::Delete: {
        const QString id = resolve(op.uid, tempMap);
        // Unlike an update, this is no error: the temporary uid has no mapping. A stored id that
        // is gone is different, and deleteElement refuses it.
        if (id.isEmpty())
            return; // an element that was never stored
        checkComplexWbsRight(ctx, id);
        deleteElement(id, ctx);
        return;
    }
    case PendingOp::Assign: {
        // The account and the complex WBS may come in any of the three places; each must be one element.
        QString account, wbs;
        for (const QString &candidate : {op.uid, op.dest, op.parent}) {
            const QString id = resolve(candidate, tempMap);
            const int type = id.isEmpty() ? -1 : elementType(id);
            QString *slot = type == pmeSHAREDACCOUNT || type == pmeWORKITEM ? &account
                            : type == pmePROJECT                            ? &wbs
                                                                            : nullptr;
            // Places that are empty, unknown or of another type are passed over. Naming the same
            // element twice is accepted; two different accounts or two different projects are not.
            if (!slot)
                continue;
            if (!slot->isEmpty() && *slot != id)
                throw StoreError{InvalidParameter,
                                 QStringLiteral("two elements of one kind in an assignment")};
            *slot = id;
        }
        if (account.isEmpty() || wbs.isEmpty())
            throw StoreError{RecordNotFound, {}};
        checkComplexWbsRight(ctx, wbs);
        Stmt s(prepare("SELECT 1 FROM assignments WHERE wbs_id = ?1 AND account_id = ?2"));
        s.bind(1, wbs).bind(2, account);
        if (s.step())
            throw StoreError{ItemAlreadyAssigned, {}};
        addAssignment(wbs, account);
        // A client may use a new temporary uid for the assignment itself. It matched no element in
        // the loop, so it is mapped to the account for later changes to name, and recorded in
        // added so that a rollback removes it.
        if (op.uid.startsWith(u'%') && !tempMap.contains(op.uid)) {
            tempMap.insert(op.uid, account);
            added.append(op.uid);
        }
        return;
    }
    case PendingOp::UnAssign: {
        // Either order: the element that is a complex WBS is the one assigned to.
        QString account = resolve(op.uid, tempMap);
        QString wbs = resolve(op.parent, tempMap);
        // With the project in uid and the account in parent the two are swapped, so both orders
        // reach the same row. An unresolved id stays empty, matches nothing and ends in
        // AssignmentMissing.
        if (!account.isEmpty() && elementType(account) == pmePROJECT)
            std::swap(account, wbs);
        checkComplexWbsRight(ctx, wbs);
        checkComplexWbsRight(ctx, account);
        Stmt s(prepare("DELETE FROM assignments WHERE wbs_id = ?1 AND account_id = ?2"));
        s.bind(1, wbs).bind(2, account).run();
        if (sqlite3_changes(m_db) == 0)
            throw StoreError{AssignmentMissing, {}};
        return;
    }
    case PendingOp::Copy:
    case PendingOp::Move: {
        QString target = resolve(op.parent, tempMap);
        // An empty parent means the root, but a parent that is named and not found is refused, as
        // it would otherwise be taken for the root.
        if (!op.parent.isEmpty() && (target.isEmpty() || elementType(target) < 0))
            throw StoreError{RecordNotFound, {}};
        const bool beside = (op.type & 1) != 0; // bit 1: beside the target, under its parent
        // The element as named is kept, because target may now be its parent. If A lies under P,
        // beside A makes P the target, and beside a root element makes it the root.
        const QString named = target;
        if (beside)
            target = elementParent(target);
        // Sources are handled one after another, so the checks for the second see the tree as the
        // first left it. A refusal of a later one undoes the earlier ones through the rollback in
        // commit.
        for (const QString &uid : splitUids(op.value)) {
            const QString source = resolve(uid, tempMap);
            const int type = source.isEmpty() ? -1 : elementType(source);
            if (type < 0)
                throw StoreError{RecordNotFound, {}};
            // Comes before the subtree check because isInSubtree also answers true for equal ids,
            // which would give the wrong message code. The test against named catches an element
            // put beside itself, where target is its parent.
            if (source == named || source == target)
                throw StoreError{TargetIsSource, {}};
            // Complex-WBS elements move and copy only with the complex-WBS right, wherever they go.
            if (!ctx.extended &&
                (IsComplexWbsType(type) || (!target.isEmpty() && IsComplexWbsType(elementType(target)))))
                throw StoreError{NoElementRights, {}};
            // Putting an element under its own descendant would cut that branch off from the root
            // in a move.
            if (!target.isEmpty() && isInSubtree(target, source))
                throw StoreError{CopyParentUnderChild, {}};
            checkParentRule(type, target);
            if (op.kind == PendingOp::Copy) {
                copySubtree(source, target);
            } else {
                Stmt s(prepare("UPDATE elements SET parent = ?2 WHERE id = ?1"));
                s.bind(1, source).bindOptional(2, target).run();
            }
        }
        return;
    }
    }
}

void EmbeddedStore::commit(const QList<PendingOp> &ops, const CommitContext &ctx,
                           QHash<QString, QString> &tempMap)
{
    if (ops.isEmpty())
        return;
    // Collects the uids mapped by this commit alone; tempMap may also hold those of earlier
    // commits, which must survive a rollback.
    QList<QString> added;
    const qint64 writesBefore = m_writes;
    begin();
    auto undo = qScopeGuard([&] {
        rollback();
        for (const QString &uid : std::as_const(added))
            tempMap.remove(uid);
    });
    for (const PendingOp &op : ops)
        applyOp(op, ctx, tempMap, added);
    // The second check of names, now on what is stored and without allowing blanks. An insert with
    // an empty name followed by an update of ELEMENT_NAME passes; without the update the whole
    // commit is refused. An element inserted and deleted in the same commit has no row and is
    // passed over.
    for (const PendingOp &op : ops) {
        if (op.kind != PendingOp::Insert || IsCustomFieldValuesKind(ctx.kind))
            continue;
        Stmt s(prepare("SELECT name FROM elements WHERE id = ?1"));
        s.bind(1, tempMap.value(op.uid));
        if (s.step())
            checkName(s.text(0));
    }
    // Recorded before the transaction ends, so the submit id and the changes are stored together
    // or not at all. Recording it afterwards could leave stored changes that a client is told were
    // never stored.
    if (!ctx.submitId.isEmpty())
        recordSubmit(ctx.submitId, tempMap, added);
    commitTransaction();
    undo.dismiss();
    // A session's rights are read again after a commit that may have changed them (a clearance, or a user
    // deleted with its element or an ancestor).
    const bool rights = std::any_of(ops.cbegin(), ops.cend(), [](const PendingOp &op) {
        return op.kind == PendingOp::Delete ||
               (op.kind == PendingOp::Update &&
                op.key.startsWith(clearance::FieldPrefix, Qt::CaseInsensitive));
    });
    // The cached session answer is tied to the count of write transactions. Putting the count back
    // keeps that answer usable after commits that cannot have changed rights. A new kind of change
    // that touches rights must be added to the test above.
    if (!rights)
        m_writes = writesBefore;
}

void EmbeddedStore::recordSubmit(const QString &submitId, const QHash<QString, QString> &tempMap,
                                 const QList<QString> &added)
{
    if (!m_submitsKept) {
        exec("CREATE TABLE IF NOT EXISTS submits(seq INTEGER PRIMARY KEY, id TEXT NOT NULL UNIQUE, "
             "mapped TEXT NOT NULL)");
        m_submitsKept = true;
    }
    // One line for each new uid, with a tab between the uid and its stored id; submitted takes the
    // text apart the same way. A commit that mapped nothing stores an empty text.
    QStringList mapped;
    for (const QString &uid : added)
        mapped << uid + u'\t' + tempMap.value(uid);
    Stmt s(prepare("INSERT INTO submits(id, mapped) VALUES(?1, ?2)"));
    s.bind(1, submitId).bind(2, mapped.join(u'\n')).run();
    // The newest ids are enough: a client asks only right after it lost an answer.
    Stmt trim(prepare("DELETE FROM submits WHERE seq <= ?1"));
    // Sequence numbers grow by one, so after row 10001 is added row 1 goes and the newest 10000
    // remain.
    trim.bind(1, sqlite3_last_insert_rowid(m_db) - KeptSubmitIds).run();
}

std::optional<QHash<QString, QString>> EmbeddedStore::submitted(const QString &submitId)
{
    // Ends an open read first, since its snapshot could predate the commit being asked about.
    endRead();
    {
        // The table is made by the first commit that carries a submit id. In a store without one,
        // preparing the query below would fail, so its absence is answered as an unknown id.
        Stmt kept(prepare("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'submits'"));
        if (!kept.step())
            return std::nullopt;
    }
    Stmt s(prepare("SELECT mapped FROM submits WHERE id = ?1"));
    if (!s.bind(1, submitId).step())
        return std::nullopt;
    QHash<QString, QString> mapped;
    const QString text = s.text(0);
    for (const QString &line : text.split(u'\n', Qt::SkipEmptyParts)) {
        const qsizetype tab = line.indexOf(u'\t');
        if (tab > 0)
            mapped.insert(line.left(tab), line.mid(tab + 1));
    }
    // An empty map still means that the commit was stored, but without temporary uids; nothing at
    // all means the id is not known.
    return mapped;
}
