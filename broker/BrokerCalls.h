// The broker's late-bound calls, by the names of the rows of its dispatch table (`BrokerMembers`,
// broker/CoQelBroker.cpp), for the tests that call each of them.
#pragma once

#include <QStringList>

QStringList BrokerCallNames();
