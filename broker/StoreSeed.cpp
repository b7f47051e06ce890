/*
 * Writes the first rows of a store through EmbeddedStore's own calls. SeedBaseData adds the
 * settings and data fields. SeedDemoData adds the demo content, in which the complex WBS and the
 * XML messages build on what the employee seeding returned, so that step has to run first. Neither
 * opens a transaction here; the init command wraps both in one.
 */
#include "broker/StoreSeed.h"

#include <QDateTime>

#include "broker/EmbeddedStore.h"
#include "broker/StoreDemoComplexWbs.h"
#include "broker/StoreDemoEmployees.h"
#include "broker/StoreKinds.h"

using namespace storekinds;

void SeedBaseData(EmbeddedStore &store)
{
    store.setSetting(QStringLiteral("REPOSITORY_TYPE"), QStringLiteral("2"),
                     QStringLiteral("Complex repository"));
    // The mask is read from the description, so value and description carry the same text.
    store.setSetting(QStringLiteral("PASSWORD_MASK"), QStringLiteral("AAAAAAAA"), QStringLiteral("AAAAAAAA"));
    // Data-field definitions: a type row, then its value rows.
    store.addDataField(1, QString::number(pdfCURRENCY), QString(), QStringLiteral("Currency"), QString());
    const char *const currencies[][2] = {
        {"USD", "US Dollar"},       {"EUR", "Euro"}, {"GBP", "Pound Sterling"},
        {"CAD", "Canadian Dollar"}, {"JPY", "Yen"},  {"CHF", "Swiss Franc"}};
    // One counter runs through both lists: the six currencies take 1001 to 1006 and the three
    // statuses 1007 to 1009. A currency inserted in the middle shifts the ids after it.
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
    // At most the first ten; a shorter list gives as many as there are.
    const QStringList managers = employees.Resources.mid(0, 10);

    const QString admin =
        store.addUser(adminLogon, QStringLiteral("Demo Administrator"), firstOffice, AdministrationRight,
                      ExtendedRight, adminPassword, QDateTime::currentDateTimeUtc().addDays(90));

    SeedDemoComplexWbs(store, managers, repositories);

    SeedDemoXmlMessages(store, employees);
    return admin;
}
