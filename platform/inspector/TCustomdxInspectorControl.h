// The inspector control: automatic layout storage (registry key, then INI section) on loading,
// after customizing and before destruction, and the closing of the customize form when the
// focus leaves the control.
#pragma once

#include "platform/inspector/TCustomdxInspector.h"

class TCustomdxInspectorControl : public TCustomdxInspector
{
    Q_OBJECT
public:
    explicit TCustomdxInspectorControl(QWidget *parent = nullptr);
    ~TCustomdxInspectorControl() override;

    bool NeedSaveLayoutBeforeExit = false;
    bool NeedSaveLayoutAfterCustomization = false;
    // The application's exit handler, run after the control's own exit step.
    TNotifyEvent OnExit;

    // Reads the stored layout and sorts the nodes by their stored positions.
    virtual void LoadLayout();
    virtual void SaveLayout();
    // Saves the layout when asked to, runs the platform's step and closes the customize form.
    void HideCustomizing() override;
    virtual void ExitHandler();

protected:
    void Loaded() override;
    // The save of NeedSaveLayoutBeforeExit, at most once, failures swallowed. A destructor calls it
    // while its class is still whole: the published inspector does, and a class that overrides
    // SaveLayout or what it writes calls it in its own destructor. The base destructor makes no
    // virtual call.
    void SaveLayoutBeforeExit();

private:
    bool iniStoreActive() const;
    bool m_hiding = false;
    bool m_savedBeforeExit = false;
};
