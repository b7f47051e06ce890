// Constants and shared helpers of the server's data model.
#pragma once

#include "core/QelEnums.h"
#include "core/QelNumberTexts.h"
