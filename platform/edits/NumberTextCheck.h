// The check of a number editor's text: whether a text is a number of the editor's form, on its way
// to one (a sign or a decimal separator not yet followed by digits), or neither. The number editors
// run it over every text a user's change would leave and over the text they are left with.
#pragma once

#include "platform/base/NumberTextScan.h"

#include <QValidator>

// ScanNumberText's answer as a validator's: Acceptable for a number (with its value and unit text),
// Intermediate for a number on its way or beyond the form's range (the editor holds it and refuses
// it when left), Invalid for anything else.
QValidator::State ReadNumberText(const QString &text, const TNumberTextForm &form, double *value = nullptr,
                                 QString *unit = nullptr, QString *plain = nullptr);

// A text a number editor is left with that holds only the start of a number (a sign, a decimal
// separator), whose check answered state: nothing typed, so the editor goes back to its loaded
// text instead of refusing without a word.
bool NothingTyped(const QString &text, QValidator::State state);

// The refusal of a text a number editor is left with that form does not read as a number it holds:
// a beep and a message naming the text. The editor stays open with it.
void RefuseNumberText(const QString &text, const TNumberTextForm &form);
