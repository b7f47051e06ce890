// Constants and shared helpers of the server's data model.
#pragma once

#include "QelEnums.h"
#include "QelNumberTexts.h"
