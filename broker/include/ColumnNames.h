// The server's names of the element columns that every layer reads by name.
#pragma once

#include <QLatin1String>

namespace columnnames
{
// The element's id.
constexpr QLatin1String ElementId("ELEMENT_ID");
// The element's name.
constexpr QLatin1String ElementName("ELEMENT_NAME");
// The element's type (its kind of element).
constexpr QLatin1String TypeId("TYPE_ID");
} // namespace columnnames
