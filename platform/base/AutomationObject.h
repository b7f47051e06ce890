// Base for automation objects whose members are registered by name; names match without regard to case.
#pragma once

#include <QHash>
#include <functional>

#include "platform/base/Variant.h"

class AutomationObject : public DispatchObject
{
public:
    using Method = std::function<Variant(VariantArray &args)>;
    using Getter = std::function<Variant()>;
    using Setter = std::function<void(const Variant &)>;

    Variant invoke(const QString &member, DispatchKind kind, VariantArray &args) override;
    bool hasMember(const QString &member) const;
    // Name used in error messages.
    virtual QString className() const { return QStringLiteral("AutomationObject"); }

protected:
    // A method with minArgs..maxArgs arguments (maxArgs -1: any number from minArgs on).
    void method(const QString &name, Method fn, int minArgs = 0, int maxArgs = -1);
    void property(const QString &name, Getter get, Setter set = {});
    [[noreturn]] static void badParamCount(const QString &member);

private:
    struct Member {
        Method method;
        Getter getter;
        Setter setter;
        int minArgs = 0;
        int maxArgs = -1;
    };
    QHash<QString, Member> m_members;
};
