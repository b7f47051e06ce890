// The text of the automation error that a failed broker request raises, and the code read back from it.
#pragma once

#include <QString>

// What failed, what the store said of it (when anything) and the server message code:
// "Select (server message 400008)", "Submit: the store is read-only (...) (server message 100014)".
QString BrokerFailureText(const QString &what, int code, const QString &detail = {});
// The server message code in such a text; 0 for any other text.
int BrokerFailureCode(const QString &text);
// What the store said in such a text; empty when it said nothing or for any other text.
QString BrokerFailureDetail(const QString &text);
