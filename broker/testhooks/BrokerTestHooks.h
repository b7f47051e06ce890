// Test-only controls of the broker component; linked by the tests and benchmarks, never by the program.
#pragma once

#include <QString>
#include <functional>

#include "broker/StoreKinds.h"

namespace BrokerTestHooks
{

// The next request to the store fails with this code (the store out of reach by default).
void FailNextRequest(const QString &code = QString::number(storecodes::ConnectionLost));
// How long a write waits for another process's commit before it answers busy.
void SetBusyTimeout(int milliseconds);
// Lets the store tool create stores with cheap password hashes (for fast tests).
void AllowWeakHashIterations(bool allow);

// The statements the open store keeps prepared (opens the store when it is not open).
int StoreStatementCount();

// Every member called on a broker object from now on, by name (with the key of update and the value put
// into a property); an empty observer ends it.
void ObserveCalls(std::function<void(const QString &call)> observer);

} // namespace BrokerTestHooks
