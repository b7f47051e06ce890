// Components of forms: an owner that frees them (the QObject parent) and the state a form sets
// while it reads a component from its stream.
#pragma once

#include "platform/controls/NotifyEvent.h"
#include "platform/controls/Persistent.h"

enum TComponentStateFlag : unsigned {
    csLoading = 0x1, // between the start of a form's reading and Loaded
    csReading = 0x2, // while the component's own properties are read
};
using TComponentState = unsigned;

class TComponent : public TPersistent
{
    Q_OBJECT
public:
    explicit TComponent(QObject *owner = nullptr);
    ~TComponent() override;

    QObject *Owner() const { return parent(); }
    TComponentState ComponentState() const { return m_state; }
    bool IsLoading() const { return (m_state & (csLoading | csReading)) != 0; }

    // A form reader brackets the reading of the component's properties with these calls;
    // EndLoading ends the reading and then runs Loaded.
    void BeginLoading();
    void EndReading();
    void EndLoading();

protected:
    // Runs once a form has read the component; clears csLoading.
    virtual void Loaded();

private:
    TComponentState m_state = 0;
};

// Loading bracket for a reader: BeginLoading now, EndLoading when the scope ends.
class TComponentLoadScope
{
public:
    explicit TComponentLoadScope(TComponent *component);
    ~TComponentLoadScope();
    TComponentLoadScope(const TComponentLoadScope &) = delete;
    TComponentLoadScope &operator=(const TComponentLoadScope &) = delete;

private:
    TComponent *m_component;
};
