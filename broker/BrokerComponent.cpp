#include "broker/BrokerComponent.h"

#include "broker/BrokerDataFolder.h"
#include "broker/StoreClient.h"
#include "broker/StoreKinds.h"
#include "broker/include/ColumnNames.h"

using namespace storecodes;

BrokerComponent &BrokerComponent::instance()
{
    static BrokerComponent component;
    return component;
}

BrokerComponent::~BrokerComponent()
{
    try {
        endSession();
    } catch (...) {
        // the program is ending; an unreachable store keeps the session until it expires
    }
}

void BrokerComponent::reset()
{
    clearSession();
    m_store.reset();
    m_storeChecked = false;
    m_readBegun = false;
    m_server.clear();
    m_connected = false;
    m_requestHook = nullptr;
    m_failNextRequest.reset();
    m_callObserver = nullptr;
    m_route = StoreRoute::Owner;
}

void BrokerComponent::clearSession()
{
    m_session.reset();
    m_callSession.reset();
    m_pending.clear();
    m_overlay = {};
    m_tempMap.clear();
}

void BrokerComponent::endSession()
{
    if (m_session && m_store && m_store->fileInPlace()) {
        try {
            m_store->endSession(m_session->id);
        } catch (const StoreError &) {
            // a busy or read-only sessions file: the session ends when it has been idle long enough
        }
    }
    clearSession();
}

void BrokerComponent::setConnection(const QString &, const QString &server, int, const QString &,
                                    const QString &)
{
    // The server name picks the store; protocol, port, path and application have no meaning for it.
    endSession();
    if (server != m_server) {
        m_store.reset();
        m_storeChecked = false;
    }
    m_server = server;
    m_connected = true;
}

StoreAccess &BrokerComponent::request(bool lookNow)
{
    if (const std::optional<int> failure = std::exchange(m_failNextRequest, std::nullopt))
        throw StoreError{*failure, {}}; // the code alone, as a server that says nothing more
    if (m_requestHook) {
        const std::function<void()> hook = m_requestHook; // a copy: the hook may end its own scope's call
        hook();
    }
    const bool reading = m_callDepth > 0;
    bool looked = false;
    if (m_store && !m_storeChecked && lookNow) {
        // Replaced, copied over, cut or removed under the program: never write into the file that is there
        // now. The reading look opens the call's read transaction too.
        if (const auto why = reading ? m_store->readingDisplacement() : m_store->displacement())
            dropDisplacedStore(*why);
        looked = true;
    }
    if (!m_store) {
        if (!m_connected)
            throw StoreError{ConnectionLost, QStringLiteral("no connection")};
        const QString path = StorePathForServer(m_server);
        if (path.isEmpty())
            throw StoreError{ConnectionLost, QStringLiteral("invalid server name")};
        if (m_route == StoreRoute::Owner)
            m_store = StoreClient::open(path);
        else
            m_store = EmbeddedStore::open(path);
    }
    // A request without a look leaves the look to a later one of the call.
    if (reading && !m_storeChecked && lookNow && !looked)
        m_store->beginRead();
    m_readBegun = m_readBegun || (reading && lookNow);
    m_storeChecked = reading && (m_storeChecked || lookNow);
    return *m_store;
}

void BrokerComponent::refuseIfDisplaced()
{
    if (!m_store)
        return;
    if (const auto why = m_store->displacement())
        dropDisplacedStore(*why);
}

void BrokerComponent::dropDisplacedStore(const QString &why)
{
    m_store.reset();
    clearSession();
    throw StoreError{ConnectionLost, why};
}

StoreError BrokerComponent::explained(const StoreError &e)
{
    if (e.code != InternalException || !m_store)
        return e;
    const auto why = m_store->displacement();
    if (!why)
        return e;
    try {
        dropDisplacedStore(*why);
    } catch (const StoreError &displaced) {
        return displaced;
    }
}

void BrokerComponent::endCall()
{
    m_storeChecked = false;
    m_callSession.reset();
    // A call that read nothing (an update queued) has no read to end.
    if (m_store && std::exchange(m_readBegun, false))
        m_store->endRead();
}

const EmbeddedStore::Session &BrokerComponent::session() const
{
    if (!m_session)
        throw StoreError{UserNotLoggedIn, {}};
    return *m_session;
}

EmbeddedStore::Session BrokerComponent::currentSession(bool lookNow)
{
    StoreAccess &store = request(lookNow);
    if (m_callSession)
        return *m_callSession;
    EmbeddedStore::Session s;
    try {
        s = store.session(session().id);
    } catch (const StoreError &) {
        if (!lookNow)
            refuseIfDisplaced();
        throw;
    }
    if (m_callDepth > 0)
        m_callSession = s; // the rest of the call: its rights were checked with it
    return s;
}

const QList<PendingOp> &BrokerComponent::pending(int kind) const
{
    static const QList<PendingOp> none;
    const auto it = m_pending.constFind(kind);
    return it == m_pending.constEnd() ? none : *it;
}

void BrokerComponent::queue(int kind, const PendingOp &op)
{
    m_pending[kind].append(op);
    addToOverlay(op);
}

void BrokerComponent::clearPending(int kind)
{
    if (m_pending.remove(kind) > 0)
        rebuildOverlay();
}

void BrokerComponent::submit(int kind)
{
    QList<PendingOp> ops = m_pending.take(kind);
    rebuildOverlay();
    commitNow(kind, ops);
}

void BrokerComponent::commitNow(int kind, const QList<PendingOp> &ops)
{
    // A commit is looked at inside the store's write lock; what the file says before counts only when it is
    // the store's.
    const bool lookNow = ops.isEmpty();
    StoreAccess &store = request(lookNow);
    // The store checks the session itself: a session ended elsewhere is refused. Within a call, the session
    // its rights were checked with.
    const EmbeddedStore::Session s = currentSession(lookNow);
    CommitContext ctx;
    ctx.kind = kind;
    ctx.admin = (s.clearance1 & storekinds::AdministrationRight) != 0;
    ctx.extended = (s.clearance6 & storekinds::ExtendedRight) != 0;
    ctx.userId = s.userId;
    const qsizetype mapped = m_tempMap.size();
    try {
        store.commit(ops, ctx, m_tempMap);
    } catch (const StoreError &) {
        refuseIfDisplaced();
        throw;
    }
    if (m_tempMap.size() != mapped && !m_pending.isEmpty())
        rebuildOverlay(); // pending changes of other kinds may name the new elements by their temporary uids
}

QString BrokerComponent::resolveUid(const QString &uid) const
{
    if (uid.startsWith(u'%'))
        return m_tempMap.value(uid, uid);
    return uid;
}

void BrokerComponent::addToOverlay(const PendingOp &op)
{
    const QString uid = resolveUid(op.uid);
    switch (op.kind) {
    case PendingOp::Insert: {
        auto row = std::make_shared<RowData>();
        const QString parent = op.parentNull ? QString() : resolveUid(op.parent);
        row->cols = {{columnnames::ElementId, op.uid},
                     {columnnames::ElementName, op.name},
                     {columnnames::TypeId, QString::number(op.type)},
                     {"SUB_TYPE_ID", "0"},
                     {"PARENT_ID", parent},
                     {"CHILD_COUNT", "0"},
                     {"ORIGINAL_ID", op.uid},
                     {"SECURITY_ID", QString()}};
        if (!m_overlay.inserts.contains(op.uid))
            m_overlay.insertOrder.append(op.uid);
        m_overlay.inserts.insert(op.uid, row);
        break;
    }
    case PendingOp::Update:
        m_overlay.updates[uid].append({op.key, op.value});
        break;
    case PendingOp::Delete:
        m_overlay.deleted.insert(uid);
        break;
    default:
        break;
    }
}

void BrokerComponent::rebuildOverlay()
{
    m_overlay = {};
    for (auto it = m_pending.cbegin(); it != m_pending.cend(); ++it)
        for (const PendingOp &op : it.value())
            addToOverlay(op);
}

namespace
{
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
    if (m_overlay.deleted.contains(uid))
        return {};
    RowPtr row;
    if (uid.startsWith(u'%'))
        row = m_overlay.inserts.value(uid);
    else if (!uid.isEmpty())
        row = request().element(uid);
    return row ? withUpdates(row, m_overlay.updates.value(uid)) : RowPtr();
}

QList<RowPtr> BrokerComponent::children(const QString &parentUid, const QList<int> &rootTypes)
{
    const QString parent = resolveUid(parentUid);
    QList<RowPtr> rows;
    if (!parent.startsWith(u'%'))
        rows = request().children(parent, rootTypes);
    else
        request();
    if (m_overlay.isEmpty())
        return rows;
    const Overlay &o = m_overlay;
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
                           rootTypes.contains(r->value(QString(columnnames::TypeId)).toInt()));
        if (here && !o.deleted.contains(temp))
            out.append(withUpdates(r, o.updates.value(temp)));
    }
    return out;
}
