/*
 * Checks the table of server messages, the lookup of a text by its code, and the message box that
 * shows it. Codes run through GetServerErrorText directly, or through ShowServerError with hooks
 * that record the box and the animation lock in one event list. Translation goes through the
 * shared Dictionary(), which the fixture clears after each test. The last test compares the table
 * with the dictionary in the assets folder, so a new message needs an entry there too.
 */
#include "TestPaths.h"
#include <gtest/gtest.h>
#include <optional>

#include <QSet>
#include <stdexcept>

#include "core/QelMessageBoxHook.h"
#include "core/messages/QelServerMessageTable.h"
#include "core/messages/QelServerMessages.h"
#include "platform/window/Translation.h"

namespace
{

// Both texts are also dictionary keys, so they must match the program's wording to the letter,
// with the blank at the end of the second one, which the code follows directly.
const QString kUnknown = QStringLiteral("Unknown error");
const QString kUnhandled = QStringLiteral("Varkon Quorvane Unhandled Error: ");

TEST(ServerMessageTable, HoldsEveryCodeOnceInOrder)
{
    const auto table = ServerMessageTable();
    // The count is fixed on purpose of the check: adding or removing a message means changing it
    // here and below.
    ASSERT_EQ(table.size(), 527u);
    QSet<qint32> codes;
    for (std::size_t i = 0; i < table.size(); ++i) {
        codes.insert(table[i].Code);
        if (i > 0) {
            // Strictly less, so this proves the order and rules out two neighbours with the same
            // code.
            EXPECT_LT(table[i - 1].Code, table[i].Code) << "at " << i;
        }
    }
    EXPECT_EQ(codes.size(), 527);
}

struct MessageTextCase {
    const char *name;
    qint32 code;
    QString text;
};

TEST(ServerMessageTable, TextsAreKeptWordForWord)
{
    const QString forbidden = QStringLiteral("\"%'()*/:<>?\\|") + QChar(0x20AC);
    // Listed codes give their own text, even when negative (-433) or when the text is empty
    // (200398). Unlisted codes fall into two groups: any below zero gives the database sentence,
    // down to INT_MIN, while zero and above give "Unknown error".
    const MessageTextCase cases[] = {
        {"negative", -433, "Text entry too long for input field"},
        {"negativeShared", -311, "Text entry too long for input field"},
        {"database", 500, "Connection to database cannot be found"},
        {"importMultiLine", 1012,
         "Import Cancelled.\r\nYou are attempting to:\r\n\r\n- Re-import a completed Task\r\n- Extend the "
         "Task "
         "finish date\r\n- Delete a Task with actual dates"},
        {"importQuotes", 5024, "Project is locked by \"What-If Scenario\""},
        {"calculation", 60002,
         "Calculate is being processed by the server.\r\nProgress can be monitored in the Project "
         "Communication view"},
        {"sessionShared", 100011, "Text entry too long for input field"},
        {"lostConnection", 100012,
         "You are unable to connect to the database, possible reasons:\r\n\r\n- The server is down\r\n- You "
         "are "
         "trying to connect with http to a server that is not configured for http\r\n- You are trying to "
         "connect "
         "with https to a server that is not configured for https\r\n- Your network connection is down\r\n- "
         "Your "
         "user configuration settings are incorrect\r\n"},
        {"sessionLast", 100024, "Problem communicating with Mavrok server"},
        {"validationFirst", 200001, "Cannot schedule"},
        {"trailingBlank", 200133, "This item has Actuals,can not update "},
        {"emptyText", 200398, ""},
        {"validationLast", 200399,
         "ETC is not acceptable.\r\nAdjusting Estimate value for this ETC will cause Estimate value have "
         "opposite "
         "sign.\r\nETC and Estimate cannot have different signs."},
        {"requestFirst", 300001, "Invalid selection. This item can not be assigned"},
        {"forbiddenResource", 300148,
         "Resource name cannot contain any of the following characters: " + forbidden},
        {"forbiddenField", 300168, "This Field cannot contain any of the following characters: " + forbidden},
        {"requestLast", 300196,
         "The value you have input for ETC is not acceptable.\r\nAdjusting the estimate value will cause a "
         "change "
         "of signs on the ETC.\r\nETC and Estimate fields cannot have different signs"},
        {"repositoryFirst", 400000, "A queue manager is required for the creation of a repository"},
        {"repositoryLast", 400010, "A user note is required for the creation of a repository"},
        {"integrationFirst", 500001, "Unknown error from Mavrok Integration Middleware"},
        {"integrationLast", 500116, "QVN Webservices: SQL error, no matching records found"},
        {"unlistedNegative", -1, "Database error. Please contact your System Administrator"},
        {"unlistedNegativeLow", INT_MIN, "Database error. Please contact your System Administrator"},
        {"zero", 0, kUnknown},
        {"importGap", 5025, kUnknown},
        {"unlistedHigh", INT_MAX, kUnknown},
    };
    for (const MessageTextCase &c : cases)
        EXPECT_EQ(GetServerErrorText(c.code), c.text) << c.name;
}

TEST(ServerMessageTable, ImportExportRange)
{
    // The range is 1012 alone plus 5000 to 5999, both ends included. Membership does not depend on
    // the table: 5025 has no message and still counts.
    const std::pair<qint32, bool> cases[] = {{1011, false},  {1012, true}, {1013, false}, {4999, false},
                                             {5000, true},   {5025, true}, {5999, true},  {6000, false},
                                             {-5000, false}, {0, false},   {500, false}};
    for (const auto &[code, expected] : cases)
        EXPECT_EQ(IsImportExportCode(code), expected) << code;
}

struct ShownBox {
    QString text;
    QString caption;
    unsigned flags;
};

// Records what ShowServerError hands to the message box, and the animation-lock calls around it.
class ShowServerErrorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Box and lock calls go into the same list, so their order can be compared. The box is
        // recorded before it throws, which keeps it visible in the list.
        m_hooks.emplace(
            TAppMessageBoxHooks{[this](const QString &text, const QString &caption, unsigned flags) {
                                    events.push_back("box");
                                    shown.push_back({text, caption, flags});
                                    if (throwFromBox)
                                        throw std::runtime_error("box failed");
                                    return IDOK;
                                },
                                [this](bool lock) { events.push_back(lock ? "lock" : "unlock"); }});
    }
    void TearDown() override
    {
        // The hooks refer to this fixture and must go before it does. The dictionary is shared by
        // the program, so a loaded language would otherwise change the texts in later tests.
        m_hooks.reset();
        Dictionary().Clear();
    }

    std::vector<ShownBox> shown;
    std::vector<std::string> events;
    bool throwFromBox = false;

private:
    std::optional<TAppMessageBoxHooksScope> m_hooks;
};

TEST_F(ShowServerErrorTest, CaptionAndMessageByCode)
{
    // An unlisted code of zero or above shows the unhandled prefix with the code added, such as
    // 5025. An unlisted negative code shows the database sentence without a number, and a listed
    // empty text is shown empty.
    const MessageTextCase cases[] = {
        {"zero", 0, kUnhandled + "0"},
        {"lostConnection", 100012, GetServerErrorText(100012)},
        {"negative", -311, "Text entry too long for input field"},
        {"importListed", 1012, GetServerErrorText(1012)},
        {"importUnlisted", 5025, kUnhandled + "5025"},
        {"outsideImport", 6000, kUnhandled + "6000"},
        {"importShort", 5001, "Error locking project"},
        {"emptyText", 200398, ""},
        {"unlistedNegative", -17, "Database error. Please contact your System Administrator"},
    };
    // Paired with the cases by index, so both arrays change together. Import and export codes get
    // two zeros added, 1012 becoming "101200" and 5001 "500100"; other codes appear as they are,
    // 6000 included, because it lies just past the range.
    const QString captions[] = {"0", "100012", "-311", "101200", "502500", "6000", "500100", "200398", "-17"};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        shown.clear();
        ShowServerError(cases[i].code);
        ASSERT_EQ(shown.size(), 1u) << cases[i].name;
        EXPECT_EQ(shown[0].text, cases[i].text) << cases[i].name;
        EXPECT_EQ(shown[0].caption, captions[i]) << cases[i].name;
        EXPECT_EQ(shown[0].flags, 0u) << cases[i].name;
    }
}

TEST_F(ShowServerErrorTest, AnimationLockBracketsTheBoxEvenWhenItThrows)
{
    ShowServerError(5001);
    EXPECT_EQ(events, (std::vector<std::string>{"lock", "box", "unlock"}));
    events.clear();
    // The exception must reach the caller, but only after the lock is released; a lock left on
    // would outlast the failed box.
    throwFromBox = true;
    EXPECT_THROW(ShowServerError(5001), std::runtime_error);
    EXPECT_EQ(events, (std::vector<std::string>{"lock", "box", "unlock"}));
}

TEST_F(ShowServerErrorTest, MessagesPassThroughTheDictionary)
{
    // The first line lists the languages, parted by tabs, each starting with its number: 9 for
    // English, 7 for German. Each line after it holds the English text, a tab and the translation.
    // "Import failed" is given the same German words as "Unknown error" for the last call below.
    Dictionary().LoadFromData("9;English;English;en\t7;German;Deutsch;de\n"
                              "Unknown error\tUnbekannter Fehler\n"
                              "Varkon Quorvane Unhandled Error: \tUnbehandelter Fehler: \n"
                              "Error locking project\tFehler beim Sperren\n"
                              "Import failed\tUnbekannter Fehler\n");
    ASSERT_TRUE(Dictionary().SetCurrentLanguage(7));

    ShowServerError(5001);
    // 42 is not in the table: the prefix is translated and the code is added after it.
    ShowServerError(42);
    ShowServerError(5003); // no translation: shown in English
    ShowServerError(5005); // translated to the words of "Unknown error": the unhandled road
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[0].text, "Fehler beim Sperren");
    EXPECT_EQ(shown[1].text, "Unbehandelter Fehler: 42");
    EXPECT_EQ(shown[2].text, "The file type is not valid");
    EXPECT_EQ(shown[3].text, "Unbehandelter Fehler: 5005");
    // Taking the unhandled road changes the text only. The caption still follows the import range,
    // so 5005 becomes "500500".
    EXPECT_EQ(shown[3].caption, "500500");
}

TEST(AppMessageBoxFallback, WritesToStandardErrorAndAnswersOk)
{
    // Declared outside the block so that the checks run after the scope has ended and standard
    // error is no longer captured.
    int answer = 0;
    std::string err;
    {
        const TAppMessageBoxHooksScope fallback(TAppMessageBoxHooks::Defaults());
        ::testing::internal::CaptureStderr();
        // The box asks for Yes or No, but the default hook has nobody to ask and returns IDOK, so
        // callers that compare with IDYES take it as no consent.
        answer = CallAppMessageBox("Export complete", "500900", MB_YESNO);
        err = ::testing::internal::GetCapturedStderr();
    }
    EXPECT_EQ(answer, IDOK);
    EXPECT_NE(err.find("500900"), std::string::npos);
    EXPECT_NE(err.find("Export complete"), std::string::npos);
}

} // namespace

namespace
{

TEST(ShippedDictionary, HoldsEveryServerMessageAsKey)
{
    // A dictionary of its own, so the shared Dictionary() stays as it is.
    TTranslationDictionary d;
    d.LoadFromFile(QStringLiteral(SORVATH_ASSETS_DIR "/QVNMulti.mld"));
    for (const TServerMessage &m : ServerMessageTable()) {
        const QString text = QString::fromUtf16(m.Text);
        // A message with an empty text, such as 200398, has nothing to translate and needs no key.
        if (!text.isEmpty()) {
            EXPECT_TRUE(d.Contains(text)) << m.Code;
        }
    }
    // These are the fallbacks for codes outside the table. The loop above goes through the table's
    // entries only, so they are looked up separately; -1 yields the database sentence.
    for (const QString &key : {kUnknown, kUnhandled, GetServerErrorText(-1)})
        EXPECT_TRUE(d.Contains(key)) << key.toStdString();
}

} // namespace
