// The parts of a design-information export that every banded control writes alike: attribute flags,
// the key and its length, the rights of a column, and its bands and columns by the control's own
// class attributes.
#pragma once

#include <QString>

class TCustomdxTreeListControl;
class TdxTreeListColumn;
class TQelColumnKeyRights;
class TQelDesignInfoWriter;
struct TQelSecureBytes8;

// Writes the class attributes of a column; false for a class that is not written.
using TQelColumnClassAttributes = bool (*)(TQelDesignInfoWriter &, TdxTreeListColumn *);

// "Yes" under the name when a handler is assigned; nothing otherwise.
void QelDesignInfoFlag(TQelDesignInfoWriter &w, const char *name, bool assigned);
void QelDesignInfoKeyAndMax(TQelDesignInfoWriter &w, const TQelColumnKeyRights &k);
void QelDesignInfoSecurity(TQelDesignInfoWriter &w, const TQelSecureBytes8 &b);
// A column with its rights when it has rights and a class that is written.
void QelDesignInfoWriteColumn(TQelDesignInfoWriter &w, TdxTreeListColumn *column,
                              TQelColumnClassAttributes classAttributes);
// The bands, one column or the band under the point, as the hit kind asks, inside the open element.
void QelDesignInfoWriteHit(TQelDesignInfoWriter &w, TCustomdxTreeListControl &control, int columnIndex,
                           int hitKind, int x, int y, TQelColumnClassAttributes classAttributes);
