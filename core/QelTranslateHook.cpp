/*
 * Forwards each lookup to TranslateText, so callers depend on this one function and not on the
 * platform's translation header.
 */
#include "core/QelTranslateHook.h"

#include "platform/window/Translation.h"

QString QelTranslate(const QString &key)
{
    return TranslateText(key);
}
