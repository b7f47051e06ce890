// The system's short warning sound. Tests count the beeps through SetBeepHandler.
#pragma once

#include <functional>

void MessageBeep();
// Replaces what MessageBeep does; an empty handler restores the system sound.
void SetBeepHandler(std::function<void()> handler);
