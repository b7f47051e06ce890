/*
 * Holds a pair of unit letters and decides which pairs may exist, which letter a step leads to,
 * and what largest value and step size go with the pair. The setters do the main work: each checks
 * a letter against its list, then moves the other letter when a rate would no longer read smaller
 * unit per larger unit. Stepping picks a neighbour for the active part and hands it to the same
 * setters, so a step obeys the same rules as a direct choice. The numerator is mapped back to its
 * list letter before it is compared, since the stored one may be a translation.
 */
#include "ui/controls/QelUnitSpinState.h"

#include "core/QelNumberTexts.h"
#include "platform/window/Translation.h"

namespace
{
// The position of a letter in a list, or of the list letter whose translation it is.
int positionOf(const QStringList &list, const QString &letter)
{
    // An exact match anywhere in the list wins; only then are another case or the translated
    // letter accepted, in list order.
    const int at = int(list.indexOf(letter));
    if (at >= 0)
        return at;
    for (int i = 0; i < list.size(); ++i)
        if (list[i].compare(letter, Qt::CaseInsensitive) == 0 || TranslateText(list[i]) == letter)
            return i;
    return -1;
}
} // namespace

TUnitSpinState::TUnitSpinState()
    : NumeratorLetters{TTimeLetter::Hour, TTimeLetter::Day, TTimeLetter::Week, TTimeLetter::Month,
                       TTimeLetter::Percent},
      DenominatorLetters{TTimeLetter::Hour, TTimeLetter::Day, TTimeLetter::Week, TTimeLetter::Month}
{
}

int TUnitSpinState::NumeratorIndex() const
{
    return positionOf(NumeratorLetters, m_numerator);
}

int TUnitSpinState::DenominatorIndex() const
{
    return positionOf(DenominatorLetters, m_denominator);
}

TUnitSpinState::TResult TUnitSpinState::SetNumeratorUnit(const QString &given)
{
    if (given == m_numerator)
        return Refused;
    const QString letter = given.toLower();
    const int at = positionOf(NumeratorLetters, letter);
    if (at < 0)
        return Refused;
    if (!SingleUnit && at == NumeratorLetters.size() - 2)
        return Refused; // no unit above the month
    const QString old = m_numerator;
    m_numerator = TranslateText(letter);
    // Looked up again from the stored text, which is now the translation of the letter.
    const int i = NumeratorIndex();
    // From h/d, choosing d gives position 1, not below the denominator's 1, so the denominator
    // becomes w and the pair d/w. Choosing w next gives w/m. From h/m, choosing d leaves the month
    // alone, as 1 is below 3.
    if (!SingleUnit && i >= 0 && !DenominatorLetters.isEmpty()) {
        // Percent is the last numerator and takes the second denominator, the day, whatever stood
        // there before.
        if (i == NumeratorLetters.size() - 1) {
            if (DenominatorLetters.size() > 1)
                m_denominator = DenominatorLetters[1];
        } else if (i >= DenominatorIndex() && i + 1 < DenominatorLetters.size()) {
            m_denominator = DenominatorLetters[i + 1];
        }
    }
    // "H" given over a stored "h" passes the first test but ends on the same letter, which is
    // Unchanged rather than Refused.
    return m_numerator == old ? Unchanged : Changed;
}

TUnitSpinState::TResult TUnitSpinState::SetDenominatorUnit(const QString &given)
{
    if (given == m_denominator)
        return Refused;
    const QString letter = given.toLower();
    const int at = positionOf(DenominatorLetters, letter);
    // Refusing 0 as well as -1 also keeps the index d - 1 below within the list.
    if (at <= 0)
        return Refused; // the hour is never a denominator
    const QString old = m_denominator;
    m_denominator = letter;
    const int d = DenominatorIndex();
    // Both lists start with the same letters in the same order, so their positions can be
    // compared. Percent, at 4, lies above every denominator: choosing w in %/d therefore gives
    // d/w.
    if (NumeratorIndex() >= d)
        m_numerator = DenominatorLetters[d - 1];
    return m_denominator == old ? Unchanged : Changed;
}

QString TUnitSpinState::NextUnit() const
{
    if (ActivePart == 2) {
        const int n = int(DenominatorLetters.size());
        const int i = DenominatorIndex();
        if (n < 2)
            return m_denominator;
        // Wraps from the month to the day, skipping the hour that the setter would refuse. An
        // unknown letter, at -1, also leads to the day.
        return i >= n - 1 ? DenominatorLetters[1] : DenominatorLetters[qMax(i, 0) + 1];
    }
    const int n = int(NumeratorLetters.size());
    const int i = NumeratorIndex();
    if (n == 0)
        return m_numerator;
    if (i == n - 1)
        return NumeratorLetters[0];
    if (!SingleUnit && i == n - 3)
        return NumeratorLetters[n - 1]; // week to percent, past the month
    // An unknown numerator, at -1, steps to the first letter.
    return NumeratorLetters[qMin(i + 1, n - 1)];
}

// Walks the circle of NextUnit the other way: a rate numerator goes h, %, w, d and back to h. The
// month is passed over because SetNumeratorUnit would refuse it and the stepping would stick
// there.
QString TUnitSpinState::PreviousUnit() const
{
    if (ActivePart == 2) {
        const int n = int(DenominatorLetters.size());
        const int i = DenominatorIndex();
        if (n < 2)
            return m_denominator;
        // The day and anything before it wrap to the last letter, so the hour is not offered.
        return i <= 1 ? DenominatorLetters[n - 1] : DenominatorLetters[i - 1];
    }
    const int n = int(NumeratorLetters.size());
    const int i = NumeratorIndex();
    if (n == 0)
        return m_numerator;
    if (!SingleUnit && n >= 3 && i == n - 1)
        return NumeratorLetters[n - 3]; // percent to week
    if (i <= 0)
        return NumeratorLetters[n - 1];
    return NumeratorLetters[i - 1];
}

TUnitSpinState::TResult TUnitSpinState::StepUp(int part)
{
    // Must come first, because NextUnit reads ActivePart to choose the list. The part stays active
    // even when the setter refuses the letter.
    ActivePart = part;
    return part == 2 ? SetDenominatorUnit(NextUnit()) : SetNumeratorUnit(NextUnit());
}

TUnitSpinState::TResult TUnitSpinState::StepDown(int part)
{
    ActivePart = part;
    return part == 2 ? SetDenominatorUnit(PreviousUnit()) : SetNumeratorUnit(PreviousUnit());
}

TUnit2States TUnitSpinState::CurrentState() const
{
    const int n = NumeratorIndex();
    const QString num = n >= 0 ? NumeratorLetters[n] : m_numerator;
    const QString &den = m_denominator;
    // Percent and week decide the value without looking at the denominator.
    if (num == TTimeLetter::Percent)
        return u2sPERCENT_DAY;
    if (num == TTimeLetter::Week)
        return u2sWEEKS_MONTH;
    if (num == TTimeLetter::Hour) {
        if (den == TTimeLetter::Week)
            return u2sHOURS_WEEK;
        if (den == TTimeLetter::Month)
            return u2sHOURS_MONTH;
    } else if (num == TTimeLetter::Day) {
        if (den == TTimeLetter::Week)
            return u2sDAYS_WEEK;
        if (den == TTimeLetter::Month)
            return u2sDAYS_MONTH;
    }
    // Also the answer for a pair with no value of its own, such as a month numerator in
    // single-unit mode.
    return u2sHOURS_DAY;
}

QPair<QString, QString> TUnitSpinState::LettersOf(TUnit2States state)
{
    switch (state) {
    case u2sPERCENT_DAY:
        return {TTimeLetter::Percent, TTimeLetter::Day};
    case u2sHOURS_WEEK:
        return {TTimeLetter::Hour, TTimeLetter::Week};
    case u2sHOURS_MONTH:
        return {TTimeLetter::Hour, TTimeLetter::Month};
    case u2sDAYS_WEEK:
        return {TTimeLetter::Day, TTimeLetter::Week};
    case u2sDAYS_MONTH:
        return {TTimeLetter::Day, TTimeLetter::Month};
    case u2sWEEKS_MONTH:
        return {TTimeLetter::Week, TTimeLetter::Month};
    default:
        return {TTimeLetter::Hour, TTimeLetter::Day};
    }
}

void TUnitSpinState::SetCurrentState(TUnit2States state)
{
    // For percent per day in a rate, the numerator setter already moves the denominator to the
    // day. The second call is then refused as no change, which keeps it from pulling the numerator
    // down from percent.
    const auto [num, den] = LettersOf(state);
    SetNumeratorUnit(num);
    SetDenominatorUnit(den);
}

int TUnitSpinState::UnitLimit() const
{
    if (!NumeratorShown)
        return -1;
    const int n = NumeratorIndex();
    const QString num = n >= 0 ? NumeratorLetters[n] : m_numerator;
    if (SingleUnit) {
        if (num == TTimeLetter::Week)
            return 140;
        if (num == TTimeLetter::Month)
            return 36;
        if (num == TTimeLetter::Hour || num == TTimeLetter::Day || num == TTimeLetter::Percent)
            return 9999;
        return -1;
    }
    const QString &den = m_denominator;
    if (num == TTimeLetter::Percent)
        return 9999;
    struct Pair {
        const QString &num, &den;
        int limit;
    };
    // Hours follow from the days: 7 * 24 = 168 and 31 * 24 = 744. A pair outside this table has no
    // limit.
    const Pair pairs[] = {
        {TTimeLetter::Hour, TTimeLetter::Day, 24},    {TTimeLetter::Hour, TTimeLetter::Week, 168},
        {TTimeLetter::Hour, TTimeLetter::Month, 744}, {TTimeLetter::Day, TTimeLetter::Week, 7},
        {TTimeLetter::Day, TTimeLetter::Month, 31},   {TTimeLetter::Week, TTimeLetter::Month, 4}};
    for (const Pair &p : pairs)
        if (p.num == num && p.den == den)
            return p.limit;
    return -1;
}

double TUnitSpinState::UnitIncrement() const
{
    const int n = NumeratorIndex();
    return n >= 0 && NumeratorLetters[n] == TTimeLetter::Percent ? 10 : 1;
}

bool TUnitSpinState::FractionalNumerator() const
{
    return m_numerator == TranslateText(TTimeLetter::Hour) || m_numerator == TranslateText(TTimeLetter::Day);
}
