#include "QelTranslateHook.h"

QString QelTranslate(const QString &key) { return key; }
