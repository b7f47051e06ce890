// Return in a combo box's open list picks its item and then reaches the box as a Return of its own, so
// that an editor ended by Return in the closed box ends by one Return in its list as well.
#pragma once

class QComboBox;

// Watches combo's list; owned by combo.
void PassListReturnToBox(QComboBox *combo);
