#include "BrokerComponent.h"

#include <QSet>

#include "BrokerDataFolder.h"
#include "StoreKinds.h"

using namespace storecodes;

BrokerComponent &BrokerComponent::instance()
{
    static BrokerComponent component;
    return component;
}

void BrokerComponent::reset()
{
    clearSession();
    m_store.reset();
    m_server.clear();
    m_connected = false;
    m_failNext.clear();
}

void BrokerComponent::clearSession()
{
    m_session.reset();
    m_pending.clear();
    m_tempMap.clear();
}

void BrokerComponent::setConnection(const QString &, const QString &server, int, const QString &, const QString &)
{
    // The server name picks the store; protocol, port, path and application have no meaning for it.
    clearSession();
    if (server != m_server)
        m_store.reset();
    m_server = server;
    m_connected = true;
}

EmbeddedStore &BrokerComponent::request()
{
    if (!m_failNext.isEmpty()) {
        bool ok = false;
        const int code = m_failNext.toInt(&ok);
        m_failNext.clear();
        throw StoreError{ok ? code : ConnectionLost, QStringLiteral("failure asked for by a test")};
    }
    if (!m_store) {
        if (!m_connected)
            throw StoreError{ConnectionLost, QStringLiteral("no connection")};
        const QString path = StorePathForServer(m_server);
        if (path.isEmpty())
            throw StoreError{ConnectionLost, QStringLiteral("invalid server name")};
        m_store = EmbeddedStore::open(path);
    }
    return *m_store;
}

const EmbeddedStore::Session &BrokerComponent::session() const
{
    if (!m_session)
        throw StoreError{UserNotLoggedIn, {}};
    return *m_session;
}

void BrokerComponent::submit(int kind)
{
    QList<PendingOp> ops = std::move(m_pending[kind]);
    m_pending.remove(kind);
    commitNow(kind, ops);
}

void BrokerComponent::commitNow(int kind, const QList<PendingOp> &ops)
{
    EmbeddedStore &store = request();
    // The store checks the session itself: a session ended elsewhere is refused.
    const EmbeddedStore::Session s = store.session(session().id);
    CommitContext ctx;
    ctx.kind = kind;
    ctx.admin = (s.clearance1 & storekinds::AdministrationRight) != 0;
    ctx.userId = s.userId;
    if (storekinds::IsFinancialKind(kind) && !ctx.admin)
        throw StoreError{NoAdministrationRights, {}};
    store.commit(ops, ctx, m_tempMap);
}

QString BrokerComponent::resolveUid(const QString &uid) const
{
    if (uid.startsWith(u'%'))
        return m_tempMap.value(uid, uid);
    return uid;
}

struct BrokerComponent::Overlay {
    QHash<QString, RowPtr> inserts; // by temporary uid
    QList<QString> insertOrder;
    QHash<QString, QList<std::pair<QString, QString>>> updates; // by resolved uid
    QSet<QString> deleted;
};

BrokerComponent::Overlay BrokerComponent::overlay() const
{
    Overlay o;
    for (auto it = m_pending.cbegin(); it != m_pending.cend(); ++it) {
        for (const PendingOp &op : it.value()) {
            const QString uid = resolveUid(op.uid);
            switch (op.kind) {
            case PendingOp::Insert: {
                auto row = std::make_shared<RowData>();
                const QString parent = op.parentNull ? QString() : resolveUid(op.parent);
                row->cols = {{"ELEMENT_ID", op.uid},     {"ELEMENT_NAME", op.name}, {"TYPE_ID", QString::number(op.type)},
                             {"SUB_TYPE_ID", "0"},       {"PARENT_ID", parent},     {"CHILD_COUNT", "0"},
                             {"ORIGINAL_ID", op.uid},    {"SECURITY_ID", QString()}};
                o.inserts.insert(op.uid, row);
                o.insertOrder.append(op.uid);
                break;
            }
            case PendingOp::Update:
                o.updates[uid].append({op.key, op.value});
                break;
            case PendingOp::Delete:
                o.deleted.insert(uid);
                break;
            default:
                break;
            }
        }
    }
    return o;
}

namespace {
RowPtr withUpdates(const RowPtr &row, const QList<std::pair<QString, QString>> &updates)
{
    if (updates.isEmpty())
        return row;
    auto copy = std::make_shared<RowData>(*row);
    for (const auto &[key, value] : updates)
        copy->set(key, value);
    return copy;
}
} // namespace

RowPtr BrokerComponent::findElement(const QString &uidIn)
{
    const QString uid = resolveUid(uidIn);
    const Overlay o = overlay();
    if (o.deleted.contains(uid))
        return {};
    RowPtr row;
    if (uid.startsWith(u'%'))
        row = o.inserts.value(uid);
    else if (!uid.isEmpty())
        row = request().element(uid);
    return row ? withUpdates(row, o.updates.value(uid)) : RowPtr();
}

QList<RowPtr> BrokerComponent::children(const QString &parentUid, const QList<int> &rootTypes)
{
    const QString parent = resolveUid(parentUid);
    QList<RowPtr> rows;
    if (!parent.startsWith(u'%'))
        rows = request().children(parent, rootTypes);
    else
        request();
    if (m_pending.isEmpty())
        return rows;
    const Overlay o = overlay();
    QList<RowPtr> out;
    out.reserve(rows.size() + o.insertOrder.size());
    for (const RowPtr &r : std::as_const(rows)) {
        const QString id = r->cols.first().second;
        if (!o.deleted.contains(id))
            out.append(withUpdates(r, o.updates.value(id)));
    }
    for (const QString &temp : o.insertOrder) {
        const RowPtr &r = o.inserts[temp];
        const bool here = r->value(QStringLiteral("PARENT_ID")) == parent &&
                          (!parent.isEmpty() || rootTypes.isEmpty() ||
                           rootTypes.contains(r->value(QStringLiteral("TYPE_ID")).toInt()));
        if (here && !o.deleted.contains(temp))
            out.append(withUpdates(r, o.updates.value(temp)));
    }
    return out;
}
