// The text of the automation error that a failed broker request raises, and the code read back from it.
#pragma once

#include <QString>

// What failed and the server message code: "Select (server message 400008)".
QString BrokerFailureText(const QString &what, int code);
// The server message code in such a text; 0 for any other text.
int BrokerFailureCode(const QString &text);
