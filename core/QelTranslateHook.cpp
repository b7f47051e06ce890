#include "QelTranslateHook.h"

#include "Translation.h"

QString QelTranslate(const QString &key)
{
    return TranslateText(key);
}
