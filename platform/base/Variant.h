// The COM-like Variant: Empty, Null, scalars, text, arrays and reference-counted automation objects,
// with the host's conversion rules and late-bound calls by case-insensitive member name.
#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <initializer_list>
#include <memory>
#include <variant>

#include "platform/base/SysUtils.h"

class Variant;
class VarArg;
class DispatchObject;
using DispatchPtr = std::shared_ptr<DispatchObject>;
using VariantArray = QList<Variant>;

enum class VarType : quint8 {
    Empty,
    Null,
    Boolean,
    Integer,
    Int64,
    Double,
    Currency,
    Date,
    String,
    Array,
    Dispatch
};

// Host day number: days since 1899-12-30, the fraction is the time of day.
double DateTimeToDayNumber(const QDateTime &dt);
QDateTime DayNumberToDateTime(double day);

class Variant
{
public:
    Variant() = default; // Empty
    Variant(bool v) : m_value(v) {}
    Variant(int v) : m_value(v) {}
    Variant(qint64 v) : m_value(v) {}
    Variant(double v) : m_value(v) {}
    Variant(const QString &v) : m_value(v) {}
    Variant(const char *utf8) : m_value(QString::fromUtf8(utf8)) {}
    Variant(const VariantArray &items);
    Variant(DispatchPtr object);
    template <class T, class = std::enable_if_t<std::is_base_of_v<DispatchObject, T>>>
    Variant(std::shared_ptr<T> object) : Variant(DispatchPtr(std::move(object)))
    {
    }

    Variant(const Variant &) = default;
    Variant(Variant &&) noexcept = default;
    // The source may live inside this value (an element of its own array): it is copied before the
    // old value goes.
    Variant &operator=(const Variant &other)
    {
        auto copy = other.m_value;
        m_value = std::move(copy);
        return *this;
    }
    Variant &operator=(Variant &&other) noexcept
    {
        auto taken = std::move(other.m_value);
        m_value = std::move(taken);
        return *this;
    }

    static Variant null();
    static Variant currency(qint64 scaledBy10000);
    static Variant date(double dayNumber);
    static Variant fromDateTime(const QDateTime &dt) { return date(DateTimeToDayNumber(dt)); }
    // An array of count Empty elements (VarArrayCreate with bounds 0..count-1).
    static Variant arrayOf(int count);

    VarType type() const;
    QString typeName() const;
    bool isEmpty() const { return type() == VarType::Empty; }
    bool isNull() const { return type() == VarType::Null; }
    bool isEmptyOrNull() const { return isEmpty() || isNull(); }
    bool isArray() const { return type() == VarType::Array; }
    bool isObject() const { return type() == VarType::Dispatch && object() != nullptr; }
    bool isNumeric() const;

    // Conversions with the host's rules; a value that does not convert raises EVariantTypeCastError.
    QString toString() const; // Empty and Null give ""
    int toInt() const;
    qint64 toInt64() const;
    double toDouble() const;
    bool toBool() const;
    double toDate() const;
    QDateTime toDateTime() const { return DayNumberToDateTime(toDate()); }
    qint64 currencyValue() const; // scaled by 10000

    // Arrays: bounds are 0..count-1.
    int arrayHighBound() const;
    int count() const;
    const Variant &at(int index) const;
    void setAt(int index, const Variant &value);
    const VariantArray &items() const;

    DispatchPtr object() const;
    template <class T> std::shared_ptr<T> as() const { return std::dynamic_pointer_cast<T>(object()); }

    // Late-bound calls. Arguments convert implicitly; wrap a Variant in ByRef() to receive a value back.
    using Arg = VarArg;
    Variant call(const QString &member, std::initializer_list<VarArg> args = {}) const;
    Variant get(const QString &member, std::initializer_list<VarArg> args = {}) const;
    void put(const QString &member, const Variant &value) const;

    // Host comparison: Null equals only Null; Empty is "" against text and 0 against numbers;
    // text against a number compares as numbers when the text is a number.
    bool operator==(const Variant &other) const;
    bool operator!=(const Variant &other) const { return !(*this == other); }

private:
    struct NullTag {
        bool operator==(const NullTag &) const { return true; }
    };
    struct Currency {
        qint64 scaled;
    };
    struct Date {
        double day;
    };
    using Array = std::shared_ptr<VariantArray>;
    Variant invoke(const QString &member, int kind, std::initializer_list<VarArg> args) const;
    [[noreturn]] void castError(const char *to) const;

    std::variant<std::monostate, NullTag, bool, int, qint64, double, Currency, Date, QString, Array,
                 DispatchPtr>
        m_value;
};

// One argument of a late-bound call: a value, or a Variant that receives what the callee leaves in it.
class VarArg
{
public:
    VarArg(const Variant &v) : m_value(v) {}
    template <class T, class = std::enable_if_t<std::is_constructible_v<Variant, T> &&
                                                !std::is_same_v<std::decay_t<T>, Variant>>>
    VarArg(T &&v) : m_value(Variant(std::forward<T>(v)))
    {
    }
    static VarArg byRef(Variant &target)
    {
        VarArg a(target);
        a.m_ref = &target;
        return a;
    }

private:
    friend class Variant;
    Variant m_value;
    Variant *m_ref = nullptr;
};

inline VarArg ByRef(Variant &v)
{
    return VarArg::byRef(v);
}

enum class DispatchKind { Method, PropertyGet, PropertyPut };

// An automation object reached by late-bound calls. Arguments come in call order; an object may
// write into args to hand values back to by-reference arguments.
class DispatchObject : public std::enable_shared_from_this<DispatchObject>
{
public:
    virtual ~DispatchObject();
    virtual Variant invoke(const QString &member, DispatchKind kind, VariantArray &args) = 0;
};

// Host error codes of failed late-bound calls.
constexpr qint32 DISP_E_UNKNOWNNAME = -2147352570;
constexpr qint32 DISP_E_BADPARAMCOUNT = -2147352562;
constexpr qint32 DISP_E_TYPEMISMATCH = -2147352571;
constexpr qint32 DISP_E_EXCEPTION = -2147352567;
