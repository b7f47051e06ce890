/*
 * Pins down how Variant converts, compares, copies and calls objects by name. Scalars and arrays
 * behave as values, whereas an object is shared by the variants that hold it and goes with the
 * last of them. Counter serves as the object for the late-bound calls: its constructor registers a
 * property and two methods, and the tests reach them through put, get and call.
 */
#include <gtest/gtest.h>

#include "platform/base/AutomationObject.h"
#include "platform/base/Variant.h"

namespace
{

TEST(Variant, EmptyAndNullAreDistinct)
{
    const Variant e;
    const Variant n = Variant::null();
    EXPECT_TRUE(e.isEmpty());
    EXPECT_FALSE(e.isNull());
    EXPECT_TRUE(n.isNull());
    EXPECT_EQ(e.toString(), QString());
    EXPECT_EQ(n.toString(), QString());
    EXPECT_FALSE(e == n);
    EXPECT_TRUE(n == Variant::null());
    // Empty equals both "" and 0, but null equals neither empty nor "". The same split shows in
    // toInt(): empty gives 0, null raises.
    EXPECT_TRUE(e == Variant(""));
    EXPECT_TRUE(e == Variant(0));
    EXPECT_FALSE(n == Variant(""));
    EXPECT_EQ(e.toInt(), 0);
    EXPECT_THROW(n.toInt(), EVariantTypeCastError);
}

struct IntCase {
    const char *name;
    Variant value;
    int expected;
};

TEST(Variant, IntegerConversionsFollowHostRules)
{
    // Text may carry blanks around it or a $ for hexadecimal, so "$1F" is 31. Halves go to the
    // even neighbour: 2.5 becomes 2 and 3.5 becomes 4. True is -1, not 1.
    const IntCase cases[] = {
        {"text", Variant("42"), 42},       {"blanks", Variant(" -7 "), -7},      {"hex", Variant("$1F"), 31},
        {"float text", Variant("2.5"), 2}, {"float half even", Variant(3.5), 4}, {"true", Variant(true), -1},
        {"int64", Variant(qint64(5)), 5},
    };
    for (const IntCase &c : cases)
        EXPECT_EQ(c.value.toInt(), c.expected) << c.name;
    EXPECT_THROW(Variant("abc").toInt(), EVariantTypeCastError);
    // Empty text is no number, although an empty variant converts to 0.
    EXPECT_THROW(Variant("").toInt(), EVariantTypeCastError);
    EXPECT_THROW(Variant("1,5").toDouble(), EVariantTypeCastError);
    EXPECT_DOUBLE_EQ(Variant("1.25").toDouble(), 1.25);
    EXPECT_THROW(Variant(VariantArray{}).toString(), EVariantTypeCastError);
}

TEST(Variant, TextOfScalars)
{
    EXPECT_EQ(Variant(true).toString(), "True");
    EXPECT_EQ(Variant(12).toString(), "12");
    EXPECT_EQ(Variant(0.5).toString(), "0.5");
    // Currency is handed over as a whole number of ten-thousandths, so 12345 reads 1.2345.
    EXPECT_EQ(Variant::currency(12345).toString(), "1.2345");
    // A time of midnight is left out of the text.
    EXPECT_EQ(Variant::fromDateTime(QDateTime(QDate(2024, 2, 29), QTime(0, 0))).toString(), "2024-02-29");
}

TEST(Variant, ComparisonAcrossTypes)
{
    EXPECT_TRUE(Variant("12") == Variant(12));
    // Text that is no number makes the comparison false; it does not raise as toInt() would.
    EXPECT_FALSE(Variant("x") == Variant(12));
    EXPECT_FALSE(Variant("a") == Variant("A"));
    EXPECT_TRUE(Variant(1.0) == Variant(1));
    EXPECT_TRUE(Variant(VariantArray{1, "a"}) == Variant(VariantArray{1, "a"}));
}

TEST(Variant, DayNumbersMatchTheHost)
{
    // Day 0 is 30 December 1899, and the fraction is the part of the day gone by: noon two days
    // later is 2.5.
    EXPECT_DOUBLE_EQ(DateTimeToDayNumber(QDateTime(QDate(1899, 12, 30), QTime(0, 0))), 0.0);
    EXPECT_DOUBLE_EQ(DateTimeToDayNumber(QDateTime(QDate(1900, 1, 1), QTime(12, 0))), 2.5);
    // Before day 0 the fraction still counts forward from midnight but is added to the size of the
    // number. Six o'clock on day -1 is therefore -1.25, not -0.75, and the way back has to undo
    // exactly that.
    EXPECT_DOUBLE_EQ(DateTimeToDayNumber(QDateTime(QDate(1899, 12, 29), QTime(6, 0))), -1.25);
    EXPECT_EQ(DayNumberToDateTime(-1.25), QDateTime(QDate(1899, 12, 29), QTime(6, 0)));
    EXPECT_EQ(DayNumberToDateTime(45351.75), QDateTime(QDate(2024, 2, 29), QTime(18, 0)));
}

TEST(Variant, ArraysAreValuesWithZeroLowBound)
{
    Variant a = Variant::arrayOf(3);
    EXPECT_EQ(a.arrayHighBound(), 2);
    EXPECT_TRUE(a.at(1).isEmpty());
    Variant copy = a;
    a.setAt(1, "x");
    EXPECT_EQ(a.at(1).toString(), "x");
    EXPECT_TRUE(copy.at(1).isEmpty()) << "a copy keeps its own elements";
    EXPECT_THROW(a.at(3), EVariantError);
    EXPECT_THROW(Variant(1).count(), EVariantError);
}

// Its lambdas capture this, so they work only while this very object lives; the tests hold it in a
// shared pointer.
class Counter : public AutomationObject
{
public:
    Counter()
    {
        property(
            "Value", [this] { return Variant(value); }, [this](const Variant &v) { value = v.toInt(); });
        // The closing 1, 1 admits exactly one argument, so a.at(0) is there whenever the body
        // runs. The calls with none and with two in a later test must fail before it.
        method(
            "Add",
            [this](VariantArray &a) {
                value += a.at(0).toInt();
                return Variant(value);
            },
            1, 1);
        // Swaps inside the argument array only. The caller's variables change afterwards, and just
        // those passed with ByRef.
        method(
            "Swap",
            [](VariantArray &a) {
                std::swap(a[0], a[1]);
                return Variant();
            },
            2, 2);
    }
    QString className() const override { return "Counter"; }
    int value = 0;
};

TEST(Variant, LateBoundCallsMatchNamesWithoutCase)
{
    auto obj = std::make_shared<Counter>();
    const Variant v(obj);
    EXPECT_TRUE(v.isObject());
    v.put("VALUE", 5);
    EXPECT_EQ(v.get("value").toInt(), 5);
    // The property was set to 5, so adding 3 gives 8, both as the result and in the object that
    // obj shares with the variant.
    EXPECT_EQ(v.call("aDD", {3}).toInt(), 8);
    EXPECT_EQ(obj->value, 8);
    EXPECT_EQ(v.as<Counter>(), obj);
}

TEST(Variant, ByReferenceArgumentsReceiveValues)
{
    const Variant v(std::make_shared<Counter>());
    Variant a = 1;
    Variant b = "two";
    v.call("Swap", {ByRef(a), ByRef(b)});
    EXPECT_EQ(a.toString(), "two");
    EXPECT_EQ(b.toInt(), 1);
    Variant c = 3;
    // The argument array becomes "two", 3. The second place goes back into a, while c was passed
    // by value and keeps its 3.
    v.call("Swap", {c, ByRef(a)});
    EXPECT_EQ(c.toInt(), 3) << "a by-value argument is never written back";
    EXPECT_EQ(a.toInt(), 3);
}

TEST(Variant, FailingCallsRaiseTheAutomationError)
{
    const Variant v(std::make_shared<Counter>());
    try {
        v.call("Missing");
        FAIL() << "no exception";
    } catch (const EOleException &e) {
        EXPECT_EQ(e.errorCode(), DISP_E_UNKNOWNNAME);
        EXPECT_TRUE(e.message().contains("Missing"));
    }
    EXPECT_THROW(v.call("Add"), EOleException);
    EXPECT_THROW(v.call("Add", {1, 2}), EOleException);
    // A number holds no object to call, so this is expected to raise EVariantError.
    EXPECT_THROW(Variant(3).call("Add", {1}), EVariantError);
}

TEST(Variant, ObjectsAreReferenceCounted)
{
    std::weak_ptr<Counter> weak;
    {
        auto obj = std::make_shared<Counter>();
        weak = obj;
        Variant a(obj);
        obj.reset();
        Variant b = a;
        // With obj reset and a overwritten, b is the last owner; the end of the block must then
        // free the object.
        a = Variant();
        EXPECT_FALSE(weak.expired());
    }
    EXPECT_TRUE(weak.expired());
}

// A value that takes an element of its own array (the first node of a select answer) keeps that element
// alive: the array it replaces goes only after the element was copied.
TEST(Variant, AValueTakesAnElementOfItsOwnArray)
{
    struct Tracked : Counter {
        explicit Tracked(int &destroyed) : m_destroyed(destroyed) {}
        ~Tracked() override { ++m_destroyed; }
        int &m_destroyed;
    };
    // Declared outside the block because the destructor of Tracked writes to it when v goes.
    int destroyed = 0;
    {
        Variant v = VariantArray{Variant(std::make_shared<Tracked>(destroyed)), "rest"};
        v = v.at(0);
        EXPECT_EQ(destroyed, 0) << "the element went with the array it came from";
        ASSERT_TRUE(v.isObject());
        v.put("Value", 7);
        EXPECT_EQ(v.get("Value").toInt(), 7);
    }
    EXPECT_EQ(destroyed, 1);

    // The same with an inner array as the element: it must survive the outer array that held it.
    Variant nested = VariantArray{VariantArray{"a", "b"}, 3};
    nested = nested.at(0);
    ASSERT_TRUE(nested.isArray());
    EXPECT_EQ(nested.at(1).toString(), "b");
}

} // namespace
