/*
 * Keeps a table of callbacks under lower-cased names and dispatches each invoke to a setter, a
 * getter or a method, in that order of preference. Failures leave as EOleException with a dispatch
 * error code.
 */
#include "platform/base/AutomationObject.h"

void AutomationObject::method(const QString &name, Method fn, int minArgs, int maxArgs)
{
    // An entry is created or reused. A method and a property registered under one name therefore
    // share it, and registering the same kind again replaces the earlier callbacks.
    Member &m = m_members[name.toLower()];
    m.method = std::move(fn);
    m.minArgs = minArgs;
    m.maxArgs = maxArgs;
}

void AutomationObject::property(const QString &name, Getter get, Setter set)
{
    Member &m = m_members[name.toLower()];
    m.getter = std::move(get);
    m.setter = std::move(set);
}

bool AutomationObject::hasMember(const QString &member) const
{
    return m_members.contains(member.toLower());
}

void AutomationObject::badParamCount(const QString &member)
{
    throw EOleException(QStringLiteral("Invalid number of parameters (%1)").arg(member),
                        DISP_E_BADPARAMCOUNT);
}

Variant AutomationObject::invoke(const QString &member, DispatchKind kind, VariantArray &args)
{
    const auto it = m_members.constFind(member.toLower());
    if (it == m_members.constEnd())
        throw EOleException(QStringLiteral("Method '%1' not supported by automation object").arg(member),
                            DISP_E_UNKNOWNNAME, className());
    const Member &m = *it;
    if (kind == DispatchKind::PropertyPut) {
        if (m.setter) {
            if (args.size() != 1)
                badParamCount(member);
            m.setter(args.first());
            return {};
        }
        // Without a setter, a put falls through to the method of that name, which receives the
        // assigned value as its argument.
        if (!m.method)
            throw EOleException(QStringLiteral("Property '%1' is read-only").arg(member), DISP_E_EXCEPTION,
                                className());
    }
    // A getter answers only calls without arguments. With arguments the method runs if there is
    // one, otherwise the parameter count is reported as wrong.
    if (m.getter && args.isEmpty() && kind != DispatchKind::PropertyPut)
        return m.getter();
    if (!m.method) {
        if (m.getter)
            badParamCount(member);
        throw EOleException(QStringLiteral("Method '%1' not supported by automation object").arg(member),
                            DISP_E_UNKNOWNNAME, className());
    }
    if (args.size() < m.minArgs || (m.maxArgs >= 0 && args.size() > m.maxArgs))
        badParamCount(member);
    return m.method(args);
}
