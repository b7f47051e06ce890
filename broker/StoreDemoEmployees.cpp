/*
 * Fills a store with demo rows whose values all come from loop counters, so each run builds the
 * same data. The first seeder inserts the repositories, then walks organisation, group, department
 * and office down to the resources, each insert passing the id of its parent. It returns the names
 * and ids it made. The second seeder takes that result and turns it into XML messages, looking the
 * managers up in the store, so it has to run after the first and on the same store.
 */
#include "broker/StoreDemoEmployees.h"

#include "broker/EmbeddedStore.h"
#include "broker/StoreKinds.h"
#include "broker/include/ColumnNames.h"

using namespace storekinds;

namespace
{

const char *const OrganisationNames[] = {"Northwind Holdings", "Harbour Logistics", "Meridian Services"};
const char *const GroupNames[] = {"Operations", "Finance"};
const char *const DepartmentNames[] = {"Planning", "Delivery"};
const char *const OfficeNames[] = {"North Office", "South Office"};
// Both name lists are indexed modulo a literal 12: a shorter list would be read past its end, and
// entries after the twelfth would not be used.
const char *const GivenNames[] = {"Ann",   "Bob",  "Carla", "Dev",   "Elif",  "Femi",
                                  "Greta", "Hiro", "Ines",  "Jonas", "Kemal", "Lena"};
const char *const FamilyNames[] = {"Smith", "Okafor", "Novak",  "Tanaka", "Garcia", "Berg",
                                   "Khan",  "Rossi",  "Dubois", "Moreau", "Silva",  "Weber"};
// Equal to the number of given names, so an office goes through each given name once, under a
// single family name.
constexpr int ResourcesPerOffice = 12;
constexpr int RepositoryCount = 12;
constexpr int MessageCount = 70; // ten of each of the seven message types

} // namespace

TDemoEmployees SeedDemoEmployees(EmbeddedStore &store)
{
    TDemoEmployees demo;
    // Repositories: every fourth one is a local queue ("FLAG" 1), the others remote.
    for (int i = 1; i <= RepositoryCount; ++i) {
        const QString name = QStringLiteral("QELR%1").arg(i, 2, 10, QLatin1Char('0'));
        // Resources and messages refer to a repository by this name, so the name is kept and not
        // the id the insert returns.
        demo.Repositories << name;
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

    // Organisations, groups, departments, offices and their resources (3 x 2 x 2 x 2 x 12 = 288).
    int serial = 10000;
    for (const char *organisationName : OrganisationNames) {
        const QString org = store.insertElement(pmeORGANIZATION, {}, QString::fromLatin1(organisationName));
        for (const char *groupName : GroupNames) {
            const QString group = store.insertElement(pmeGROUP, org, QString::fromLatin1(groupName));
            for (const char *departmentName : DepartmentNames) {
                const QString dept =
                    store.insertElement(pmeDEPARTMENT, group, QString::fromLatin1(departmentName));
                for (const char *officeName : OfficeNames) {
                    const QString office =
                        store.insertElement(pmeOFFICE, dept, QString::fromLatin1(officeName));
                    // Only the first office made is kept: Operations, Planning, North Office of
                    // the first organisation.
                    if (demo.FirstOffice.isEmpty())
                        demo.FirstOffice = office;
                    for (int r = 0; r < ResourcesPerOffice; ++r) {
                        // Counts resources from 0 across all offices; the choices below derive
                        // from it. It is taken before serial moves on in the insert.
                        const int n = serial - 10000;
                        // The pairs repeat after 144 resources: 0 and 144 are both "Ann Smith",
                        // and only their codes, E10000 and E10144, tell them apart.
                        const QString name =
                            QStringLiteral("%1 %2").arg(QString::fromLatin1(GivenNames[n % 12]),
                                                        QString::fromLatin1(FamilyNames[(n / 12) % 12]));
                        // One or two repositories per resource, in the list form "a;b;".
                        QString list = demo.Repositories[n % RepositoryCount] + u';';
                        // Resource 1 gets "QELR02;QELR07;". The step of 5 is no multiple of the
                        // repository count, so the two entries differ.
                        if (n % 4 == 1)
                            list += demo.Repositories[(n + 5) % RepositoryCount] + u';';
                        // The rights overlap where both divisors meet: resources 0, 15, 30 and so
                        // on hold both, resource 1 neither.
                        demo.Resources << store.insertElement(
                            pmeRESOURCE, office, name,
                            {{"FS_CODE", QStringLiteral("E%1").arg(serial++)},
                             {"DESCRIPTION", list},
                             {clearance::FirstWordField,
                              QString::number(n % 5 == 0 ? clearance::AdministrationRight : 0)},
                             {clearance::SixthWordField,
                              QString::number(n % 3 == 0 ? clearance::ExtendedRight : 0)}});
                    }
                }
            }
        }
    }
    return demo;
}

// An empty demo still gives every message, with manager and repository left blank.
void SeedDemoXmlMessages(EmbeddedStore &store, const TDemoEmployees &demo)
{
    const char *const states[] = {"N", "E", "S"};
    for (int m = 1; m <= MessageCount; ++m) {
        // Message 1 has type 2, message 6 type 7 and message 7 type 1. Seven types against three
        // states share no factor, so 21 messages in a row show every pairing.
        const int type = 1 + m % 7;
        // The check for an empty list also keeps the modulo from dividing by zero; a null row
        // leaves the manager's name empty.
        const RowPtr manager =
            demo.Resources.isEmpty() ? RowPtr() : store.element(demo.Resources[m % demo.Resources.size()]);
        // The values are positional, so their order matters. qMax avoids a modulo by zero, and
        // value() answers an empty name when there are no repositories. The day stays within 1 to
        // 28: message 28 is dated 2024-03-01 10:28:00.
        store.addXmlMessage({QStringLiteral("MSG%1").arg(m, 6, 10, QLatin1Char('0')), QString::number(type),
                             // Every fifth message has no name of its own: the page shows its type.
                             m % 5 == 0 ? QString() : QStringLiteral("Message %1").arg(m),
                             QStringLiteral("ACC-%1").arg(7000 + m), QString::fromLatin1(states[m % 3]),
                             manager ? manager->value(QString(columnnames::ElementName)) : QString(),
                             QStringLiteral("+1 555 02%1").arg(m, 2, 10, QLatin1Char('0')),
                             demo.Repositories.value(m % qMax(1, int(demo.Repositories.size()))),
                             QStringLiteral("N"), QStringLiteral("0"),
                             QStringLiteral("Complex WBS %1").arg(m, 3, 10, QLatin1Char('0')),
                             QStringLiteral("2024-03-%1 10:%2:00")
                                 .arg(m % 28 + 1, 2, 10, QLatin1Char('0'))
                                 .arg(m % 60, 2, 10, QLatin1Char('0'))});
    }
}
