/*
 * Turns the scanner's answer about a number text into a validator state, and words the refusal
 * when an editor cannot keep its text.
 */
#include "platform/edits/NumberTextCheck.h"
#include "platform/window/DialogScript.h"
#include "platform/window/MessageBeep.h"
#include "platform/window/Translation.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>

QValidator::State ReadNumberText(const QString &text, const TNumberTextForm &form, double *value,
                                 QString *unit, QString *plain)
{
    switch (ScanNumberText(text, form, value, unit, plain)) {
    case TNumberTextScan::Number:
        return QValidator::Acceptable;
    case TNumberTextScan::OnItsWay:
    case TNumberTextScan::OutOfRange: // held, and refused when the editor is left
        return QValidator::Intermediate;
    case TNumberTextScan::NotANumber:
        break;
    }
    return QValidator::Invalid;
}

// "-" in the Intermediate state gives true. An out-of-range number is Intermediate too, but its
// digits make this false, so it is still refused; blank text also gives false.
bool NothingTyped(const QString &text, QValidator::State state)
{
    return state == QValidator::Intermediate && !text.trimmed().isEmpty() &&
           std::none_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
}

void RefuseNumberText(const QString &text, const TNumberTextForm &form)
{
    MessageBeep();
    // The pattern is translated before the text goes in, so the lookup key stays constant. A form
    // without a decimal separator or with no decimals gets the integer wording.
    const QString message = TranslateText(form.DecimalSeparator.isNull() || form.MaxDecimals == 0
                                              ? QStringLiteral("'%s' is not a valid integer value")
                                              : QStringLiteral("'%s' is not a valid floating point value"))
                                .replace(QStringLiteral("%s"), text);
    RunScriptableMessage(QMessageBox::Warning, message, QApplication::activeWindow());
}
