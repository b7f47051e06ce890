#include "StoreSeed.h"

#include <QDateTime>

#include "EmbeddedStore.h"
#include "StoreDemoEmployees.h"
#include "StoreKinds.h"

using namespace storekinds;

void SeedBaseData(EmbeddedStore &store)
{
    store.setSetting(QStringLiteral("REPOSITORY_TYPE"), QStringLiteral("2"),
                     QStringLiteral("Complex repository"));
    store.setSetting(QStringLiteral("PASSWORD_MASK"), QStringLiteral("AAAAAAAA"), QStringLiteral("AAAAAAAA"));
    // Data-field definitions: a type row, then its value rows.
    store.addDataField(1, QString::number(pdfCURRENCY), QString(), QStringLiteral("Currency"), QString());
    const char *const currencies[][2] = {
        {"USD", "US Dollar"},       {"EUR", "Euro"}, {"GBP", "Pound Sterling"},
        {"CAD", "Canadian Dollar"}, {"JPY", "Yen"},  {"CHF", "Swiss Franc"}};
    int id = 1001;
    for (const auto &c : currencies)
        store.addDataField(2, QString(), QString::number(id++), QString::fromLatin1(c[1]),
                           QString::fromLatin1(c[0]));
    store.addDataField(1, QStringLiteral("31"), QString(), QStringLiteral("Assignment Status"), QString());
    const char *const statuses[] = {"Open", "Closed", "On hold"};
    for (const char *s : statuses)
        store.addDataField(2, QString(), QString::number(id++), QString::fromLatin1(s),
                           QString::fromLatin1(s));
}

QString SeedDemoData(EmbeddedStore &store, const QString &adminLogon, const QString &adminPassword)
{
    // Repositories and the organisation tree; the first resources manage the complex WBS.
    const TDemoEmployees employees = SeedDemoEmployees(store);
    const QStringList &repositories = employees.Repositories;
    const QString firstOffice = employees.FirstOffice;
    const QStringList managers = employees.Resources.mid(0, 10);

    const QString admin =
        store.addUser(adminLogon, QStringLiteral("Demo Administrator"), firstOffice, AdministrationRight,
                      ExtendedRight, adminPassword, QDateTime::currentDateTimeUtc().addDays(90));

    // Complex WBS: 8 folders (two nested) with 5 projects each.
    QStringList projects;
    const QDate start(2024, 1, 8);
    for (int f = 1; f <= 8; ++f) {
        const QString folder = store.insertElement(pmeFOLDER, {}, QStringLiteral("Category %1").arg(f));
        const QString sub =
            store.insertElement(pmeFOLDER, folder, QStringLiteral("Category %1 archive").arg(f));
        for (int p = 1; p <= 5; ++p) {
            const int n = (f - 1) * 5 + p;
            const QDate s = start.addDays(n * 7);
            const QString mgr = managers[n % managers.size()];
            const RowPtr mgrRow = store.element(mgr);
            projects << store.insertElement(
                pmePROJECT, p == 5 ? sub : folder,
                QStringLiteral("Complex WBS %1").arg(n, 3, 10, QLatin1Char('0')),
                {{"FS_STATE", QString::number(n % 7)},
                 {"START_DT", s.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 08:00:00.000000")},
                 {"FINISH_DT",
                  s.addDays(180).toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 17:00:00.000000")},
                 {"CURRENCY_ID", "1001"},
                 {"TARGET_REPOSITORY", repositories[n % repositories.size()]},
                 {"MANAGER_ID", mgr},
                 {"FULL_NAME", mgrRow ? mgrRow->value(QStringLiteral("ELEMENT_NAME")) : QString()},
                 {"REFERENCE_NUMBER", n % 3 == 0 ? QString() : QStringLiteral("PRJ-%1").arg(n + 1000)}});
        }
    }

    // Shared accounts with work items, some assigned to complex WBS.
    for (int a = 1; a <= 20; ++a) {
        const QString account =
            store.insertElement(pmeSHAREDACCOUNT, {}, QStringLiteral("Shared account %1").arg(a),
                                {{"FS_CODE", QStringLiteral("SA%1").arg(a + 500)},
                                 {"FS_LABOR_CODE", QStringLiteral("L%1").arg(a % 4)},
                                 {"TOOLTIP_DESCR", QString()},
                                 {"START_DT", "2024-01-01 00:00:00.000000"},
                                 {"FINISH_DT", "2025-12-31 00:00:00.000000"},
                                 {"CURRENCY_ID", "1001"},
                                 {"FS_STATE", "0"}});
        for (int w = 1; w <= 5; ++w)
            store.insertElement(pmeWORKITEM, account, QStringLiteral("Work item %1.%2").arg(a).arg(w),
                                {{"FS_CODE", QStringLiteral("WI%1-%2").arg(a + 500).arg(w)},
                                 {"FS_LABOR_CODE", QStringLiteral("L%1").arg(w % 4)},
                                 {"CURRENCY_ID", "1001"}});
        if (a <= 10)
            store.addAssignment(projects[a - 1], account);
    }

    SeedDemoXmlMessages(store, employees);
    return admin;
}
