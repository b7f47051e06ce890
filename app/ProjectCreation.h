// TProjectCreation ("ComplexWBS Creation Form"): one complex WBS element in a property inspector
// (name, start and finish, project manager, target repository, currency). The edits queue as updates
// on the inspector's complex-WBS broker; the caller submits or drops them.
#pragma once

#include <QDialog>
#include <functional>
#include <optional>

#include "platform/base/HooksScope.h"
#include "platform/base/Variant.h"

class QPushButton;
class QWidget;
class TQelInspector;
class TQelInspectorTextRow;
class TQelInspectorTextDateRow;
class TQelInspectorTextButtonRow;
class TQelInspectorDataFieldRow;

class TProjectCreation : public QDialog
{
    Q_OBJECT
public:
    explicit TProjectCreation(QWidget *owner = nullptr);
    ~TProjectCreation() override;

    TQelInspector *ProJDetailInsp;
    TQelInspectorTextRow *ProJDetailInspRow1;
    TQelInspectorTextDateRow *rowStart;
    TQelInspectorTextDateRow *rowFinish;
    TQelInspectorTextButtonRow *rowPM;
    TQelInspectorTextButtonRow *rowRepository;
    TQelInspectorDataFieldRow *rowCurrency;
    QWidget *panelOkCancel;
    QPushButton *cmdOk;
    QPushButton *cmdClose;

    // Fills the currency row, loads the element (the inspector's Uid, set by the caller) and sets OK.
    void FormShow();
    void rowPMEditButtonClick();
    void rowRepositoryEditButtonClick();
    // Keep the start before the finish; both run after the row's edit was taken.
    void rowStartChange();
    void rowFinishChange();
    void ProJDetailInspEditChange();
    // Posts an open editor, then closes with OK while no mandatory row is empty.
    void cmdOkClick();
    // The Repository row or the Project Manager row is empty.
    bool MandatoryRowsEmpty() const;
    // cmdOk is enabled exactly when no mandatory row is empty.
    void SetOkButton();

    // The resource chosen as project manager.
    struct TChosenManager {
        QString Uid;
        QString Name;
    };

protected:
    void showEvent(QShowEvent *event) override;

private:
    // Update(element uid, key, value, brokerType) on the inspector's broker.
    void sendUpdate(const QString &key, const Variant &value);
    bool m_shown = false;
};

// The pickers of the project-creation rows, in one object. The program's defaults are in force until a
// scope installs others.
struct TProjectCreationHooks {
    // The project-manager picker answers the chosen resource's uid and name, the repository picker (one
    // repository, a choice required) the repository's name; nothing on Cancel. While one is missing its
    // row offers no button.
    std::function<std::optional<TProjectCreation::TChosenManager>(QWidget *owner)> ChooseProjectManager;
    std::function<std::optional<QString>(QWidget *owner, const QString &current)> ChooseRepository;

    // The program's own answers.
    static TProjectCreationHooks Defaults();
};

// Puts other hooks in force for its lifetime and then the ones it found.
using TProjectCreationHooksScope = THooksScope<TProjectCreationHooks>;

// The hooks in force.
inline const TProjectCreationHooks &ProjectCreationHooks()
{
    return TProjectCreationHooksScope::InForce();
}
