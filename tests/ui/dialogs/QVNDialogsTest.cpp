/*
 * Checks message and input boxes at three depths: the tables of captions, default buttons and
 * results, the pixel layout computed from made-up text metrics, and real dialogs driven by mouse
 * and keyboard. A modal call blocks its caller, so a test first creates a TDialogScript and queues
 * the answers, then calls the box function, and last compares its result with the requests in
 * Shown() and the complaints in Problems(). The dictionary, the button width cache and the active
 * script outlive a single call, so tests clear or scope them to keep one test's language or widths
 * out of the next.
 */
#include "TestPaths.h"
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "core/messages/QelServerMessages.h"
#include "platform/window/DialogScript.h"
#include "platform/window/Translation.h"
#include "tests/support/TestSupport.h"
#include "ui/dialogs/QVNDialogs.h"

using namespace QVNDialogs;

namespace
{

// The first line lists the languages by number, separated by tabs; each later line pairs an
// English key with its German text. "&No" is left out on purpose of the tests: a key without an
// entry must show as itself.
const QByteArray kGerman = "9;English;English;en\t7;German;Deutsch;de\n"
                           "&Yes\t&Ja\n"
                           "Y&es to All\tJa zu &allen, wirklich allen\n"
                           "Confirm\tBest\xC3\xA4tigen\n"
                           "Warning\tWarnung\n";

// Restores the program's dictionary after a test that loads one.
struct GermanDictionary {
    GermanDictionary()
    {
        // Load first, then select: 7 is the number the loaded header gives to German.
        Dictionary().LoadFromData(kGerman);
        Dictionary().SetCurrentLanguage(7);
    }
    // With the dictionary empty the captions fall back to their English keys, which the other
    // tests compare against.
    ~GermanDictionary() { Dictionary().Clear(); }
};

// Every character 6 pixels wide, lines 13 high, "&" takes no room; blocks wrap at blanks.
TDialogTextMetrics fakeMetrics()
{
    TDialogTextMetrics m;
    // "&Yes" measures 3 * 6 = 18 pixels, because the mnemonic mark is dropped before counting.
    m.line = [](const QString &text) { return QSize(6 * int(QString(text).remove(u'&').size()), 13); };
    m.block = [](const QString &text, int width) {
        int lines = 0, widest = 0;
        for (const QString &paragraph : text.split(u'\n')) {
            // -1 means that the line has no word yet, so the first word is placed without a blank
            // before it and is never wrapped, even when it is wider than the limit.
            int current = -1;
            ++lines;
            for (const QString &word : paragraph.split(u' ')) {
                const int w = 6 * int(word.size());
                // The 6 is the blank between two words. At width 60, "First line" needs 30 + 6 +
                // 24 = 60 and still fits, since only a larger sum wraps.
                if (current >= 0 && current + 6 + w > width) {
                    widest = std::max(widest, current);
                    ++lines;
                    current = w;
                } else {
                    current = current < 0 ? w : current + 6 + w;
                }
            }
            // The last line of a paragraph never reaches the wrap branch, so its width is taken
            // here.
            widest = std::max(widest, current);
        }
        // Empty text needs its own answer: the loop counts one line even for an empty paragraph,
        // which would give a height of 13 instead of 0.
        return text.isEmpty() ? QSize(0, 0) : QSize(widest, 13 * lines);
    };
    return m;
}

// The title expected when neither an all-digit caption nor an icon kind supplies one.
const QString kTitle = QStringLiteral("SorvathTests");

TEST(QVNDialogsTables, ButtonAndKindCaptionsFollowTheLanguage)
{
    const QString english[] = {"&Yes",    "&No",  "&Ok",        "&Cancel",     "&Abort", "&Retry",
                               "&Ignore", "&All", "N&o to All", "Y&es to All", "&Help"};
    // In the order of the button kinds. Help has 0, the value of no result, which fits a button
    // that must leave its dialog open.
    const int results[] = {6, 7, 1, 2, 3, 4, 5, 8, 9, 10, 0};
    for (int k = 0; k < ButtonKindCount; ++k) {
        EXPECT_EQ(GetButtonCaption(k), english[k]) << k;
        EXPECT_EQ(ButtonTable()[k].ModalResult, results[k]) << k;
    }
    // Name is the untranslated identifier; the scripts and findChild() look buttons up by such
    // names, so they hold in every language.
    EXPECT_EQ(QString::fromLatin1(ButtonTable()[mbNoToAll].Name), "NoToAll");
    // The kinds run from 0 to 10, so 11 is the first index past the table and gives an empty
    // caption.
    EXPECT_EQ(GetButtonCaption(11), "");
    EXPECT_EQ(GetDialogTypeCaption(mtWarning), "Warning");
    EXPECT_EQ(GetDialogTypeCaption(mtError), "Error");
    EXPECT_EQ(GetDialogTypeCaption(mtInformation), "Information");
    EXPECT_EQ(GetDialogTypeCaption(mtConfirmation), "Confirm");
    EXPECT_EQ(GetDialogTypeCaption(mtCustom), " ");

    // From here to the end of the test captions are German where kGerman has the key; "&No" has
    // none and stays English.
    GermanDictionary german;
    EXPECT_EQ(GetButtonCaption(mbYes), "&Ja");
    EXPECT_EQ(GetButtonCaption(mbNo), "&No");
    EXPECT_EQ(GetDialogTypeCaption(mtConfirmation), QString::fromUtf8("Best\xC3\xA4tigen"));
}

TEST(QVNDialogsTables, DefaultAndEscapeButtons)
{
    // The cases fix the precedence: OK before Yes before Retry for the default, Cancel before No
    // before OK for Escape. With Yes, No, Cancel and OK together the default is OK and Escape is
    // Cancel. A set with no candidate gives nullopt.
    struct Case {
        TMsgDlgButtons set;
        std::optional<TMsgDlgBtn> def, esc;
    } cases[] = {
        {{mbOK}, mbOK, mbOK},
        {{mbYes, mbNo}, mbYes, mbNo},
        {{mbYes, mbNo, mbCancel, mbOK}, mbOK, mbCancel},
        {{mbAbort, mbRetry, mbIgnore}, mbRetry, std::nullopt},
        {{mbAll, mbIgnore}, std::nullopt, std::nullopt},
        {{}, std::nullopt, std::nullopt},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(DefaultButtonOf(c.set), c.def);
        EXPECT_EQ(CancelButtonOf(c.set), c.esc);
    }
}

TEST(QVNDialogsTables, IsAllDigits)
{
    // Only ASCII digits count, so the sign, the blank and a digit of another script all fail, and
    // empty text is not a number either. AppMessageBox depends on this to tell a code caption from
    // a plain one.
    const std::pair<QString, bool> cases[] = {{"300008", true},
                                              {"0", true},
                                              {"", false},
                                              {"-311", false},
                                              {"12a", false},
                                              {" 12", false},
                                              {QString::fromUtf8("\xD9\xA3"), false}}; // Arabic-Indic three
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(IsAllDigits(text), expected) << text.toStdString();
}

// caption is what the caller passes, title what the box must show. buttons is compared in order,
// which need not follow the flag's name: MB_RETRYCANCEL lists Cancel before Retry.
struct BoxCase {
    const char *name;
    unsigned flags;
    QString caption;
    QStringList buttons;
    QString title;
    bool icon;
    QString def, esc;
    QString press; // empty: close the window
    int expected;
};

TEST(QVNDialogsMessageBox, FlagsGiveButtonsKindAndResult)
{
    // An all-digit caption becomes the title, so "300008" stays while "-311" gives way to the
    // icon's "Error". An icon combined with MB_DEFBUTTON2 counts as no icon at all. The types 6
    // and 7 behave as Yes/No and Retry/Cancel. Closing the window answers IDCANCEL where a Cancel
    // button exists and IDOK otherwise, so a closed Yes/No box does not answer IDNO.
    const BoxCase cases[] = {
        {"ok", MB_OK, "", {"OK"}, kTitle, false, "OK", "OK", "OK", IDOK},
        {"okCancelError",
         MB_OKCANCEL | MB_ICONHAND,
         "Error",
         {"OK", "Cancel"},
         "Error",
         true,
         "OK",
         "Cancel",
         "Cancel",
         IDCANCEL},
        {"abortRetryIgnore",
         MB_ABORTRETRYIGNORE | MB_ICONEXCLAMATION,
         "",
         {"Abort", "Retry", "Ignore"},
         "Warning",
         true,
         "Retry",
         "",
         "Ignore",
         IDIGNORE},
        {"abort",
         MB_ABORTRETRYIGNORE,
         "",
         {"Abort", "Retry", "Ignore"},
         kTitle,
         false,
         "Retry",
         "",
         "Abort",
         IDABORT},
        {"yesNoCancelInfo",
         MB_YESNOCANCEL | MB_ICONASTERISK,
         "",
         {"Yes", "No", "Cancel"},
         "Information",
         true,
         "Yes",
         "Cancel",
         "No",
         IDNO},
        {"yesNoQuestion",
         MB_YESNO | MB_ICONQUESTION,
         "",
         {"Yes", "No"},
         "Confirm",
         true,
         "Yes",
         "No",
         "Yes",
         IDYES},
        {"retryCancel",
         MB_RETRYCANCEL,
         "",
         {"Cancel", "Retry"},
         kTitle,
         false,
         "Retry",
         "Cancel",
         "Retry",
         IDRETRY},
        {"six", 6, "", {"Yes", "No"}, kTitle, false, "Yes", "No", "No", IDNO},
        {"seven", 7, "", {"Cancel", "Retry"}, kTitle, false, "Retry", "Cancel", "Cancel", IDCANCEL},
        {"iconWithDefButton2",
         MB_ICONEXCLAMATION | MB_DEFBUTTON2,
         "",
         {"OK"},
         kTitle,
         false,
         "OK",
         "OK",
         "OK",
         IDOK},
        {"userIcon", MB_USERICON | MB_YESNO, "", {"Yes", "No"}, kTitle, false, "Yes", "No", "Yes", IDYES},
        {"codeCaption", MB_OK | MB_ICONHAND, "300008", {"OK"}, "300008", true, "OK", "OK", "OK", IDOK},
        {"negativeCaption", MB_OK | MB_ICONHAND, "-311", {"OK"}, "Error", true, "OK", "OK", "OK", IDOK},
        {"closedYesNo",
         MB_YESNO | MB_ICONQUESTION,
         "",
         {"Yes", "No"},
         "Confirm",
         true,
         "Yes",
         "No",
         "",
         IDOK},
        {"closedOkCancel", MB_OKCANCEL, "", {"OK", "Cancel"}, kTitle, false, "OK", "Cancel", "", IDCANCEL},
        {"closedYesNoCancel",
         MB_YESNOCANCEL,
         "",
         {"Yes", "No", "Cancel"},
         kTitle,
         false,
         "Yes",
         "Cancel",
         "",
         IDCANCEL},
        {"closedOk", MB_OK, "", {"OK"}, kTitle, false, "OK", "OK", "", IDOK},
    };
    for (const BoxCase &c : cases) {
        // A new script for each case, so that Shown() and Problems() hold this box alone.
        TDialogScript script;
        if (c.press.isEmpty())
            script.CloseWindow();
        else
            script.Press(c.press);
        const int result = AppMessageBox("Message text", c.caption, c.flags);
        // Must stop the test on failure, because the next line indexes the first request.
        ASSERT_EQ(script.Shown().size(), 1) << c.name;
        const TDialogRequest &r = script.Shown()[0];
        EXPECT_EQ(result, c.expected) << c.name;
        EXPECT_EQ(r.Buttons, c.buttons) << c.name;
        EXPECT_EQ(r.Title, c.title) << c.name;
        EXPECT_EQ(r.HasIcon, c.icon) << c.name;
        EXPECT_EQ(r.DefaultButton, c.def) << c.name;
        EXPECT_EQ(r.CancelButton, c.esc) << c.name;
        EXPECT_EQ(r.Message, "Message text") << c.name;
        // An empty list also proves that the button to press was really on the box; a missing one
        // is recorded as a problem and the box is closed.
        EXPECT_TRUE(script.Problems().isEmpty())
            << c.name << ": " << script.Problems().join("; ").toStdString();
    }
}

TEST(QVNDialogsMessageBox, OtherModalResultsAnswerOk)
{
    // Message boxes know no "all" answers, so these results, like mrNone, fold into IDOK.
    const std::pair<int, int> cases[] = {{mrNone, IDOK},     {mrOk, IDOK},       {mrCancel, IDCANCEL},
                                         {mrAbort, IDABORT}, {mrRetry, IDRETRY}, {mrIgnore, IDIGNORE},
                                         {mrYes, IDYES},     {mrNo, IDNO},       {mrAll, IDOK},
                                         {mrNoToAll, IDOK},  {mrYesToAll, IDOK}};
    for (const auto &[modal, expected] : cases)
        EXPECT_EQ(MessageBoxResult(modal), expected) << modal;

    TDialogScript script;
    // Answers are used up in the order they were queued, one for each dialog. MessageDlg returns
    // the modal result itself, so the three "all" buttons stay distinct here.
    script.Press("NoToAll").Press("YesToAll").Press("All");
    const TMsgDlgButtons set{mbYes, mbNo, mbAll, mbNoToAll, mbYesToAll};
    EXPECT_EQ(MessageDlg("Replace?", mtConfirmation, set, 0), mrNoToAll);
    EXPECT_EQ(MessageDlg("Replace?", mtConfirmation, set, 0), mrYesToAll);
    EXPECT_EQ(MessageDlg("Replace?", mtConfirmation, set, 0), mrAll);
    // The extra parentheses keep the commas of the braced list from splitting the macro's
    // arguments.
    EXPECT_EQ(script.Shown()[0].Buttons, (QStringList{"Yes", "No", "All", "NoToAll", "YesToAll"}));
}

TEST(QVNDialogsMessageBox, ServerMessagesShowThroughTheDialogs)
{
    TDialogScript script;
    script.Press("OK").Press("OK").Press("OK");
    // 100012 is shown as the title because it is all digits, while -311 falls back to the
    // program's title. For 5025 the title reads 502500, but the message keeps the original code.
    ShowServerError(100012);
    ShowServerError(-311);
    ShowServerError(5025);
    ASSERT_EQ(script.Shown().size(), 3);
    EXPECT_EQ(script.Shown()[0].Title, "100012");
    EXPECT_EQ(script.Shown()[0].Message, GetServerErrorText(100012));
    EXPECT_EQ(script.Shown()[0].Buttons, QStringList{"OK"});
    EXPECT_FALSE(script.Shown()[0].HasIcon);
    EXPECT_EQ(script.Shown()[1].Title, kTitle);
    EXPECT_EQ(script.Shown()[1].Message, "Text entry too long for input field");
    EXPECT_EQ(script.Shown()[2].Title, "502500");
    EXPECT_EQ(script.Shown()[2].Message, "Varkon Quorvane Unhandled Error: 5025");
}

TEST(QVNDialogsScript, ProblemsAreRecordedAndTheDialogNeverWaits)
{
    // Scripts nest: the inner one takes over while it lives, and its end makes the outer one
    // active again. The outer script must see none of the inner dialogs.
    TDialogScript outer;
    {
        TDialogScript inner;
        EXPECT_EQ(TDialogScript::Active(), &inner);
        inner.OnProblem = {}; // the problems below are the test's
        inner.Press("Retry");
        EXPECT_EQ(AppMessageBox("text", "", MB_YESNOCANCEL), IDCANCEL); // no such button: closed
        EXPECT_EQ(AppMessageBox("text", "", MB_YESNO), IDOK);           // nothing queued: closed
        QString value = "kept";
        inner.Press("OK");
        EXPECT_EQ(MessageDlg("help", mtInformation, {mbHelp}, 5), mrNone); // no OK on it
        EXPECT_FALSE(InputQuery("Name", "Enter", value));                  // nothing queued
        EXPECT_EQ(value, "kept");
        // An act that leaves its dialog open, as a step that failed does: closed after it.
        inner.Interact([](QDialog &) {});
        AppMessageBox("left open", "", MB_YESNO);
        // One problem for each of the five dialogs: Retry missing, nothing queued, OK missing on
        // the help box, nothing queued for the input, and the dialog left open, which is therefore
        // at index 4.
        EXPECT_EQ(inner.Problems().size(), 5) << inner.Problems().join("; ").toStdString();
        EXPECT_TRUE(inner.Problems().value(4).startsWith("dialog left open by the test"));
        // An answer that does not fit its dialog is used up all the same, so it cannot slip
        // through to a later one.
        EXPECT_EQ(inner.PendingAnswers(), 0);
    }
    EXPECT_EQ(TDialogScript::Active(), &outer);
    EXPECT_TRUE(outer.Shown().isEmpty());
}

TEST(QVNDialogsScript, AnAnswererTakesTheDialogsNobodyQueuedAnswersFor)
{
    TDialogScript script;
    script.OnProblem = {}; // the one problem below is the test's
    QStringList asked;
    // Asked only when the queue is empty. Returning nullopt declines, and the dialog is then
    // closed and recorded as a problem.
    script.OnUnscripted = [&](const TDialogRequest &request) -> std::optional<TDialogScript::TAnswer> {
        asked << request.Title;
        if (request.IsInput)
            return std::nullopt;
        return TDialogScript::TAnswer{TDialogScript::TAnswer::Press, QStringLiteral("No"), {}};
    };
    script.Press("Yes");
    // The captions are digits so that they become the titles by which asked tells the dialogs
    // apart; "1" has a queued answer and never gets there.
    EXPECT_EQ(AppMessageBox("queued first", "1", MB_YESNO), IDYES);
    EXPECT_EQ(AppMessageBox("then answered", "2", MB_YESNO), IDNO);
    QString value = "kept";
    EXPECT_FALSE(InputQuery("3", "Enter", value)) << "no answer: closed, a problem as without it";
    EXPECT_EQ(value, "kept");
    EXPECT_EQ(asked, (QStringList{"2", "3"}));
    EXPECT_EQ(script.Problems().size(), 1);
}

TEST(QVNDialogsInput, QueryAndBox)
{
    TDialogScript script;
    QString value = "old";
    // Enter both fills the edit and accepts the dialog. Pressing Cancel or closing the window must
    // leave value untouched, while OK without typing hands back the text that was offered.
    script.Enter("new name");
    EXPECT_TRUE(InputQuery("Rename", "Name:", value));
    EXPECT_EQ(value, "new name");
    script.Press("Cancel");
    EXPECT_FALSE(InputQuery("Rename", "Name:", value));
    EXPECT_EQ(value, "new name");
    script.CloseWindow();
    EXPECT_FALSE(InputQuery("Rename", "Name:", value));
    EXPECT_EQ(value, "new name");
    script.Press("OK");
    EXPECT_TRUE(InputQuery("Rename", "Name:", value));
    EXPECT_EQ(value, "new name");

    script.Press("Cancel").Enter("typed");
    // InputBox has no success flag: after Cancel it returns the default, which the caller cannot
    // tell from an accepted default.
    EXPECT_EQ(InputBox("Title", "Prompt", "default"), "default");
    EXPECT_EQ(InputBox("Title", "Prompt", "default"), "typed");

    // Four queries and two boxes, so index 4 is the first InputBox. Value holds the text offered
    // at the start, hence "old" for a dialog that was answered with "new name".
    ASSERT_EQ(script.Shown().size(), 6);
    EXPECT_EQ(script.Shown()[0].Title, "Rename");
    EXPECT_EQ(script.Shown()[0].Message, "Name:");
    EXPECT_EQ(script.Shown()[0].Value, "old");
    EXPECT_EQ(script.Shown()[4].Value, "default");
    EXPECT_TRUE(script.Problems().isEmpty());

    // The edit holds at most 255 characters.
    script.Enter(QString(300, u'x'));
    EXPECT_TRUE(InputQuery("Long", "Text:", value));
    EXPECT_EQ(value, QString(255, u'x'));
}

TEST(QVNDialogsLayout, ShortTextWithIcon)
{
    // The width cache is shared by the whole process; entries left by an earlier test, above all
    // wide German ones, would change the numbers below.
    ClearButtonWidthCache();
    const TMessageDialogLayout L =
        LayoutMessageDialog("Hi", mtWarning, {mbOK}, fakeMetrics(), {1000, 800}, false);
    EXPECT_EQ(L.UnitX, 6);
    EXPECT_EQ(L.UnitY, 13);
    EXPECT_EQ(L.HorzMargin, 12);
    EXPECT_EQ(L.VertMargin, 13);
    EXPECT_EQ(L.HorzSpacing, 15);
    EXPECT_EQ(L.VertSpacing, 16);
    EXPECT_EQ(L.ButtonWidth, 75);
    EXPECT_EQ(L.ButtonHeight, 23);
    EXPECT_EQ(L.ButtonSpacing, 6);
    EXPECT_EQ(L.IconText, QSize(59, 32));
    // The text is 12 wide, and with the 32 icon and the spacing of 15 that makes 59. The 75 button
    // is wider, so the client is 75 + 2 * 12 = 99 wide, and 32 + 16 + 23 + 2 * 13 = 97 high.
    EXPECT_EQ(L.Client, QSize(99, 97));
    // The screen and the client are halved separately in whole numbers: 500 - 49 = 451 and 400 -
    // 48 = 352.
    EXPECT_EQ(L.Position, QPoint(451, 352));
    EXPECT_EQ(L.Icon, QRect(12, 13, 32, 32));
    EXPECT_EQ(L.Message, QRect(59, 13, 12, 13));
    ASSERT_EQ(L.Buttons.size(), 1u);
    EXPECT_EQ(L.Buttons[0].second, QRect(12, 61, 75, 23));
    // "Ok" takes 2 * 6 + 8 = 20, below the minimum, so the cache holds the measured 20 while the
    // button itself is 75 wide.
    EXPECT_EQ(ButtonWidthCacheEntry(mbOK), 20);
}

TEST(QVNDialogsLayout, LongTextWrapsAtHalfTheScreen)
{
    ClearButtonWidthCache();
    QString message;
    for (int i = 0; i < 40; ++i)
        message += QStringLiteral("word%1 ").arg(i % 10);
    // Drops the last blank, which would otherwise be measured as one more, empty word.
    message.chop(1);
    const TMessageDialogLayout L =
        LayoutMessageDialog(message, mtCustom, {mbYes, mbNo}, fakeMetrics(), {600, 400}, false);
    EXPECT_FALSE(L.Icon.has_value());
    // Words are 30 wide with blanks of 6, so eight of them take 8 * 36 - 6 = 282 and a ninth would
    // pass 300, half of the 600 screen. Forty words then fill five lines, 65 high.
    EXPECT_LE(L.Message.width(), 300);
    EXPECT_GT(L.Message.width(), 250);
    EXPECT_EQ(L.Message.height() % 13, 0);
    EXPECT_GE(L.Message.height(), 4 * 13);
    EXPECT_EQ(L.Message.left(), L.HorzMargin);
    EXPECT_EQ(L.Client.width(), L.Message.width() + 2 * L.HorzMargin);
    EXPECT_EQ(L.Client.height(), L.Message.height() + L.ButtonHeight + L.VertSpacing + 2 * L.VertMargin);
    // Two buttons centred under the text.
    ASSERT_EQ(L.Buttons.size(), 2u);
    EXPECT_EQ(L.ButtonGroupWidth, 2 * 75 + 6);
    EXPECT_EQ(L.Buttons[0].second.left(), (L.Client.width() - L.ButtonGroupWidth) / 2);
    // One button and one gap: 75 + 6 = 81.
    EXPECT_EQ(L.Buttons[1].second.left(), L.Buttons[0].second.left() + 81);
    EXPECT_EQ(L.Buttons[0].second.top(), L.Message.height() + L.VertMargin + L.VertSpacing);
}

TEST(QVNDialogsLayout, MultiLineTextAndEmptyText)
{
    ClearButtonWidthCache();
    const TMessageDialogLayout lines = LayoutMessageDialog("First line\r\nsecond\r\n\r\nfourth", mtError,
                                                           {mbOK}, fakeMetrics(), {1000, 800}, false);
    // "First line" is 10 * 6 = 60 wide; a carriage return left in the text would add 6. The empty
    // third line still takes its 13.
    EXPECT_EQ(lines.Message.size(), QSize(60, 4 * 13));
    EXPECT_EQ(lines.IconText, QSize(60 + 32 + 15, 52));

    const TMessageDialogLayout empty =
        LayoutMessageDialog("", mtCustom, {mbOK, mbCancel}, fakeMetrics(), {1000, 800}, false);
    // With no text the two buttons alone set the width, 156 + 24 = 180, and they start at 13 + 16
    // = 29, since both margin and spacing remain.
    EXPECT_EQ(empty.Client, QSize(2 * 75 + 6 + 24, 23 + 16 + 26));
    ASSERT_EQ(empty.Buttons.size(), 2u);
    EXPECT_EQ(empty.Buttons[0].second.topLeft(), QPoint(12, 29));

    const TMessageDialogLayout none =
        LayoutMessageDialog("x", mtCustom, {}, fakeMetrics(), {1000, 800}, false);
    // Without buttons the group is 0 wide; the gap must not be subtracted for a button that does
    // not exist.
    EXPECT_EQ(none.ButtonGroupWidth, 0);
    EXPECT_TRUE(none.Buttons.empty());
}

TEST(QVNDialogsLayout, RightToLeftMirrorsIconTextAndButtons)
{
    ClearButtonWidthCache();
    const TMessageDialogLayout L =
        LayoutMessageDialog("Hi", mtConfirmation, {mbYes, mbNo, mbCancel}, fakeMetrics(), {1000, 800}, true);
    const int w = L.Client.width();
    EXPECT_EQ(w, 3 * 75 + 2 * 6 + 24);
    EXPECT_EQ(L.Icon, QRect(w - 12 - 32, 13, 32, 32));
    // Mirrored left is client width - left - own width: 261 - 59 - 12 = 190 for the text.
    EXPECT_EQ(L.Message.left(), w - 59 - 12);
    ASSERT_EQ(L.Buttons.size(), 3u);
    EXPECT_EQ(L.Buttons[0].first, mbYes);
    // QRect::right() is left + width - 1, so the 1 gives the true edge. The first button now sits
    // at the right and the others follow to its left.
    EXPECT_EQ(L.Buttons[0].second.right() + 1, w - 12);
    EXPECT_EQ(L.Buttons[1].second.right() + 1, L.Buttons[0].second.left() - 6);
    EXPECT_EQ(L.Buttons[2].second.left(), 12);
}

TEST(QVNDialogsLayout, ButtonWidthCacheIsFilledOnceAndKept)
{
    ClearButtonWidthCache();
    // 0 marks a button that has not been measured since the cache was cleared.
    EXPECT_EQ(ButtonWidthCacheEntry(mbYesToAll), 0);
    {
        GermanDictionary german;
        const TMessageDialogLayout L =
            LayoutMessageDialog("?", mtCustom, {mbYes, mbYesToAll}, fakeMetrics(), {1000, 800}, false);
        // The German caption has 27 characters without its "&", so 27 * 6 + 8 = 170. The widest
        // button sets the width for the whole row, so the short "Ja" gets 170 too.
        EXPECT_EQ(ButtonWidthCacheEntry(mbYesToAll), 27 * 6 + 8);
        EXPECT_EQ(ButtonWidthCacheEntry(mbYes), 2 * 6 + 8);
        EXPECT_EQ(L.ButtonWidth, 170);
    }
    // Back in English the German width stays, and the buttons keep it.
    const TMessageDialogLayout L =
        LayoutMessageDialog("?", mtCustom, {mbYesToAll}, fakeMetrics(), {1000, 800}, false);
    EXPECT_EQ(L.ButtonWidth, 170);
    // mbNo was on neither dialog: a layout measures the buttons it is given and no others.
    EXPECT_EQ(ButtonWidthCacheEntry(mbNo), 0);
}

TEST(QVNDialogsLayout, InputBox)
{
    // 40 is the width of the prompt, needed only for mirroring. The right-to-left positions below
    // reflect about 265, not the client's 270: the OK button moves from 57 to 265 - 57 - 75 = 133.
    const TInputDialogLayout L = LayoutInputDialog(fakeMetrics(), 40, false);
    EXPECT_EQ(L.Client, QSize(270, 102));
    EXPECT_EQ(L.Prompt, QPoint(12, 13));
    EXPECT_EQ(L.Edit.topLeft(), QPoint(12, 31));
    EXPECT_EQ(L.Edit.width(), 246);
    EXPECT_EQ(L.Ok, QRect(57, 67, 75, 23));
    EXPECT_EQ(L.Cancel, QRect(138, 67, 75, 23));
    const TInputDialogLayout R = LayoutInputDialog(fakeMetrics(), 40, true);
    EXPECT_EQ(R.Prompt, QPoint(265 - 12 - 40, 13));
    EXPECT_EQ(R.Edit.left(), 265 - 12 - 246);
    EXPECT_EQ(R.Ok.left(), 265 - 57 - 75);
    EXPECT_EQ(R.Cancel.left(), 265 - 138 - 75);
}

// A real dialog, shown modally offscreen and answered with the mouse and the keyboard.
TEST(QVNDialogsWidget, RealDialogIsShownAndAnswered)
{
    TDialogScript script;
    // Proves that the callback ran to its end. A failed ASSERT inside it returns from the lambda
    // alone, and the box would still be closed by the script.
    bool checked = false;
    script.Interact([&checked](QDialog &d) {
        EXPECT_TRUE(d.isVisible());
        EXPECT_TRUE(d.isModal());
        EXPECT_EQ(d.windowTitle(), "Confirm");
        auto *message = d.findChild<QLabel *>("Message");
        ASSERT_NE(message, nullptr);
        // The caller passes a CR LF pair, the label must hold a single line feed.
        EXPECT_EQ(message->text(), "Delete the repository?\nIt cannot be undone.");
        EXPECT_NE(d.findChild<QLabel *>("Image"), nullptr);
        auto *no = d.findChild<QPushButton *>("No");
        auto *yes = d.findChild<QPushButton *>("Yes");
        ASSERT_TRUE(no && yes);
        EXPECT_TRUE(yes->isDefault());
        EXPECT_EQ(no->text(), "&No");
        EXPECT_EQ(no->geometry().top(), yes->geometry().top());
        EXPECT_LT(yes->geometry().right(), no->geometry().left());
        checked = true;
        // The click ends the modal loop, so it comes last, after the checks that need the open
        // dialog.
        QTest::mouseClick(no, Qt::LeftButton);
    });
    // The remaining answers match the calls below in order: Escape gives No on Yes/No, closing
    // gives Cancel on OK/Cancel, and Escape gives Cancel once that button is present.
    script.Interact([](QDialog &d) { QTest::keyClick(&d, Qt::Key_Escape); });
    script.Interact([](QDialog &d) { d.close(); });
    script.Interact([](QDialog &d) { QTest::keyClick(&d, Qt::Key_Escape); });
    EXPECT_EQ(AppMessageBox("Delete the repository?\r\nIt cannot be undone.", "", MB_YESNO | MB_ICONQUESTION),
              IDNO);
    EXPECT_TRUE(checked);
    EXPECT_EQ(AppMessageBox("Escape presses No", "", MB_YESNO | MB_ICONQUESTION), IDNO);
    EXPECT_EQ(AppMessageBox("Closed with Cancel present", "", MB_OKCANCEL), IDCANCEL);
    EXPECT_EQ(AppMessageBox("Escape presses Cancel", "", MB_YESNOCANCEL), IDCANCEL);
    EXPECT_TRUE(script.Problems().isEmpty()) << script.Problems().join("; ").toStdString();
    EXPECT_EQ(script.PendingAnswers(), 0);
}

TEST(QVNDialogsWidget, ALetterPressesItsButtonAndTheChosenDefaultTakesReturn)
{
    // The default is mostly the button that the key does not name, so a letter that merely
    // triggered the default would fail. Return is tried with No, because Yes would be the default
    // without a choice.
    const struct {
        const char *name;
        TMsgDlgButtons buttons;
        TMsgDlgBtn defaultButton;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int result; // mrNone: the dialog is still open after the key
    } cases[] = {
        {"y answers Yes", {mbYes, mbNo}, mbNo, Qt::Key_Y, Qt::NoModifier, mrYes},
        {"Y with Shift answers Yes", {mbYes, mbNo}, mbNo, Qt::Key_Y, Qt::ShiftModifier, mrYes},
        {"n answers No", {mbYes, mbNo}, mbYes, Qt::Key_N, Qt::NoModifier, mrNo},
        {"c answers Cancel", {mbYes, mbNo, mbCancel}, mbYes, Qt::Key_C, Qt::NoModifier, mrCancel},
        {"Return takes the chosen default", {mbYes, mbNo}, mbNo, Qt::Key_Return, Qt::NoModifier, mrNo},
        {"a letter of no button does nothing", {mbYes, mbNo}, mbNo, Qt::Key_X, Qt::NoModifier, mrNone},
        {"Ctrl with the letter does nothing", {mbYes, mbNo}, mbNo, Qt::Key_Y, Qt::ControlModifier, mrNone},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TDialogScript script;
        bool open = false;
        script.Interact([&](QDialog &d) {
            d.activateWindow();
            // Without an active window focusWidget() may be null, and the key needs a receiver.
            ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
            QTest::keyClick(QApplication::focusWidget(), c.key, c.modifiers);
            open = d.isVisible();
            // A key that did nothing leaves the dialog up, so it is closed here. mrIgnore belongs
            // to no button in the table and so cannot be mistaken for an answer.
            if (open)
                d.done(mrIgnore);
        });
        const int result = MessageDlgDefault("Remove it?", mtConfirmation, c.buttons, c.defaultButton);
        ASSERT_EQ(script.Shown().size(), 1);
        EXPECT_EQ(script.Shown()[0].DefaultButton, c.defaultButton == mbNo ? "No" : "Yes");
        EXPECT_EQ(open, c.result == mrNone);
        EXPECT_EQ(result, c.result == mrNone ? int(mrIgnore) : c.result);
    }
}

TEST(QVNDialogsWidget, HelpButtonCallsHelpAndPositionIsKept)
{
    int helpContext = -1;
    QString helpFile;
    // Starts from a copy of the current hooks so that replacing ShowHelp leaves the others as they
    // are.
    TMessageDialogHooks hooks = MessageDialogHooks();
    hooks.ShowHelp = [&](int context, const QString &file) {
        helpContext = context;
        helpFile = file;
    };
    const TMessageDialogHooksScope help(std::move(hooks));
    TDialogScript script;
    script.Interact([](QDialog &d) {
        EXPECT_EQ(d.pos(), QPoint(30, 40));
        // Help must call the hook and keep the dialog open; the OK click after it is what ends the
        // call and yields mrOk.
        QTest::mouseClick(d.findChild<QPushButton *>("Help"), Qt::LeftButton);
        EXPECT_TRUE(d.isVisible());
        QTest::mouseClick(d.findChild<QPushButton *>("OK"), Qt::LeftButton);
    });
    EXPECT_EQ(MessageDlgPosHelp("Need help?", mtInformation, {mbOK, mbHelp}, 77, 30, 40, "manual"), mrOk);
    EXPECT_EQ(helpContext, 77);
    EXPECT_EQ(helpFile, "manual");
}

TEST(QVNDialogsWidget, InputBoxTypedByKeyboard)
{
    TDialogScript script;
    script.Interact([](QDialog &d) {
        auto *edit = d.findChild<QLineEdit *>("Edit");
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->maxLength(), 255);
        EXPECT_EQ(edit->selectedText(), "old"); // typing replaces the whole value
        QTest::keyClicks(edit, "Fresh");
        // Return in the edit accepts the dialog like OK, so the typed text reaches value.
        QTest::keyClick(edit, Qt::Key_Return);
    });
    QString value = "old";
    EXPECT_TRUE(InputQuery("Rename", "Name:", value));
    EXPECT_EQ(value, "Fresh");
}

TEST(ShippedDictionary, HoldsTheDialogKeysInEnglishOnly)
{
    // A separate object, so loading the shipped file does not touch the dictionary that the
    // dialogs use.
    TTranslationDictionary d;
    d.LoadFromFile(QStringLiteral(SORVATH_ASSETS_DIR "/QVNMulti.mld"));
    ASSERT_EQ(d.LanguageCount(), 1);
    EXPECT_EQ(d.Languages()[0].Number, 9);
    EXPECT_EQ(d.Languages()[0].EnglishName, "English");
    // Walks the button table itself, so a kind added there without an entry in the shipped file
    // fails with its index.
    for (int k = 0; k < ButtonKindCount; ++k)
        EXPECT_TRUE(d.Contains(QString::fromLatin1(ButtonTable()[k].CaptionKey))) << k;
    for (const char *key : {"Warning", "Error", "Information", "Confirm", "OK", "Cancel"})
        EXPECT_TRUE(d.Contains(key)) << key;
}

} // namespace
