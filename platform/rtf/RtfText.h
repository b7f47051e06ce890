// Rich text in RTF form, as the server stores rich-text fields: a reader that fills a text document
// and a writer that produces RTF from one. Covers what the rich edits exchange: paragraphs, line
// breaks and tabs, bold, italic and underline, font names and sizes, text colours, hyperlink fields,
// bulleted paragraphs and text in the ANSI code pages of the fonts.
#pragma once

#include <QByteArray>
#include <QString>

#include "platform/base/SysUtils.h"

class QTextDocument;

// The system's ANSI code page: 1252 unless a scope put another in force.
int SystemAnsiCodePage();

// Puts another ANSI code page in force for its lifetime and then the one it found.
class TSystemAnsiCodePageScope
{
public:
    explicit TSystemAnsiCodePageScope(int codePage);
    ~TSystemAnsiCodePageScope();
    TSystemAnsiCodePageScope(const TSystemAnsiCodePageScope &) = delete;
    TSystemAnsiCodePageScope &operator=(const TSystemAnsiCodePageScope &) = delete;

private:
    int m_previous;
};

// Text of bytes in an ANSI code page. Code page 1252 and the single-byte pages Latin-1 covers are
// built in; others go through the platform's converter when it knows them, else they read as 1252.
QString DecodeAnsi(const QByteArray &bytes, int codePage);

// Raised for input that is not RTF or whose groups do not balance.
class ERtfError : public Exception
{
public:
    using Exception::Exception;
};

// Replaces the document's content by the RTF text; the default font takes the family of the
// RTF's default font. On ERtfError the document is left as it was.
void ReadRtf(const QByteArray &rtf, QTextDocument &document);
// The document as RTF: a font table, a colour table, then one \par per paragraph; characters
// outside code page 1252 as \u escapes.
QByteArray WriteRtf(const QTextDocument &document);
