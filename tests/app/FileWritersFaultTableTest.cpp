// Every writer of a file of the program under a full small disk, a file-size limit, a read-only file, a
// read-only folder and the file a link, each in a child process: the call fails with a message naming
// the cause, the earlier file and its neighbours stay byte for byte, and what the session shows is what
// a reload reads. The writers run through their real classes: the profile editor, a tree list's layout
// save, the design information, the layout package's export and import, the tar reader, the CSV and
// PDF exports.
#include <QAction>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QRandomGenerator>
#include <gtest/gtest.h>

#include "app/ProEdit2.h"
#include "app/startup/ProfileFiles.h"
#include "columns/typed/QelColumns.h"
#include "core/archive/QelTar.h"
#include "core/designinfo/QelDesignInfo.h"
#include "platform/base/SysUtils.h"
#include "platform/treelistbase/TdxTreeList.h"
#include "platform/window/DialogScript.h"
#include "tests/app/AppFixture.h"
#include "tests/support/WriteFaults.h"
#include "treelist/QelTreeList.h"
#include "ui/buttons/QelButtons.h"
#include "ui/controls/QelEdits.h"
#include "ui/printing/QelComponentPrinter.h"

namespace
{

using testsupport::TWriteFault;

// Creates the folder as needed and replaces the file. A failed open or a short write throws, so
// that a case does not go on with half of its earlier files in place.
void put(const QString &file, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(data) != data.size())
        throw std::runtime_error("cannot arrange " + file.toStdString());
}

// Text that compresses little: a package stays larger than the room the faults leave.
QByteArray noise(int bytes, quint32 seed)
{
    // The same seed gives the same bytes, so a run can be repeated, while different seeds give
    // files that differ.
    QRandomGenerator random(seed);
    QByteArray out;
    // Whole lines are added until the size is reached, so the result can be a little longer than
    // asked: a 64-bit number has at most 13 digits in base 36, which with the line end makes 15
    // bytes, so 5000 asked gives 5000 to 5014.
    while (out.size() < bytes)
        out += QByteArray::number(random.generate64(), 36) + "\r\n";
    return out;
}

// Problems when no message shown names the fault's cause.
QString causeShown(const QStringList &messages, TWriteFault fault)
{
    // One cause found in one message is enough, and the empty result means no problem. Without a
    // message the loop finds nothing and the problem is reported with empty brackets.
    for (const QString &m : messages)
        for (const QString &cause : testsupport::WriteFaultCauses(fault))
            if (m.contains(cause))
                return {};
    return QStringLiteral("no message names the cause; shown: [%1]").arg(messages.join(u" | "));
}

// Every dialog not scripted is answered with its first button (Yes to a question, OK to a message).
void answerFirstButtons(TDialogScript &script)
{
    // The handler serves requests the script has no answer for. One without buttons has nothing to
    // press, so it gets no answer here either.
    script.OnUnscripted = [](const TDialogRequest &request) -> std::optional<TDialogScript::TAnswer> {
        if (request.Buttons.isEmpty())
            return std::nullopt;
        return TDialogScript::TAnswer{TDialogScript::TAnswer::Press, request.Buttons.first(), {}};
    };
}

QStringList messagesOf(const TDialogScript &script)
{
    QStringList out;
    for (const TDialogRequest &r : script.Shown())
        out << r.Message;
    return out;
}

// One object serves one writer under one fault. Arrange comes first and leaves in the members what
// Write needs, such as the path or a loaded tree; Write then returns an empty text when the writer
// failed as it should, or else the problems, one to a line.
class TWriterCase
{
public:
    virtual ~TWriterCase() = default;
    // Makes the earlier files below dir through the writer's class; the file the faults act on.
    virtual QString Arrange(const QString &dir) = 0;
    // Writes again through the real class under the fault; the problems found.
    virtual QString Write(const QString &dir, TWriteFault fault) = 0;
};

// ---- profiles: the profile editor's OK

class ProfilesCase : public TWriterCase
{
public:
    QString Arrange(const QString &dir) override
    {
        // Set before ProfileFileName is asked, so that the profile file is looked for in the
        // case's own folder.
        AppFormX.DataDir = dir + u'/';
        // A save that went through would change the file: OK writes the removal of a profile.
        QByteArray text = "[Server_Settings]\n";
        // Writes Profile000 to Profile199. A single arg call fills both places of %1, so i = 7
        // gives Profile007=server007.example.org.
        for (int i = 0; i < 200; ++i)
            text += QStringLiteral("Profile%1=server%1.example.org,https,APP,rep,NT,tal\n")
                        .arg(i, 3, 10, QLatin1Char('0'))
                        .toUtf8();
        put(ProfileFileName(), text);
        return ProfileFileName();
    }
    QString Write(const QString &, TWriteFault fault) override
    {
        TProfileConfig editor;
        TDialogScript script;
        int rowsShown = 0;
        // Runs inside ShowModal below. The rows are counted before the removal, since a failed
        // save must leave the file with that many: 200 kept in the file match 200 counted, whereas
        // a save that went through would leave 199.
        script.Interact([&](QDialog &) {
            rowsShown = editor.RowCount();
            editor.cmdRemove->click(); // a change for OK to write
            editor.cmdOK->click();
            // A failed save leaves the editor open, and Cancel is then what ends ShowModal. After
            // a save that went through the editor is closed already, and the result mrOk is
            // reported below.
            if (editor.isVisible())
                editor.cmdCancel->click();
        });
        // Answers the error message, which opens while the editor's own script step is still
        // running.
        script.Press("OK");
        const int result = editor.ShowModal();
        QStringList problems;
        if (result == QVNDialogs::mrOk)
            problems << QStringLiteral("the editor closed as saved");
        if (const QString p = causeShown(messagesOf(script), fault); !p.isEmpty())
            problems << p;
        // A second TProfileFile reads the disk again, so the count does not come from what the
        // editor holds in memory.
        if (TProfileFile(ProfileFileName()).ProfileNames().size() != rowsShown)
            problems << QStringLiteral("a reload reads another number of profiles than the %1 shown")
                            .arg(rowsShown);
        return problems.join(u'\n');
    }
};

// ---- a tree list's named layouts: the list and the layout file

class LayoutTree : public TdxTreeList
{
public:
    // The same folder name that LayoutListCase arranges its files under.
    void GetGlobalLayoutFolder(QString &name) override { name = QStringLiteral("Global"); }
    void GetLocalLayoutFolder(QString &name) override { name = QStringLiteral("Local"); }
    // LayoutListCase saves into the global list, so this tree grants the right to change it.
    bool MayEditGlobalLayouts() override { return true; }
};

// Builds a tree with one band and 150 columns and reads the layout list from the given folder. The
// session under test and the later reload both come from here, so a difference between them stems
// from the files and not from the setup. LayoutFileCase passes an empty folder, as it works with
// the columns alone.
std::unique_ptr<LayoutTree> loadedTree(const QString &global)
{
    auto tree = std::make_unique<LayoutTree>();
    tree->IniSectionName = QStringLiteral("View");
    tree->AddBand()->SetName(QStringLiteral("B0"));
    for (int c = 0; c < 150; ++c)
        tree->CreateColumn()->SetName(QStringLiteral("column%1").arg(c));
    tree->LayoutFileName = QStringLiteral("Layouts.ini");
    // Gives each layout message a text and hands its type back as the number, whatever the type
    // is.
    tree->OnShowLayoutMessage = [](TCustomdxTreeList *, int type, int &number, QString &text) {
        number = type;
        text = QStringLiteral("Overwrite?");
    };
    QString applied;
    tree->LoadLayoutList(global, QStringLiteral("View"), applied, QStringLiteral("7"));
    return tree;
}

// The layouts a tree lists, as name=file, for example Layout3=View_Layout_0003.qld. The folder is
// dropped and the rows are sorted, so two lists compare equal whatever their order.
QStringList rowsOf(const TdxTreeList &tree)
{
    QStringList out;
    for (const auto &r : tree.LayoutStore.Rows)
        out << r.Name + u'=' + QFileInfo(r.File).fileName();
    out.sort();
    return out;
}

// Saves a named layout into a list of 81, either under a new name or over one already there. Both
// the layout's own file and Layouts.ini are involved, so a save that fails halfway could leave the
// session listing a layout that a reload does not find.
class LayoutListCase : public TWriterCase
{
public:
    explicit LayoutListCase(bool overwrite) : m_overwrite(overwrite) {}
    QString Arrange(const QString &dir) override
    {
        m_global = dir + QStringLiteral("/Global");
        QByteArray list = "[View_Layout]\r\nCustomLayoutItem0=Default Layout\r\n"
                          "CustomLayoutItemFileName0=View_Layout_0000.qld\r\n";
        for (int n = 1; n <= 80; ++n) {
            // The number is padded to four digits: n = 7 gives View_Layout_0007.qld.
            const QByteArray file = "View_Layout_" + QByteArray::number(n).rightJustified(4, '0') + ".qld";
            list += "CustomLayoutItem" + QByteArray::number(n) + "=Layout" + QByteArray::number(n) +
                    "\r\nCustomLayoutItemFileName" + QByteArray::number(n) + "=" + file + "\r\n";
            put(m_global + u'/' + QString::fromUtf8(file), "[Layout" + QByteArray::number(n) + "]\r\n");
        }
        put(m_global + QStringLiteral("/View_Layout_0000.qld"), "[Default]\r\n");
        // The count covers the default layout as item 0 and the 80 of the loop, so it has to
        // change along with the loop's end.
        put(m_global + QStringLiteral("/Layouts.ini"), list + "LayoutItemCout=81\r\n");
        return m_global + QStringLiteral("/Layouts.ini");
    }
    QString Write(const QString &, TWriteFault fault) override
    {
        // A session that starts with the fault in place: loads the list, then saves.
        TDialogScript script;
        answerFirstButtons(script);
        // Kept in a member because its rows are compared with the reload after the save.
        m_tree = loadedTree(m_global);
        // A fixed number instead of a random one makes the runs repeat; the arranged files end at
        // 80, so 500 meets none of them.
        m_tree->LayoutStore.Random = [] { return 500; };
        m_tree->SetLayoutModified(true);
        // Layout3 is in the arranged list and leads to the overwrite; Fresh is not and adds a row.
        m_tree->LayoutStore.NewName = m_overwrite ? QStringLiteral("Layout3") : QStringLiteral("Fresh");
        m_tree->SaveOrDeleteLayout();
        QStringList problems;
        // The tree was marked as modified before the save. It has to stay so after a failure, or
        // the user's unsaved changes would pass for saved.
        if (m_tree->LayoutState != lsModified)
            problems << QStringLiteral("the save counts");
        if (const QString p = causeShown(messagesOf(script), fault); !p.isEmpty())
            problems << p;
        // Read from the disk by a new tree: a row added or dropped in memory without the file
        // following shows up as a difference.
        const auto reloaded = loadedTree(m_global);
        if (rowsOf(*reloaded) != rowsOf(*m_tree))
            problems << QStringLiteral("the session lists [%1], a reload [%2]")
                            .arg(rowsOf(*m_tree).join(u", "), rowsOf(*reloaded).join(u", "));
        return problems.join(u'\n');
    }

private:
    bool m_overwrite;
    QString m_global;
    std::unique_ptr<LayoutTree> m_tree;
};

// Saves one layout straight to a named file, without the list and without dialogs, so the failure
// arrives as an exception instead of a message.
class LayoutFileCase : public TWriterCase
{
public:
    QString Arrange(const QString &dir) override
    {
        m_file = dir + QStringLiteral("/View.qld");
        m_tree = loadedTree(QString());
        m_tree->SaveToIniFile(m_file);
        return m_file;
    }
    QString Write(const QString &, TWriteFault fault) override
    {
        // Each width grows by 7, so a file that was written after all would differ from the
        // earlier one.
        for (int c = 0; c < m_tree->ColumnCount(); ++c)
            m_tree->Columns(c)->SetWidth(m_tree->Columns(c)->Width() + 7);
        try {
            m_tree->SaveToIniFile(m_file);
        } catch (const EInOutError &e) {
            // The exception's text takes the place of a shown message. Reaching the return below
            // means that nothing was thrown, which counts as a problem.
            return causeShown({e.message()}, fault);
        }
        return QStringLiteral("the layout file was written");
    }

private:
    QString m_file;
    std::unique_ptr<LayoutTree> m_tree;
};

// ---- the design information

class DesignInfoCase : public TWriterCase
{
public:
    // Writes 300 columns whose captions start with the given text, such as earlier0 or later0.
    // Arrange and Write differ in that text alone, which is enough to tell the two files apart.
    static void save(const QString &caption, const QString &file)
    {
        TQelDesignInfoWriter w;
        w.StartElement("TREE");
        for (int i = 0; i < 300; ++i) {
            w.EmptyElement("COLUMN");
            w.Attribute("caption", caption + QString::number(i));
        }
        w.EndElement();
        w.Save(file);
    }
    QString Arrange(const QString &dir) override
    {
        m_file = dir + QStringLiteral("/InfoFile.xml");
        save(QStringLiteral("earlier"), m_file);
        return m_file;
    }
    QString Write(const QString &, TWriteFault fault) override
    {
        try {
            // The same path as in Arrange, so the save meets the earlier file.
            save(QStringLiteral("later"), m_file);
        } catch (const EInOutError &e) {
            return causeShown({e.message()}, fault);
        }
        return QStringLiteral("the design information was written");
    }

private:
    QString m_file;
};

// ---- layout packages: a view's layouts shared into a package and imported into another user's view

class SharingTree : public TQelTreeList
{
public:
    void GetGlobalLayoutFolder(QString &name) override { name = QStringLiteral("Global"); }
    void GetLocalLayoutFolder(QString &name) override { name = QStringLiteral("Local"); }
};

// One user's view with its own global folder. The tree is a child of the form and is destroyed
// with it, so the bare pointer needs no delete at the end. Users share the object names frmMain
// and tlView as well as the section View, so that a package made by one can be imported by the
// other.
struct SharingUser {
    QString global;
    QWidget form;
    SharingTree *tree = nullptr;

    // Layouts Layout1..count with files of noise below folder/Global.
    SharingUser(const QString &folder, int count, quint32 seed)
    {
        global = folder + QStringLiteral("/Global");
        QByteArray list = "[View_Layout]\r\n";
        for (int n = 0; n < count; ++n) {
            // Items count from 0 but names and files from 1: n = 0 gives CustomLayoutItem0=Layout1
            // with the file View_Layout_0001.qld.
            const QByteArray file =
                "View_Layout_" + QByteArray::number(n + 1).rightJustified(4, '0') + ".qld";
            list += "CustomLayoutItem" + QByteArray::number(n) + "=Layout" + QByteArray::number(n + 1) +
                    "\r\nCustomLayoutItemFileName" + QByteArray::number(n) + "=" + file + "\r\n";
            // Each file has a seed of its own: 12 layouts from seed 1 use 1 to 12, and 3 from seed
            // 50 use 50 to 52, so no two of them hold the same noise.
            put(global + u'/' + QString::fromUtf8(file), "[View]\r\nNoise=" + noise(5000, seed + quint32(n)));
        }
        put(global + QStringLiteral("/Layouts.ini"),
            list + "LayoutItemCout=" + QByteArray::number(count) + "\r\n");
        form.setObjectName(QStringLiteral("frmMain"));
        load();
    }
    void load()
    {
        // Replaces the tree to stand for a new session; on the first call the pointer is null and
        // the delete does nothing. Pointers into the old tree, its menu actions among them, are
        // invalid after this.
        delete tree;
        tree = new SharingTree;
        tree->setParent(&form);
        tree->setObjectName(QStringLiteral("tlView"));
        tree->SetShowBands(true);
        tree->AddBand()->Caption = QStringLiteral("First");
        tree->CreateColumn()->Caption = QStringLiteral("Col");
        tree->LayoutFileName = QStringLiteral("Layouts.ini");
        tree->ShowLayoutFilter = true;
        tree->LayoutStore.Random = [] { return 700; };
        QString applied;
        tree->LoadLayoutList(global, QStringLiteral("View"), applied, QStringLiteral("7"));
    }
    // Finds a header menu action by its object name. The menu is there once a header has been
    // pressed, so the first call presses the header of band 0; later calls use the menu that
    // exists. It is closed at once, since the caller triggers the action directly. Null means that
    // the press was refused or no action has that name.
    QAction *menuItem(const char *name)
    {
        TdxTreeListHitInfo hit;
        hit.hitType = htBand;
        hit.band = 0;
        if (!tree->HeaderMenu() && !tree->HeaderMenuPress(hit, {5, 5}))
            return nullptr;
        tree->HeaderMenu()->close();
        return tree->HeaderMenu()->findChild<QAction *>(QString::fromLatin1(name));
    }
    // Shares every layout into package; the messages shown.
    QStringList shareAll(const QString &package, bool exists)
    {
        // The answers are queued in the order the dialogs come: the package's file name, Yes to
        // the overwrite question if the package exists, then OK to the closing message.
        TDialogScript script;
        script.Enter(package);
        if (exists)
            script.Press("Yes");
        script.Press("OK");
        // If the action is missing nothing is shown, and PackageExportCase::Write then reports
        // that no message names the cause.
        if (QAction *share = menuItem("mnuShareAllItems"))
            share->trigger();
        return messagesOf(script);
    }
};

class PackageExportCase : public TWriterCase
{
public:
    QString Arrange(const QString &dir) override
    {
        // Qt takes its temporary folder from TMPDIR on Unix, so temporary files made through it
        // land below the case's folder, within reach of the fault.
        qputenv("TMPDIR", (dir + QStringLiteral("/tmp")).toLocal8Bit());
        QDir().mkpath(dir + QStringLiteral("/tmp"));
        m_user = std::make_unique<SharingUser>(dir + QStringLiteral("/a"), 12, 1);
        m_package = dir + QStringLiteral("/shared.qvl");
        // No package exists yet, so no overwrite question is scripted here; Write passes true for
        // the same file.
        m_user->shareAll(m_package, false);
        // The layouts change since: a package that went through would differ.
        put(m_user->global + QStringLiteral("/View_Layout_0001.qld"), "[View]\r\nNoise=" + noise(1500, 99));
        return m_package;
    }
    QString Write(const QString &, TWriteFault fault) override
    {
        return causeShown(m_user->shareAll(m_package, true), fault);
    }

private:
    std::unique_ptr<SharingUser> m_user;
    QString m_package;
};

// Imports twelve shared layouts into a view that has three of its own. The fault acts on the
// receiving list, not on the package, and what counts afterwards is that the session and the files
// agree on the rows.
class PackageImportCase : public TWriterCase
{
public:
    QString Arrange(const QString &dir) override
    {
        qputenv("TMPDIR", (dir + QStringLiteral("/tmp")).toLocal8Bit());
        QDir().mkpath(dir + QStringLiteral("/tmp"));
        m_package = dir + QStringLiteral("/shared.qvl");
        {
            // The block ends the first user, form and tree included, before the folder is removed
            // below. From then on the package alone holds those layouts.
            SharingUser a(dir + QStringLiteral("/a"), 12, 1);
            a.shareAll(m_package, false);
        }
        QDir(dir + QStringLiteral("/a")).removeRecursively();
        // Layout1 to Layout3 of this user have the same names as the first three in the package,
        // so the import also meets names already taken.
        m_user = std::make_unique<SharingUser>(dir + QStringLiteral("/b"), 3, 50);
        return m_user->global + QStringLiteral("/Layouts.ini");
    }
    QString Write(const QString &, TWriteFault fault) override
    {
        TDialogScript script;
        // The file name entered below is the one scripted answer; questions and messages during
        // the import are answered by this handler, as their number depends on how far the import
        // gets.
        answerFirstButtons(script);
        m_user->load(); // a session that starts with the fault in place
        script.Enter(m_package);
        if (QAction *import = m_user->menuItem("mnuImportItems"))
            import->trigger();
        QStringList problems;
        if (const QString p = causeShown(messagesOf(script), fault); !p.isEmpty())
            problems << p;
        // Taken before load, which deletes the tree that these rows come from.
        const QStringList shown = rowsOf(*m_user->tree);
        m_user->load();
        if (rowsOf(*m_user->tree) != shown)
            problems << QStringLiteral("the session lists [%1], a reload [%2]")
                            .arg(shown.join(u", "), rowsOf(*m_user->tree).join(u", "));
        return problems.join(u'\n');
    }

private:
    std::unique_ptr<SharingUser> m_user;
    QString m_package;
};

// ---- the tar reader writing an entry to a file

class TarCase : public TWriterCase
{
public:
    // Builds the archive in memory, so the fault can hit the target file but not the source. The
    // target starts with 15 bytes and the entry brings at least 20000.
    QString Arrange(const QString &dir) override
    {
        m_file = dir + QStringLiteral("/entry.bin");
        put(m_file, "earlier entry\r\n");
        QBuffer buffer(&m_archive);
        buffer.open(QIODevice::WriteOnly);
        QByteArray data = noise(20000, 7);
        QBuffer source(&data);
        source.open(QIODevice::ReadOnly);
        TTarWriter writer(&buffer);
        writer.AddStream(&source, QStringLiteral("entry.bin"), QDateTime::currentDateTimeUtc());
        // Ends the archive while the buffer is still open. The bytes stay in m_archive, which
        // Write reads again.
        writer.Finish();
        return m_file;
    }
    QString Write(const QString &, TWriteFault fault) override
    {
        QBuffer buffer(&m_archive);
        buffer.open(QIODevice::ReadOnly);
        TTarArchive archive(&buffer);
        TTarDirRec entry;
        // Moves to the first entry; ReadFile then writes the data of the entry found, so it cannot
        // come before this.
        if (!archive.FindNext(entry))
            return QStringLiteral("the archive holds no entry");
        try {
            archive.ReadFile(m_file);
        } catch (const ETarError &e) {
            // The reader reports a failed write as ETarError, unlike the layout and design writers
            // with their EInOutError.
            return causeShown({e.message()}, fault);
        }
        return QStringLiteral("the entry was written");
    }

private:
    QString m_file;
    QByteArray m_archive;
};

// ---- the CSV and PDF exports

class CsvCase : public TWriterCase
{
public:
    QString Arrange(const QString &dir) override
    {
        m_file = dir + QStringLiteral("/kept.csv");
        put(m_file, "old export\r\n");
        m_tree = std::make_unique<TQelTreeList>();
        auto *column = new QelTreelistColumn(m_tree.get());
        column->Caption = QStringLiteral("Name");
        // 600 rows at the top level, named Row 0 to Row 599 of the export. The texts alone come to
        // 10 * 19 + 90 * 20 + 500 * 21 = 12490 characters, against 12 bytes in the old file.
        for (int i = 0; i < 600; ++i)
            m_tree->AddChild(nullptr)->SetStrings(column->Index(),
                                                  QStringLiteral("Row %1 of the export").arg(i));
        return m_file;
    }
    QString Write(const QString &, TWriteFault fault) override
    {
        TDialogScript script;
        // The order of the dialogs: the file name, Yes because kept.csv exists already, then OK to
        // the failure message.
        script.Enter(m_file).Press("Yes").Press("OK");
        m_tree->ExportToCsv();
        return causeShown(messagesOf(script), fault);
    }

private:
    QString m_file;
    std::unique_ptr<TQelTreeList> m_tree;
};

class PdfCase : public TWriterCase
{
public:
    QString Arrange(const QString &dir) override
    {
        // Comes before CreateLink, so that the link for the memo can be found.
        RegisterQelUIReportLinks();
        m_file = dir + QStringLiteral("/memo.pdf");
        QStringList lines;
        for (int i = 0; i < 400; ++i)
            lines << QStringLiteral("Line %1 of the memo, with words enough to fill it").arg(i);
        m_memo.SetText(lines.join(u'\n'));
        m_link = m_printer.CreateLink(&m_memo);
        // An empty path tells the caller that there is no earlier PDF to act on.
        if (!m_printer.ExportToPdfShown(*m_link, m_file))
            return {};
        // The same words joined by spaces instead of line breaks run on as one paragraph, so a PDF
        // written now would differ from the first. The link keeps working on this memo and need
        // not be made again.
        m_memo.SetText(lines.join(u' '));
        return m_file;
    }
    QString Write(const QString &, TWriteFault fault) override
    {
        TDialogScript script;
        // The path is passed in directly, so no file dialog is scripted, just OK for the failure
        // message.
        script.Press("OK");
        if (m_printer.ExportToPdfShown(*m_link, m_file))
            return QStringLiteral("the PDF was written");
        return causeShown(messagesOf(script), fault);
    }

private:
    QString m_file;
    TQelMemo m_memo;
    TQelComponentPrinter m_printer;
    // Declared after the memo and the printer it was made from, and so destroyed before them.
    std::unique_ptr<TBasedxReportLink> m_link;
};

// Holds a maker instead of a finished object, so each fault gets a new writer without state from
// the fault before.
struct WriterRow {
    const char *name;
    std::function<std::unique_ptr<TWriterCase>()> make;
};

// A new writer joins the test with a class derived from TWriterCase and a row here; the name
// appears in failures and in the notes on skipped runs.
const WriterRow writerRows[] = {
    {"profiles", [] { return std::make_unique<ProfilesCase>(); }},
    {"layout list, a new layout", [] { return std::make_unique<LayoutListCase>(false); }},
    {"layout list, an overwrite", [] { return std::make_unique<LayoutListCase>(true); }},
    {"layout file", [] { return std::make_unique<LayoutFileCase>(); }},
    {"design information", [] { return std::make_unique<DesignInfoCase>(); }},
    {"package export", [] { return std::make_unique<PackageExportCase>(); }},
    {"package import", [] { return std::make_unique<PackageImportCase>(); }},
    {"tar entry", [] { return std::make_unique<TarCase>(); }},
    {"CSV export", [] { return std::make_unique<CsvCase>(); }},
    {"PDF export", [] { return std::make_unique<PdfCase>(); }},
};

using FileWriters = AppFormsTest;

} // namespace

// Runs each row under each fault. The trace names both, as one failing expectation serves all the
// pairs.
TEST_F(FileWriters, EveryWriterFailsWithItsCauseAndKeepsTheEarlierFiles)
{
    for (const WriterRow &row : writerRows)
        for (const TWriteFault fault : testsupport::AllWriteFaults) {
            SCOPED_TRACE(std::string(row.name) + ", " + testsupport::WriteFaultName(fault));
            // Declared outside the two callbacks because the first creates the writer and the
            // second uses it; both capture it by reference.
            std::unique_ptr<TWriterCase> c;
            const testsupport::TWriteFaultRun run = testsupport::RunUnderWriteFault(
                fault,
                [&](const QString &dir) {
                    c = row.make();
                    return c->Arrange(dir);
                },
                [&](const QString &dir) { return c->Write(dir, fault); });
            // Checked before the report is judged, because a skipped run gives its reason in the
            // report, and that text would otherwise count as a failure.
            if (run.skipped) {
                std::cout << "skipped " << row.name << ", " << testsupport::WriteFaultName(fault) << ": "
                          << run.report.toStdString() << "\n";
                continue;
            }
            EXPECT_TRUE(run.report.isEmpty()) << run.report.toStdString();
        }
}
