// Column classes registered by name, so that forms and stored layouts can create a column from the
// class name they hold. Names match without regard to case; the first registration of a name wins.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class TCustomdxTreeList;
class TdxTreeListColumn;

using TdxColumnFactory = std::function<TdxTreeListColumn *(TCustomdxTreeList *owner)>;

// False when the name was registered before (the earlier factory stays).
bool RegisterColumnClass(const QString &className, TdxColumnFactory factory);
bool IsColumnClassRegistered(const QString &className);
// The registered names in registration order.
QStringList RegisteredColumnClasses();
// A new column of the named class owned by the tree list; nullptr for an unknown name.
TdxTreeListColumn *CreateColumnOfClass(const QString &className, TCustomdxTreeList *owner);
