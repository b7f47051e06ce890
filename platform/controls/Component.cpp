/*
 * Tracks loading as two flags: BeginLoading sets both, EndReading drops csReading, and Loaded
 * drops csLoading.
 */
#include "platform/controls/Component.h"

TComponent::TComponent(QObject *owner) : TPersistent(owner) {}

TComponent::~TComponent() = default;

void TComponent::BeginLoading()
{
    m_state |= csLoading | csReading;
}

void TComponent::EndReading()
{
    m_state &= ~TComponentState(csReading);
}

void TComponent::EndLoading()
{
    EndReading();
    // An override of Loaded still sees csLoading until it calls the base. Once the flag is clear,
    // another EndLoading does not run Loaded again.
    if (m_state & csLoading)
        Loaded();
}

void TComponent::Loaded()
{
    m_state &= ~TComponentState(csLoading);
}

TComponentLoadScope::TComponentLoadScope(TComponent *component) : m_component(component)
{
    if (m_component)
        m_component->BeginLoading();
}

TComponentLoadScope::~TComponentLoadScope()
{
    if (m_component)
        m_component->EndLoading();
}
