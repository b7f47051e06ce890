// Where a view's calculated-column definitions are kept, reading them for a load, and running the
// "Custom Columns" dialog on them: the same for every control that has calculated columns.
#pragma once

#include <QString>
#include <vector>

#include "columns/calculated/CalculatedColumnsForm.h"

// "<settings>/<settings folder>/CalCol_<layout name>"; empty at design time, without a settings
// folder, or for a layout name that could leave the settings folder.
QString CalculatedColumnsFileName(bool designTime, const QString &layoutFileName);
// The definitions of an existing file into defs; none for a missing file. False, with the reason
// in *error and no definitions, for a file that cannot be read.
bool ReadCalculatedColumnsFile(const QString &fileName, std::vector<TCalculatedColumnDef> &defs,
                               QString *error = nullptr);
// The kind a stored type names: 0 number, 1 image, -1 not a number.
int CalculatedColumnKind(const QString &type);
// Loads the file into the dialog and shows it; true when the user accepted it. A file that cannot
// be loaded is reported and the dialog not shown.
bool RunCalculatedColumnsDialog(TCalculatedColumnsFrm &dialog, const QString &fileName);
