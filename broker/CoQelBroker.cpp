#include "broker/include/CoQelBroker.h"
#include "broker/include/ColumnNames.h"

#include "broker/BrokerCalls.h"
#include "broker/BrokerComponent.h"
#include "broker/PasswordHash.h"
#include "broker/StoreKinds.h"
#include "broker/include/BrokerFailure.h"
#include "platform/base/AutomationObject.h"
#include "platform/base/UTF8Utils.h"

#include <QRegularExpression>
#include <QScopeGuard>
#include <optional>
#include <stdexcept>

using namespace storekinds;
using namespace storecodes;

namespace
{

QList<int> rootTypesOf(int kind)
{
    switch (kind) {
    case pebFINSYS_REPOSITORIES:
        return {pmeQUEUE};
    case pebFINSYS_EMPLOYEE_FILTER:
    case pebRESOURCE:
        return {pmeORGANIZATION, pmeGROUP, pmeDEPARTMENT, pmeOFFICE, pmeRESOURCE};
    case pebFINSYS_COMPLEXWBS:
        return {pmeFOLDER, pmePROJECT};
    case pebFINSYS_SHAREDFERROWACC:
        return {pmeSHAREDACCOUNT};
    default:
        return {};
    }
}

QStringList elementColumns()
{
    return {columnnames::ElementId,
            columnnames::ElementName,
            columnnames::TypeId,
            "SUB_TYPE_ID",
            "PARENT_ID",
            "CHILD_COUNT",
            "ORIGINAL_ID",
            "SECURITY_ID",
            "LEVEL_ID"};
}

// The nodes of rows read for an answer; the rows move into their nodes.
std::vector<ServerNodePtr> nodesOf(QList<RowPtr> rows)
{
    std::vector<ServerNodePtr> nodes;
    nodes.reserve(size_t(rows.size()));
    for (RowPtr &r : rows)
        nodes.push_back(ServerNode::make(std::move(r)));
    return nodes;
}

ServerNodePtr treeOf(QList<RowPtr> rows, RowPtr rootRow = {})
{
    if (!rootRow) {
        rootRow = std::make_shared<RowData>();
        rootRow->cols = {{columnnames::ElementId, QString()},
                         {columnnames::ElementName, QString()},
                         {columnnames::TypeId, "0"}};
    }
    auto root = ServerNode::make(std::move(rootRow));
    root->setChildren(nodesOf(std::move(rows)));
    return root;
}

QString uidText(const Variant &v)
{
    return v.isEmptyOrNull() ? QString() : v.toString();
}

class BrokerCore;

// What a call needs of the session, as the table BrokerMembers says; BrokerCore::admit checks it once, at the
// start of the call's request, so that a refusal fails the call as any failure of its request does.
enum class Needs {
    Nothing,        // answered by the broker, from the session or from the store without a session
    Session,        // a session the store holds now: the reads of the log-on
    Queueing,       // the administration right known from the log-on: the change queues in the program
    Administration, // the administration right of the session's user as the store holds it now
};

// The data object of getData; its members need what the broker's reads need.
class DataObject : public AutomationObject
{
public:
    explicit DataObject(std::shared_ptr<BrokerCore> core);
    QString className() const override { return QStringLiteral("QelBrokerData"); }
    Variant invoke(const QString &member, DispatchKind kind, VariantArray &args) override;

private:
    std::shared_ptr<BrokerCore> m_core;
};

class CacheObject : public AutomationObject
{
public:
    CacheObject()
    {
        method("print", [](VariantArray &) { return Variant(); });
    }
    QString className() const override { return QStringLiteral("QelBrokerCache"); }
};

// The state and the operations shared by a broker object and its inner broker.
class BrokerCore : public std::enable_shared_from_this<BrokerCore>
{
public:
    ~BrokerCore() { wipeCredentials(); }

    int kind = pebNONE;
    int tableType = pttNONE;
    bool isTmt = false;
    QString error = QStringLiteral("0");
    int requestError = 0;
    // What the store said of the last failure (the file it names, a full disk); empty after success.
    QString errorText;
    // What the store said once of its opening at the last log-on (a left log applied); empty otherwise.
    QString notice;
    // The broker's data (getData): the root of the last full load with the levels selected under it since.
    ServerNodePtr lastTree;
    QHash<QString, std::weak_ptr<ServerNode>> cached;
    // Nodes handed out since the last look-up, with the uid each had then, in order: they join cached at
    // the next look-up, so that an answer no one looks into costs no hashing.
    std::vector<std::pair<QString, std::weak_ptr<ServerNode>>> unindexed;
    std::weak_ptr<DispatchObject> inner;

    // Log-on and password-change values, held (each in a buffer of its own) only until the submit.
    QString userName, password, version, oldPassword, newPassword;
    bool loggedOn = false;
    bool newCredentials = false; // put on the broker after its log-on

    BrokerComponent &comp() { return BrokerComponent::instance(); }

    // What the call under way still needs to be checked for (set where it is dispatched).
    Needs needs = Needs::Nothing;
    // Refuses the call under way unless the session has what it needs; once per call. A commit's session is
    // read without a look at the file first (lookFirst false): the commit looks inside its write lock, and a
    // refusal is told as the file's displacement when it is one.
    void admit(bool lookFirst = true)
    {
        switch (std::exchange(needs, Needs::Nothing)) {
        case Needs::Nothing:
            return;
        case Needs::Session:
            comp().currentSession(lookFirst);
            return;
        case Needs::Queueing:
            if ((comp().session().clearance1 & AdministrationRight) == 0)
                throw StoreError{NoAdministrationRights, {}};
            return;
        case Needs::Administration:
            if ((comp().currentSession(lookFirst).clearance1 & AdministrationRight) == 0) {
                if (!lookFirst)
                    comp().refuseIfDisplaced();
                throw StoreError{NoAdministrationRights, {}};
            }
            return;
        }
    }

    void ok()
    {
        error = QStringLiteral("0");
        requestError = 0;
        errorText.clear();
    }
    void fail(int code, const QString &text = {})
    {
        error = QString::number(code);
        requestError = code;
        errorText = text;
    }
    void fail(const StoreError &e)
    {
        const StoreError told = comp().explained(e);
        fail(told.code, told.detail);
    }
    [[noreturn]] void raise(int code, const QString &what, const QString &text = {})
    {
        fail(code, text);
        throw EOleException(BrokerFailureText(what, code, text), DISP_E_EXCEPTION,
                            QStringLiteral("CoQelBroker"));
    }

    // A request whose failure is reported through the error state; the caller gets onFail back.
    template <class F> Variant request(F &&f, const Variant &onFail = Variant())
    {
        try {
            admit();
            Variant r = f();
            ok();
            return r;
        } catch (const StoreError &e) {
            fail(e);
            return onFail;
        } catch (const EVariantError &) {
            raise(InvalidParameter, QStringLiteral("Invalid parameter"));
        }
    }

    // A request that raises the automation error when it fails.
    template <class F> Variant strictRequest(F &&f, const QString &what)
    {
        try {
            admit();
            Variant r = f();
            ok();
            return r;
        } catch (const StoreError &e) {
            const StoreError told = comp().explained(e);
            raise(told.code, what, told.detail);
        } catch (const EVariantError &) {
            raise(InvalidParameter, QStringLiteral("Invalid parameter"));
        }
    }

    void wipeCredentials()
    {
        passwordhash::wipe(password);
        passwordhash::wipe(oldPassword);
        passwordhash::wipe(newPassword);
    }

    StoreAccess &storeRequest() { return comp().request(); }

    Variant node(const RowPtr &row) { return row ? Variant(ServerNode::make(row)) : Variant(); }
    void indexChildren(const ServerNodePtr &node)
    {
        for (const ServerNodePtr &child : node->children())
            unindexed.emplace_back(child->uid(), child);
    }
    Variant remember(ServerNodePtr tree)
    {
        lastTree = tree;
        cached.clear();
        unindexed.clear();
        unindexed.reserve(tree->children().size() + 1);
        unindexed.emplace_back(tree->uid(), tree);
        indexChildren(tree);
        return Variant(tree);
    }
    void clearCache()
    {
        lastTree.reset();
        cached.clear();
        unindexed.clear();
    }
    ServerNodePtr cachedNode(const QString &id)
    {
        if (!unindexed.empty()) {
            cached.reserve(cached.size() + qsizetype(unindexed.size()));
            for (auto &[uid, node] : unindexed)
                cached.insert(std::move(uid), std::move(node));
            unindexed.clear();
        }
        const auto it = cached.constFind(id);
        return it == cached.constEnd() ? ServerNodePtr() : it->lock();
    }

    // One level under uid (the root level for an empty uid), or only the node itself without expand. Every
    // level the callers send (-1 a load, -2 a forced reselect, 0 a grid, n the tree level of the node being
    // expanded) reads the store afresh; the answer also renews the broker's data: a load without uid
    // replaces it, a select of a node it holds puts the fresh row and children in place.
    Variant selectLevel(const Variant &uid, bool expand = true)
    {
        storeRequest();
        const QString id = comp().resolveUid(uidText(uid));
        RowPtr rootRow;
        if (!id.isEmpty()) {
            rootRow = comp().findElement(id);
            if (!rootRow)
                throw StoreError{RecordNotFound, {}};
        }
        QList<RowPtr> rows = expand ? comp().children(id, rootTypesOf(kind)) : QList<RowPtr>();
        const ServerNodePtr held = id.isEmpty() ? ServerNodePtr() : cachedNode(id);
        if (!held) {
            ServerNodePtr tree = treeOf(std::move(rows), rootRow);
            if (id.isEmpty() || !lastTree)
                return remember(std::move(tree));
            return Variant(tree);
        }
        held->setRow(rootRow);
        // A level read again mostly holds the same elements: their nodes, already indexed, take the fresh
        // rows.
        if (expand && !held->refreshChildren(rows)) {
            held->setChildren(nodesOf(std::move(rows)));
            indexChildren(held);
        }
        return Variant(held);
    }

    static constexpr int SearchLimit = 1000;

    Variant selectSearch(VariantArray &args)
    {
        // (search flag, uid, search text, uid flag, Boolean)
        storeRequest();
        checkSearchText(args[2].toString());
        const bool searching = args[0].toInt() != 0 && !args[2].toString().trimmed().isEmpty();
        if (!searching)
            return selectLevel(args[3].toInt() != 0 ? args[1] : Variant());
        clearCache();
        // A leading mode digit: 2 exact phrase, 3 words start with, 0 and 7 all words, 1 and 8 some words.
        QString q = args[2].toString();
        QChar mode = u'7';
        if (!q.isEmpty() && q.front().isDigit()) {
            mode = q.front();
            q = q.mid(1);
        }
        QStringList words = q.split(u' ', Qt::SkipEmptyParts);
        auto how = EmbeddedStore::SearchMode::AllWords;
        if (mode == u'2')
            words = QStringList{q.trimmed()};
        else if (mode == u'3')
            how = EmbeddedStore::SearchMode::AnyWordStart;
        else if (mode == u'1' || mode == u'8')
            how = EmbeddedStore::SearchMode::AnyWord;
        if (words.isEmpty() || words.first().isEmpty())
            return remember(treeOf(comp().children(QString(), rootTypesOf(kind))));
        const QList<RowPtr> rows = comp().request().search(
            rootTypesOf(kind), QString(columnnames::ElementName), words, how, SearchLimit);
        return remember(treeOf(rows));
    }

    static void checkSearchText(const QString &text)
    {
        if (Utf8Length(text) > EmbeddedStore::MaxSearchTextBytes)
            throw StoreError{TextTooLong, QStringLiteral("the search text is too long")};
    }

    Variant selectOrgFilter(VariantArray &args)
    {
        // (var element type, text, search text, search kind: 0 name, 1 serial number, Boolean): elements of
        // the organisation type given, of every organisation type when it is Empty or 0.
        storeRequest();
        QList<int> types = rootTypesOf(pebFINSYS_EMPLOYEE_FILTER);
        if (!args[0].isEmptyOrNull() && args[0].toInt() != 0) {
            const int type = args[0].toInt();
            if (!types.contains(type))
                throw StoreError{InvalidParameter, QStringLiteral("element type %1").arg(type)};
            types = {type};
        }
        checkSearchText(args[2].toString());
        const QString text = args[2].toString().trimmed();
        const QString column =
            args[3].toInt() == 1 ? QStringLiteral("FS_CODE") : QString(columnnames::ElementName);
        const QList<RowPtr> rows =
            text.isEmpty() ? QList<RowPtr>()
                           : comp().request().search(types, column, {text},
                                                     EmbeddedStore::SearchMode::AllWords, SearchLimit);
        return remember(treeOf(rows));
    }

    Variant cursor(const QStringList &columns, const QList<RowPtr> &rows)
    {
        return Variant(std::make_shared<RowCursor>(columns, rows, inner.lock()));
    }

    Variant selectNoCache()
    {
        if (kind == pebFINSYS_XML_MESSAGING) {
            StoreAccess &store = storeRequest();
            return cursor(EmbeddedStore::xmlMessageColumns(), store.xmlMessages());
        }
        if (kind == pebCUSTOM_FIELDS) {
            StoreAccess &store = storeRequest();
            return cursor(EmbeddedStore::customFieldColumns(), store.customFields());
        }
        if (kind == pebDATAFIELD) { // read at every log-on, by any user
            StoreAccess &store = comp().request();
            return cursor({"LEVEL_ID", columnnames::TypeId, columnnames::ElementId, columnnames::ElementName,
                           "DESCRIPTION", "CONFIG_FLAG", "BLOB_ID"},
                          store.dataFields());
        }
        storeRequest();
        return cursor(elementColumns(), comp().children(QString(), rootTypesOf(kind)));
    }

    // What is assigned to an element: the shared accounts of a complex WBS, the children of anything else.
    QList<RowPtr> assignedTo(const RowPtr &row)
    {
        const QString id = row->value(QString(columnnames::ElementId));
        if (row->value(QString(columnnames::TypeId)).toInt() == pmePROJECT)
            return comp().request().assignedAccounts(comp().resolveUid(id));
        return comp().children(id, {});
    }

    static constexpr int MaxAssignedDepth = 32;
    static constexpr int WithElementAndSubtree = 1;

    // A flat answer in tree order. Without bit 1 of the flag: the assigned rows, each at level 1. With it:
    // the element's own row first, then every assigned row below it depth first, a row's LEVEL_ID falling by
    // one from a row to its children and reaching 0 at the deepest rows (MaxAssignedDepth levels at most).
    Variant getAssigned(const Variant &uid, int bits)
    {
        if (IsCustomFieldValuesKind(kind))
            return customFieldValues(uid);
        storeRequest();
        const QString id = comp().resolveUid(uidText(uid));
        const RowPtr row = id.isEmpty() ? RowPtr() : comp().findElement(id);
        QList<std::pair<RowPtr, int>> rows; // row and depth below the element
        if (row && (bits & WithElementAndSubtree)) {
            rows.append({row, 0});
            std::vector<std::pair<RowPtr, int>> stack;
            const QList<RowPtr> top = assignedTo(row);
            for (auto it = top.crbegin(); it != top.crend(); ++it)
                stack.emplace_back(*it, 1);
            while (!stack.empty()) {
                auto [r, depth] = stack.back();
                stack.pop_back();
                rows.append({r, depth});
                if (depth >= MaxAssignedDepth || RowTextToInt(r->value(QStringLiteral("CHILD_COUNT"))) == 0)
                    continue;
                const QList<RowPtr> below = assignedTo(r);
                for (auto it = below.crbegin(); it != below.crend(); ++it)
                    stack.emplace_back(*it, depth + 1);
            }
        } else if (row) {
            for (const RowPtr &r : assignedTo(row))
                rows.append({r, 0});
        }
        int deepest = 0;
        for (const auto &[r, depth] : std::as_const(rows))
            deepest = std::max(deepest, depth);
        const bool flat = !(bits & WithElementAndSubtree);
        QList<RowPtr> out;
        out.reserve(rows.size());
        for (const auto &[r, depth] : std::as_const(rows)) {
            auto copy = std::make_shared<RowData>(*r);
            copy->set(QStringLiteral("LEVEL_ID"), QString::number(flat ? 1 : deepest - depth));
            out.append(copy);
        }
        return cursor(elementColumns(), out);
    }

    // The custom-field values of an element, with this session's pending inserts and updates of the kind.
    Variant customFieldValues(const Variant &uid)
    {
        StoreAccess &store = storeRequest();
        const QString id = comp().resolveUid(uidText(uid));
        QList<RowPtr> rows =
            id.isEmpty() || id.startsWith(u'%') ? QList<RowPtr>() : store.customFieldValues(id);
        const auto rowOf = [&rows](const QString &column, const QString &value) -> RowData * {
            for (const RowPtr &r : std::as_const(rows))
                if (r->value(column) == value)
                    return r.get();
            return nullptr;
        };
        for (const PendingOp &op : comp().pending(kind)) {
            if (op.kind == PendingOp::CustomFieldInsert && comp().resolveUid(op.parent) == id &&
                !rowOf(QStringLiteral("FIELD_ID"), op.key)) {
                auto row = std::make_shared<RowData>();
                row->cols = {{columnnames::ElementId, op.uid},
                             {"OWNER_ID", id},
                             {"FIELD_ID", op.key},
                             {"FIELD_VALUE", ""}};
                rows.append(row);
            } else if (op.kind == PendingOp::Update && op.key == u"FIELD_VALUE") {
                RowData *r = rowOf(QString(columnnames::ElementId), comp().resolveUid(op.uid));
                if (!r)
                    r = rowOf(QString(columnnames::ElementId), op.uid);
                if (r)
                    r->set(QStringLiteral("FIELD_VALUE"), op.value);
            }
        }
        return cursor(EmbeddedStore::customFieldValueColumns(), rows);
    }

    // The rich text of an element for a table type; an element without one answers its column key.
    QString richText(const Variant &uid, int table, const QString &key)
    {
        storeRequest();
        const RowPtr row = comp().findElement(uidText(uid));
        if (!row)
            return QString();
        const QString richKey = EmbeddedStore::richTextKey(table);
        if (!richKey.isEmpty() && row->has(richKey))
            return row->value(richKey);
        return row->value(key);
    }

    // Absent elements answer Empty (Null with a parent uid); a failed request raises: no caller reads the
    // error. A missing setting answers Empty with its own code.
    Variant find(VariantArray &args)
    {
        const bool withParent = args.size() >= 2;
        const Variant absent = withParent ? Variant::null() : Variant();
        bool missingSetting = false;
        const Variant answer = strictRequest(
            [&]() -> Variant {
                if (kind == pebSETTING) {
                    const RowPtr row = comp().request().setting(args[0].toString());
                    missingSetting = !row;
                    return row ? node(row) : absent;
                }
                storeRequest();
                const RowPtr row = comp().findElement(uidText(args[0]));
                if (row && withParent && !args[1].isEmptyOrNull() && !uidText(args[1]).isEmpty() &&
                    comp().resolveUid(row->value(QStringLiteral("PARENT_ID"))) !=
                        comp().resolveUid(uidText(args[1])))
                    return Variant::null();
                return row ? node(row) : absent;
            },
            QStringLiteral("Find"));
        if (missingSetting)
            fail(SettingNotFound);
        return answer;
    }

    // Queues one change. Insert, Assign, Delete and UnAssign keep a refusal in the error state (their callers
    // read it or submit next); update raises.
    Variant queue(const PendingOp &op, const Variant &answer = Variant(), bool strict = false)
    {
        auto f = [&]() -> Variant {
            comp().queue(kind, op);
            return answer;
        };
        return strict ? strictRequest(f, QStringLiteral("Update")) : request(f);
    }

    Variant update(VariantArray &args)
    {
        const QString key = args[1].toString();
        // A buffer of its own, so that the wipe after the submit reaches the only copy.
        auto own = [](const QString &v) { return QString(v.constData(), v.size()); };
        if (kind == pebLOGIN) {
            const QString value = own(args[2].toString());
            if (key == u"USER_NAME")
                userName = value;
            else if (key == u"PASSWORD")
                password = value;
            else if (key == u"VERSION")
                version = value;
            if (loggedOn && (key == u"USER_NAME" || key == u"PASSWORD"))
                newCredentials = true;
            ok();
            return {};
        }
        if (kind == pebPASSWORD_UPDATE) {
            const QString value = own(args[2].toString());
            if (key == u"USERNAME")
                userName = value;
            else if (key == u"OLD_PASSWORD")
                oldPassword = value;
            else if (key == u"NEW_PASSWORD")
                newPassword = value;
            ok();
            return {};
        }
        if (kind == pebSETTING) // settings are changed with the store tool only
            return strictRequest(
                [&]() -> Variant {
                    throw StoreError{InvalidAction, {}};
                },
                QStringLiteral("Settings cannot be changed through the broker"));
        PendingOp op;
        op.kind = PendingOp::Update;
        op.uid = uidText(args[0]);
        op.key = key;
        op.value = args[2].isEmptyOrNull() ? QString() : args[2].toString();
        return queue(op, Variant(), true);
    }

    Variant logOn()
    {
        const QString user = userName, ver = version;
        QString pass = std::move(password);
        password = QString();
        wipeCredentials();
        try {
            comp().endSession();
            StoreAccess &store = comp().request();
            notice.clear();
            comp().setSession(store.logOn(user, pass, ver));
            passwordhash::wipe(pass);
            notice = store.takeNotice();
            loggedOn = true;
            newCredentials = false;
            ok();
            return true;
        } catch (const StoreError &e) {
            passwordhash::wipe(pass);
            loggedOn = newCredentials = false;
            fail(e);
            return false;
        }
    }

    Variant changePassword()
    {
        const QString user = userName;
        QString oldPass = std::move(oldPassword), newPass = std::move(newPassword);
        oldPassword = newPassword = QString();
        try {
            comp().request().changePassword(user, oldPass, newPass);
            passwordhash::wipe(oldPass);
            passwordhash::wipe(newPass);
            ok();
            return true;
        } catch (const StoreError &e) {
            passwordhash::wipe(oldPass);
            passwordhash::wipe(newPass);
            fail(e);
            return false;
        }
    }

    Variant submit()
    {
        // The kept log-on broker: its session stays as it is, unless new credentials were put on it; those
        // are a new log-on.
        if (kind == pebLOGIN && loggedOn && !newCredentials) {
            ok();
            return true;
        }
        if (kind == pebLOGIN && !userName.isEmpty())
            return logOn();
        if (kind == pebPASSWORD_UPDATE)
            return changePassword();
        try {
            admit(comp().pending(kind).isEmpty());
            comp().submit(kind);
            ok();
            return true;
        } catch (const StoreError &e) {
            comp().clearPending(kind); // a refused submit drops its changes as a failed commit does
            fail(e);
            return false;
        }
    }

    // Copy and move take effect at once, with what was queued before them: callers read the error right
    // after the call and drop the pending changes.
    Variant copyOrMove(PendingOp::Kind k, VariantArray &args)
    {
        PendingOp op;
        op.kind = k;
        op.parent = uidText(args[0]);
        op.value = args[1].toString();
        op.type = args.size() > 2 && !args[2].isEmptyOrNull() ? args[2].toInt() : 0;
        const Variant queued = queue(op);
        if (error != u"0")
            return queued;
        submit();
        return {};
    }

    Variant clearance(const char *column)
    {
        return strictRequest(
            [&]() -> Variant {
                const EmbeddedStore::Session s = comp().currentSession();
                return Variant(qint64(qstrcmp(column, "1") == 0 ? s.clearance1 : s.clearance6)).toInt();
            },
            QStringLiteral("Clearance level"));
    }

    // The late-bound members (BrokerMembers below), by the name they answer.
    Variant callGetError(VariantArray &args);
    Variant callGetRequestError(VariantArray &args);
    Variant callGetErrorText(VariantArray &args);
    Variant callGetNotice(VariantArray &args);
    Variant callSetHttpConnection(VariantArray &args);
    Variant callSetRecordReplayOption(VariantArray &args);
    Variant callSubmit(VariantArray &args);
    Variant callGetSessionId(VariantArray &args);
    Variant callGetUserId(VariantArray &args);
    Variant callGetUserName(VariantArray &args);
    Variant callClearanceLevel(VariantArray &args);
    Variant callClearanceLevel6(VariantArray &args);
    Variant callLoadSettings(VariantArray &args);
    Variant callFind(VariantArray &args);
    Variant callSelect1(VariantArray &args);
    Variant callSelect2(VariantArray &args);
    Variant callSelect(VariantArray &args);
    Variant callSelectRtf(VariantArray &args);
    Variant callSelect5(VariantArray &args);
    Variant callSelectOrgFilter(VariantArray &args);
    Variant callSelectNoCache(VariantArray &args);
    Variant callGetAssigned(VariantArray &args);
    Variant callGetData(VariantArray &args);
    Variant callGetCache(VariantArray &args);
    Variant callInsert(VariantArray &args);
    Variant callAssign(VariantArray &args);
    Variant callUpdate(VariantArray &args);
    Variant callDelete(VariantArray &args);
    Variant callUnAssign(VariantArray &args);
    Variant callCopy(VariantArray &args);
    Variant callMove(VariantArray &args);
    Variant callUpdateClob(VariantArray &args);
    Variant callInsertCustomFields(VariantArray &args);
    Variant callClearShadow(VariantArray &args);
    Variant callClearCache(VariantArray &args);
    Variant callIsCheckedOutByMe(VariantArray &args);
};

Variant DataObject::invoke(const QString &member, DispatchKind kind, VariantArray &args)
{
    const BrokerComponent::CallScope scope;
    const Needs outer = std::exchange(m_core->needs, Needs::Administration);
    const auto restore = qScopeGuard([&] { m_core->needs = outer; });
    return AutomationObject::invoke(member, kind, args);
}

DataObject::DataObject(std::shared_ptr<BrokerCore> core) : m_core(core)
{
    method(
        "getRootNode",
        [core](VariantArray &) -> Variant {
            if (!core->lastTree)
                return core->strictRequest([&]() { return core->selectLevel(Variant()); },
                                           QStringLiteral("Select"));
            return Variant(core->lastTree);
        },
        0, 0);
    method(
        "findByUid",
        [core](VariantArray &a) -> Variant {
            return core->strictRequest(
                [&]() -> Variant {
                    core->storeRequest();
                    const RowPtr row = core->comp().findElement(uidText(a[0]));
                    return row ? core->node(row) : Variant::null();
                },
                QStringLiteral("Find"));
        },
        1, 1);
}

// One face of a broker object: the outer object or its inner broker; both answer the same members.
class BrokerFacet : public AutomationObject
{
public:
    explicit BrokerFacet(std::shared_ptr<BrokerCore> core) : m_core(std::move(core)) { registerMembers(); }
    QString className() const override { return QStringLiteral("CoQelBroker"); }
    const std::shared_ptr<BrokerCore> &core() const { return m_core; }

    Variant invoke(const QString &member, DispatchKind kind, VariantArray &args) override
    {
        if (m_core->comp().observesCalls()) {
            // The member and, for update and brokerType, the key or kind: never a value.
            QString call = member;
            if (kind == DispatchKind::PropertyPut && !args.isEmpty())
                call += u'=' + args.last().toString();
            else if (member.compare(u"update", Qt::CaseInsensitive) == 0 && args.size() > 1)
                call += u':' + args[1].toString();
            m_core->comp().noteCall(call);
        }
        const BrokerComponent::CallScope scope;
        try {
            return AutomationObject::invoke(member, kind, args);
        } catch (const EVariantError &) {
            // An argument of the wrong type: the error state says so, as for a refused request.
            m_core->raise(InvalidParameter, QStringLiteral("Invalid parameter"));
        }
    }

protected:
    virtual Variant innerBroker() { return Variant(shared_from_this()); }

private:
    void registerMembers();
    std::shared_ptr<BrokerCore> m_core;
};

// ---------------------------------------------------------------- late-bound members

Variant BrokerCore::callGetError(VariantArray &)
{
    return Variant(error);
}

Variant BrokerCore::callGetRequestError(VariantArray &)
{
    return Variant(requestError);
}

Variant BrokerCore::callGetErrorText(VariantArray &)
{
    return Variant(errorText);
}

Variant BrokerCore::callGetNotice(VariantArray &)
{
    return Variant(notice);
}

Variant BrokerCore::callSetHttpConnection(VariantArray &a)
{
    comp().setConnection(a[0].toString(), a[1].toString(), a[2].isEmptyOrNull() ? 0 : a[2].toInt(),
                         a[3].toString(), a[4].toString());
    ok();
    return Variant();
}

Variant BrokerCore::callSetRecordReplayOption(VariantArray &)
{
    return Variant();
}

Variant BrokerCore::callSubmit(VariantArray &)
{
    return submit();
}

Variant BrokerCore::callGetSessionId(VariantArray &)
{
    return strictRequest([&]() -> Variant { return comp().session().id; }, QStringLiteral("Session"));
}

Variant BrokerCore::callGetUserId(VariantArray &)
{
    return strictRequest([&]() -> Variant { return comp().session().userId; }, QStringLiteral("Session"));
}

Variant BrokerCore::callGetUserName(VariantArray &)
{
    return strictRequest([&]() -> Variant { return comp().session().logonName; }, QStringLiteral("Session"));
}

Variant BrokerCore::callClearanceLevel(VariantArray &)
{
    return clearance("1");
}

Variant BrokerCore::callClearanceLevel6(VariantArray &)
{
    return clearance("6");
}

Variant BrokerCore::callLoadSettings(VariantArray &)
{
    return strictRequest(
        [&]() -> Variant {
            comp().request();
            return {};
        },
        QStringLiteral("Settings"));
}

Variant BrokerCore::callFind(VariantArray &a)
{
    return find(a);
}

Variant BrokerCore::callSelect1(VariantArray &a)
{
    return request([&]() { return Variant(VariantArray{selectLevel(a[0])}); }, Variant::null());
}

Variant BrokerCore::callSelect2(VariantArray &a)
{
    const bool expand = a.size() < 4 || a[3].isEmptyOrNull() || a[3].toBool();
    return strictRequest([&]() { return selectLevel(a[0], expand); }, QStringLiteral("Select"));
}

Variant BrokerCore::callSelect(VariantArray &a)
{
    if (a.size() == 2) // (uid, key): an array whose first item's first row holds the rich text of the key
        return strictRequest(
            [&]() -> Variant {
                storeRequest();
                const RowPtr found = comp().findElement(uidText(a[0]));
                if (!found)
                    return Variant::null();
                auto row = std::make_shared<RowData>(*found);
                const QString key = a[1].toString();
                row->set(key, richText(a[0], tableType, key));
                return Variant(VariantArray{cursor(elementColumns() << key, {row})});
            },
            QStringLiteral("Select"));
    if (a.size() == 3) // (tableType, uid, key): the rich text as text
        return strictRequest([&]() -> Variant { return richText(a[1], a[0].toInt(), a[2].toString()); },
                             QStringLiteral("Select"));
    return request([&]() { return selectSearch(a); }, Variant::null()); // 4 or 5
}

Variant BrokerCore::callSelectRtf(VariantArray &a)
{
    return strictRequest([&]() -> Variant { return richText(a[0], tableType, a[1].toString()); },
                         QStringLiteral("Select"));
}

Variant BrokerCore::callSelect5(VariantArray &a)
{
    return strictRequest(
        [&]() -> Variant {
            storeRequest();
            const RowPtr row = comp().findElement(uidText(a[0]));
            return Variant(
                VariantArray{cursor(elementColumns(), row ? QList<RowPtr>{row} : QList<RowPtr>{})});
        },
        QStringLiteral("Select"));
}

Variant BrokerCore::callSelectOrgFilter(VariantArray &a)
{
    return request([&]() { return selectOrgFilter(a); }, Variant::null());
}

Variant BrokerCore::callSelectNoCache(VariantArray &)
{
    return strictRequest([&]() { return selectNoCache(); }, QStringLiteral("Select"));
}

Variant BrokerCore::callGetAssigned(VariantArray &a)
{
    const int bits = a.size() > 1 && !a[1].isEmptyOrNull() ? a[1].toInt() : 0;
    return request([&]() { return getAssigned(a[0], bits); }, Variant::null());
}

Variant BrokerCore::callGetData(VariantArray &)
{
    return Variant(std::make_shared<DataObject>(shared_from_this()));
}

Variant BrokerCore::callGetCache(VariantArray &)
{
    return Variant(std::make_shared<CacheObject>());
}

Variant BrokerCore::callInsert(VariantArray &a)
{
    PendingOp op;
    op.kind = PendingOp::Insert;
    op.uid = a[0].toString();
    op.parentNull = a[1].isEmptyOrNull() || a[1].toString().isEmpty();
    op.parent = op.parentNull ? QString() : a[1].toString();
    op.name = a[2].toString();
    op.type = a[3].toInt();
    if (!op.uid.startsWith(u'%'))
        raise(InvalidParameter, QStringLiteral("Insert needs a temporary uid"));
    auto row = std::make_shared<RowData>();
    row->cols = {{columnnames::ElementId, op.uid},
                 {columnnames::ElementName, op.name},
                 {columnnames::TypeId, QString::number(op.type)},
                 {"SUB_TYPE_ID", "0"},
                 {"PARENT_ID", op.parent},
                 {"CHILD_COUNT", "0"},
                 {"ORIGINAL_ID", op.uid},
                 {"SECURITY_ID", QString()}};
    return queue(op, Variant(ServerNode::make(row)));
}

Variant BrokerCore::callAssign(VariantArray &a)
{
    PendingOp op;
    op.kind = PendingOp::Assign;
    op.uid = a[0].toString();
    op.parent = uidText(a[1]);
    op.name = a[2].toString();
    op.type = a[3].toInt();
    op.dest = a[4].toString();
    auto row = std::make_shared<RowData>();
    row->cols = {{columnnames::ElementId, op.uid},
                 {columnnames::ElementName, op.name},
                 {columnnames::TypeId, QString::number(op.type)},
                 {"PARENT_ID", op.parent},
                 {"CHILD_COUNT", "0"},
                 {"ORIGINAL_ID", op.uid}};
    return queue(op, Variant(ServerNode::make(row)));
}

Variant BrokerCore::callUpdate(VariantArray &a)
{
    return update(a);
}

Variant BrokerCore::callDelete(VariantArray &a)
{
    PendingOp op;
    op.kind = PendingOp::Delete;
    op.uid = a[0].toString();
    op.parent = a.size() > 1 ? uidText(a[1]) : QString();
    return queue(op, true);
}

Variant BrokerCore::callUnAssign(VariantArray &a)
{
    PendingOp op;
    op.kind = PendingOp::UnAssign;
    op.uid = a[0].toString();
    op.parent = uidText(a[1]);
    return queue(op);
}

Variant BrokerCore::callCopy(VariantArray &a)
{
    return copyOrMove(PendingOp::Copy, a);
}

Variant BrokerCore::callMove(VariantArray &a)
{
    return copyOrMove(PendingOp::Move, a);
}

Variant BrokerCore::callUpdateClob(VariantArray &a)
{
    PendingOp op;
    op.kind = PendingOp::Clob;
    op.uid = a[0].toString();
    op.type = a[1].toInt();
    op.value = a[2].toString();
    return strictRequest(
        [&]() -> Variant {
            comp().commitNow(kind, {op});
            return {};
        },
        QStringLiteral("Rich text"));
}

Variant BrokerCore::callInsertCustomFields(VariantArray &a)
{
    if (!IsCustomFieldValuesKind(kind))
        raise(InvalidAction, QStringLiteral("insertCustomFields needs a custom-field broker"));
    PendingOp op;
    op.kind = PendingOp::CustomFieldInsert;
    op.uid = a[0].toString();
    op.parent = uidText(a[1]);
    op.key = a[2].toString();
    if (!op.uid.startsWith(u'%') || op.parent.isEmpty() || op.key.isEmpty())
        raise(InvalidParameter,
              QStringLiteral("insertCustomFields needs a temporary uid, an element and a key"));
    return queue(op, Variant(), true);
}

Variant BrokerCore::callClearShadow(VariantArray &)
{
    comp().clearPending(kind);
    return Variant();
}

Variant BrokerCore::callClearCache(VariantArray &)
{
    clearCache();
    return Variant();
}

Variant BrokerCore::callIsCheckedOutByMe(VariantArray &)
{
    return strictRequest(
        [&]() -> Variant {
            storeRequest();
            return false; // the store keeps no check-outs
        },
        QStringLiteral("Check-out"));
}

namespace
{
// Calls that need something else on some kinds: the kind's need, or nothing for the row's own.
using NeedsOfKind = std::optional<Needs> (*)(int kind, const VariantArray &args);

// Settings are read by any session, the password mask before one exists (an expired password).
std::optional<Needs> settingsForEverySession(int kind, const VariantArray &args)
{
    if (kind != pebSETTING)
        return std::nullopt;
    return args[0].toString() == u"PASSWORD_MASK" ? Needs::Nothing : Needs::Session;
}
// The data-field definitions are read at every log-on, by any user.
std::optional<Needs> dataFieldsForEverySession(int kind, const VariantArray &)
{
    return kind == pebDATAFIELD ? std::optional(Needs::Session) : std::nullopt;
}
// The log-on and the password change take their values and submit them without a session.
std::optional<Needs> credentialsForAnyone(int kind, const VariantArray &)
{
    return kind == pebLOGIN || kind == pebPASSWORD_UPDATE ? std::optional(Needs::Nothing) : std::nullopt;
}

struct BrokerMemberRow {
    const char *name;
    Variant (BrokerCore::*serve)(VariantArray &);
    int minArgs;
    int maxArgs;
    Needs needs;
    NeedsOfKind needsOfKind = nullptr;
};
// The late-bound members every broker face answers, each with the BrokerCore member that serves it and what
// it needs of the session. The complex-WBS right is the store's to check, inside the commit: only there are
// the stored types of the elements a change touches known.
const BrokerMemberRow BrokerMembers[] = {
    {"getError", &BrokerCore::callGetError, 0, 0, Needs::Nothing},
    {"getRequestError", &BrokerCore::callGetRequestError, 0, 0, Needs::Nothing},
    {"getErrorText", &BrokerCore::callGetErrorText, 0, 0, Needs::Nothing},
    {"getNotice", &BrokerCore::callGetNotice, 0, 0, Needs::Nothing},
    {"setHttpConnection", &BrokerCore::callSetHttpConnection, 5, 5, Needs::Nothing},
    // Accepted and ignored: a recording would hold the password in a file named by free text.
    {"setRecordReplayOption", &BrokerCore::callSetRecordReplayOption, 0, 3, Needs::Nothing},
    {"submit", &BrokerCore::callSubmit, 0, 1, Needs::Administration, credentialsForAnyone},
    {"getSessionID", &BrokerCore::callGetSessionId, 0, 0, Needs::Nothing},
    {"getuserid", &BrokerCore::callGetUserId, 0, 0, Needs::Nothing},
    {"getUserName", &BrokerCore::callGetUserName, 0, 0, Needs::Nothing},
    {clearance::FirstWordValue.latin1(), &BrokerCore::callClearanceLevel, 0, 0, Needs::Nothing},
    {clearance::SixthWordValue.latin1(), &BrokerCore::callClearanceLevel6, 0, 0, Needs::Nothing},
    {"loadSettings", &BrokerCore::callLoadSettings, 0, 0, Needs::Nothing},
    {"find", &BrokerCore::callFind, 1, 2, Needs::Administration, settingsForEverySession},
    // The tree list reads the error text after a child select (select1, and the select and selectOrgFilter of
    // page hooks that stand in for it): those answer Null and keep the error instead of raising.
    {"select1", &BrokerCore::callSelect1, 1, 3, Needs::Administration},
    {"select2", &BrokerCore::callSelect2, 1, 4, Needs::Administration},
    {"select", &BrokerCore::callSelect, 2, 5, Needs::Administration},
    // (uid, key): the rich text of the table type put on this broker, else the column key.
    {"selectRTF", &BrokerCore::callSelectRtf, 2, 2, Needs::Administration},
    {"select5", &BrokerCore::callSelect5, 1, 7, Needs::Administration},
    {"selectOrgFilter", &BrokerCore::callSelectOrgFilter, 4, 5, Needs::Administration},
    {"selectNoCache", &BrokerCore::callSelectNoCache, 0, 3, Needs::Administration, dataFieldsForEverySession},
    // A child tree's expansion reads the error text afterwards, as after select1.
    {"getAssigned", &BrokerCore::callGetAssigned, 1, 2, Needs::Administration},
    {"getData", &BrokerCore::callGetData, 0, 0, Needs::Nothing}, // its members need what reads need
    {"getCache", &BrokerCore::callGetCache, 0, 0, Needs::Nothing},
    // Changes queue with the rights known from the log-on; the submit checks them as the store holds them.
    {"Insert", &BrokerCore::callInsert, 4, 4, Needs::Queueing},
    {"Assign", &BrokerCore::callAssign, 5, 5, Needs::Queueing},
    {"update", &BrokerCore::callUpdate, 3, 4, Needs::Queueing, credentialsForAnyone},
    {"Delete", &BrokerCore::callDelete, 1, 3, Needs::Queueing},
    {"UnAssign", &BrokerCore::callUnAssign, 2, 2, Needs::Queueing},
    {"Copy", &BrokerCore::callCopy, 2, 3, Needs::Administration},
    {"Move", &BrokerCore::callMove, 2, 3, Needs::Administration},
    // (uid, tableType, text): stored at once; no caller submits after it or reads its error.
    {"UpdateClob", &BrokerCore::callUpdateClob, 3, 3, Needs::Administration},
    // (value uid, element uid, field key): queues a new value of the field for the element under a temporary
    // uid, on a custom-field broker; its update and submit follow.
    {"insertCustomFields", &BrokerCore::callInsertCustomFields, 3, 3, Needs::Queueing},
    {"ClearShadow", &BrokerCore::callClearShadow, 0, 0, Needs::Nothing},
    {"ClearCache", &BrokerCore::callClearCache, 0, 0, Needs::Nothing},
    {"IsCheckedOutByMe", &BrokerCore::callIsCheckedOutByMe, 1, 1, Needs::Administration},
};

const BrokerMemberRow &memberRow(const char *name)
{
    for (const BrokerMemberRow &row : BrokerMembers)
        if (qstrcmp(row.name, name) == 0)
            return row;
    throw std::logic_error(name);
}

// What a call of the row needs on the broker's kind.
Needs needsOf(const BrokerCore &core, const BrokerMemberRow &row, const VariantArray &args)
{
    const std::optional<Needs> ofKind = row.needsOfKind ? row.needsOfKind(core.kind, args) : std::nullopt;
    return ofKind.value_or(row.needs);
}

// Serves a call of the row, with what it needs left for the start of its request while the call lasts.
Variant dispatch(BrokerCore &core, const BrokerMemberRow &row, VariantArray &args)
{
    const Needs outer = std::exchange(core.needs, needsOf(core, row, args));
    const auto restore = qScopeGuard([&] { core.needs = outer; });
    return (core.*row.serve)(args);
}
} // namespace

void BrokerFacet::registerMembers()
{
    BrokerCore *c = m_core.get(); // lives as long as this facet
    auto intProp = [](int &field, int lo, int hi, const char *what) {
        return [&field, lo, hi, what](const Variant &v) {
            const int k = v.toInt();
            if (k < lo || k > hi)
                throw EOleException(QStringLiteral("Invalid %1 %2").arg(QLatin1String(what)).arg(k),
                                    DISP_E_EXCEPTION, QStringLiteral("CoQelBroker"));
            field = k;
        };
    };
    property(
        "brokerType", [c] { return Variant(c->kind); },
        intProp(c->kind, 0, BrokerKindCount - 1, "broker kind"));
    property(
        "tableType", [c] { return Variant(c->tableType); }, intProp(c->tableType, 0, 23, "table type"));
    property(
        "IsTMT", [c] { return Variant(c->isTmt); }, [c](const Variant &v) { c->isTmt = v.toBool(); });

    method(
        "getBroker", [this](VariantArray &) { return innerBroker(); }, 0, 0);
    for (const BrokerMemberRow &row : BrokerMembers)
        method(
            QLatin1String(row.name), [c, &row](VariantArray &a) { return dispatch(*c, row, a); }, row.minArgs,
            row.maxArgs);
}

// Early-bound row set over a cursor.
class RowSetAdapter : public IQelRowSet
{
public:
    explicit RowSetAdapter(std::shared_ptr<RowCursor> cursor) : m_cursor(std::move(cursor)) {}
    int Next(bool &moved) override
    {
        moved = m_cursor->nextRow();
        return 0;
    }
    int IntColumn(const QString &key, int &value) override
    {
        value = m_cursor->rowInt(key);
        return 0;
    }
    int VariantColumn(const QString &key, Variant &value) override
    {
        value = m_cursor->hasColumn(key) ? Variant(m_cursor->rowString(key)) : Variant::null();
        return 0;
    }

private:
    std::shared_ptr<RowCursor> m_cursor;
};

class InnerBroker : public BrokerFacet
{
public:
    using BrokerFacet::BrokerFacet;
};

class BrokerObject : public BrokerFacet, public IQelBroker
{
public:
    explicit BrokerObject(std::shared_ptr<BrokerCore> core)
        : BrokerFacet(core), m_inner(std::make_shared<InnerBroker>(core))
    {
        core->inner = m_inner;
    }
    int SetBrokerType(int kind) override
    {
        core()->comp().noteCall(QStringLiteral("SetBrokerType=%1").arg(kind));
        if (kind < 0 || kind >= BrokerKindCount)
            return InvalidParameter;
        core()->kind = kind;
        return 0;
    }
    int GetRowSet(std::shared_ptr<IQelRowSet> &rows) override
    {
        core()->comp().noteCall(QStringLiteral("GetRowSet"));
        const BrokerComponent::CallScope scope;
        const Needs outer = std::exchange(core()->needs, needsOf(*core(), memberRow("selectNoCache"), {}));
        const auto restore = qScopeGuard([&] { core()->needs = outer; });
        const Variant r = core()->request([&]() { return core()->selectNoCache(); }, Variant::null());
        if (core()->error != u"0")
            return core()->requestError;
        rows = std::make_shared<RowSetAdapter>(r.as<RowCursor>());
        return 0;
    }
    int EndRequest() override
    {
        core()->comp().noteCall(QStringLiteral("EndRequest"));
        return 0;
    }

protected:
    Variant innerBroker() override { return Variant(DispatchPtr(m_inner)); }

private:
    std::shared_ptr<InnerBroker> m_inner;
};

} // namespace

namespace
{
const QRegularExpression &failureForm()
{
    static const QRegularExpression form(QStringLiteral(R"(^.*?(?:: (.*))? \(server message (-?\d+)\)$)"),
                                         QRegularExpression::DotMatchesEverythingOption);
    return form;
}
} // namespace

QString BrokerFailureText(const QString &what, int code, const QString &detail)
{
    if (detail.isEmpty())
        return QStringLiteral("%1 (server message %2)").arg(what).arg(code);
    return QStringLiteral("%1: %2 (server message %3)").arg(what, detail).arg(code);
}

int BrokerFailureCode(const QString &text)
{
    const QRegularExpressionMatch match = failureForm().match(text);
    return match.hasMatch() ? match.captured(2).toInt() : 0;
}

QString BrokerFailureDetail(const QString &text)
{
    const QRegularExpressionMatch match = failureForm().match(text);
    return match.hasMatch() ? match.captured(1) : QString();
}

QStringList BrokerCallNames()
{
    QStringList names;
    for (const BrokerMemberRow &row : BrokerMembers)
        names << QLatin1String(row.name);
    return names;
}

Variant CoQelBroker::Create()
{
    return Variant(DispatchPtr(std::make_shared<BrokerObject>(std::make_shared<BrokerCore>())));
}

void CoQelBroker::ResetComponent()
{
    BrokerComponent::instance().reset();
}
