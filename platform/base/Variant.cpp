/*
 * Implements a value that holds one of eleven kinds of data and converts between them on request.
 * The kind is the index of the active alternative, and each conversion switches on it. Integer,
 * date, currency and boolean conversions fall back on the conversion to double, as does comparison
 * of mixed kinds, so its rules carry through. Arrays are shared between copies until one of them
 * is written to. Late-bound calls copy the arguments into a list, pass it to the object and then
 * hand values back to by-reference arguments.
 */
#include "platform/base/Variant.h"

#include <cmath>

namespace
{

const QDate kDayZero(1899, 12, 30);
constexpr qint64 kMsPerDay = 86400000;

bool textToDouble(const QString &text, double &out)
{
    bool ok = false;
    out = QLocale::c().toDouble(text.trimmed(), &ok);
    return ok;
}

// Banker's rounding, as the host rounds floats to integers.
qint64 roundHalfEven(double v)
{
    // Half goes to the even neighbour under the default floating-point rounding mode: 2.5 gives 2
    // and 3.5 gives 4. Callers check the range first, because casting an out-of-range double to
    // qint64 is undefined.
    double r = std::nearbyint(v);
    return qint64(r);
}

QString floatText(double v)
{
    // Shortest text with 15 significant digits, "." as separator.
    QString s = QString::number(v, 'g', 15);
    // 1e20 first comes out as "1e+20" and ends as "1E20"; a negative exponent keeps its sign, as
    // in "1E-07".
    if (s.contains(u'e')) {
        // the host writes "1E20" style exponents
        s = s.toUpper();
        s.replace(QLatin1String("E+"), QLatin1String("E"));
    }
    return s;
}

} // namespace

double DateTimeToDayNumber(const QDateTime &dt)
{
    const qint64 days = kDayZero.daysTo(dt.date());
    const double frac = double(dt.time().msecsSinceStartOfDay()) / double(kMsPerDay);
    // Host day numbers before day 0 keep the time as a positive fraction after the minus sign.
    return days >= 0 ? double(days) + frac : double(days) - frac;
}

QDateTime DayNumberToDateTime(double day)
{
    const double whole = std::trunc(day);
    const double frac = std::fabs(day - whole);
    const QDate d = kDayZero.addDays(qint64(whole));
    const QTime t = QTime::fromMSecsSinceStartOfDay(int(std::llround(frac * kMsPerDay)) % int(kMsPerDay));
    return QDateTime(d, t);
}

DispatchObject::~DispatchObject() = default;

// The list goes into a shared holder, and copies of this Variant point to the same holder until
// setAt separates them.
Variant::Variant(const VariantArray &items) : m_value(std::make_shared<VariantArray>(items)) {}

Variant::Variant(DispatchPtr object) : m_value(std::move(object)) {}

Variant Variant::null()
{
    Variant v;
    v.m_value = NullTag{};
    return v;
}

Variant Variant::currency(qint64 scaledBy10000)
{
    Variant v;
    // The amount is held in ten-thousandths, so 12345 reads as 1.2345.
    v.m_value = Currency{scaledBy10000};
    return v;
}

Variant Variant::date(double dayNumber)
{
    Variant v;
    v.m_value = Date{dayNumber};
    return v;
}

Variant Variant::arrayOf(int count)
{
    // A negative count gives an empty array.
    return Variant(VariantArray(qMax(0, count)));
}

VarType Variant::type() const
{
    // The enumerators of VarType must stay in the same order as the alternatives of m_value, since
    // the index is cast directly. The name table in typeName depends on that order too.
    return VarType(m_value.index());
}

QString Variant::typeName() const
{
    static const char *names[] = {"Empty",    "Null", "Boolean", "Integer", "Int64",   "Double",
                                  "Currency", "Date", "String",  "Array",   "Dispatch"};
    return QString::fromLatin1(names[m_value.index()]);
}

bool Variant::isNumeric() const
{
    switch (type()) {
    case VarType::Integer:
    case VarType::Int64:
    case VarType::Double:
    case VarType::Currency:
    case VarType::Boolean:
        return true;
    default:
        return false;
    }
}

// Never returns, which is why the conversion switches can end in a call to it without a return
// value.
void Variant::castError(const char *to) const
{
    throw EVariantTypeCastError(QStringLiteral("Could not convert variant of type (%1) into type (%2)")
                                    .arg(typeName(), QString::fromLatin1(to)));
}

QString Variant::toString() const
{
    switch (type()) {
    case VarType::Empty:
    case VarType::Null:
        return {};
    case VarType::Boolean:
        return std::get<bool>(m_value) ? QStringLiteral("True") : QStringLiteral("False");
    case VarType::Integer:
        return QString::number(std::get<int>(m_value));
    case VarType::Int64:
        return QString::number(std::get<qint64>(m_value));
    case VarType::Double:
        return floatText(std::get<double>(m_value));
    case VarType::Currency: {
        const qint64 c = std::get<Currency>(m_value).scaled;
        return floatText(double(c) / 10000.0);
    }
    case VarType::Date: {
        const double d = std::get<Date>(m_value).day;
        const QDateTime dt = DayNumberToDateTime(d);
        // A whole day number prints the date alone: 1.0 gives "1899-12-31" and 1.5 gives
        // "1899-12-31 12:00:00".
        if (std::trunc(d) == d)
            return dt.date().toString(QStringLiteral("yyyy-MM-dd"));
        return dt.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    }
    case VarType::String:
        return std::get<QString>(m_value);
    case VarType::Array:
        castError("String");
    case VarType::Dispatch:
        castError("String");
    }
    return {};
}

qint64 Variant::toInt64() const
{
    switch (type()) {
    case VarType::Empty:
        return 0;
    case VarType::Boolean:
        return std::get<bool>(m_value) ? -1 : 0;
    case VarType::Integer:
        return std::get<int>(m_value);
    case VarType::Int64:
        return std::get<qint64>(m_value);
    case VarType::Double:
    case VarType::Currency:
    case VarType::Date: {
        const double d = toDouble();
        // The bound lies just under the qint64 maximum of about 9.22e18, so the cast after
        // rounding stays in range; infinities and NaN are refused as well.
        if (!std::isfinite(d) || d > 9.2e18 || d < -9.2e18)
            castError("Int64");
        return roundHalfEven(d);
    }
    case VarType::String: {
        const QString &s = std::get<QString>(m_value);
        qint64 v = 0;
        // Integer text is tried first so that long digit strings do not lose precision by passing
        // through a double. Text that fails there is read as a decimal number and rounded half to
        // even.
        if (TryStrToInt64(s, v))
            return v;
        double d = 0;
        if (textToDouble(s, d) && std::isfinite(d) && std::fabs(d) < 9.2e18)
            return roundHalfEven(d);
        castError("Int64");
    }
    default:
        castError("Int64");
    }
}

int Variant::toInt() const
{
    qint64 v = 0;
    try {
        v = toInt64();
    } catch (const EVariantTypeCastError &) {
        // Raised again so that the message names Integer as the target instead of Int64.
        castError("Integer");
    }
    // A value that converts but does not fit an int is reported as an overflow, not as a failed
    // cast.
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        throw EVariantError(QStringLiteral("Variant overflow"));
    return int(v);
}

double Variant::toDouble() const
{
    switch (type()) {
    case VarType::Empty:
        return 0.0;
    case VarType::Boolean:
        return std::get<bool>(m_value) ? -1.0 : 0.0;
    case VarType::Integer:
        return std::get<int>(m_value);
    case VarType::Int64:
        return double(std::get<qint64>(m_value));
    case VarType::Double:
        return std::get<double>(m_value);
    case VarType::Currency:
        return double(std::get<Currency>(m_value).scaled) / 10000.0;
    case VarType::Date:
        return std::get<Date>(m_value).day;
    case VarType::String: {
        double d = 0;
        if (textToDouble(std::get<QString>(m_value), d))
            return d;
        castError("Double");
    }
    // Null, Array and Dispatch have no numeric value and raise; only Empty counts as 0.
    default:
        castError("Double");
    }
}

bool Variant::toBool() const
{
    switch (type()) {
    case VarType::Empty:
        return false;
    case VarType::Boolean:
        return std::get<bool>(m_value);
    case VarType::String: {
        const QString s = std::get<QString>(m_value).trimmed();
        if (s.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
            return true;
        if (s.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
            return false;
        // Other text must be a number: "0.0" is false, "2" is true, and "yes" raises.
        double d = 0;
        if (textToDouble(s, d))
            return d != 0.0;
        castError("Boolean");
    }
    case VarType::Integer:
    case VarType::Int64:
    case VarType::Double:
    case VarType::Currency:
    case VarType::Date:
        return toDouble() != 0.0;
    default:
        castError("Boolean");
    }
}

double Variant::toDate() const
{
    switch (type()) {
    case VarType::Date:
        return std::get<Date>(m_value).day;
    case VarType::String: {
        const QString s = std::get<QString>(m_value).trimmed();
        // The text must match a whole pattern, so each format is tried in turn; a date alone means
        // midnight. Text that matches none may still be a plain day number, such as "1.5".
        for (const char *fmt : {"yyyy-MM-dd hh:mm:ss.zzz", "yyyy-MM-dd hh:mm:ss", "yyyy-MM-dd"}) {
            const QDateTime dt = QDateTime::fromString(s, QString::fromLatin1(fmt));
            if (dt.isValid())
                return DateTimeToDayNumber(dt);
        }
        double d = 0;
        if (textToDouble(s, d))
            return d;
        castError("Date");
    }
    case VarType::Null:
    case VarType::Array:
    case VarType::Dispatch:
        castError("Date");
    default:
        return toDouble();
    }
}

qint64 Variant::currencyValue() const
{
    if (type() == VarType::Currency)
        return std::get<Currency>(m_value).scaled;
    // Rounds half away from zero, unlike toInt64. A Boolean true becomes -1.0 and so -10000.
    return std::llround(toDouble() * 10000.0);
}

const VariantArray &Variant::items() const
{
    if (!isArray())
        throw EVariantError(QStringLiteral("Variant is not an array"));
    // The reference points into the shared array, so do not keep it across a change to this
    // Variant.
    return *std::get<Array>(m_value);
}

int Variant::count() const
{
    return int(items().size());
}

int Variant::arrayHighBound() const
{
    // An empty array gives -1, so a loop from 0 to the high bound does not run.
    return count() - 1;
}

const Variant &Variant::at(int index) const
{
    const VariantArray &a = items();
    if (index < 0 || index >= a.size())
        throw EVariantError(QStringLiteral("Variant or safe array index out of bounds"));
    return a.at(index);
}

void Variant::setAt(int index, const Variant &value)
{
    const VariantArray &a = items();
    if (index < 0 || index >= a.size())
        throw EVariantError(QStringLiteral("Variant or safe array index out of bounds"));
    Array &arr = std::get<Array>(m_value);
    // Other Variants may hold the same array, so a shared one is copied before the write. After b
    // = a, b.setAt(0, 1) leaves a unchanged.
    if (arr.use_count() > 1)
        arr = std::make_shared<VariantArray>(*arr);
    (*arr)[index] = value;
}

DispatchPtr Variant::object() const
{
    // Any other kind gives a null pointer instead of raising, which lets isObject and invoke test
    // the result.
    if (type() != VarType::Dispatch)
        return nullptr;
    return std::get<DispatchPtr>(m_value);
}

Variant Variant::invoke(const QString &member, int kind, std::initializer_list<VarArg> args) const
{
    const DispatchPtr obj = object();
    if (!obj)
        throw EVariantError(QStringLiteral("Variant does not reference an automation object"));
    VariantArray values;
    values.reserve(qsizetype(args.size()));
    for (const VarArg &a : args)
        values.append(a.m_value);
    // obj is a copy: it keeps the object alive through the call even if the call releases the last
    // outside reference.
    Variant result = obj->invoke(member, DispatchKind(kind), values);
    qsizetype i = 0;
    // Write-back happens only after the call returns, so a callee that throws leaves the targets
    // untouched. The size check covers a callee that shortened the list.
    for (const VarArg &a : args) {
        if (a.m_ref && i < values.size())
            *a.m_ref = values.at(i);
        ++i;
    }
    return result;
}

Variant Variant::call(const QString &member, std::initializer_list<VarArg> args) const
{
    return invoke(member, int(DispatchKind::Method), args);
}

Variant Variant::get(const QString &member, std::initializer_list<VarArg> args) const
{
    return invoke(member, int(DispatchKind::PropertyGet), args);
}

void Variant::put(const QString &member, const Variant &value) const
{
    invoke(member, int(DispatchKind::PropertyPut), {VarArg(value)});
}

bool Variant::operator==(const Variant &other) const
{
    const VarType a = type();
    const VarType b = other.type();
    if (a == VarType::Null || b == VarType::Null)
        return a == b;
    if (a == VarType::Empty && b == VarType::Empty)
        return true;
    if (a == VarType::Array || b == VarType::Array) {
        if (a != b)
            return false;
        // Elements are compared with this same operator, so nested arrays are compared in depth.
        return items() == other.items();
    }
    // Two objects are equal only when they are the same instance.
    if (a == VarType::Dispatch || b == VarType::Dispatch)
        return a == b && object() == other.object();
    if (a == VarType::String && b == VarType::String)
        return toString() == other.toString();
    // Empty stands for "" here, so it differs from the text "0"; the numeric path below would make
    // them equal.
    if ((a == VarType::String && b == VarType::Empty) || (a == VarType::Empty && b == VarType::String))
        return toString() == other.toString();
    // Numeric comparison; text that is not a number differs from every number.
    double x = 0, y = 0;
    try {
        // The text "1.50" equals 1.5, and true equals -1 but not 1.
        x = toDouble();
        y = other.toDouble();
    } catch (const EVariantError &) {
        return false;
    }
    return x == y;
}
