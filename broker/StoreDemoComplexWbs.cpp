#include "broker/StoreDemoComplexWbs.h"

#include <QDate>

#include "broker/EmbeddedStore.h"
#include "broker/StoreKinds.h"
#include "broker/include/ColumnNames.h"

using namespace storekinds;

namespace
{

constexpr int StateCount = 9; // the synchronisation states, 0 "Synchronizable" to 8
const char *const CurrencyIds[] = {"1001", "1002", "1003", "1004"};

QString timestamp(const QDate &day, const char *time)
{
    return day.toString(QStringLiteral("yyyy-MM-dd")) + u' ' + QLatin1String(time) +
           QStringLiteral(".000000");
}

} // namespace

TDemoComplexWbs SeedDemoComplexWbs(EmbeddedStore &store, const QStringList &managers,
                                   const QStringList &repositories)
{
    TDemoComplexWbs out;
    // Eight categories at the root, each with an archive category below; the fifth complex WBS of each
    // goes into the archive.
    const QDate start(2024, 1, 8);
    int n = 0;
    for (int f = 1; f <= 8; ++f) {
        const QString folder = store.insertElement(pmeFOLDER, {}, QStringLiteral("Category %1").arg(f));
        const QString archive =
            store.insertElement(pmeFOLDER, folder, QStringLiteral("Category %1 archive").arg(f));
        out.Categories << folder << archive;
        for (int p = 1; p <= 5; ++p, ++n) {
            const QDate s = start.addDays(n * 7);
            const int state = n % StateCount;
            QList<std::pair<QString, QString>> values{
                {"FS_STATE", QString::number(state)},
                {"START_DT", timestamp(s, "08:00:00")},
                {"FINISH_DT", timestamp(s.addDays(120 + 10 * p), "17:00:00")},
                {"CURRENCY_ID", QString::fromLatin1(CurrencyIds[n % 4])}};
            if (!repositories.isEmpty())
                values.append({"TARGET_REPOSITORY", repositories[n % repositories.size()]});
            if (!managers.isEmpty()) {
                const QString manager = managers[n % managers.size()];
                const RowPtr row = store.element(manager);
                values.append({"MANAGER_ID", manager});
                values.append({"FULL_NAME", row ? row->value(QString(columnnames::ElementName)) : QString()});
            }
            // Past the first two states the financial system has given the complex WBS its project id;
            // in the second state some still wait for it.
            if (state > 1 || (state == 1 && n % 2 == 0))
                values.append({"REFERENCE_NUMBER", QStringLiteral("PRJ-%1").arg(1000 + n)});
            out.Projects << store.insertElement(
                pmePROJECT, p == 5 ? archive : folder,
                QStringLiteral("Complex WBS %1").arg(n + 1, 3, 10, QLatin1Char('0')), values);
        }
    }
    // An empty category, to drop new complex WBS into.
    out.Categories << store.insertElement(pmeFOLDER, {}, QStringLiteral("New projects"));

    // Twenty shared accounts with three to six work items each; the first ten are assigned, the first
    // three of them to two complex WBS.
    for (int a = 1; a <= 20; ++a) {
        const QString account = store.insertElement(
            pmeSHAREDACCOUNT, {}, QStringLiteral("Shared account %1").arg(a),
            {{"FS_CODE", QStringLiteral("SA%1").arg(a + 500)},
             {"FS_LABOR_CODE", QStringLiteral("L%1").arg(a % 4)},
             {"TOOLTIP_DESCR", a % 3 == 0 ? QStringLiteral("Synchronised %1").arg(a) : QString()},
             {"START_DT", timestamp(QDate(2024, 1, 1), "00:00:00")},
             {"FINISH_DT", timestamp(QDate(2025, 12, 31), "00:00:00")},
             {"CURRENCY_ID", QString::fromLatin1(CurrencyIds[a % 4])},
             {"FS_STATE", QString::number(a % 2)}});
        out.Accounts << account;
        for (int w = 1; w <= 3 + a % 4; ++w)
            store.insertElement(pmeWORKITEM, account, QStringLiteral("Work item %1.%2").arg(a).arg(w),
                                {{"FS_CODE", QStringLiteral("WI%1-%2").arg(a + 500).arg(w)},
                                 {"FS_LABOR_CODE", QStringLiteral("L%1").arg(w % 4)},
                                 {"CURRENCY_ID", QString::fromLatin1(CurrencyIds[a % 4])}});
        if (a <= 10 && a - 1 < out.Projects.size())
            store.addAssignment(out.Projects[a - 1], account);
        if (a <= 3 && a + 19 < out.Projects.size())
            store.addAssignment(out.Projects[a + 19], account);
    }
    return out;
}
