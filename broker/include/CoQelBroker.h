// The broker component replacement: CoQelBroker::Create() makes a broker object, driven by late-bound calls
// on a Variant; the same object offers the early-bound IQelBroker road.
#pragma once

#include <memory>

#include "broker/include/ServerRow.h"
#include "platform/base/Variant.h"

// Early-bound row set of IQelBroker. Every call returns 0 for success or a server message code.
class IQelRowSet
{
public:
    virtual ~IQelRowSet() = default;
    virtual int Next(bool &moved) = 0;
    virtual int IntColumn(const QString &key, int &value) = 0;
    virtual int VariantColumn(const QString &key, Variant &value) = 0;
};

// Early-bound interface of a broker object (the data-field definitions road).
class IQelBroker
{
public:
    virtual ~IQelBroker() = default;
    virtual int SetBrokerType(int kind) = 0;
    virtual int GetRowSet(std::shared_ptr<IQelRowSet> &rows) = 0;
    virtual int EndRequest() = 0;
};

class CoQelBroker
{
public:
    // A new broker object in a Variant; reach IQelBroker with Create().as<IQelBroker>().
    static Variant Create();

    // Drops connection, session and pending changes of the component.
    static void ResetComponent();
};
