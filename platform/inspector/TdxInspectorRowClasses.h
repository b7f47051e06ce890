// Inspector row classes registered by name, so that forms and stored layouts can create a row from
// the class name they hold. Names match without regard to case; each class is added once.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class TdxInspectorRow;

using TdxInspectorRowFactory = std::function<std::unique_ptr<TdxInspectorRow>()>;

// False when the name was registered before (the earlier factory stays).
bool RegisterInspectorRowClass(const QString &className, TdxInspectorRowFactory factory);
bool IsInspectorRowClassRegistered(const QString &className);
// The registered names in registration order.
QStringList RegisteredInspectorRowClasses();
// A new row of the named class; nullptr for an unknown name.
std::unique_ptr<TdxInspectorRow> CreateInspectorRowOfClass(const QString &className);
