// The check-in controller's rules for the keyed date picker, registered with those of the control
// layer below.
#pragma once

// Registers the rules of this layer and of the control layer (once).
void RegisterColumnCheckInRules();
