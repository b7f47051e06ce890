// Makes the typed column classes of both families known by name before the first test runs, for the
// tests that create columns by class name; once per program, however many files include it.
#pragma once

#include "columns/dbgrid/QelGrComs.h"
#include "columns/typed/QelColumns.h"

namespace testsupport
{
inline const bool ColumnClassesRegistered = [] {
    RegisterQelColumnClasses();
    RegisterQelGridColumnClasses();
    return true;
}();
} // namespace testsupport
