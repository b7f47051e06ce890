/*
 * Each constructor installs a fake and keeps the implementation it displaced; the destructor puts
 * that one back, so nested scopes must end in reverse order.
 */
#include "tests/support/FakeWindowSystem.h"

namespace testsupport
{

ScopedFakeWindowSystem::ScopedFakeWindowSystem()
{
    auto fake = std::make_unique<FakeWindowSystem>();
    // Taken before the move, which leaves the unique_ptr null.
    m_fake = fake.get();
    m_previous = SetWindowSystem(std::move(fake));
}

ScopedFakeWindowSystem::~ScopedFakeWindowSystem()
{
    SetWindowSystem(std::move(m_previous));
}

ScopedFakeShellFolders::ScopedFakeShellFolders(QString appData, QString module)
{
    auto fake = std::make_unique<FakeShellFolders>();
    fake->appData = std::move(appData);
    fake->module = std::move(module);
    m_previous = SetShellFolders(std::move(fake));
}

ScopedFakeShellFolders::~ScopedFakeShellFolders()
{
    SetShellFolders(std::move(m_previous));
}

} // namespace testsupport
