// A check-in controller bound to one record, for the rules of the keyed controls.
#pragma once

#include <gtest/gtest.h>

#include <QFocusEvent>
#include <QMap>

#include "core/QelSecurity.h"
#include "core/checkin/QelCheckInControllerUnit.h"
#include "platform/base/AutomationObject.h"
#include "ui/controls/QelCheckInRules.h"

namespace checkinfixture
{

// A record that answers getColumn by name from a map; a column the map lacks gives an empty
// string, not an error.
class Row : public AutomationObject
{
public:
    explicit Row(QMap<QString, QString> cols) : m_cols(std::move(cols))
    {
        method("getColumn", [this](VariantArray &a) { return Variant(m_cols.value(a[0].toString())); });
    }
    QMap<QString, QString> m_cols;
};

// Answers Find with the one record of the test.
class FindBroker : public AutomationObject
{
public:
    explicit FindBroker(Variant row) : m_row(std::move(row))
    {
        // The kind reads the same whatever is written to it, since the setter drops the value.
        property(
            "brokerType", [] { return Variant(int(pebFINSYS_REPOSITORIES)); }, [](const Variant &) {});
        // The arguments are ignored, so a search for any id finds the same record.
        method("Find", [this](VariantArray &) { return m_row; });
        method("getError", [](VariantArray &) { return Variant("0"); });
    }
    Variant m_row;
};

// Node data whose rights object carries the given words 2 and 4 (the default bytes' words).
class Node : public IQelControllerNodeData
{
public:
    Node(quint32 word2, quint32 word4)
    {
        rights.SetWord(2, word2);
        rights.SetWord(4, word4);
    }
    TSecurityObject rights;
    quint16 ControllerElementType() const override { return pmeQUEUE; }
    const TSecurityObject *ControllerSecurity() const override { return &rights; }
    // Carries over words 2 and 4 alone; a test that sets another word of rights loses it in the
    // clone.
    std::unique_ptr<IQelControllerNodeData> CloneForController() const override
    {
        return std::make_unique<Node>(rights.Word(2), rights.Word(4));
    }
    TQelNodeData *AsQelNodeData() override { return nullptr; }
};

// All sets the non-secure data bit in words 2 and 4, ReadOnly in word 2 alone, NoRights in
// neither.
enum Rights { All, ReadOnly, NoRights };

// Delivers the focus loss directly and synchronously, so the widget needs neither the real focus
// nor a shown window.
inline void leave(QWidget *w)
{
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(w, &out);
}

struct CheckInForm : ::testing::Test {
    QWidget form;
    TQelCheckInController ctrl;
    // Shared with the broker, so a test that changes m_cols after SetUp changes what later
    // getColumn calls answer.
    std::shared_ptr<Row> row =
        std::make_shared<Row>(QMap<QString, QString>{{"TYPE_ID", "219"}, {"COL", "stored"}});

    void SetUp() override
    {
        RegisterControlCheckInRules();
        ctrl.QELBrokers()->AddKind(pebFINSYS_REPOSITORIES);
        ctrl.SetBroker(Variant(std::make_shared<FindBroker>(Variant(row))));
        ASSERT_TRUE(ctrl.Open(nullptr, "%1", false, true, true, nullptr, false, false));
    }
    void setRights(Rights r)
    {
        const quint32 w2 = 1u << soB2_NonSecureData, w4 = 1u << soB4_NonSecureData;
        // For ReadOnly, word 2 gets its bit and word 4 is 0.
        Node node(r == NoRights ? 0 : w2, r == All ? w4 : 0);
        ctrl.SetNodeData(&node);
    }
};

} // namespace checkinfixture
