// The dictionary lookup of user-visible literals; a key without translation comes back unchanged.
#pragma once

#include <QString>

QString QelTranslate(const QString &key);
