// The parts of a design-information export that every banded control writes alike: attribute flags,
// the key and its length, the rights of a column, its bands and columns by the registry rows of the
// control's column family, and the class attributes the listed rows name.
#pragma once

#include "columns/typed/QelColumnClassRegistry.h"

#include <QString>

class TCustomdxTreeListControl;
class TdxTreeListColumn;
class TQelColumnKeyRights;
class TQelDesignInfoWriter;
struct TQelSecureBytes8;

// "Yes" under the name when a handler is assigned; nothing otherwise.
void QelDesignInfoFlag(TQelDesignInfoWriter &w, const char *name, bool assigned);
void QelDesignInfoKeyAndMax(TQelDesignInfoWriter &w, const TQelColumnKeyRights &k);
void QelDesignInfoSecurity(TQelDesignInfoWriter &w, const TQelSecureBytes8 &b);
// A column with its rights when it has rights and the family's rows write its class.
void QelDesignInfoWriteColumn(TQelDesignInfoWriter &w, TdxTreeListColumn *column, TQelColumnFamily family);
// The bands, one column or the band under the point, as the hit kind asks, inside the open element.
void QelDesignInfoWriteHit(TQelDesignInfoWriter &w, TCustomdxTreeListControl &control, int columnIndex,
                           int hitKind, int x, int y, TQelColumnFamily family);

// The class attributes of the listed classes (TQelColumnDesignInfo::Attributes). The key and its
// length alone serve every class that writes nothing more.
void QelDesignInfoKeyOnly(TQelDesignInfoWriter &w, TdxTreeListColumn *column);
// Tree-list family: the text column with its hour columns, data field, date with multi-type, currency
// with calculated, pick, image with calculated image, spin, memo and bit columns.
void QelDesignInfoTreeText(TQelDesignInfoWriter &w, TdxTreeListColumn *column);
void QelDesignInfoTreeDataField(TQelDesignInfoWriter &w, TdxTreeListColumn *column);
void QelDesignInfoTreeDate(TQelDesignInfoWriter &w, TdxTreeListColumn *column);
void QelDesignInfoTreeCurrency(TQelDesignInfoWriter &w, TdxTreeListColumn *column);
void QelDesignInfoTreePick(TQelDesignInfoWriter &w, TdxTreeListColumn *column);
void QelDesignInfoTreeImage(TQelDesignInfoWriter &w, TdxTreeListColumn *column);
void QelDesignInfoTreeSpin(TQelDesignInfoWriter &w, TdxTreeListColumn *column);
void QelDesignInfoTreeMemo(TQelDesignInfoWriter &w, TdxTreeListColumn *column);
void QelDesignInfoTreeBit(TQelDesignInfoWriter &w, TdxTreeListColumn *column);
// Grid family: the text column with its hour column, data field, currency with calculated, and image
// with calculated image columns.
void QelDesignInfoGridText(TQelDesignInfoWriter &w, TdxTreeListColumn *column);
void QelDesignInfoGridDataField(TQelDesignInfoWriter &w, TdxTreeListColumn *column);
void QelDesignInfoGridCurrency(TQelDesignInfoWriter &w, TdxTreeListColumn *column);
void QelDesignInfoGridImage(TQelDesignInfoWriter &w, TdxTreeListColumn *column);
