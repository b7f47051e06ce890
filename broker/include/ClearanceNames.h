// The clearance bits of the rights words and the names the words are stored and answered under.
#pragma once

#include <QLatin1String>

namespace clearance
{
// Rights bits
constexpr int AdministrationRight = 0x1000; // first word: may administer the financial system
constexpr int ExtendedRight = 0x200000;     // sixth word: complex WBS

// Every clearance field of a resource starts so.
constexpr QLatin1String FieldPrefix("CLEARANCE_LEVEL");
// The resource fields that hold the first and the sixth word.
constexpr QLatin1String FirstWordField("CLEARANCE_LEVEL_1");
constexpr QLatin1String SixthWordField("CLEARANCE_LEVEL_6");
// The log-on broker's values of the logged-on user's first and sixth word.
constexpr QLatin1String FirstWordValue("CLEARANCE_LEVEL");
constexpr QLatin1String SixthWordValue("CLEARANCE_LEVEL6");
} // namespace clearance
