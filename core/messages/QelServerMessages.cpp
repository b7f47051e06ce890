/*
 * Turns server codes into texts and shows them in a modal box. ShowServerError looks up the
 * English text, translates it, adds any detail and uses the code as caption. ServerErrorDetail
 * gets such a detail from a broker.
 */
#include "core/messages/QelServerMessages.h"

#include <algorithm>

#include "core/QelMessageBoxHook.h"
#include "core/messages/QelServerMessageTable.h"
#include "platform/base/Variant.h"
#include "platform/window/Translation.h"

#include <QScopeGuard>

QString GetServerErrorText(qint32 code)
{
    const std::span<const TServerMessage> table = ServerMessageTable();
    // The binary search relies on the table being sorted by code. It stops at the first code not
    // below the wanted one, hence the equality test.
    const auto it = std::ranges::lower_bound(table, code, {}, &TServerMessage::Code);
    if (it != table.end() && it->Code == code)
        return QString::fromUtf16(it->Text);
    return code < 0 ? QStringLiteral("Database error. Please contact your System Administrator")
                    : QStringLiteral("Unknown error");
}

bool IsImportExportCode(qint32 code)
{
    return code == 1012 || (code >= 5000 && code <= 5999);
}

void ShowServerError(qint32 code, const QString &detail)
{
    QString caption = QString::number(code);
    QString message = TranslateText(GetServerErrorText(code));
    // Both sides are translated, so the comparison holds in any language.
    if (message == TranslateText(QStringLiteral("Unknown error")))
        message = TranslateText(QStringLiteral("Varkon Quorvane Unhandled Error: ")) + caption;
    if (!detail.isEmpty())
        message += QStringLiteral("\n\n") + detail;
    // Done after the message is built, which needs the bare number: 5001 gets the caption
    // "500100".
    if (IsImportExportCode(code))
        caption += QStringLiteral("00");

    CallAnimationLock(true);
    // Releases the lock even if the message box throws.
    const auto unlock = qScopeGuard([] { CallAnimationLock(false); });
    CallAppMessageBox(message, caption, MB_OK);
}

QString ServerErrorDetail(const Variant &broker)
{
    if (!broker.isObject())
        return {};
    try {
        return broker.call(QStringLiteral("getErrorText")).toString();
    } catch (const Exception &) {
        return {}; // a broker without the member
    }
}
