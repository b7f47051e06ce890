/*
 * Checks that DeliverGuarded passes a true result through and, when the event's function throws,
 * returns false and hands one message to the callback: the exception's own text, or "Unknown
 * exception" for a thrown int.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/base/SysUtils.h"
#include "platform/window/Application.h"

namespace
{

TEST(Application, ExceptionsOfAnEventEndInTheHandler)
{
    QStringList shown;
    const auto show = [&](const QString &m) { shown.append(m); };

    EXPECT_TRUE(DeliverGuarded([] { return true; }, show));
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_FALSE(
        DeliverGuarded([]() -> bool { throw EConvertError("'x' is not a valid integer value"); }, show));
    EXPECT_FALSE(DeliverGuarded([]() -> bool { throw std::runtime_error("plain"); }, show));
    EXPECT_FALSE(DeliverGuarded([]() -> bool { throw 42; }, show));
    EXPECT_EQ(shown, QStringList({"'x' is not a valid integer value", "plain", "Unknown exception"}));
}

} // namespace
