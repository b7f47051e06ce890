// The check of an in-place text editor's limit in UTF-8 bytes.
#pragma once

#include <QValidator>

// Refuses a user's change whose text would pass the limit in UTF-8 bytes: the edit keeps its last
// accepted text (and cursor) and beeps, unless quiet is set. The limit and the quiet flag are read
// at each check; a limit of 0 is no limit.
class Utf8LimitValidator : public QValidator
{
public:
    Utf8LimitValidator(QObject *parent, const int &maxBytes, const bool *quiet = nullptr)
        : QValidator(parent), m_maxBytes(maxBytes), m_quiet(quiet)
    {
    }
    State validate(QString &input, int &) const override;

private:
    const int &m_maxBytes;
    const bool *m_quiet;
};
