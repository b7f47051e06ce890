#include "broker/testhooks/BrokerTestHooks.h"

#include "broker/BrokerComponent.h"
#include "broker/PasswordHash.h"
#include "broker/StoreKinds.h"
#include "broker/StoreTool.h"

namespace BrokerTestHooks
{

void FailNextRequest(const QString &code)
{
    bool ok = false;
    const int value = code.toInt(&ok);
    const int failure = ok ? value : storecodes::ConnectionLost;
    BrokerComponent::instance().failNextRequest(failure);
}

void SetBusyTimeout(int milliseconds)
{
    EmbeddedStore::setBusyTimeout(milliseconds);
}

void AllowWeakHashIterations(bool allow)
{
    SetStoreToolMinimumIterations(allow ? passwordhash::MinimumIterations
                                        : passwordhash::ToolMinimumIterations);
}

int StoreStatementCount()
{
    const auto *store = dynamic_cast<const EmbeddedStore *>(&BrokerComponent::instance().request());
    return store ? store->statementCount() : -1;
}

void ObserveCalls(std::function<void(const QString &call)> observer)
{
    BrokerComponent::instance().setCallObserver(std::move(observer));
}

} // namespace BrokerTestHooks
