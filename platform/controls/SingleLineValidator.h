// The check of a one-line edit whose text is stored where a line break would end it.
#pragma once

#include <QPointer>
#include <QValidator>

class QLineEdit;
class QString;

// True when the text holds a line end: CR, LF, or a line or paragraph separator.
bool HoldsLineBreak(const QString &text);
// A text for a one-line value: one line end at its end (CR LF, CR, LF or a separator) is dropped. False,
// the text unchanged, when a line break remains.
bool TakeSingleLine(QString &text);

// Refuses a change that would put a CR or LF into the text (a paste or a drop of several lines):
// the edit keeps its last accepted text and beeps. Any other change goes to the validator the edit
// had before, when there was one.
class TSingleLineValidator : public QValidator
{
public:
    TSingleLineValidator(QObject *parent, const QValidator *next);
    State validate(QString &input, int &pos) const override;

    // Puts the check in front of the edit's own validator.
    static void Install(QLineEdit *edit);

private:
    QPointer<const QValidator> m_next;
};
