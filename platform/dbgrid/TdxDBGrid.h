// The published data-aware grid. Its exact class name keeps the platform's focus change.
#pragma once

#include "platform/dbgrid/TCustomdxDBGrid.h"

class TdxDBGrid : public TCustomdxDBGrid
{
    Q_OBJECT
public:
    using TCustomdxDBGrid::TCustomdxDBGrid;
};
