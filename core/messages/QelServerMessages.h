// Server message codes: their fixed texts and their display in a message box whose caption is the code.
#pragma once

#include <QString>
#include <QtGlobal>

// The English text of a code (the dictionary key), or the default text of an unlisted code.
QString GetServerErrorText(qint32 code);
// True for 1012 and for every code from 5000 to 5999.
bool IsImportExportCode(qint32 code);
// Shows the translated message of a code modally, the code as caption; returns when it is closed.
void ShowServerError(qint32 code);
