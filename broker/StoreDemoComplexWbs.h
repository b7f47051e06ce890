// Demo data of the complex-WBS page and its shared-account dialog: nested categories, complex WBS in
// every synchronisation state with managers, repositories and currencies, and shared accounts with
// work items, some of them assigned to complex WBS.
#pragma once

#include <QStringList>

class EmbeddedStore;

struct TDemoComplexWbs {
    QStringList Categories; // ids, in creation order
    QStringList Projects;   // ids, in creation order
    QStringList Accounts;   // ids, in creation order
};

// managers: resource ids the complex WBS are managed by; repositories: repository names they target.
TDemoComplexWbs SeedDemoComplexWbs(EmbeddedStore &store, const QStringList &managers,
                                   const QStringList &repositories);
