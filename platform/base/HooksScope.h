// The hooks of a component, a struct of std::function members with a static Defaults(): the ones in
// force, and a scope that puts others in force for its lifetime and then the ones it found.
#pragma once

#include <utility>

template <class Hooks> class THooksScope
{
public:
    explicit THooksScope(Hooks hooks) : m_previous(std::exchange(inForce(), std::move(hooks))) {}
    ~THooksScope() { inForce() = std::move(m_previous); }
    THooksScope(const THooksScope &) = delete;
    THooksScope &operator=(const THooksScope &) = delete;

    // The component's defaults until a scope puts others in force.
    static const Hooks &InForce() { return inForce(); }

private:
    static Hooks &inForce()
    {
        static Hooks hooks = Hooks::Defaults();
        return hooks;
    }

    Hooks m_previous;
};
