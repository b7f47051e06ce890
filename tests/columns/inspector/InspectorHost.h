// A layout control stand-in for inspector tests: two inspectors, each on a panel of its own, and
// the custom rows by name.
#pragma once

#include "columns/QelCustomFields.h"
#include "columns/inspector/QelInspector.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

// The host's panels are its children and each inspector is created on its panel, so destroying the
// host destroys both inspectors as well.
class TQelInspectorHostForTests : public QWidget, public IQelInspectorLayoutHost
{
public:
    TQelInspectorHostForTests()
    {
        auto *panelA = new QWidget(this);
        // Panel names matter: an inspector without a section name of its own derives one from its
        // parent, here insp_PanelA.
        panelA->setObjectName("PanelA");
        auto *panelB = new QWidget(this);
        panelB->setObjectName("PanelB");
        A = new TQelInspector(panelA);
        A->setObjectName("InspA");
        B = new TQelInspector(panelB);
        B->setObjectName("InspB");
    }

    QList<TQelInspector *> LayoutInspectors() const override { return {A, B}; }
    // An unknown name gives a null pointer, and so does a row deleted since it was added, because
    // QPointer clears itself.
    TdxInspectorRow *FindCustomInspRow(const QString &name) const override { return m_rows.value(name); }
    void AddCustomInspRow(const QString &name, TdxInspectorRow *row) override { m_rows.insert(name, row); }
    void QelCustomFieldAdded(TQelInspector *sender, TQelCustomFieldData *field) override
    {
        // Calls are kept in order, so a test can check both their number and their arguments.
        Added.append({sender, field});
    }

    bool InCustomizationMode() const override { return Customizing; }

    TQelInspector *A;
    TQelInspector *B;
    QList<QPair<TQelInspector *, TQelCustomFieldData *>> Added;
    bool Customizing = false;

private:
    QHash<QString, QPointer<TdxInspectorRow>> m_rows;
};
