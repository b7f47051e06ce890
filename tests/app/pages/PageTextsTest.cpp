// The texts of the XML page, the employee tree and the new-repository dialog come from the program's
// dictionary in its current language.
#include <QGroupBox>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>

#include "app/pages/EmployeeFilteringTree.h"
#include "app/pages/NewRepositoryFrm.h"
#include "app/pages/XMLMessagePivot.h"
#include "platform/controls/ToolBar.h"
#include "tests/app/AppFixture.h"
#include "ui/buttons/QelButtons.h"
#include "ui/controls/QelComboBoxes.h"

namespace
{

// Makes German the current language of a small dictionary, then builds three forms and compares
// what their controls show with the German words. The order matters: SetUp loads the dictionary
// before the test body constructs the forms, so the texts are looked up with German already
// chosen. The test then reads the widgets through a table of small functions.
class PageTexts : public AppFormsTest
{
protected:
    void SetUp() override
    {
        AppFormsTest::SetUp();
        // The first line names the languages, separated by a tab, and gives German the id 7 that
        // is selected below. The later lines hold an English text and, after the tab, its German
        // counterpart in the same column order.
        Dictionary().LoadFromData(QByteArrayLiteral("9;English;English;en-US\t7;German;Deutsch;de-DE\n"
                                                    "Refresh\tAktualisieren\n"
                                                    "Send\tSenden\n"
                                                    "Like\tAehnlich\n"
                                                    "Serial Number\tPersonalnummer\n"
                                                    "New Repository\tNeues Depot\n"
                                                    "Repository Contact\tAnsprechpartner\n"
                                                    "Local\tLokal\n"));
        // A fatal failure in SetUp keeps the test body from running, so the cases are not compared
        // against another language.
        ASSERT_TRUE(Dictionary().SetCurrentLanguage(7));
    }
};

} // namespace

TEST_F(PageTexts, EveryPageTextIsLookedUpInTheDictionary)
{
    TXMLMessagePivot xml;
    TEmployeeFilteringTree employees;
    TNewRepositoryFrm repository;
    // The functions capture the forms by reference and read them when the loop calls them. Item
    // indexes count from zero, so itemText(1) is the second entry of a combo box.
    const struct {
        const char *name;
        std::function<QString()> shown;
        const char *german;
    } cases[] = {
        {"XML page Refresh hint", [&] { return xml.btnRefresh->toolTip(); }, "Aktualisieren"},
        {"XML page Send button", [&] { return xml.cmdSend->text(); }, "Senden"},
        {"employee tree Like hint", [&] { return employees.btnLike->toolTip(); }, "Aehnlich"},
        {"employee tree search type", [&] { return employees.cboSearchType->itemText(1); }, "Personalnummer"},
        {"new repository caption", [&] { return repository.windowTitle(); }, "Neues Depot"},
        {"new repository contact box",
         [&] { return repository.findChild<QGroupBox *>("grpContact")->title(); }, "Ansprechpartner"},
        {"new repository queue type", [&] { return repository.cboQueueType->itemText(1); }, "Lokal"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.shown(), QString::fromUtf8(c.german)) << c.name;
}
