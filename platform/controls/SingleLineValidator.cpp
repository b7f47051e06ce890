/*
 * Keeps line breaks out of one-line edits, by a validator chained in front of the edit's own and
 * by helpers that test or trim a text.
 */
#include "platform/controls/SingleLineValidator.h"

#include "platform/window/MessageBeep.h"

#include <QLineEdit>

bool HoldsLineBreak(const QString &text)
{
    return text.contains(u'\r') || text.contains(u'\n') || text.contains(QChar::LineSeparator) ||
           text.contains(QChar::ParagraphSeparator);
}

bool TakeSingleLine(QString &text)
{
    qsizetype end = text.size();
    if (text.endsWith(QStringLiteral("\r\n")))
        end -= 2;
    else if (end > 0 && HoldsLineBreak(text.right(1)))
        end -= 1;
    const QString line = text.left(end);
    if (HoldsLineBreak(line))
        return false;
    text = line;
    return true;
}

TSingleLineValidator::TSingleLineValidator(QObject *parent, const QValidator *next)
    : QValidator(parent), m_next(next)
{
}

QValidator::State TSingleLineValidator::validate(QString &input, int &pos) const
{
    // Only CR and LF are refused here; line and paragraph separators, which HoldsLineBreak also
    // finds, go on to the next validator. If that one is absent or has been freed, the text is
    // accepted.
    if (input.contains(u'\r') || input.contains(u'\n')) {
        MessageBeep();
        return Invalid;
    }
    return m_next ? m_next->validate(input, pos) : Acceptable;
}

void TSingleLineValidator::Install(QLineEdit *edit)
{
    // An edit that already has this check is left alone, so repeated calls don't stack it.
    if (edit && !dynamic_cast<const TSingleLineValidator *>(edit->validator()))
        edit->setValidator(new TSingleLineValidator(edit, edit->validator()));
}
