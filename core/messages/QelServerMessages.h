// Server message codes: their fixed texts and their display in a message box whose caption is the code.
#pragma once

#include <QString>
#include <QtGlobal>

class Variant;

// The English text of a code (the dictionary key), or the default text of an unlisted code.
QString GetServerErrorText(qint32 code);
// True for 1012 and for every code from 5000 to 5999.
bool IsImportExportCode(qint32 code);
// Shows the translated message of a code modally, the code as caption; returns when it is closed. What the
// server said of the failure (the file it names, a full disk), when given, follows on a line of its own.
void ShowServerError(qint32 code, const QString &detail = {});
// What a broker said of its last failed request (its getErrorText); empty from a broker that says nothing.
QString ServerErrorDetail(const Variant &broker);
