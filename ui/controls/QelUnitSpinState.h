// The unit pair of the unit spin edit without its widgets: the numerator and denominator letters,
// the part the keys act on, the steps through the allowed letters, the largest value and the step
// a pair allows, and the TUnit2States value of a pair.
#pragma once

#include <QString>
#include <QStringList>

#include "core/QelEnums.h"

class TUnitSpinState
{
public:
    // The result of a letter setter: Refused leaves the pair as it was; Unchanged ran the setter
    // (the limit and the step are applied again) without changing its letter.
    enum TResult { Refused, Unchanged, Changed };

    TUnitSpinState();

    // "h", "d", "w", "m", "%" and "h", "d", "w", "m" (TTimeLetter).
    QStringList NumeratorLetters;
    QStringList DenominatorLetters;
    // Only the numerator part is shown.
    bool SingleUnit = false;
    // The numerator edit is visible; a hidden one has no limit.
    bool NumeratorShown = true;
    // 0 the number, 1 the numerator, 2 the denominator.
    int ActivePart = 0;

    const QString &NumeratorLetter() const { return m_numerator; }
    const QString &DenominatorLetter() const { return m_denominator; }

    // The month letter as a rate numerator, a letter outside the list and the hour letter as a
    // denominator are refused. A numerator moves the denominator up when it would not be larger;
    // a denominator moves the numerator down likewise.
    TResult SetNumeratorUnit(const QString &letter);
    TResult SetDenominatorUnit(const QString &letter);

    // The letter the active part (the denominator for 2, else the numerator) steps to.
    QString NextUnit() const;
    QString PreviousUnit() const;
    // Makes the part (1 numerator, 2 denominator) active and steps its letter.
    TResult StepUp(int part);
    TResult StepDown(int part);

    TUnit2States CurrentState() const;
    // Numerator first, then denominator, each through its setter.
    void SetCurrentState(TUnit2States state);
    // The letters CurrentState writes for a value.
    static QPair<QString, QString> LettersOf(TUnit2States state);

    // The largest value of the shown pair; -1 for none.
    int UnitLimit() const;
    // 10 for percent, else 1.
    double UnitIncrement() const;
    // Hours and days take two decimals; the other units whole numbers.
    bool FractionalNumerator() const;

    int NumeratorIndex() const;
    int DenominatorIndex() const;

private:
    QString m_numerator;
    QString m_denominator;
};
