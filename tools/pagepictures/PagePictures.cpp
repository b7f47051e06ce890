// Draws one picture per page of the page host over a fresh demo store: the employee tree with an
// organisation open, the address book, the XML messages and the complex-WBS page as it stands.
// Usage: sorvath-page-pictures <output folder>
#include "app/ComplexWBSTree.h"
#include "app/GlobalFunctions.h"
#include "app/dmMains.h"
#include "app/pages/EmployeeFilterFrm.h"
#include "app/pages/EmployeeFilteringTree.h"
#include "app/tabControlMainForm.h"
#include "broker/BrokerDataFolder.h"
#include "broker/EmbeddedStore.h"
#include "broker/StoreKinds.h"
#include "broker/StoreSeed.h"
#include "broker/include/CoQelBroker.h"
#include "broker/testhooks/BrokerTestHooks.h"
#include "platform/controls/ToolBar.h"
#include "platform/treelistbase/TdxTreeListNode.h"
#include "treelist/QelTreeList.h"
#include "ui/panels/QelPageControls.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cstdio>

namespace
{

// Seeds a store in a temporary folder, logs on to it through the broker, loads the lookup lists
// and the data module, then shows the page host and saves a grab of each page as a PNG. The order
// matters: the seeding is committed before the log-on, and the log-on comes before anything that
// reads data. The exit code is 2 for wrong arguments, 1 for a failed log-on or a picture that
// could not be written, and 0 otherwise.
bool logOn()
{
    Variant broker = CoQelBroker::Create();
    Variant protocol("http"), host("demo"), port(80), path("webapp/VARKONQVN71/"), app("qvn");
    broker.call("setHttpConnection", {ByRef(protocol), ByRef(host), ByRef(port), ByRef(path), ByRef(app)});
    broker.put("brokerType", storekinds::pebLOGIN);
    Variant version("481");
    // The user name and password have to match the ones main() passes to SeedDemoData(), or the
    // log-on is refused.
    broker.call("update", {"", "USER_NAME", "admin", storekinds::pebLOGIN});
    broker.call("update", {"", "PASSWORD", "Pictur3Secret", storekinds::pebLOGIN});
    broker.call("update", {"", "VERSION", ByRef(version), storekinds::pebLOGIN});
    return broker.call("submit", {ByRef(broker)}).toBool();
}

// Handling one event can post others, such as a layout followed by a repaint, so the queue is run
// several times. Five rounds are a fixed limit and no proof that the queue is empty.
void settle()
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Counted after QApplication has taken its own options out of argc and argv, so Qt's switches
    // do not upset the check.
    if (argc != 2) {
        std::fprintf(stderr, "usage: sorvath-page-pictures <output folder>\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    QTemporaryDir data;
    // Declared after the temporary folder and therefore destroyed before it: the scope ends while
    // the folder still exists.
    const TBrokerDataFolderScope dataFolder(data.path());
    BrokerTestHooks::AllowWeakHashIterations(true);
    {
        // The block lets go of this handle once the seeding is committed, before logOn() turns to
        // the same "demo" server.
        auto store = EmbeddedStore::create(StorePathForServer(QStringLiteral("demo")), 1000);
        store->begin();
        SeedBaseData(*store);
        SeedDemoData(*store, QStringLiteral("admin"), QStringLiteral("Pictur3Secret"));
        store->commitTransaction();
    }
    if (!logOn()) {
        std::fprintf(stderr, "the log-on to the demo store failed\n");
        return 1;
    }
    // The lookup lists (currencies and the like), as the sign-in reads them.
    LoadDataFieldDefinitions();
    CreateDataModule();
    int failures = 0;
    {
        // The host has a block of its own so that its pages are gone before the data module is
        // freed and the broker component reset.
        TtabControlMain host;
        host.resize(1000, 620);
        host.show();
        const struct {
            TtabControlMain::TPage page;
            const char *file;
        } pages[] = {{TtabControlMain::EmployeesFiltering, "page-employee-filtering.png"},
                     {TtabControlMain::CorvexAddressBook, "page-address-book.png"},
                     {TtabControlMain::XMLMessageHandler, "page-xml-messages.png"},
                     {TtabControlMain::ComplexWBS, "page-complex-wbs.png"}};
        for (const auto &p : pages) {
            host.SetActivePage(p.page);
            host.tabControlChange();
            if (p.page == TtabControlMain::EmployeesFiltering)
                if (auto *frame = dynamic_cast<TEmployeeFilterFrm *>(host.EmployeeFilterFrm)) {
                    TQelTreeList *tree = frame->EmployeeFilteringTree->EmployeeFilterTree;
                    // The refresh comes before TopNode() is read, so the walk starts from the
                    // nodes it leaves in the tree.
                    frame->EmployeeFilteringTree->btnRefresh->click();
                    // An organisation open down to its first office's resources.
                    TdxTreeListNode *node = tree->TopNode() ? tree->TopNode()->Items(0) : nullptr;
                    // Starts at the top node's first child and opens it and up to three levels
                    // below, following the first child each time. Children are counted after
                    // ExpandNode(), as opening a node may be what loads them; a node without
                    // children ends the walk early.
                    for (int depth = 0; node && depth < 4; ++depth) {
                        tree->ExpandNode(node);
                        node = node->Count() > 0 ? node->Items(0) : nullptr;
                    }
                }
            if (p.page == TtabControlMain::ComplexWBS)
                if (auto *frame = dynamic_cast<TComplexWbsDragFrame *>(host.ComplexWbsDragFrame)) {
                    // The first category open with its complex WBS and archive.
                    TQelTreeList *tree = frame->ComplexWBSTree->ComplexWbsTree;
                    if (TdxTreeListNode *first = tree->TopNode())
                        tree->ExpandNode(first);
                }
            // The page has to be laid out and filled before it is grabbed.
            settle();
            const QString file = out.filePath(QString::fromLatin1(p.file));
            // A picture that cannot be saved is counted and the remaining pages are still drawn.
            // The output folder is not created here, so a missing one makes each save fail.
            if (!host.grab().save(file)) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
                ++failures;
            }
        }
    }
    FreeDataModule();
    CoQelBroker::ResetComponent();
    return failures == 0 ? 0 : 1;
}
