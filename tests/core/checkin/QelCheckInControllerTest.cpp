/*
 * Drives TQelCheckInController against in-memory brokers and widgets that log the calls they
 * receive, then compares those logs with the expected ones. The fixture adds a broker slot, fills
 * it and collects reported errors; tests put rows into the broker, open a uid, and check the edit
 * state, the updates sent or the steps seen by a control. Many loops are table driven, with a
 * named case printed on failure. Order matters throughout: slots come before SetBroker, a uid must
 * be bound before updates count, and the string lists are compared element by element.
 */
#include <gtest/gtest.h>

#include <QWidget>

#include "core/QelElementUtils.h"
#include "core/QelSecurity.h"
#include "core/checkin/QelCheckInControllerUnit.h"
#include "platform/base/AutomationObject.h"
#include "platform/base/SysUtils.h"

namespace
{

// A broker object that records its calls, answers Find from a table of rows and fails the
// update of one column on request.
class RecordingBroker : public AutomationObject
{
public:
    // The lambdas registered here capture this, so the object must stay at one address while its
    // methods can be called; the tests create it with make_shared and share the pointer.
    explicit RecordingBroker(int kind) : m_kind(kind)
    {
        property(
            "brokerType",
            [this] {
                ++kindReads;
                return Variant(m_kind);
            },
            [this](const Variant &v) { m_kind = v.toInt(); });
        method("update", [this](VariantArray &a) {
            // The check runs before the append below, so a refused update leaves no trace in
            // updates and the list holds just what the broker accepted. An empty failColumn would
            // also match an update with an empty column name.
            if (a[1].toString() == failColumn) {
                error = "300012";
                throw EOleException("Update (server message 300012)");
            }
            // Flattens the four arguments to uid|column=value@kind, so a whole sequence can be
            // compared as one QStringList. Setting NAME to a on %1 gives "%1|NAME=a@203".
            updates << a[0].toString() + "|" + a[1].toString() + "=" + a[2].toString() + "@" +
                           a[3].toString();
            return Variant();
        });
        method("getError", [this](VariantArray &) { return Variant(error); });
        method("Find", [this](VariantArray &a) -> Variant {
            ++finds;
            if (failFind)
                throw EOleException("Find (server message 100012)");
            // An uid without a row yields a default-constructed Variant instead of an exception,
            // which is how the tests play an element the server does not know.
            return rows.value(a[0].toString());
        });
        method("IsCheckedOutByMe", [this](VariantArray &) {
            // Counting the question lets a test tell a state decided locally from one the server
            // was asked for, even where both would give the same answer.
            ++checkOutAsks;
            return Variant(checkedOut);
        });
        // Logs uid and mode as one string, so uid %5 asked with mode 7 reads "%5/7".
        method("getAssigned", [this](VariantArray &a) {
            assigned << a[0].toString() + "/" + a[1].toString();
            return Variant();
        });
    }
    int m_kind;
    int kindReads = 0;
    QStringList updates;
    QString failColumn;
    // Keeps the last failure code as text. A later successful update does not reset it to "0", so
    // it tells nothing about the most recent call.
    QString error = "0";
    QMap<QString, Variant> rows;
    bool failFind = false;
    bool checkedOut = false;
    int finds = 0;
    int checkOutAsks = 0;
    QStringList assigned;
};

// A row object with columns.
class Row : public AutomationObject
{
public:
    // A column missing from the map reads as an empty string and does not throw, so a test lists
    // just the columns it needs.
    explicit Row(QMap<QString, QString> cols) : m_cols(std::move(cols))
    {
        method("getColumn", [this](VariantArray &a) { return Variant(m_cols.value(a[0].toString())); });
    }
    QMap<QString, QString> m_cols;
};

// The members are initialised in declaration order, and brokerVar is built from broker, so broker
// must stay above it. Both refer to the same object, which lets a test change rows or failColumn
// after the controller has received the broker.
struct Fixture : ::testing::Test {
    TQelCheckInController ctrl;
    std::shared_ptr<RecordingBroker> broker = std::make_shared<RecordingBroker>(pebFINSYS_REPOSITORIES);
    Variant brokerVar{broker};
    QList<std::pair<qint32, QString>> errors;

    void SetUp() override
    {
        // The slot has to exist first: SetBroker places the object in a slot of its kind, and
        // without one it would only become the main broker.
        ctrl.QELBrokers()->AddKind(pebFINSYS_REPOSITORIES);
        ctrl.SetBroker(brokerVar);
        ctrl.OnControllerError = [this](qint32 code, const QString &msg) { errors.append({code, msg}); };
    }
    // Binds the uid without a server read ("%" uids skip the configuration read; no container).
    void bind(const QString &uid)
    {
        broker->rows[uid] = Variant(std::make_shared<Row>(QMap<QString, QString>{{"TYPE_ID", "219"}}));
        // A failing ASSERT in a helper returns from the helper alone; the calling test goes on
        // with the uid possibly unbound.
        ASSERT_TRUE(ctrl.Open(nullptr, uid, false, true, true, nullptr, false, false));
    }
};

TEST_F(Fixture, SlotsServeTheFirstOfTheirKindAndSetBrokerBindsTheMatchingSlot)
{
    // With the slot from SetUp the list is now repositories at 0, login at 1 and repositories
    // again at 2, which the indexes below rely on.
    ctrl.QELBrokers()->AddKind(pebLOGIN);
    ctrl.QELBrokers()->AddKind(pebFINSYS_REPOSITORIES);
    EXPECT_EQ(ctrl.GetMainBrokerType(), pebFINSYS_REPOSITORIES);
    EXPECT_EQ(ctrl.QELBrokers()->GetItem(1)->DisplayName(), "pebLOGIN");

    // SetBroker gave the first slot of the broker's kind the object; the second slot of that kind stays
    // empty.
    EXPECT_EQ(ctrl.GetBroker(pebFINSYS_REPOSITORIES).object(), broker);
    EXPECT_TRUE(ctrl.QELBrokers()->GetItem(2)->Broker.isNull());
    // A slot without object makes one of its kind on first use and keeps it.
    Variant login = ctrl.GetBroker(pebLOGIN);
    ASSERT_TRUE(login.isObject());
    EXPECT_EQ(login.get("brokerType").toInt(), int(pebLOGIN));
    // Comparing object identity shows that the second request returns the object made by the first
    // and does not create another.
    EXPECT_EQ(ctrl.GetBroker(pebLOGIN).object(), login.object());
    EXPECT_TRUE(ctrl.GetBroker(pebRESOURCE).isNull());

    // A broker whose kind matches no slot only becomes the main broker.
    auto other = std::make_shared<RecordingBroker>(pebRESOURCE);
    ctrl.SetBroker(Variant(other));
    EXPECT_EQ(ctrl.MainBroker().object(), other);
    // The repositories slot still holds the fixture's broker, so changing the main broker does not
    // disturb slots of another kind.
    EXPECT_EQ(ctrl.GetBroker(pebFINSYS_REPOSITORIES).object(), broker);

    TQelCheckInController empty;
    // The main broker type is that of the first slot, so a controller without slots has none to
    // give and throws.
    EXPECT_THROW(empty.GetMainBrokerType(), EListError);

    TQelCheckInController copy;
    copy.Assign(&ctrl);
    // Three slots are expected: one from SetUp and two added above. Assign carries over their
    // kinds and order, while slot 0 arrives without the object it holds in ctrl.
    ASSERT_EQ(copy.QELBrokers()->Count(), 3);
    EXPECT_EQ(copy.QELBrokers()->GetItem(1)->BrokerType, pebLOGIN);
    EXPECT_TRUE(copy.QELBrokers()->GetItem(0)->Broker.isNull()); // kinds only
}

TEST_F(Fixture, BatchRules)
{
    struct Case {
        const char *name;
        // Runs the calls of one case on a controller that already has uid %1 bound; the two fields
        // after it give what the broker must have received and how many updates must still wait.
        std::function<void(TQelCheckInController &)> run;
        QStringList sent;
        int queued;
    };
    const Case cases[] = {
        {"outside a batch: sent at once with the broker's kind",
         [](TQelCheckInController &c) { c.UpdateField("NAME", "a"); },
         {"%1|NAME=a@203"},
         0},
        {"a column recorded twice is sent twice, in order",
         [](TQelCheckInController &c) {
             c.BeginBatch();
             c.UpdateField("NAME", "a");
             c.UpdateField("HOST", "h");
             // Entries are not merged by column. NAME goes out as a, then HOST, then NAME as b, so
             // the value written last also arrives last.
             c.UpdateField("NAME", "b");
             c.EndBatch(true);
         },
         {"%1|NAME=a@203", "%1|HOST=h@203", "%1|NAME=b@203"},
         0},
        {"EndBatch(False) drops the queue; a later EndBatch(True) sends nothing",
         [](TQelCheckInController &c) {
             c.BeginBatch();
             c.UpdateField("NAME", "a");
             c.EndBatch(false);
             // The queue is already empty here, so the true argument has nothing to replay; a
             // discarded change cannot come back through a later call.
             c.EndBatch(true);
         },
         {},
         0},
        {"nested BeginBatch ends at the first EndBatch",
         [](TQelCheckInController &c) {
             c.BeginBatch();
             c.BeginBatch();
             c.UpdateField("NAME", "a");
             c.EndBatch(true);
             // Batching is a flag and not a depth: the single EndBatch above closed both
             // BeginBatch calls, so HOST is sent directly and the queue ends at 0.
             c.UpdateField("HOST", "h");
         },
         {"%1|NAME=a@203", "%1|HOST=h@203"},
         0},
        {"still batching: nothing sent yet",
         [](TQelCheckInController &c) {
             c.BeginBatch();
             c.UpdateField("NAME", "a");
         },
         {},
         1},
    };
    for (const Case &c : cases) {
        // Each case gets its own controller and broker, so a queue left over by one case, as in
        // the last one, cannot leak into the next.
        TQelCheckInController ctl;
        auto b = std::make_shared<RecordingBroker>(pebFINSYS_REPOSITORIES);
        ctl.QELBrokers()->AddKind(pebFINSYS_REPOSITORIES);
        ctl.SetBroker(Variant(b));
        // No row exists for %1, so no record is found, yet the uid is bound. That is enough for
        // UpdateField, which drops changes while the uid is empty.
        ctl.Open(nullptr, "%1", false, true, true, nullptr, false, false);
        c.run(ctl);
        EXPECT_EQ(b->updates, c.sent) << c.name;
        EXPECT_EQ(ctl.BatchQueue().size(), c.queued) << c.name;
    }
}

TEST_F(Fixture, EmptyUidDropsEveryChangeInAndOutOfBatchMode)
{
    // Nothing has been opened, so the uid is still empty. The direct call must not reach the
    // broker, and the batched one below must not even enter the queue.
    ctrl.UpdateField("NAME", "a");
    ctrl.BeginBatch();
    ctrl.UpdateField("NAME", "b");
    EXPECT_TRUE(ctrl.BatchQueue().isEmpty());
    ctrl.EndBatch(true);
    EXPECT_TRUE(broker->updates.isEmpty());
}

TEST_F(Fixture, AThrowingReplayKeepsOnlyTheUnsentUpdatesForTheRetry)
{
    bind("%1");
    ctrl.BeginBatch();
    ctrl.UpdateField("NAME", "a");
    ctrl.UpdateField("HOST", "h");
    ctrl.UpdateField("PORT", "80");
    // The replay sends NAME, then fails on HOST and does not reach PORT. The queue must then hold
    // HOST and PORT, since keeping NAME would send it twice on the retry.
    broker->failColumn = "HOST";
    EXPECT_THROW(ctrl.EndBatch(true), Exception);
    // Batch mode ends even though the replay threw, so the queue can be non-empty while Batching()
    // is false.
    EXPECT_FALSE(ctrl.Batching());
    EXPECT_EQ(broker->updates, QStringList{"%1|NAME=a@203"});
    ASSERT_EQ(ctrl.BatchQueue().size(), 2);
    EXPECT_EQ(ctrl.BatchQueue()[0].Column, "HOST");

    broker->failColumn.clear();
    // The retry needs no new BeginBatch: EndBatch(true) replays whatever is queued. NAME appears
    // once in the final list, from the first attempt.
    ctrl.EndBatch(true);
    EXPECT_EQ(broker->updates, (QStringList{"%1|NAME=a@203", "%1|HOST=h@203", "%1|PORT=80@203"}));
    EXPECT_TRUE(ctrl.BatchQueue().isEmpty());
}

TEST_F(Fixture, GuardShowsTheServerCodeAndSwallowsTheFailure)
{
    bind("%1");
    broker->failColumn = "NAME";
    // Guard runs the callback, turns the exception into a false result and passes the code to
    // OnControllerError, which the fixture collects in errors.
    EXPECT_FALSE(ctrl.Guard([&] { ctrl.UpdateField("NAME", "x"); }));
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0].first, 300012);
}

TEST_F(Fixture, OpenAndLoadDecideTheEditStateAndBindTheRecord)
{
    broker->rows["%7"] =
        Variant(std::make_shared<Row>(QMap<QString, QString>{{"TYPE_ID", "219"}, {"PROJECT_ID", "P9"}}));
    int initialised = 0;
    QString initialisedUid;
    // The handler captures locals by reference while ctrl belongs to the fixture and outlives
    // them, so it must not fire after the test body returns.
    ctrl.OnFormInitialize = [&](QObject *, const QString &uid) {
        ++initialised;
        initialisedUid = uid;
    };
    bool securityState = false;
    // The edit state arrives by reference, so a handler can read what the controller decided, as
    // here, or overwrite it, as the later one in this test does.
    ctrl.OnSecurityEnableControl = [&](QObject *, QWidget *control, bool &state, bool &) {
        EXPECT_EQ(control, nullptr);
        securityState = state;
    };
    // A QWidget can be created only while a QApplication exists, so the test program has to set
    // one up before these tests run.
    QWidget form;
    // Dialog mode: editable whatever the server says.
    EXPECT_TRUE(ctrl.Open(&form, "%7", true, true, false, nullptr, false, false));
    EXPECT_TRUE(ctrl.Editable());
    EXPECT_EQ(broker->checkOutAsks, 0);
    EXPECT_EQ(ctrl.TypeId(), 219);
    EXPECT_EQ(ctrl.ProjectId(), "P9");
    EXPECT_EQ(ctrl.GetElementType(), 219);
    EXPECT_EQ(initialised, 1);
    EXPECT_EQ(initialisedUid, "%7");
    EXPECT_TRUE(securityState);
    EXPECT_FALSE(ctrl.Opening());

    // Force read-only with first load: read-only, the check-out state is not asked.
    EXPECT_TRUE(ctrl.Open(&form, "%7", true, false, true, nullptr, true, false));
    EXPECT_FALSE(ctrl.Editable());
    EXPECT_EQ(broker->checkOutAsks, 0);
    // First load: the server decides.
    broker->checkedOut = true;
    EXPECT_TRUE(ctrl.Open(&form, "%7", true, false, false, nullptr, false, false));
    EXPECT_TRUE(ctrl.Editable());
    // The count goes from 0 to 1 here, so neither of the two earlier opens asked the server, and
    // this one asked exactly once.
    EXPECT_EQ(broker->checkOutAsks, 1);
    // A later load that decides nothing keeps the state the security handler changed.
    ctrl.OnSecurityEnableControl = [](QObject *, QWidget *, bool &state, bool &) { state = false; };
    // The broker still reports the element as checked out, so the read-only result comes from the
    // handler writing false into state.
    ctrl.Load(&form, "%7", true, false, false);
    EXPECT_FALSE(ctrl.Editable());
    ctrl.OnSecurityEnableControl = nullptr;
    // With the handler removed nothing sets the state in this load. Staying false shows that the
    // earlier result is kept and not computed afresh.
    ctrl.Load(&form, "%7", false, false, false);
    EXPECT_FALSE(ctrl.Editable());

    // An unknown element binds Null; the project id stays.
    EXPECT_TRUE(ctrl.Open(&form, "%8", false, true, true, nullptr, false, false));
    EXPECT_TRUE(ctrl.Record().isNull());
    // The type falls back to 0 when no record is bound, unlike the project id, which keeps P9 from
    // the previous element.
    EXPECT_EQ(ctrl.TypeId(), 0);
    EXPECT_EQ(ctrl.ProjectId(), "P9");
}

TEST_F(Fixture, AFailingOpenShowsTheMessageAndClearsItsFlags)
{
    QWidget form;
    broker->failFind = true;
    broker->error = "100012";
    // The last argument requests clearing of the tree table type. Find throws before the open can
    // finish, so both this flag and Opening() have to be reset on the failure path, or they would
    // affect the next open.
    EXPECT_FALSE(ctrl.Open(&form, "%7", false, true, true, nullptr, false, true));
    EXPECT_FALSE(ctrl.Opening());
    EXPECT_FALSE(ctrl.ClearTreeTableType());
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0].first, 100012);

    // A record value of the wrong kind is reported too.
    broker->failFind = false;
    // This time Find succeeds and the failure comes from reading "x" as a number; it too ends in a
    // false result and a second entry in errors.
    broker->rows["%7"] = Variant(std::make_shared<Row>(QMap<QString, QString>{{"TYPE_ID", "x"}}));
    EXPECT_FALSE(ctrl.Open(&form, "%7", false, true, true, nullptr, false, false));
    EXPECT_EQ(errors.size(), 2);
}

TEST(QelCheckInController, WithoutSlotsLoadDoesNothing)
{
    TQelCheckInController ctrl;
    int initialised = 0;
    ctrl.OnFormInitialize = [&](QObject *, const QString &) { ++initialised; };
    QWidget form;
    // An open without slots still counts as successful, but it stops before the form is
    // initialised.
    EXPECT_TRUE(ctrl.Open(&form, "", true, true, true, nullptr, false, false));
    EXPECT_EQ(initialised, 0);
}

TEST_F(Fixture, CustomFieldsOfAResourceAskWithMode7Once)
{
    TQelCheckInController ctl;
    ctl.QELBrokers()->AddKind(pebRESOURCE);
    auto cf = std::make_shared<RecordingBroker>(445);
    // AddKind returns the new slot, so the object can be set on it directly. Kind 445 is cast
    // because the enum parameter does not accept a plain integer.
    ctl.QELBrokers()->AddKind(TQelEnumBroker(445))->Broker = Variant(cf);
    auto res = std::make_shared<RecordingBroker>(pebRESOURCE);
    ctl.QELBrokers()->GetItem(0)->Broker = Variant(res);
    ctl.Open(nullptr, "%5", false, true, true, nullptr, false, false); // no record: type from the slot kind
    EXPECT_EQ(ctl.GetElementType(), int(pmeRESOURCE));
    // ElementTypeHasCustomFields is not set yet, so the request is skipped and not sent to the
    // broker.
    ctl.AskCustomFieldAssignment(); // no type has custom fields yet
    EXPECT_TRUE(cf->assigned.isEmpty());
    ctl.ElementTypeHasCustomFields = [](quint16 type) { return type == pmeRESOURCE; };
    ctl.AskCustomFieldAssignment();
    // A list of exactly one entry also proves that the earlier call, made before the predicate was
    // set, was not kept and sent late.
    EXPECT_EQ(cf->assigned, QStringList{"%5/7"});
    Variant b;
    ctl.GetCustomFieldsBroker(b);
    EXPECT_EQ(b.object(), cf);
}

// Test doubles of the tree list, inspector and pivot-grid interfaces.
class FakeTree : public QWidget, public IQelCheckInTreeList
{
public:
    using QWidget::QWidget;
    // Records the calls in order, so a test can check both which steps ran and their sequence.
    // Colour, edit state and project id go into fields of their own and do not appear here.
    QStringList log;
    int kind = pebFINSYS_REPOSITORIES;
    // These flags are the answers to the controller's load rules. The pending flag starts true and
    // LoadTreeForController clears it, as a real first load would.
    bool once = false, pending = true, perProject = false, noSwitch = false, noEnable = false;
    QString lastProject;
    TQelRightsBytes rights;
    bool editable = false;
    QColor color;
    void PrepareColumnsForController() override { log << "prepare"; }
    int ControllerBrokerKind() const override { return kind; }
    void SetGlobalID(const Variant &id) override { log << "id=" + id.toString(); }
    void SetControllerNodeData(IQelControllerNodeData *) override {}
    bool LoadOncePerLogin() const override { return once; }
    bool PendingFirstLoad() const override { return pending; }
    bool LoadOncePerProjectID() const override { return perProject; }
    bool DontLoadOnSwitchNode() const override { return noSwitch; }
    bool DontEnableOnCheckout() const override { return noEnable; }
    QString LastProjectId() const override { return lastProject; }
    void SetLastProjectId(const QString &id) override { lastProject = id; }
    TQelRightsBytes TreeRights() const override { return rights; }
    void ClearNodesForController() override { log << "clear"; }
    void SetTableTypeNone() override { log << "tableNone"; }
    void SetControllerBroker(const Variant &) override { log << "broker"; }
    void LoadTreeForController(IQelControllerNodeData *, bool load) override
    {
        log << QString("load=%1").arg(load);
        pending = false;
    }
    void SetControllerColor(const QColor &c) override { color = c; }
    void SetTreeEditable(bool e) override { editable = e; }
};

// Node data with a rights object.
class FakeNode : public IQelControllerNodeData
{
public:
    // Fills just word 3 of the rights, the word the tree test checks through Write3.
    // CloneForController copies that word alone, so any other word set on a node would be lost in
    // the clone.
    FakeNode(quint16 type, quint32 word3) : type(type) { rights.SetWord(3, word3); }
    quint16 type;
    TSecurityObject rights;
    quint16 ControllerElementType() const override { return type; }
    const TSecurityObject *ControllerSecurity() const override { return &rights; }
    std::unique_ptr<IQelControllerNodeData> CloneForController() const override
    {
        return std::make_unique<FakeNode>(type, rights.Word(3));
    }
    TQelNodeData *AsQelNodeData() override { return nullptr; }
};

TEST_F(Fixture, TreeListStepByLoadRulesAndRights)
{
    broker->rows["%7"] = Variant(std::make_shared<Row>(QMap<QString, QString>{{"PROJECT_ID", "P1"}}));
    QWidget form;
    // The form owns the tree and deletes it, so the raw pointer is valid while form lives. Being a
    // child of the form is also what lets Open reach it.
    auto *tree = new FakeTree(&form);
    ctrl.Open(&form, "%7", false, true, true, nullptr, false, true);
    EXPECT_EQ(tree->log, (QStringList{"prepare", "id=%7", "clear", "tableNone", "broker", "load=1"}));
    EXPECT_TRUE(tree->editable);
    EXPECT_EQ(tree->lastProject, "P1");

    // Load once per login: not again.
    tree->log.clear();
    // The load above cleared pending, and both together stop the reload: the columns and the id
    // are still set, but the tree is neither cleared nor loaded.
    tree->once = true;
    ctrl.Open(&form, "%7", false, true, true, nullptr, false, false);
    EXPECT_EQ(tree->log, (QStringList{"prepare", "id=%7"}));
    // Once per project id: reloaded only for another project.
    tree->once = false;
    tree->perProject = true;
    tree->log.clear();
    ctrl.Open(&form, "%7", false, true, true, nullptr, false, false);
    EXPECT_FALSE(tree->log.contains("load=1"));
    // The element's project is P1. While lastProject was also P1 the tree was left alone; P0
    // differs, so the same open now loads it.
    tree->lastProject = "P0";
    ctrl.Open(&form, "%7", false, true, true, nullptr, false, false);
    EXPECT_TRUE(tree->log.contains("load=1"));

    // Rights: a node without the write bit makes the tree read-only; an asset node is editable.
    tree->perProject = false;
    // Write3 is a bit index into word 3 of the node's rights. Index 5 means the mask 1u << 5, or
    // 32: granted has that bit and is editable, locked has 0 and is not, and asset is editable
    // with 0 because of its type.
    tree->rights.Write3 = 5;
    tree->rights.Write4 = 31;
    FakeNode locked(pmeQUEUE, 0), granted(pmeQUEUE, 1u << 5), asset(pmeASSET, 0);
    struct Case {
        const char *name;
        FakeNode *node;
        bool editable;
    } cases[] = {{"no write bit", &locked, false}, {"write bit", &granted, true}, {"asset", &asset, true}};
    for (const Case &c : cases) {
        ctrl.Open(&form, "%7", false, true, true, c.node, false, false);
        EXPECT_EQ(tree->editable, c.editable) << c.name;
    }
    // Not editable: read-only colour, not editable.
    ctrl.Open(&form, "%7", false, false, false, nullptr, false, false);
    EXPECT_FALSE(tree->editable);
    EXPECT_EQ(tree->color, GetReadOnlyFieldColor());
}

// Test doubles of the inspector and pivot-grid interfaces that log the controller's calls.
class FakeInspector : public QWidget, public IQelCheckInInspector
{
public:
    using QWidget::QWidget;
    QStringList log;
    // Zero means the inspector has no kind of its own; the controller then assigns the kind of its
    // main slot and marks the broker as coming from the controller.
    int kind = 0;
    bool fromController = false;
    // Returned by PrepareRowsForController to report a custom-field row, which makes the
    // controller ask for the custom fields.
    bool customRow = false;
    int rows = 2;
    QString layoutFile;
    const TSecurityObject *security = nullptr;
    bool PrepareRowsForController() override
    {
        log << "prepare";
        return customRow;
    }
    int RowCount() const override { return rows; }
    void FocusFirstRow() override { log << "focus"; }
    int InspectorBrokerKind() const override { return kind; }
    void SetInspectorBrokerKind(int k) override { kind = k; }
    bool BrokerFromController() const override { return fromController; }
    void SetBrokerFromController(bool v) override { fromController = v; }
    void SetElementUid(const QString &uid) override { log << "uid=" + uid; }
    void SetSecurityObject(const TSecurityObject *r) override { security = r; }
    void ShowRowsHiddenBySecurity() override { log << "show"; }
    void ApplyFirstLoadOptions() override { log << "options"; }
    QString LayoutFileName() const override { return layoutFile; }
    QString IniSectionName() const override { return "Section"; }
    void LoadInspectorLayout(const QString &f, const QString &s) override { log << "layout=" + f + "/" + s; }
    void LoadElement(const TSecurityObject *, bool load, const Variant &b) override
    {
        // Logs whether a usable broker was passed, not which one, so "slot" means any value that
        // is neither empty nor Null.
        log << QString("element=%1 broker=%2").arg(load).arg(b.isEmptyOrNull() ? "none" : "slot");
    }
    void ApplyRowSecurity() override { log << "rowSecurity"; }
    void SetInspectorEditable(bool e) override { log << QString("editable=%1").arg(e); }
    void HideAllRows() override { log << "hide"; }
    void SetControllerColor(const QColor &c) override
    {
        log << (c == GetReadOnlyBackColor() ? "color=readOnlyBack" : "color=other");
    }
};

// Logs each step, with colours turned into names by comparing them with the palette functions. The
// comparisons run in order, so if two palette colours were equal the first name would be logged.
class FakePivotGrid : public QWidget, public IQelCheckInPivotGrid
{
public:
    using QWidget::QWidget;
    QStringList log;
    int kind = pebFINSYS_REPOSITORIES;
    int GridBrokerKind() const override { return kind; }
    void SetLoadKey(const Variant &key) override { log << "key=" + (key.isNull() ? "null" : key.toString()); }
    void ClearNodesForController() override { log << "clear"; }
    void LoadGrid() override { log << "load"; }
    void SetControllerColor(const QColor &c) override
    {
        log << (c == GetFieldColor()           ? "color=field"
                : c == GetReadOnlyFieldColor() ? "color=readOnlyField"
                : c == GetReadOnlyBackColor()  ? "color=readOnlyBack"
                                               : "color=other");
    }
    void SetGridEditable(bool e) override { log << QString("editable=%1").arg(e); }
};

TEST_F(Fixture, InspectorStepByLoadFlagFirstLoadAndCustomFields)
{
    broker->rows["%8"] = Variant(std::make_shared<Row>(QMap<QString, QString>{{"TYPE_ID", "219"}}));
    struct Case {
        const char *name;
        bool firstTimeLoad;
        // False is not reachable through the Open call used in the loop, so that case calls
        // LoadContainerControl itself.
        bool loadFlag; // the walk loads when the element is bound and not in dialog mode
        const char *layoutFile;
        bool customRow;
        QStringList log;
    };
    const Case cases[] = {
        {"first load with layout and custom fields",
         true,
         true,
         "insp.ini",
         true,
         {"prepare", "focus", "uid=%8", "show", "options", "layout=insp.ini/Section", "element=1 broker=slot",
          "rowSecurity", "editable=1"}},
        {"later load keeps options and layout",
         false,
         true,
         "insp.ini",
         false,
         {"prepare", "focus", "uid=%8", "show", "element=1 broker=slot", "rowSecurity", "editable=1"}},
        {"first load without a layout file",
         true,
         true,
         "",
         false,
         {"prepare", "focus", "uid=%8", "show", "options", "element=1 broker=slot", "rowSecurity",
          "editable=1"}},
        {"nothing to load hides the rows",
         true,
         false,
         "insp.ini",
         false,
         {"prepare", "focus", "uid=%8", "hide", "editable=0", "color=readOnlyBack"}},
    };
    // On a first load the server's answer decides the edit state, so this is what gives editable=1
    // there. In the later-load case the state comes from SetEditable(true) in the loop.
    broker->checkedOut = true;
    for (const Case &c : cases) {
        QWidget form;
        auto *inspector = new FakeInspector(&form);
        inspector->layoutFile = c.layoutFile;
        inspector->customRow = c.customRow;
        ctrl.SetEditable(true);
        ctrl.LoadContainerControl(nullptr, false, false); // no control: nothing
        ctrl.Open(&form, "%8", c.firstTimeLoad, false, true, nullptr, false, false);
        if (!c.loadFlag) {
            // Open has already run a full load on this inspector; its entries are dropped so that
            // the log holds the direct call alone.
            inspector->log.clear();
            ctrl.LoadContainerControl(inspector, c.firstTimeLoad, false);
        }
        EXPECT_EQ(inspector->log, c.log) << c.name;
        EXPECT_EQ(inspector->kind, int(pebFINSYS_REPOSITORIES)) << c.name; // the main slot's kind
        EXPECT_TRUE(inspector->fromController) << c.name;
        // The first case sets this and the second expects it to be false on the same controller,
        // so each open has to start with the flag reset.
        EXPECT_EQ(ctrl.CustomFieldsAsked(), c.customRow) << c.name; // asked by a custom-field row
    }

    // An inspector with a kind of its own keeps it.
    QWidget form;
    auto *own = new FakeInspector(&form);
    // A kind other than 0 must survive the open, and the broker must then not be marked as coming
    // from the controller.
    own->kind = pebLOGIN;
    ctrl.Open(&form, "%8", false, false, true, nullptr, false, false);
    EXPECT_EQ(own->kind, int(pebLOGIN));
    EXPECT_FALSE(own->fromController);
    // With no rows nothing is focused.
    own->rows = 0;
    own->log.clear();
    // Called directly with the load flag set, so the missing focus step is due to the row count of
    // 0 and not to a skipped load.
    ctrl.LoadContainerControl(own, false, true);
    EXPECT_FALSE(own->log.contains("focus"));
}

TEST_F(Fixture, PivotGridStepByKindLoadFlagAndEditState)
{
    broker->rows["%9"] = Variant(std::make_shared<Row>(QMap<QString, QString>{{"TYPE_ID", "219"}}));
    // Binds the uid without a form. The grids below have no parent and are passed to
    // LoadContainerControl one by one, so each log covers a single call.
    bind("%9");
    struct Case {
        const char *name;
        int kind;
        bool loadFlag;
        bool editable;
        QStringList log;
    };
    // The edit state picks just the colour; the grid itself gets editable=0 in each case, even for
    // an editable element. With nothing to load the background colour wins although the element is
    // editable, and a grid of kind 0 gets no key, clear or load.
    const Case cases[] = {
        {"bound grid, editable element",
         pebFINSYS_REPOSITORIES,
         true,
         true,
         {"key=%9", "clear", "load", "color=field", "editable=0"}},
        {"bound grid, read-only element",
         pebFINSYS_REPOSITORIES,
         true,
         false,
         {"key=%9", "clear", "load", "color=readOnlyField", "editable=0"}},
        {"nothing to load",
         pebFINSYS_REPOSITORIES,
         false,
         true,
         {"key=%9", "clear", "color=readOnlyBack", "editable=0"}},
        {"grid without broker kind", 0, true, true, {"color=field", "editable=0"}},
    };
    for (const Case &c : cases) {
        FakePivotGrid grid;
        grid.kind = c.kind;
        ctrl.SetEditable(c.editable);
        ctrl.LoadContainerControl(&grid, false, c.loadFlag);
        EXPECT_EQ(grid.log, c.log) << c.name;
    }
}

} // namespace
