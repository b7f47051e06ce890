// Band and column layout storage: matching bands and columns, order keys, header rows,
// attribute-column sections, band creation from a layout, the registry variants and the automatic store.
#include "platform/base/IniFile.h"
#include "platform/base/Registry.h"
#include "platform/treelistbase/TdxTreeList.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <stdexcept>

namespace
{

const QString P = QStringLiteral("View");

// Bands "B0" and "B1" and columns a, b, c (c in band 1).
std::unique_ptr<TdxTreeList> makeTree()
{
    auto tree = std::make_unique<TdxTreeList>();
    tree->IniSectionName = P;
    tree->AddBand()->SetName("B0");
    tree->AddBand()->SetName("B1");
    for (const char *n : {"a", "b", "c"})
        tree->CreateColumn()->SetName(n);
    tree->ColumnByName("c")->SetBandIndex(1);
    return tree;
}

TIniFile iniOf(const QString &text)
{
    TIniFile ini(QString{});
    ini.SetText(text);
    return ini;
}

QStringList columnOrder(const TdxTreeList &tree)
{
    QStringList names;
    for (int i = 0; i < tree.ColumnCount(); ++i)
        names << tree.Columns(i)->Name();
    return names;
}

} // namespace

TEST(TreeListLayoutStorage, BandsAreFoundByIdThenByExactName)
{
    auto tree = makeTree();
    TIniFile ini = iniOf("[View\\Band\\Band0]\nName=Renamed\nID=0\nWidth=111\n"
                         "[View\\Band\\Band1]\nName=B1\nID=77\nWidth=222\n"
                         "[View\\Band\\Band2]\nName=b1\nID=-1\nWidth=333\n");
    tree->AddBand()->SetName("B2"); // a third band, so that section 2 is read
    tree->LoadFromRegIni(ini, P + "\\");
    EXPECT_EQ(tree->Bands(0)->Width(), 111); // by id, whatever its name now
    EXPECT_EQ(tree->Bands(1)->Width(), 222); // no band has id 77: by name
    EXPECT_EQ(tree->Bands(2)->Width(), 150); // "b1" differs in case: no band
}

TEST(TreeListLayoutStorage, BandOrderVisibilityAndColumnMembership)
{
    auto tree = makeTree();
    tree->AddBand()->SetName("Locked");
    tree->Bands(2)->SetVisible(false);
    tree->Bands(2)->DisableCustomizing = true;
    TIniFile ini = iniOf("[View\\Band\\Band0]\nID=0\nIndex=1\nVisible=0\n"
                         "[View\\Band\\Band1]\nID=1\nIndex=0\n"
                         "[View\\Band\\Band2]\nID=2\nIndex=2\nVisible=1\n"
                         "[View\\Columns\\a]\nBandName=LOCKED\n"
                         "[View\\Columns\\b]\nBandName=b1\nRowIndex=5\nStoredRowIndex=5\n"
                         "[View\\Columns\\c]\nBandName=gone\nBandIndex=0\n");
    tree->LoadFromRegIni(ini, P);
    EXPECT_EQ(tree->Bands(0)->Name(), "B1");
    EXPECT_EQ(tree->Bands(1)->Name(), "B0");
    EXPECT_FALSE(tree->Bands(1)->Visible());
    EXPECT_FALSE(tree->Bands(2)->Visible());            // hidden and not customizable: stays hidden
    EXPECT_EQ(tree->ColumnByName("a")->BandIndex(), 1); // refused by "Locked", follows B0
    EXPECT_EQ(tree->ColumnByName("b")->BandIndex(), 0); // band names match ignoring case
    EXPECT_EQ(tree->ColumnByName("b")->StoredRowIndex, 5);
    EXPECT_EQ(tree->ColumnByName("b")->RowIndex, 0);    // capped by the single header row
    EXPECT_EQ(tree->ColumnByName("c")->BandIndex(), 0); // unknown name: the stored position
}

TEST(TreeListLayoutStorage, ColumnsVisibilitySortAndOrder)
{
    auto tree = makeTree();
    tree->ColumnByName("a")->SetSorted(csUp);
    TIniFile ini = iniOf("[View\\Columns\\a]\nIndex=2\n"
                         "[View\\Columns\\b]\nVisible=0\nSorted=1\nSortedOrder=0\nIndex=0\nWidth=77\n"
                         "[View\\Columns\\c]\nIndex=1\nColIndex=9\n");
    tree->LoadFromRegIni(ini, P);
    EXPECT_EQ(columnOrder(*tree), QStringList({"b", "c", "a"}));
    TdxTreeListColumn *b = tree->ColumnByName("b");
    EXPECT_FALSE(b->Visible());
    EXPECT_EQ(b->Sorted(), csNone); // hidden columns load unsorted
    EXPECT_EQ(b->PendingSortOrder, -1);
    EXPECT_EQ(b->Width(), 77);
    EXPECT_EQ(tree->ColumnByName("a")->Sorted(), csUp); // no "Sorted" key: unchanged
    EXPECT_EQ(tree->ColumnByName("c")->ColIndex, 0);    // never read back
}

TEST(TreeListLayoutStorage, HeaderPanelRowCountAndAutomaticHeight)
{
    struct Case {
        const char *value;
        bool autoHeight;
        int rows;
        bool defaultLayout;
    };
    const Case cases[] = {{"-1", true, 1, true}, {"3", false, 3, false}, {"1", false, 1, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        auto tree = makeTree();
        tree->SetOptions(tree->Options() | aoAutoHeaderPanelHeight);
        TIniFile ini = iniOf(QStringLiteral("[View]\nHeaderPanelRowCount=%1\n").arg(c.value));
        tree->LoadFromRegIni(ini, P);
        EXPECT_EQ(tree->Options().testFlag(aoAutoHeaderPanelHeight), c.autoHeight);
        EXPECT_EQ(tree->HeaderPanelRowCount(), c.rows);
        EXPECT_EQ(tree->DefaultLayout(), c.defaultLayout);
    }
}

namespace
{

// Creates attribute columns on demand, refusing the uid "dead".
class GroupTree : public TdxTreeList
{
public:
    QStringList asked;
    int FindGroupColumnIndex(const QString &section) override
    {
        asked << section;
        if (section.endsWith("dead"))
            return -1;
        TdxTreeListColumn *c = CreateColumn();
        c->SetName(section.mid(section.indexOf("ELEMENT_ID_")));
        return c->Index();
    }
};

} // namespace

TEST(TreeListLayoutStorage, AttributeColumnSectionsCreateTheirColumns)
{
    GroupTree tree;
    tree.IniSectionName = P;
    tree.CreateColumn()->SetName("name");
    tree.CreateColumn()->SetName("ELEMENT_ID_7");
    TIniFile ini = iniOf("[View\\Columns\\name]\nIndex=0\n"
                         "[View\\Columns\\ELEMENT_ID_9]\nIndex=0\nWidth=90\n"
                         "[View\\Columns\\element_id_7]\nIndex=5\n"
                         "[View\\Columns\\ELEMENT_ID_dead]\nIndex=0\n"
                         "[View\\Columns\\ELEMENT_ID_3]\nIndex=0\n");
    tree.LoadFromRegIni(ini, P);
    EXPECT_EQ(tree.asked, QStringList({"View\\Columns\\ELEMENT_ID_9", "View\\Columns\\ELEMENT_ID_dead",
                                       "View\\Columns\\ELEMENT_ID_3"}));
    // New columns are ordered by the index they were created at, not by their stored "Index".
    EXPECT_EQ(columnOrder(tree), QStringList({"name", "ELEMENT_ID_9", "ELEMENT_ID_3", "ELEMENT_ID_7"}));
    EXPECT_EQ(tree.ColumnByName("ELEMENT_ID_9")->Width(), 90);
}

// A column section that cannot be read.
class FailingColumnTree : public TdxTreeList
{
public:
    void LoadColumnFromIni(TIniFile &, const QString &, TdxTreeListColumn *) override
    {
        throw std::runtime_error("unreadable column");
    }
};

TEST(TreeListLayoutStorage, AFailingLoadReleasesTheUpdateLock)
{
    FailingColumnTree tree;
    tree.IniSectionName = P;
    tree.AddBand()->SetName("B0");
    tree.CreateColumn()->SetName("a");
    TIniFile ini = iniOf("[View\\Columns\\a]\nIndex=0\nWidth=40\n");
    EXPECT_THROW(tree.LoadFromRegIni(ini, P), std::runtime_error);
    EXPECT_FALSE(tree.IsUpdating());
}

TEST(TreeListLayoutStorage, SavingErasesOnlyTheViewsOwnSections)
{
    auto tree = makeTree();
    tree->Bands(1)->SaveToIni = false;
    tree->Bands(0)->QVNCanCustomizeCaption = true;
    tree->Bands(0)->Caption = "Mine";
    TIniFile ini =
        iniOf("[View2\\Columns\\x]\nWidth=1\n[Other]\nKey=1\n[View\\Columns\\old]\nWidth=1\n"
              "[View2]\nShowGrid=1\n[ViewX\\Band\\Band0]\nName=B\n[view\\Band\\Band7]\nName=Gone\n");
    tree->SaveToRegIni(ini, P + "\\\\");
    const QStringList sections = ini.ReadSections();
    // Another view whose path merely starts with the same characters keeps its sections.
    EXPECT_TRUE(sections.contains("View2\\Columns\\x"));
    EXPECT_EQ(ini.ReadInteger("View2\\Columns\\x", "Width", 0), 1);
    EXPECT_TRUE(sections.contains("View2"));
    EXPECT_TRUE(sections.contains("ViewX\\Band\\Band0"));
    // The view's own stale sections go, whatever their letter case.
    EXPECT_FALSE(sections.contains("View\\Columns\\old"));
    EXPECT_FALSE(sections.contains("view\\Band\\Band7", Qt::CaseInsensitive));
    EXPECT_TRUE(sections.contains("Other"));
    EXPECT_EQ(ini.ReadSection("View"), QStringList({"ShowGrid", "ShowPreviewGrid", "BandRowCount",
                                                    "DefaultRowHeight", "HeaderPanelRowCount"}));
    EXPECT_EQ(ini.ReadString("View\\Band\\Band0", "CustomCaption", ""), "Mine");
    EXPECT_FALSE(sections.contains("View\\Band\\Band1")); // not stored, nor its column
    EXPECT_FALSE(sections.contains("View\\Columns\\c"));
    EXPECT_EQ(ini.ReadSection("View\\Columns\\a"),
              QStringList({"BandIndex", "BandName", "RowIndex", "ColIndex", "Visible", "Index", "Width",
                           "Sorted", "SortedOrder", "StoredRowIndex"}));
    tree->ColumnByName("a")->SetBandIndex(-1);
    tree->SaveToRegIni(ini, P);
    EXPECT_FALSE(ini.ValueExists("View\\Columns\\a", "BandName"));
    EXPECT_EQ(ini.ReadInteger("View\\Columns\\a", "BandIndex", 0), -1);

    // The registry form erases nothing first.
    TIniFile keys = iniOf("[View\\Columns\\old]\nWidth=1\n");
    tree->SaveToRegIni(keys, P, false);
    EXPECT_TRUE(keys.SectionExists("View\\Columns\\old"));
}

TEST(TreeListLayoutStorage, BandsFromALayoutOnlyWhileBandsMayBeCustomized)
{
    TIniFile ini =
        iniOf("[View\\Band\\Band0]\nName=B0\n[View\\Band\\Band1]\nName=b0\n"
              "[View\\Band\\Band2]\nName=\n[View\\Band\\Band3]\nName=New\n[View\\Band\\Band5]\nName=Late\n");
    auto tree = makeTree();
    tree->CreateBandsFromLayout(ini, P);
    EXPECT_EQ(tree->BandCount(), 2);
    tree->CanCustomizeBands = true;
    tree->CreateBandsFromLayout(ini, P + "\\");
    ASSERT_EQ(tree->BandCount(), 4); // "b0" and "New"; the gap at 4 ends the list
    EXPECT_EQ(tree->Bands(2)->Name(), "b0");
    EXPECT_EQ(tree->Bands(3)->Caption, "New");
    EXPECT_TRUE(tree->Bands(3)->QVNCanCustomizeCaption);
}

TEST(TreeListLayoutStorage, LoadingBandsByNameFollowsTheFileOrder)
{
    auto tree = makeTree();
    tree->LoadBandsByName = true;
    // Two band sections, listed with Band1 first: the first read is Band0 (k = 0), then Band1.
    TIniFile ini = iniOf("[View\\Band\\Band1]\nName=B0\nID=1\nIndex=1\nWidth=61\n"
                         "[View\\Band\\Band0]\nName=B1\nID=0\nIndex=0\nWidth=62\n");
    tree->LoadFromRegIni(ini, P);
    EXPECT_EQ(tree->Bands(0)->Name(), "B1"); // matched by name, never by id
    EXPECT_EQ(tree->Bands(0)->Width(), 62);
    EXPECT_EQ(tree->Bands(1)->Width(), 61);
}

TEST(TreeListLayoutStorage, RegistryVariantsAndTheAutomaticStore)
{
    auto previous = SetRegistryStore(RegistryHive::HKEY_CURRENT_USER, nullptr);
    QFile::remove(TdxTreeList::RegistryFileName());
    {
        auto tree = makeTree();
        tree->ColumnByName("b")->SetWidth(123);
        tree->SaveToRegistry("\\Software\\Sorvath\\Tree\\");
    }
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly("Software\\Sorvath\\Tree\\Columns\\b"));
    EXPECT_EQ(reg.ReadString("Width"), "123");
    auto second = makeTree();
    second->LoadFromRegistry("Software\\Sorvath\\Missing"); // no such key
    EXPECT_EQ(second->ColumnByName("b")->Width(), 100);
    second->LoadFromRegistry("SOFTWARE\\Sorvath\\Tree");
    EXPECT_EQ(second->ColumnByName("b")->Width(), 123);

    // Stored on destruction and read back by Loaded: the registry first, then the INI file.
    QTemporaryDir dir;
    const QString file = dir.filePath("tree.ini");
    {
        auto tree = makeTree();
        tree->SetOptions(tree->Options() | aoStoreToIniFile | aoStoreToRegistry);
        tree->IniFileName = file;
        tree->RegistryPath = "Software\\Sorvath\\Auto";
        tree->ColumnByName("a")->SetWidth(140);
    }
    TIniFile written(file);
    EXPECT_EQ(written.ReadInteger("View\\Columns\\a", "Width", 0), 140);
    ASSERT_TRUE(reg.OpenKeyReadOnly("Software\\Sorvath\\Auto\\Columns\\a"));
    written.WriteInteger("View\\Columns\\a", "Width", 150); // the INI file wins, being read last
    written.UpdateFile();
    auto third = makeTree();
    third->SetOptions(third->Options() | aoStoreToIniFile | aoStoreToRegistry);
    third->IniFileName = file;
    third->RegistryPath = "Software\\Sorvath\\Auto";
    third->Loaded();
    EXPECT_EQ(third->ColumnByName("a")->Width(), 150);
    third->SetOptions(third->Options() & ~TdxTreeListOptions(aoStoreToIniFile));
    third->ColumnByName("a")->SetWidth(100);
    third->Loaded();
    EXPECT_EQ(third->ColumnByName("a")->Width(), 140);
    SetRegistryStore(RegistryHive::HKEY_CURRENT_USER, std::move(previous));
}
