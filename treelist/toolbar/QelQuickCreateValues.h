// What the quick-edit window (TQelQuickEdit) hands over to the tree list for the node it creates.
// The window sets InProgress for the whole creation and clears it however the creation ends; the
// planned date and the duration are filled before the insert.
#pragma once

struct TQelQuickCreateValues {
    bool InProgress = false;
    double PlannedDate = 0; // TDateTime
    int DurationMinutes = 0;
};
