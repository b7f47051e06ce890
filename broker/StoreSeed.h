// Base data of every new store (settings, data-field definitions) and the demo data for the four pages.
#pragma once

#include <QString>

class EmbeddedStore;

void SeedBaseData(EmbeddedStore &store);
// Organisation tree, repositories, XML messages, complex WBS, shared accounts and the demo administrator
// with the given log-on and password. Returns the administrator's resource id.
QString SeedDemoData(EmbeddedStore &store, const QString &adminLogon, const QString &adminPassword);
