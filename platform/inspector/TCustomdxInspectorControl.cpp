/*
 * Stores and restores the inspector's layout and ties the customize form to the focus. Loading and
 * saving both take the registry key first and the INI section second, each only when its option
 * and names are set. Losing the focus reaches ExitHandler through the base class's exit event; it
 * closes the form, saving first if asked, and then calls the application's OnExit.
 */
#include "platform/inspector/TCustomdxInspectorControl.h"

#include "platform/inspector/TdxInspectorCustomizeForm.h"

#include <QScopeGuard>

TCustomdxInspectorControl::TCustomdxInspectorControl(QWidget *parent) : TCustomdxInspector(parent)
{
    // The control's own exit step takes the platform's exit event; what the event held moves
    // into the redeclared one.
    OnExit = std::move(TCustomdxInspector::OnExit);
    TCustomdxInspector::OnExit = [this](QObject *) { ExitHandler(); };
}

TCustomdxInspectorControl::~TCustomdxInspectorControl() = default;

void TCustomdxInspectorControl::SaveLayoutBeforeExit()
{
    if (m_savedBeforeExit || !NeedSaveLayoutBeforeExit)
        return;
    // Set before the attempt, so a save that throws is not tried again.
    m_savedBeforeExit = true;
    try {
        SaveLayout();
    } catch (...) {
        // A layout that cannot be written must not keep the control from going away.
    }
}

bool TCustomdxInspectorControl::iniStoreActive() const
{
    return Options().testFlag(ioStoreToIniFile) && !IniFileName.trimmed().isEmpty() &&
           !IniSectionName.trimmed().isEmpty();
}

void TCustomdxInspectorControl::LoadLayout()
{
    if (Options().testFlag(ioStoreToRegistry) && !RegistryPath.isEmpty())
        LoadFromRegistry(RegistryPath);
    if (iniStoreActive()) {
        LoadFromIniFile(IniFileName);
        // Equal stored positions keep their order, as the sort is stable; a layout from the
        // registry alone is not sorted here.
        SortNodes(
            nullptr,
            [](TdxInspectorNode *a, TdxInspectorNode *b) { return a->StoredPosition < b->StoredPosition; },
            true);
    }
}

void TCustomdxInspectorControl::SaveLayout()
{
    if (Options().testFlag(ioStoreToRegistry) && !RegistryPath.isEmpty())
        SaveToRegistry(RegistryPath);
    if (iniStoreActive())
        SaveToIniFile(IniFileName);
}

void TCustomdxInspectorControl::HideCustomizing()
{
    TdxInspectorCustomizeForm *form = CustomizeForm();
    if (!form || m_hiding)
        return;
    // Closing the form hides it, and its hide event calls this method again; the flag ends that
    // inner call before a second save.
    m_hiding = true;
    const auto endHiding = qScopeGuard([this] { m_hiding = false; });
    if (NeedSaveLayoutAfterCustomization)
        SaveLayout();
    TCustomdxInspector::HideCustomizing();
    if (CustomizeForm())
        CustomizeForm()->close();
}

void TCustomdxInspectorControl::ExitHandler()
{
    HideCustomizing();
    if (OnExit)
        OnExit(this);
}

void TCustomdxInspectorControl::Loaded()
{
    TCustomdxInspector::Loaded();
    LoadLayout();
}
