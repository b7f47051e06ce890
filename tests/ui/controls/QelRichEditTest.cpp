#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimeZone>

#include "platform/rtf/RtfText.h"
#include "ui/controls/QelRichEdit.h"

namespace
{

// Gives the format of the character at pos. QTextCursor::charFormat describes the character before
// the cursor, hence pos + 1: for character 4 the cursor stands at 5. pos must lie inside the text.
QTextCharFormat FormatAt(TRzRichEdit &e, int pos)
{
    QTextCursor c(e.document());
    c.setPosition(pos + 1);
    return c.charFormat();
}

// Wraps a body into a complete RTF document in code page 1252 with Tahoma as its default font,
// which the stamp of an empty field is later checked against.
QByteArray Rtf(const QByteArray &body)
{
    return "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil Tahoma;}}" + body + "}";
}

// A rich edit whose journal stamps read a fixed clock one hour east of UTC.
struct JournalEdit : TQelRichEdit {
    // The journal settings have to stand before the first load, because streaming in is what
    // writes the stamp and sets the protection.
    JournalEdit()
    {
        JournalClock = [] { return QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)); };
        // The offset is in seconds: 3600 gives GMT01:00 in the stamp.
        JournalUtcOffset = []() -> std::optional<int> { return 3600; };
        JournalMode = 1;
        JournalVersion = QStringLiteral("2");
        JournalUserName = QStringLiteral("admin");
        resize(300, 200);
    }
};

// The stamp that JournalEdit's settings produce: version, user, time with six decimals and offset.
// It changes with the values in the constructor above.
const QString kStamp = QStringLiteral("v2: admin 2024-03-05 14:07:09.000000 GMT01:00");

TEST(QelRichEdit, StartsWithTheLimitRightsAndRegistersForFrames)
{
    TQelRichEdit e;
    EXPECT_EQ(e.MaxLength(), 32000);
    EXPECT_EQ(e.SecureReadByte2, soB2_NonSecureData);
    EXPECT_EQ(e.SecureWriteByte4, soB4_NonSecureData);
    EXPECT_EQ(e.SecureReadByte13, soB13_NONE);
    EXPECT_EQ(e.SecureWriteByte18, soB18_NONE);
    EXPECT_EQ(e.JournalMode, 0);
    EXPECT_EQ(e.JournalEntryEnd, 0);
    EXPECT_EQ(e.tableType, pttNONE);
    EXPECT_EQ(e.MarginLeft() + e.MarginTop() + e.MarginRight() + e.MarginBottom(), 0);
    EXPECT_TRUE(QelFrameController().HasControl(&e));
    e.SecurID = 77;
    // The id must also be readable through the interface, not just from the field it was set on.
    EXPECT_EQ(dynamic_cast<IQelDataControl &>(e).GetSecurID(), 77);
    EXPECT_EQ(e.LinkScanTimer(), nullptr) << "the timer is made at the first change";
}

TEST(QelRichEdit, ReadOnlyAndColorRaiseTheirEventsOnlyOnChange)
{
    TQelRichEdit e;
    int readOnly = 0, colour = 0;
    // The comparison adds 1 when the sender is this edit and 0 otherwise, so a wrong sender fails
    // the count too.
    e.OnReadOnlyChanged = [&](QObject *s) { readOnly += s == &e; };
    e.OnColorChanged = [&](QObject *s) { colour += s == &e; };
    // A new edit is not read-only, so of these three calls just the second changes something.
    e.SetReadOnly(false);
    e.SetReadOnly(true);
    e.SetReadOnly(true);
    e.SetColor(QColor(1, 2, 3));
    e.SetColor(QColor(1, 2, 3));
    EXPECT_EQ(readOnly, 1);
    EXPECT_EQ(colour, 1);
    EXPECT_TRUE(e.ReadOnly());
    EXPECT_EQ(e.Color(), QColor(1, 2, 3));
}

TEST(QelRichEdit, TypedElementReferenceBecomesALinkThatReportsClicks)
{
    TQelRichEdit e;
    e.resize(400, 200);
    e.show();
    std::optional<TQelElementLink> clicked;
    e.OnURLClick = [&](QObject *, const TQelElementLink &link) { clicked = link; };
    e.setFocus();
    QTest::keyClicks(&e, QStringLiteral("see PROJECT://42; then TASK://5 open"));
    ASSERT_NE(e.LinkScanTimer(), nullptr);
    EXPECT_TRUE(e.LinkScanTimer()->isActive());
    EXPECT_EQ(e.LinkScanTimer()->interval(), 500);
    EXPECT_FALSE(FormatAt(e, 4).isAnchor()) << "no link before typing pauses";

    // Waiting runs the event loop, without which the timer could not fire. 3000 ms leaves ample
    // room for its 500 ms.
    EXPECT_TRUE(QTest::qWaitFor([&] { return FormatAt(e, 4).isAnchor(); }, 3000));
    EXPECT_FALSE(e.LinkScanTimer()->isActive());
    for (int i = 4; i < 16; ++i)
        EXPECT_TRUE(FormatAt(e, i).isAnchor()) << i;
    EXPECT_FALSE(FormatAt(e, 16).isAnchor()) << "the ; is not part of the link";
    const int task = int(e.document()->toRawText().indexOf(QStringLiteral("TASK")));
    EXPECT_FALSE(FormatAt(e, task).isAnchor()) << "no ; after the prefix: no link";
    EXPECT_TRUE(e.Modified()) << "the pass keeps the modified flag as it was";

    QTextCursor at(e.document());
    // Position 8 lies inside the reference, so the middle of the caret there is a point on the
    // link.
    at.setPosition(8);
    const QPoint p = e.cursorRect(at).center();
    QTest::mouseClick(e.viewport(), Qt::LeftButton, {}, p);
    ASSERT_TRUE(clicked.has_value());
    EXPECT_EQ(clicked->Kind, QStringLiteral("PROJECT"));
    EXPECT_EQ(clicked->Id, QStringLiteral("42"));
    // URL() puts the closing semicolon back, although neither the anchor nor the selection
    // includes it.
    EXPECT_EQ(clicked->URL(), QStringLiteral("PROJECT://42;"));
    EXPECT_EQ(e.SelText(), QStringLiteral("PROJECT://42"));

    // a failing handler is swallowed
    e.OnURLClick = [](QObject *, const TQelElementLink &) { throw std::runtime_error("boom"); };
    // Qt does not support exceptions that pass through its event dispatch, so the control has to
    // stop them itself.
    EXPECT_NO_THROW(QTest::mouseClick(e.viewport(), Qt::LeftButton, {}, p));
}

TEST(QelRichEdit, LinkPassMarksEveryHitOfEachPrefix)
{
    TQelRichEdit e;
    // Covers a reference at the start of the text, two with nothing but a semicolon between them,
    // and one on a second line.
    e.SetText(QStringLiteral("ASSET://1; x RISK://2;RISK://3;\r\nWBSRESOURCE://9;"));
    e.RunLinkPass();
    // Positions are looked up in the raw text, where the line break typed as two characters counts
    // as one.
    const QString raw = e.document()->toRawText();
    for (const QString &ref : {QStringLiteral("ASSET://1"), QStringLiteral("RISK://2"),
                               QStringLiteral("RISK://3"), QStringLiteral("WBSRESOURCE://9")}) {
        const int at = int(raw.indexOf(ref));
        EXPECT_TRUE(FormatAt(e, at).isAnchor()) << ref.toStdString();
        EXPECT_EQ(FormatAt(e, at).anchorHref(), ref);
        EXPECT_FALSE(FormatAt(e, at + int(ref.size())).isAnchor()) << ref.toStdString();
    }
}

TEST(QelRichEdit, APrefixInsideALinkIsNoLinkOfItsOwn)
{
    TQelRichEdit e;
    e.resize(600, 200);
    e.show();
    std::vector<TQelElementLink> clicks;
    e.OnURLClick = [&](QObject *, const TQelElementLink &link) { clicks.push_back(link); };
    e.SetText(QStringLiteral("WBSRESOURCE://9; and RESOURCE://4;"));
    e.RunLinkPass();
    e.RunLinkPass(); // a second pass changes nothing
    const QString ref = QStringLiteral("WBSRESOURCE://9");
    for (int i = 0; i < ref.size(); ++i)
        EXPECT_EQ(FormatAt(e, i).anchorHref(), ref) << i;
    const int other = int(e.document()->toRawText().indexOf(QStringLiteral("RESOURCE://4")));
    EXPECT_EQ(FormatAt(e, other).anchorHref(), QStringLiteral("RESOURCE://4"));

    const TQelElementLink wbs{QStringLiteral("WBSRESOURCE"), QStringLiteral("9")};
    for (int i = 0; i < ref.size(); ++i) {
        // Emptied for each character, so that the size check proves one report per click.
        clicks.clear();
        QTextCursor before(e.document()), after(e.document());
        before.setPosition(i);
        after.setPosition(i + 1);
        const QRect r = e.cursorRect(before);
        const QPoint p((r.x() + e.cursorRect(after).x()) / 2, r.center().y()); // the middle of character i
        QTest::mouseClick(e.viewport(), Qt::LeftButton, {}, p);
        ASSERT_EQ(clicks.size(), 1u) << i;
        EXPECT_EQ(clicks[0], wbs) << i;
        EXPECT_EQ(e.SelText(), ref) << i;
    }
    // A prefix whose ";" lies beyond a link reaches over it and is no link either.
    TQelRichEdit over;
    over.SetText(QStringLiteral("RESOURCE://1 PROJECT://2;"));
    over.RunLinkPass();
    EXPECT_EQ(FormatAt(over, 13).anchorHref(), QStringLiteral("PROJECT://2"));
    EXPECT_FALSE(FormatAt(over, 0).isAnchor());
}

// Every prefix that ends with another (RESPONSETASK:// and TASK://, WBSRESOURCE:// and RESOURCE://):
// the longer one links its whole reference, whichever the scan meets first, in any letter case,
// and the shorter one still links a reference of its own.
TEST(QelRichEdit, AtOnePositionTheLongestPrefixWins)
{
    // The pairs are taken from the prefix list itself, so a nested prefix added there is tested
    // without a change here.
    QList<QPair<QString, QString>> nested;
    for (const QString &longer : QelRichEditLinkPrefixes)
        for (const QString &shorter : QelRichEditLinkPrefixes)
            if (longer != shorter && longer.endsWith(shorter))
                nested.append({longer, shorter});
    // Without these two asserts an empty list of pairs would let the test pass with nothing
    // checked.
    ASSERT_TRUE(nested.contains(qMakePair(QStringLiteral("RESPONSETASK://"), QStringLiteral("TASK://"))));
    ASSERT_TRUE(nested.contains(qMakePair(QStringLiteral("WBSRESOURCE://"), QStringLiteral("RESOURCE://"))));

    for (const auto &[longer, shorter] : nested) {
        for (const bool lower : {false, true}) {
            const QString l = lower ? longer.toLower() : longer;
            const QString s = lower ? shorter.toLower() : shorter;
            TQelRichEdit e;
            e.SetText(QStringLiteral("see ") + l + QStringLiteral("5; and ") + s + QStringLiteral("6;"));
            e.RunLinkPass();
            const QString raw = e.document()->toRawText();
            const QString longRef = l + QStringLiteral("5");
            const int at = int(raw.indexOf(longRef));
            const std::string what = longRef.toStdString();
            EXPECT_FALSE(FormatAt(e, at - 1).isAnchor()) << what;
            for (int i = at; i < at + longRef.size(); ++i)
                EXPECT_EQ(FormatAt(e, i).anchorHref(), longRef) << what << " at " << i;
            EXPECT_FALSE(FormatAt(e, at + int(longRef.size())).isAnchor()) << what;
            const QString shortRef = s + QStringLiteral("6");
            const int other = int(raw.lastIndexOf(shortRef));
            EXPECT_EQ(FormatAt(e, other).anchorHref(), shortRef) << what;
            EXPECT_EQ(ParseElementLink(longRef + u';'),
                      (TQelElementLink{longer.left(longer.size() - 3), QStringLiteral("5")}))
                << what;
        }
    }
}

// The closing semicolon may be absent, but an empty id or a prefix outside the list gives no link.
TEST(QelRichEdit, ParseElementLink)
{
    EXPECT_EQ(ParseElementLink(QStringLiteral("PROJECT://123;")),
              (TQelElementLink{QStringLiteral("PROJECT"), QStringLiteral("123")}));
    EXPECT_EQ(ParseElementLink(QStringLiteral("WBSRESOURCE://9")),
              (TQelElementLink{QStringLiteral("WBSRESOURCE"), QStringLiteral("9")}));
    EXPECT_EQ(ParseElementLink(QStringLiteral("RESOURCE://9")),
              (TQelElementLink{QStringLiteral("RESOURCE"), QStringLiteral("9")}));
    EXPECT_EQ(ParseElementLink(QStringLiteral("PROJECT://")), std::nullopt);
    EXPECT_EQ(ParseElementLink(QStringLiteral("http://x;")), std::nullopt);
}

TEST(QelRichEdit, BulletsOfTheSystemCodePageGoWhenStreamedIn)
{
    // A bullet is one character with the tab after it, and the code page decides which character
    // counts: \'b7 under 1252 and 936, a question mark under 932. The other character is ordinary
    // text and keeps its tab. The first row has bullets at the start, in the middle and at the end
    // of a line.
    const struct {
        int codePage;
        QByteArray body;
        QString text;
    } cases[] = {
        {1252, "\\'b7\\tab one\\par two \\'b7\\tab x\\'b7\\tab\\par", QStringLiteral("one\u2029two x")},
        {1252, "?\\tab kept", QStringLiteral("?\tkept")},
        {932, "?\\tab one", QStringLiteral("one")},
        {932, "\\'b7\\tab kept", QStringLiteral("\u00b7\tkept")},
        {936, "\\'b7\\tab one", QStringLiteral("one")},
    };
    for (const auto &c : cases) {
        // Has to be in force before the load, since the bullets are dropped while the text streams
        // in.
        const TSystemAnsiCodePageScope codePage(c.codePage);
        TQelRichEdit e;
        e.LoadFromRTF(Rtf(c.body));
        EXPECT_EQ(e.document()->toRawText(), c.text) << c.codePage << " " << c.body.constData();
    }
    EXPECT_EQ(SystemAnsiCodePage(), 1252) << "each scope's end restores the code page it found";
}

TEST(QelRichEdit, JournalStampTexts)
{
    const QDateTime now(QDate(2024, 3, 5), QTime(14, 7, 9));
    const struct {
        const char *name;
        QString version, user;
        // In seconds. Without a value the stamp ends after the time. The sign is written for
        // negative offsets alone, and it must survive when the hours are zero: -1800 gives
        // GMT-00:30. An empty version or user leaves out its part of the text.
        std::optional<int> offset;
        QString stamp;
    } cases[] = {
        {"version, user, UTC+1", "2", "admin", 3600, kStamp},
        {"bare, UTC-5:30", "", "", -5 * 3600 - 1800, QStringLiteral("2024-03-05 14:07:09.000000 GMT-05:30")},
        {"UTC+5:30", "", "", 5 * 3600 + 1800, QStringLiteral("2024-03-05 14:07:09.000000 GMT05:30")},
        {"UTC-0:30 keeps its sign", "", "", -1800, QStringLiteral("2024-03-05 14:07:09.000000 GMT-00:30")},
        {"UTC+12:45", "", "", 12 * 3600 + 2700, QStringLiteral("2024-03-05 14:07:09.000000 GMT12:45")},
        {"UTC", "", "bob", 0, QStringLiteral("bob 2024-03-05 14:07:09.000000 GMT00:00")},
        {"no time zone", "3.1", "", std::nullopt, QStringLiteral("v3.1: 2024-03-05 14:07:09.000000")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(JournalStampText(c.version, c.user, now, c.offset), c.stamp) << c.name;

    // Without a set offset the stamp takes the zone of the clock's time.
    for (const auto &[offset, text] : {std::pair{19800, "GMT05:30"}, std::pair{-1800, "GMT-00:30"}}) {
        TQelRichEdit e;
        // A structured binding cannot be captured by its plain name before C++20, so the lambda
        // takes a copy.
        e.JournalClock = [offset = offset] {
            return QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9), QTimeZone(offset));
        };
        e.InsertJournalStamp();
        EXPECT_EQ(e.LineText(0), QStringLiteral("2024-03-05 14:07:09.000000 ") + QLatin1String(text));
    }
}

TEST(QelRichEdit, WithoutJournalStreamingInLeavesNothingProtected)
{
    TQelRichEdit e;
    // Set beforehand, so that the load has a protected range to clear.
    e.SetProtected(0, 3, true);
    e.LoadFromRTF(Rtf("old text\\par"));
    EXPECT_TRUE(e.ProtectedRanges().empty());
    EXPECT_EQ(e.JournalOldLength, 0);
    EXPECT_EQ(e.JournalEntryEnd, 0);
}

TEST(QelRichEdit, JournalProtectsHeaderAndOldTextAndStampsTheSave)
{
    JournalEdit e;
    e.show();
    e.LoadFromRTF(Rtf("first\\par second\\par"));
    // The five lines are the stamp, the empty entry line, an empty line, "first" and "second".
    ASSERT_EQ(e.LineCount(), 5);
    EXPECT_EQ(e.LineText(0), kStamp);
    EXPECT_EQ(e.LineText(1), QString());
    EXPECT_EQ(e.LineText(3), QStringLiteral("first"));
    // "first", one paragraph separator and "second" make 5 + 1 + 6 = 12 characters. They end the
    // text, so the entry part stops 12 characters before its end.
    EXPECT_EQ(e.JournalOldLength, 12);
    EXPECT_EQ(e.JournalEntryEnd, e.TextLength() - 12);
    EXPECT_FALSE(e.JournalHeaderStripped);
    const QTextCharFormat stamp = FormatAt(e, 0);
    EXPECT_EQ(stamp.foreground().color(), QColor(0x80, 0x80, 0x80));
    EXPECT_TRUE(stamp.fontItalic());
    EXPECT_EQ(e.SelStart(), e.LineStart(1)) << "the caret waits in the entry line";

    // typing in the entry works, in the header and the old text it is refused
    e.setFocus();
    QTest::keyClicks(&e, QStringLiteral("new"));
    EXPECT_EQ(e.LineText(1), QStringLiteral("new"));
    int asked = 0;
    // The handler is asked before a change to protected text, and its answer goes back through
    // allow. Typing in the entry line would not raise the count.
    e.OnProtectChange = [&](QObject *, int, int, bool &allow) {
        ++asked;
        allow = false;
    };
    // SetSel takes a start and a length, so this puts the caret inside the stamp without selecting
    // anything.
    e.SetSel(2, 0);
    QTest::keyClicks(&e, QStringLiteral("x"));
    // One character into "first", where Backspace would delete the f of the old text.
    e.SetSel(e.LineStart(3) + 1, 0);
    QTest::keyClick(&e, Qt::Key_Backspace);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(e.LineText(0), kStamp);
    EXPECT_EQ(e.LineText(3), QStringLiteral("first"));

    // the controller's save writes a fresh stamp over the entry and the old text
    e.JournalClock = [] { return QDateTime(QDate(2024, 3, 6), QTime(9, 0, 0)); };
    // The flag marks the save as the controller's. It is set just around this one call, so later
    // saves count as ordinary ones.
    e.StreamingForController = true;
    const QByteArray saved = e.SaveToRTF();
    e.StreamingForController = false;
    QTextDocument back;
    // The saved bytes are read into a separate document, so the check covers what was written
    // rather than what the edit shows.
    ReadRtf(saved, back);
    EXPECT_EQ(back.toRawText(),
              QStringLiteral(
                  "v2: admin 2024-03-06 09:00:00.000000 GMT01:00\u2029new\u2029\u2029first\u2029second"));
    EXPECT_FALSE(e.JournalHeaderStripped);
    // The save must leave the protection in place: stamp and old text stay locked, the entry line
    // open.
    EXPECT_TRUE(e.IsProtected(0));
    EXPECT_TRUE(e.IsProtected(e.LineStart(3)));
    EXPECT_FALSE(e.IsProtected(e.LineStart(1)));
}

TEST(QelRichEdit, JournalOnAnEmptyFieldAndIsEntryEmpty)
{
    JournalEdit e;
    // Without old text there are just the stamp and the entry line, and the old length is 0.
    e.LoadFromRTF(Rtf(""));
    EXPECT_EQ(e.LineText(0), kStamp);
    EXPECT_EQ(e.LineCount(), 2);
    EXPECT_EQ(e.JournalOldLength, 0);
    EXPECT_EQ(FormatAt(e, 0).fontFamilies().toStringList(), QStringList{"Tahoma"});
    EXPECT_FALSE(e.SelAttributes().fontItalic()) << "the entry is typed plain";
    // The stamp is already in the text, so in journal mode an untouched entry is told by the
    // modified flag. A read-only edit does not count as an empty entry even when unmodified.
    e.SetModified(false);
    EXPECT_TRUE(e.IsEntryEmpty());
    e.SetModified(true);
    EXPECT_FALSE(e.IsEntryEmpty());
    e.SetModified(false);
    e.SetReadOnly(true);
    EXPECT_FALSE(e.IsEntryEmpty());

    // Without a journal the text itself counts: "x" is not empty although the modified flag is
    // clear.
    TQelRichEdit plain;
    EXPECT_TRUE(plain.IsEntryEmpty());
    plain.SetText(QStringLiteral("x"));
    plain.SetModified(false);
    EXPECT_FALSE(plain.IsEntryEmpty());

    // Old text makes the field non-empty, even with nothing typed into the entry.
    JournalEdit withOld;
    withOld.LoadFromRTF(Rtf("old\\par"));
    withOld.SetModified(false);
    EXPECT_FALSE(withOld.IsEntryEmpty());
}

TEST(QelRichEdit, TruncationCutsLinesFromTheEndUntilTheRtfFits)
{
    TQelRichEdit e;
    QString text;
    for (int i = 0; text.size() < 40000; ++i)
        text += QStringLiteral("line %1 of the text that runs on and on\r\n").arg(i, 4, 10, QChar(u'0'));
    // Lifts the default length of 32000 so that the long text goes in whole. The limit for the RTF
    // stays 32000 all the same.
    e.SetMaxLength(0);
    e.SetText(text);
    const QString before = e.document()->toRawText();
    ASSERT_GT(e.SaveToRTF().size(), 40000);

    // The earlier content must be replaced, not added to.
    QByteArray stream = "stale";
    EXPECT_TRUE(e.TruncateToRTFLimit(&stream));
    EXPECT_LE(stream.size(), 32000);
    EXPECT_GT(stream.size(), 25000) << "no more is cut than needed";
    EXPECT_EQ(stream, e.SaveToRTF());
    const QString after = e.document()->toRawText();
    EXPECT_TRUE(before.startsWith(after));
    // The kept text is a prefix of the former one, so its last character can be looked up there.
    EXPECT_EQ(before.at(after.size() - 1), QChar::ParagraphSeparator) << "cut at the start of a line";

    // the first cut starts at the line that holds the limit's share of the text
    TQelRichEdit once;
    once.SetMaxLength(0);
    once.SetText(text);
    const int size = int(once.SaveToRTF().size());
    const int len = once.TextLength();
    // The limit's share of the RTF is applied to the characters: with 48000 bytes for 42000
    // characters it is 28000, and the cut goes to the start of the line holding that character.
    // 32000.0 keeps the division from being done in integers, where it would give 0.
    const int expectedCut = once.LineStart(once.LineFromChar(int(32000.0 / size * len)));
    EXPECT_TRUE(once.TruncateToRTFLimit());
    // Less may remain than the first cut leaves, as further lines go while the RTF is still too
    // long.
    EXPECT_LE(once.TextLength(), expectedCut);
    EXPECT_LE(once.SaveToRTF().size(), 32000);
}

TEST(QelRichEdit, TruncationTellsWhenTheTextStillExceedsTheLimit)
{
    QString old;
    while (old.size() < 40000)
        old += QStringLiteral("old words that stay in the journal\\par ");
    JournalEdit e;
    e.SetMaxLength(0);
    e.LoadFromRTF(Rtf(old.toLatin1()));
    QByteArray stream;
    EXPECT_FALSE(e.TruncateToRTFLimit(&stream)) << "the old text cannot be cut";
    // On failure the stream still receives the RTF as it stands, over the limit.
    EXPECT_GT(stream.size(), 32000);
    EXPECT_EQ(stream, e.SaveToRTF());

    TQelRichEdit small;
    // Text that already fits counts as success.
    small.SetText(QStringLiteral("short"));
    EXPECT_TRUE(small.TruncateToRTFLimit());
}

TEST(QelRichEdit, TruncationInJournalModeKeepsHeaderAndOldText)
{
    JournalEdit e;
    e.SetMaxLength(0);
    e.LoadFromRTF(Rtf("old entry\\par"));
    QString entry;
    while (entry.size() < 40000)
        entry += QStringLiteral("typed words in the new entry\r\n");
    // The long text goes between the stamp and the old text, so the cut has to end before the old
    // text instead of at the end of the document.
    e.SetSel(e.LineStart(1), 0);
    e.SetSelText(entry);
    EXPECT_TRUE(e.TruncateToRTFLimit());
    EXPECT_LE(e.SaveToRTF().size(), 32000);
    EXPECT_EQ(e.LineText(0), kStamp);
    EXPECT_TRUE(e.document()->toRawText().endsWith(QStringLiteral("old entry")));
    EXPECT_TRUE(e.IsProtected(0));
    // Near the end of the old text, whose position moved with the cut. The protection must have
    // moved along.
    EXPECT_TRUE(e.IsProtected(e.TextLength() - 2));
}

TEST(QelRichEdit, ObjSubControlWord)
{
    EXPECT_TRUE(ContainsObjSubControlWord(QStringLiteral("{\\object\\objsub x}")));
    EXPECT_FALSE(ContainsObjSubControlWord(QStringLiteral("{\\object x}")));
    // The control word goes in any letter case, and the space after it stays.
    EXPECT_EQ(RemoveObjSubControlWord(QStringLiteral("a\\objsub b\\OBJSUB c\\ObjSub")),
              QStringLiteral("a b c"));

    // Offers the same clipboard content as RTF and as plain text with different words, so that the
    // pasted text tells which was taken. The clipboard takes ownership of the object.
    auto rtfData = [](const QByteArray &rtf) {
        auto *d = new QMimeData;
        d->setData(QStringLiteral("text/rtf"), rtf);
        d->setText(QStringLiteral("plain words"));
        return d;
    };
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->setMimeData(rtfData("{\\rtf1 {\\object\\objsub z}rich}"));
    EXPECT_FALSE(ClipboardRtfIsPlain());
    TQelRichEdit e;
    EXPECT_EQ(e.OleCallback()->QueryAcceptData(clipboard->mimeData()), TRichEditCallback::aaPlainText);
    e.paste();
    EXPECT_EQ(e.document()->toRawText(), QStringLiteral("plain words"));

    clipboard->setMimeData(rtfData("{\\rtf1 rich}"));
    EXPECT_TRUE(ClipboardRtfIsPlain());
    EXPECT_EQ(e.OleCallback()->QueryAcceptData(clipboard->mimeData()), TRichEditCallback::aaDefault);
    // With no RTF on the clipboard at all the answer is also true.
    clipboard->setText(QStringLiteral("only text"));
    EXPECT_TRUE(ClipboardRtfIsPlain());
}

TEST(QelRichEdit, CtrlKeysToggleStylesUnlessReadOnly)
{
    TQelRichEdit e;
    e.SetText(QStringLiteral("word"));
    e.SetSel(0, 4);
    const struct {
        Qt::Key key;
        int style;
    } keys[] = {{Qt::Key_B, fsBold}, {Qt::Key_I, fsItalic}, {Qt::Key_U, fsUnderline}};
    // The styles add up over the turns, so all three are set at the end, and the next Ctrl+B takes
    // just the bold away.
    for (const auto &k : keys) {
        QTest::keyClick(&e, k.key, Qt::ControlModifier);
        EXPECT_TRUE(e.SelStyle() & k.style) << k.style;
        EXPECT_EQ(e.document()->toRawText(), QStringLiteral("word")) << "the key is dropped";
    }
    QTest::keyClick(&e, Qt::Key_B, Qt::ControlModifier);
    EXPECT_EQ(e.SelStyle(), fsItalic | fsUnderline);
    e.SetReadOnly(true);
    QTest::keyClick(&e, Qt::Key_I, Qt::ControlModifier);
    EXPECT_EQ(e.SelStyle(), fsItalic | fsUnderline);
}

TEST(QelRichEdit, MaxLengthRefusesTypingBeyondIt)
{
    TQelRichEdit e;
    e.SetMaxLength(5);
    e.setFocus();
    // The sixth and seventh characters, f and g, are refused, and the first five stay.
    QTest::keyClicks(&e, QStringLiteral("abcdefg"));
    EXPECT_EQ(e.document()->toRawText(), QStringLiteral("abcde"));
}

TEST(QelRichEdit, MarginsShrinkTheTextRectangle)
{
    TQelRichEdit e;
    e.resize(200, 100);
    e.SetMarginLeft(7);
    e.SetMarginTop(3);
    e.SetMarginRight(5);
    e.SetMarginBottom(2);
    // An edit of the same size without margins serves as the reference, so the frame width of the
    // current style cancels out.
    TQelRichEdit bare;
    bare.resize(200, 100);
    e.show();
    bare.show();
    const QRect with = e.viewport()->geometry(), without = bare.viewport()->geometry();
    EXPECT_EQ(with.left() - without.left(), 7);
    EXPECT_EQ(with.top() - without.top(), 3);
    // Right and bottom are subtracted the other way round, because a margin moves these edges
    // inward. Four different widths would reveal swapped sides.
    EXPECT_EQ(without.right() - with.right(), 5);
    EXPECT_EQ(without.bottom() - with.bottom(), 2);
    EXPECT_EQ(e.MarginLeft(), 7);
}

TEST(QelRichEdit, FocusLossWithChangedTextRaisesTheControllerSave)
{
    TQelRichEdit e;
    int saves = 0;
    e.OnControllerSave = [&](QObject *s) { saves += s == &e; };
    e.SetText(QStringLiteral("x"));
    e.SetModified(true);
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(&e, &out);
    // With the flag cleared the second focus loss must not save, which leaves the count at one.
    e.SetModified(false);
    QApplication::sendEvent(&e, &out);
    EXPECT_EQ(saves, 1);
}

TEST(QelRichEdit, RichTextControlIsPresentUnderTheApplication)
{
    EXPECT_FALSE(RichEdit50Missing());
}

} // namespace
