// Demo data of the employee-filtering, address-book and XML-message pages: repositories of both queue
// types, the organisation tree down to a few hundred resources with serial numbers, and XML messages of
// every message type.
#pragma once

#include <QString>
#include <QStringList>

class EmbeddedStore;

struct TDemoEmployees {
    QStringList Repositories; // names, in creation order
    QStringList Resources;    // ids, in creation order
    QString FirstOffice;      // where the demo administrator is placed
};

TDemoEmployees SeedDemoEmployees(EmbeddedStore &store);
void SeedDemoXmlMessages(EmbeddedStore &store, const TDemoEmployees &employees);
