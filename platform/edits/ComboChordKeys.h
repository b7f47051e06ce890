// A key chord in a combo box: the combo picks no item by the chord's letter and types nothing.
#pragma once

class QComboBox;

// From now on a chord (Ctrl, Alt or Meta held) in combo neither picks the item its letter starts nor
// types its text: Ctrl+A selects the text of an editable combo and does nothing in a drop-down list;
// another chord goes on to the combo's parent.
void KeepChordsFromPicking(QComboBox *combo);
