// The stores of a test program are served by owners in threads of the program, which end soon after their
// last client left, so that a test may open the file itself once its broker was reset.
#include "broker/testhooks/HostedStoreOwners.h"

namespace
{
const HostedStoreOwners hostedOwners(50);
} // namespace
