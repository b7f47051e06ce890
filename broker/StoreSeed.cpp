#include "StoreSeed.h"

#include <QDateTime>

#include "EmbeddedStore.h"
#include "StoreDemoComplexWbs.h"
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
    // Repositories.
    QStringList repositories;
    for (int i = 1; i <= 12; ++i) {
        const QString name = QStringLiteral("QELR%1").arg(i, 2, 10, QLatin1Char('0'));
        repositories << name;
        store.insertElement(pmeQUEUE, {}, name,
                            {{"HOST_NAME", QStringLiteral("FIN.QUEUE.%1").arg(i)},
                             {"DESCRIPTION", QStringLiteral("Financial queue %1").arg(i)},
                             {"ADMIN_NAME", QStringLiteral("Queue admin %1").arg(i)},
                             {"ADMIN_PHONE", QStringLiteral("+1 555 01%1").arg(i, 2, 10, QLatin1Char('0'))},
                             {"ADMIN_E_MAIL", QStringLiteral("queue%1@example.org").arg(i)},
                             {"FLAG", i % 4 == 0 ? "1" : "0"},
                             {"WEB_SERVER_PATH", QStringLiteral("/fin/queue%1").arg(i)},
                             {"USER_NOTES", QStringLiteral("Demo repository %1").arg(i)},
                             {"PORT", "8080"}});
    }

    // Organisation tree: 2 organisations x 2 groups x 2 departments x 2 offices x 8 resources.
    QString firstOffice;
    QStringList managers;
    int serial = 10000;
    for (int o = 1; o <= 2; ++o) {
        const QString org =
            store.insertElement(pmeORGANIZATION, {}, QStringLiteral("Organization %1").arg(o));
        for (int g = 1; g <= 2; ++g) {
            const QString group =
                store.insertElement(pmeGROUP, org, QStringLiteral("Group %1.%2").arg(o).arg(g));
            for (int d = 1; d <= 2; ++d) {
                const QString dept = store.insertElement(
                    pmeDEPARTMENT, group, QStringLiteral("Department %1.%2.%3").arg(o).arg(g).arg(d));
                for (int f = 1; f <= 2; ++f) {
                    const QString office = store.insertElement(
                        pmeOFFICE, dept, QStringLiteral("Office %1.%2.%3.%4").arg(o).arg(g).arg(d).arg(f));
                    if (firstOffice.isEmpty())
                        firstOffice = office;
                    for (int r = 1; r <= 8; ++r) {
                        const int n = serial - 10000;
                        const QString res = store.insertElement(
                            pmeRESOURCE, office,
                            QStringLiteral("Employee %1").arg(n + 1, 3, 10, QLatin1Char('0')),
                            {{"FS_CODE", QStringLiteral("E%1").arg(serial++)},
                             {"DESCRIPTION", repositories[n % repositories.size()] + u';'},
                             {"CLEARANCE_LEVEL_1", n % 5 == 0 ? "4096" : "0"},
                             {"CLEARANCE_LEVEL_6", n % 3 == 0 ? "2097152" : "0"}});
                        if (managers.size() < 10)
                            managers << res;
                    }
                }
            }
        }
    }

    const QString admin =
        store.addUser(adminLogon, QStringLiteral("Demo Administrator"), firstOffice, AdministrationRight,
                      ExtendedRight, adminPassword, QDateTime::currentDateTimeUtc().addDays(90));

    SeedDemoComplexWbs(store, managers, repositories);

    // XML messages waiting for the financial system.
    const char *const states[] = {"N", "E", "S"};
    for (int m = 1; m <= 40; ++m) {
        const int type = 1 + m % 7;
        store.addXmlMessage({QStringLiteral("MSG%1").arg(m, 6, 10, QLatin1Char('0')), QString::number(type),
                             m % 5 == 0 ? QString() : QStringLiteral("Message %1").arg(m),
                             QStringLiteral("ACC-%1").arg(7000 + m), QString::fromLatin1(states[m % 3]),
                             QStringLiteral("Employee %1").arg(m % 20 + 1, 3, 10, QLatin1Char('0')),
                             QStringLiteral("+1 555 02%1").arg(m, 2, 10, QLatin1Char('0')),
                             repositories[m % repositories.size()], QStringLiteral("N"), QStringLiteral("0"),
                             QStringLiteral("Complex WBS %1").arg(m, 3, 10, QLatin1Char('0')),
                             QStringLiteral("2024-03-%1 10:%2:00")
                                 .arg(m % 28 + 1, 2, 10, QLatin1Char('0'))
                                 .arg(m % 60, 2, 10, QLatin1Char('0'))});
    }
    return admin;
}
