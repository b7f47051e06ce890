// The unit pair of the unit spin edit without widgets: setters, steps, limits and TUnit2States.
#include <gtest/gtest.h>

#include "ui/controls/QelUnitSpinState.h"

namespace
{

// A rate pair (or a single unit) set up by the numerator first, then the denominator.
TUnitSpinState pair(const char *num, const char *den, bool single = false)
{
    TUnitSpinState s;
    s.SingleUnit = single;
    // The numerator goes first because setting it can move the denominator, as % turns h/m into
    // %/d; the denominator written last then stays as given for the pairs in these tables. A null
    // den keeps what the numerator setter chose.
    s.SetNumeratorUnit(num);
    if (den)
        s.SetDenominatorUnit(den);
    return s;
}

QString shown(const TUnitSpinState &s)
{
    return s.SingleUnit ? s.NumeratorLetter() : s.NumeratorLetter() + "/" + s.DenominatorLetter();
}

TEST(UnitSpinState, LetterSetters)
{
    // A null startDen leaves the denominator to the numerator setter, and an empty startNum stands
    // for a pair not yet set up.
    struct Row {
        const char *name;
        const char *startNum, *startDen;
        bool single;
        bool numerator; // which setter
        const char *letter;
        TUnitSpinState::TResult result;
        const char *after;
    };
    using R = TUnitSpinState;
    // The part just set wins and the other gives way: d on h/d would be d/d, so the denominator
    // moves up to w. On h/d the exact current letter h comes back Refused, while H passes that
    // check, is read as h and ends as Unchanged.
    const Row rows[] = {
        {"first numerator makes d the denominator", "", nullptr, false, true, "h", R::Changed, "h/d"},
        {"day over day moves the denominator up", "h", "d", false, true, "d", R::Changed, "d/w"},
        {"week moves it to month", "h", "d", false, true, "w", R::Changed, "w/m"},
        {"percent takes the day", "h", "m", false, true, "%", R::Changed, "%/d"},
        {"month as a rate numerator is refused", "h", "d", false, true, "m", R::Refused, "h/d"},
        {"month in single-unit mode", "h", nullptr, true, true, "m", R::Changed, "m"},
        {"upper case is read as lower", "h", "d", false, true, "D", R::Changed, "d/w"},
        {"unknown letter refused", "h", "d", false, true, "x", R::Refused, "h/d"},
        {"same letter is refused at once", "h", "d", false, true, "h", R::Refused, "h/d"},
        {"upper-case same letter runs without change", "h", "d", false, true, "H", R::Unchanged, "h/d"},
        {"hour is never a denominator", "h", "w", false, false, "h", R::Refused, "h/w"},
        {"day under day moves the numerator down", "d", "w", false, false, "d", R::Changed, "h/d"},
        {"week under percent gives day per week", "%", "d", false, false, "w", R::Changed, "d/w"},
        {"month under hour keeps the hour", "h", "d", false, false, "m", R::Changed, "h/m"},
        {"week under week moves to day", "w", "m", false, false, "w", R::Changed, "d/w"},
    };
    for (const Row &r : rows) {
        TUnitSpinState s = pair(r.startNum, r.startDen, r.single);
        const auto result = r.numerator ? s.SetNumeratorUnit(r.letter) : s.SetDenominatorUnit(r.letter);
        EXPECT_EQ(result, r.result) << r.name;
        EXPECT_EQ(shown(s), r.after) << r.name;
    }
}

TEST(UnitSpinState, StepsThroughTheLetters)
{
    struct Row {
        const char *name;
        const char *num, *den;
        bool single;
        // 1 steps the numerator, 2 the denominator.
        int part;
        bool up;
        const char *after;
    };
    // After a step the other part adapts as it does after a setter. From d/w, denominator down
    // gives d, which pushes the numerator to h. From w/m, numerator down gives d/m, because d
    // still fits under m. The month is passed over as a rate numerator but reached in single-unit
    // mode.
    const Row rows[] = {
        {"numerator h up", "h", "d", false, 1, true, "d/w"},
        {"numerator d up", "d", "w", false, 1, true, "w/m"},
        {"numerator w up skips the month", "w", "m", false, 1, true, "%/d"},
        {"numerator % up wraps to h", "%", "d", false, 1, true, "h/d"},
        {"numerator h down wraps to %", "h", "d", false, 1, false, "%/d"},
        {"numerator % down goes to w", "%", "d", false, 1, false, "w/m"},
        {"numerator w down", "w", "m", false, 1, false, "d/m"},
        {"denominator d up", "h", "d", false, 2, true, "h/w"},
        {"denominator m up wraps to d", "h", "m", false, 2, true, "h/d"},
        {"denominator d down wraps to m", "h", "d", false, 2, false, "h/m"},
        {"denominator w down to d", "d", "w", false, 2, false, "h/d"},
        {"single h up", "h", nullptr, true, 1, true, "d"},
        {"single w up reaches the month", "w", nullptr, true, 1, true, "m"},
        {"single % up wraps", "%", nullptr, true, 1, true, "h"},
        {"single h down wraps to %", "h", nullptr, true, 1, false, "%"},
    };
    for (const Row &r : rows) {
        TUnitSpinState s = pair(r.num, r.den, r.single);
        r.up ? s.StepUp(r.part) : s.StepDown(r.part);
        EXPECT_EQ(shown(s), r.after) << r.name;
        // The step itself must mark its part as active; nothing else here sets ActivePart.
        EXPECT_EQ(s.ActivePart, r.part) << r.name;
    }
}

TEST(UnitSpinState, HoursAndDaysOnlyAlternate)
{
    TUnitSpinState s;
    s.SingleUnit = true;
    // The shorter list narrows the steps and the setter alike: up and down from h both run d, h,
    // d, h, and w is refused at the end.
    s.NumeratorLetters = {"h", "d"};
    s.SetNumeratorUnit("h");
    QString up, down;
    for (int i = 0; i < 4; ++i) {
        s.StepUp(1);
        up += s.NumeratorLetter();
    }
    for (int i = 0; i < 4; ++i) {
        s.StepDown(1);
        down += s.NumeratorLetter();
    }
    EXPECT_EQ(up, "dhdh");
    EXPECT_EQ(down, "dhdh");
    EXPECT_EQ(s.SetNumeratorUnit("w"), TUnitSpinState::Refused);
}

TEST(UnitSpinState, LimitsAndIncrements)
{
    struct Row {
        const char *num, *den;
        bool single;
        bool shown;
        // The largest number the pair admits; -1 means that no limit applies.
        int limit;
        double increment;
        bool fractional;
    };
    // The hour and day rates count how many numerator units fit in the denominator: 24 * 7 = 168
    // for h/w, 24 * 31 = 744 for h/m. Fractions go with h and d, not with w, m or %.
    const Row rows[] = {
        {"h", nullptr, true, true, 9999, 1, true},   {"d", nullptr, true, true, 9999, 1, true},
        {"w", nullptr, true, true, 140, 1, false},   {"m", nullptr, true, true, 36, 1, false},
        {"%", nullptr, true, true, 9999, 10, false}, {"h", "d", false, true, 24, 1, true},
        {"h", "w", false, true, 168, 1, true},       {"h", "m", false, true, 744, 1, true},
        {"d", "w", false, true, 7, 1, true},         {"d", "m", false, true, 31, 1, true},
        {"w", "m", false, true, 4, 1, false},        {"%", "d", false, true, 9999, 10, false},
        {"h", "d", false, false, -1, 1, true}, // hidden numerator edit
    };
    for (const Row &r : rows) {
        TUnitSpinState s = pair(r.num, r.den, r.single);
        // Hiding the numerator drops just the limit: h/d goes from 24 to -1 but keeps its
        // increment of 1 and its fractions.
        s.NumeratorShown = r.shown;
        const QString name = shown(s) + (r.shown ? "" : " hidden");
        EXPECT_EQ(s.UnitLimit(), r.limit) << qPrintable(name);
        EXPECT_EQ(s.UnitIncrement(), r.increment) << qPrintable(name);
        EXPECT_EQ(s.FractionalNumerator(), r.fractional) << qPrintable(name);
    }
}

TEST(UnitSpinState, CurrentStateReadsAndWritesThePair)
{
    // written and read differ where a state has no pair of its own: u2sASAP, u2sFIX_DUR and
    // u2sCustom are stored as h/d and so come back as u2sHOURS_DAY.
    struct Row {
        TUnit2States written;
        const char *pair;
        TUnit2States read;
    };
    const Row rows[] = {
        {u2sASAP, "h/d", u2sHOURS_DAY},          {u2sFIX_DUR, "h/d", u2sHOURS_DAY},
        {u2sPERCENT_DAY, "%/d", u2sPERCENT_DAY}, {u2sHOURS_DAY, "h/d", u2sHOURS_DAY},
        {u2sHOURS_WEEK, "h/w", u2sHOURS_WEEK},   {u2sHOURS_MONTH, "h/m", u2sHOURS_MONTH},
        {u2sDAYS_WEEK, "d/w", u2sDAYS_WEEK},     {u2sDAYS_MONTH, "d/m", u2sDAYS_MONTH},
        {u2sWEEKS_MONTH, "w/m", u2sWEEKS_MONTH}, {u2sCustom, "h/d", u2sHOURS_DAY},
    };
    // From every starting pair the write reaches the same pair.
    for (const Row &start : rows) {
        for (const Row &r : rows) {
            // A new pair for each of the 100 combinations, so the second write starts from exactly
            // what the first one left.
            TUnitSpinState s = pair("h", "d");
            s.SetCurrentState(start.written);
            s.SetCurrentState(r.written);
            EXPECT_EQ(shown(s), r.pair) << int(start.written) << " then " << int(r.written);
            EXPECT_EQ(s.CurrentState(), r.read) << int(r.written);
        }
    }
    // Pairs that only the setters reach read by the numerator.
    TUnitSpinState single = pair("m", nullptr, true);
    // A single month matches no rate state, and the answer is then u2sHOURS_DAY, not u2sCustom.
    EXPECT_EQ(single.CurrentState(), u2sHOURS_DAY);
}

} // namespace
