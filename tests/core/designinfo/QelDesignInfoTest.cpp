/*
 * Checks the XML writer behind the design export, then the export itself, from a described control
 * to the file on disk and the question put to the user. The writer tests build elements in memory
 * and compare the bytes, read them back, or save them to a scratch folder. The export tests share
 * a fixture that points AppFormX.DataDir at a scratch folder and replaces the message box and the
 * opener with recorders. Describers are registered for the whole program, so the fixture registers
 * the layout control's own one again after each test.
 */
#include <gtest/gtest.h>
#include <optional>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTest>
#include <QXmlStreamReader>

#include "core/QelApplicationForm.h"
#include "core/QelMessageBoxHook.h"
#include "core/designinfo/QelDesignInfo.h"
#include "core/designinfo/QelLayoutDesignInfo.h"
#include "platform/base/SysUtils.h"
#include "tests/support/FakeOpener.h"
#include "tests/support/TestSupport.h"

namespace
{
using testsupport::ScratchDir;

TEST(XmlEscapeTest, EachSpecialCharacterOnce)
{
    // Text that already looks like an entity is escaped once more: the ampersand of &amp; becomes
    // an entity itself, giving &amp;amp;, which reads back as the characters put in. Characters
    // outside the five special ones pass through, non-Latin ones included.
    const struct {
        const char *name;
        QString in, out;
    } cases[] = {
        {"ampersand and quote", u"A&B\"C"_qs, u"A&amp;B&quot;C"_qs},
        {"plain", u"Plain text 42"_qs, u"Plain text 42"_qs},
        {"all five", u"<a href='x'>&</a>"_qs, u"&lt;a href=&apos;x&apos;&gt;&amp;&lt;/a&gt;"_qs},
        {"entity stays text", u"&amp;"_qs, u"&amp;amp;"_qs},
        {"non-Latin", u"Ж漢"_qs, u"Ж漢"_qs},
    };
    for (const auto &c : cases)
        EXPECT_EQ(XmlEscape(c.in), c.out) << c.name;
}

TEST(BitToIndexTest, SingleBitOr31)
{
    // A mask with one bit gives the position of that bit: 4096 is 2 to the 12th, so 12. The answer
    // 31 has two meanings: bit 31 is set alone, or the mask has no bit (0) or several (3, 0x30). A
    // caller cannot tell these apart from the index.
    const struct {
        quint32 mask;
        int index;
    } cases[] = {{4096, 12}, {0x200000, 21}, {1, 0}, {0x80000000u, 31}, {0, 31}, {3, 31}, {0x30, 31}};
    for (const auto &c : cases)
        EXPECT_EQ(BitToIndex(c.mask), c.index) << c.mask;
}

TEST(DesignInfoWriterTest, OneTagPerLineCrLfNoDeclaration)
{
    TQelDesignInfoWriter w;
    w.StartElement("TREE");
    w.Attribute("name", "t");
    w.StartElement("COLUMN");
    w.Attribute("caption", "a\"b");
    // EmptyElement takes no EndElement. The two EndElement calls below close COLUMN and TREE, and
    // the attribute after EmptyElement still lands on SECURITY because its tag stays open until
    // the next element or end.
    w.EmptyElement("SECURITY");
    w.Attribute("SecureReadByte1", "soB1_NONE");
    w.EndElement();
    w.EndElement();
    const QByteArray expected = "<TREE name=\"t\">\r\n"
                                "<COLUMN caption=\"a&quot;b\">\r\n"
                                "<SECURITY SecureReadByte1=\"soB1_NONE\"/>\r\n"
                                "</COLUMN>\r\n"
                                "</TREE>\r\n";
    EXPECT_EQ(w.Data(), expected);
}

TEST(DesignInfoWriterTest, HardValuesReadBackUnchanged)
{
    // The value with line breaks and a tab is the hard one: an XML reader turns raw ones inside an
    // attribute into spaces, so they survive only when written as character references. The empty
    // string must come back as an entry too, not vanish from the list.
    const QStringList values = {u"Tom & \"Jerry\" <b>"_qs, u"a < b && c > 'd'"_qs, u"Привет 東京"_qs,
                                u"two\nlines\tand tab"_qs, u""_qs};
    TQelDesignInfoWriter w;
    w.StartElement("ELEMENTS");
    for (const QString &v : values) {
        w.EmptyElement("ELEMENT");
        w.Attribute("name", v);
    }
    w.EndElement();
    QXmlStreamReader reader(w.Data());
    QStringList read;
    while (!reader.atEnd())
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == u"ELEMENT")
            read << reader.attributes().value("name").toString();
    // atEnd is also true after a parse error, so the error is checked first; otherwise malformed
    // output would show up only as a list that is too short.
    ASSERT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    EXPECT_EQ(read, values);
}

TEST(DesignInfoWriterTest, FailedSaveKeepsOldFile)
{
    ScratchDir dir;
    dir.write("InfoFile.xml", "old");
    TQelDesignInfoWriter w;
    w.StartElement("TREE");
    w.EndElement();
    // A folder in place of the file's folder: nothing can be written there.
    EXPECT_THROW(w.Save(dir.file("InfoFile.xml") + "/x.xml"), EInOutError);
    // Save does not create folders on the way: a path through a folder that does not exist raises
    // the same EInOutError.
    EXPECT_THROW(w.Save(dir.file("missing/InfoFile.xml")), EInOutError);
    EXPECT_EQ(dir.read("InfoFile.xml"), "old");
}

TEST(DesignInfoWriterTest, CharactersXmlCannotHoldBecomeReplacementCharacters)
{
    const QChar bad = QChar::ReplacementCharacter;
    // Each UTF-16 unit that XML cannot hold is replaced by one U+FFFD, so the length stays the
    // same: 0xDC00 followed by 0xD800 is two unpaired halves and gives two replacements, while a
    // proper pair is kept whole. The last case holds characters that border the rejected ranges,
    // such as the space after 0x1F, U+D7FF and U+E000 around the surrogates, and U+FFFD before
    // U+FFFE, to catch a limit that is off by one.
    const struct {
        const char *name;
        QString in, out;
    } cases[] = {
        {"lone high surrogate", u"a"_qs + QChar(0xD800) + u"b"_qs, u"a"_qs + bad + u"b"_qs},
        {"lone low surrogate", QChar(0xDFFF) + u"x"_qs, bad + u"x"_qs},
        {"pair the wrong way round", QString(QChar(0xDC00)) + QChar(0xD800), QString(bad) + bad},
        {"high surrogate at the end", u"end"_qs + QChar(0xD83D), u"end"_qs + bad},
        {"pair kept", u"\U0001F600"_qs, u"\U0001F600"_qs},
        {"U+FFFE", QString(QChar(0xFFFE)), QString(bad)},
        {"U+FFFF", QString(QChar(0xFFFF)), QString(bad)},
        {"NUL", u"a"_qs + QChar(0) + u"b"_qs, u"a"_qs + bad + u"b"_qs},
        {"controls 0x01 and 0x1F", QString(QChar(1)) + QChar(0x1F), QString(bad) + bad},
        {"tab and line breaks kept", u"a\tb\nc\rd"_qs, u"a\tb\nc\rd"_qs},
        {"neighbours kept", u" \x7F\uD7FF\uE000\uFFFD"_qs, u" \x7F\uD7FF\uE000\uFFFD"_qs},
    };
    for (const auto &c : cases)
        EXPECT_EQ(XmlCharactersOnly(c.in), c.out) << c.name;
}

TEST(DesignInfoWriterTest, ANameXmlCannotEncodeFailsTheSaveAndKeepsTheOldFile)
{
    // Values and names are treated differently. A lone surrogate in a value is replaced and the
    // writer stays Ok; in a tag name it is not replaced, Ok turns false, and Save raises without
    // touching the file already there.
    ScratchDir dir;
    dir.write("InfoFile.xml", "old");
    TQelDesignInfoWriter good;
    good.StartElement("TREE");
    good.Attribute("name", u"lone "_qs + QChar(0xD800));
    good.EndElement();
    EXPECT_TRUE(good.Ok()) << "a value is written with U+FFFD";
    TQelDesignInfoWriter broken;
    broken.StartElement(u"TREE"_qs + QChar(0xD800));
    broken.EndElement();
    EXPECT_FALSE(broken.Ok());
    EXPECT_THROW(broken.Save(dir.file("InfoFile.xml")), EInOutError);
    EXPECT_EQ(dir.read("InfoFile.xml"), "old");
    // The same path can be saved once the content is valid, and the old text is replaced as a
    // whole. An element started and ended with nothing inside comes out as a self-closing tag.
    good.Save(dir.file("InfoFile.xml"));
    EXPECT_EQ(dir.read("InfoFile.xml"), u"<TREE name=\"lone \uFFFD\"/>\r\n"_qs.toUtf8());
}

// The data folder, message box and opener of one export.
class ExportFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Each hook set below is copied from the one in force and only one member is changed, so
        // the other hooks keep their behaviour. The lambdas hold this fixture, so the scopes must
        // end before it does.
        m_oldDataDir = AppFormX.DataDir;
        AppFormX.DataDir = dir.path() + "/";
        TAppMessageBoxHooks boxes = AppMessageBoxHooks();
        boxes.MessageBox = [this](const QString &text, const QString &, unsigned) {
            questions << text;
            return answer;
        };
        m_boxes.emplace(boxes);
        TQelDesignInfoHooks design = DesignInfoHooks();
        design.Open = [this](const QString &file) { opened << file; };
        m_design.emplace(design);
    }
    // Runs after a failed ASSERT as well, so the changed data folder, hooks and describer do not
    // leak into the next test.
    void TearDown() override
    {
        RegisterDesignDescriber(dckLayoutControl, &DescribeLayoutControl); // the program's own again
        AppFormX.DataDir = m_oldDataDir;
        m_boxes.reset();
        m_design.reset();
    }
    // The layout control described by an empty DESCRIPTION element.
    static void describeAsEmpty()
    {
        // Returning true tells the export that the control was taken. The resulting file is the
        // single line <DESCRIPTION/>.
        RegisterDesignDescriber(dckLayoutControl, [](QObject *, int, int, int, int, TQelDesignInfoWriter &w) {
            w.StartElement("DESCRIPTION");
            w.EndElement();
            return true;
        });
    }
    ScratchDir dir;
    QStringList questions, opened;
    // No is the default, so a test opens a file only when it sets IDYES itself.
    int answer = IDNO;

private:
    QString m_oldDataDir;
    std::optional<TAppMessageBoxHooksScope> m_boxes;
    std::optional<TQelDesignInfoHooksScope> m_design;
};

TEST_F(ExportFixture, UnknownSenderForKindsOneToThreeNoFileForKindZero)
{
    QLabel label;
    for (int kind : {1, 2, 3}) {
        // Removed in each round, so that the file left by the previous kind cannot satisfy the
        // check for this one.
        QFile::remove(dir.file("InfoFile.xml"));
        // Kinds without a describer in this program, and a kind-2 control that is no inspector.
        if (HasDesignDescriber(TQelDesignControlKind(kind)) && kind != 2)
            continue;
        ExportDesignInfo(&label, -1, kind, 0, 0, 0);
        EXPECT_EQ(dir.read("InfoFile.xml"),
                  "Unknown Sender type!\r\nUnknown Sender class  name is: QLabel\r\n")
            << kind;
    }
    // Kind 0 writes nothing at all. The question list covers the kinds above too: the "Unknown
    // Sender" file is written but never offered for opening.
    QFile::remove(dir.file("InfoFile.xml"));
    ExportDesignInfo(&label, -1, 0, 0, 0, 0);
    EXPECT_FALSE(QFile::exists(dir.file("InfoFile.xml")));
    EXPECT_TRUE(questions.isEmpty());
}

TEST_F(ExportFixture, DescribedControlAsksAndOpensOnYes)
{
    QObject control;
    // Takes the control only by its object name, which is set below before the first export. The
    // hit kind is written out to show that the fourth argument of ExportDesignInfo arrives here: 7
    // becomes view="7".
    RegisterDesignDescriber(dckLayoutControl,
                            [](QObject *c, int, int hitKind, int, int, TQelDesignInfoWriter &w) {
                                if (c->objectName() != "layout")
                                    return false;
                                w.StartElement("DESCRIPTION");
                                w.Attribute("view", QString::number(hitKind));
                                w.EndElement();
                                return true;
                            });
    control.setObjectName("layout");
    const QString file = dir.path() + "/InfoFile.xml";
    answer = IDNO;
    ExportDesignInfo(&control, -1, dckLayoutControl, 7, 0, 0);
    EXPECT_EQ(dir.read("InfoFile.xml"), "<DESCRIPTION view=\"7\"/>\r\n");
    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(questions[0], "Do you want to open file (" + file + ") and show results now?");
    EXPECT_TRUE(opened.isEmpty());
    // The first export was answered with No and opened nothing. The second, answered with Yes,
    // must pass on exactly the path named in the question.
    answer = IDYES;
    ExportDesignInfo(&control, -1, dckLayoutControl, 7, 0, 0);
    EXPECT_EQ(opened, QStringList{file});
}

// The export opens its file with the desktop's opener. A missing opener, or one that ends without
// opening the file (exit code 3: no program for it), is told with the place of the file; one that
// opens it is not.
TEST_F(ExportFixture, AnExportTheOpenerCannotOpenSaysWhereTheFileIs)
{
    QObject control;
    describeAsEmpty();
    TQelDesignInfoHooks desktop = DesignInfoHooks();
    // Puts the default opener back in place of the fixture's recorder. This scope is nested inside
    // the fixture's and ends with the test body, before TearDown resets the outer one.
    desktop.Open = TQelDesignInfoHooks::Defaults().Open;
    const TQelDesignInfoHooksScope realOpener(desktop);
    const QString file = dir.path() + "/InfoFile.xml";
    // The opener value is the exit code of the fake program, or nullopt for none at all. The flag
    // says whether a second message box must follow the question.
    const struct {
        const char *name;
        std::optional<int> opener;
        bool told;
    } cases[] = {
        {"no opener", std::nullopt, true},
        {"opener fails", 3, true},
        {"opener opens", 0, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::ScopedFakeOpener opener(c.opener);
        questions.clear();
        answer = IDYES;
        ExportDesignInfo(&control, -1, dckLayoutControl, 0, 0, 0);
        if (c.opener) {
            // The opener's record may arrive after ExportDesignInfo has returned, so the test
            // waits with the event loop running instead of checking at once.
            EXPECT_TRUE(QTest::qWaitFor([&] { return opener.opened().size() == 1; }));
            EXPECT_EQ(opener.opened(), QStringList{file});
        }
        if (c.told) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return questions.size() == 2; }));
        }
        QTest::qWait(50); // nothing more is shown
        // One box is the question itself, two are the question and the notice that opening failed.
        // The short wait above gives an unwanted extra box time to appear.
        ASSERT_EQ(questions.size(), c.told ? 2 : 1);
        if (c.told) {
            EXPECT_EQ(questions[1], "The design information could not be opened. It is saved as\n" +
                                        QDir::toNativeSeparators(file));
        }
        EXPECT_EQ(dir.read("InfoFile.xml"), "<DESCRIPTION/>\r\n");
    }
}

TEST_F(ExportFixture, XmlThatCannotBeWrittenRaisesKeepsTheOldFileAndAsksNothing)
{
    QObject control;
    // The describer returns true, so the failure comes from the writer: the lone surrogate in the
    // PORTLET name cannot be encoded. The exception must leave the export before the question is
    // asked.
    RegisterDesignDescriber(dckLayoutControl, [](QObject *, int, int, int, int, TQelDesignInfoWriter &w) {
        w.StartElement("DESCRIPTION");
        w.EmptyElement(u"PORTLET"_qs + QChar(0xDC00));
        w.EndElement();
        return true;
    });
    dir.write("InfoFile.xml", "old");
    EXPECT_THROW(ExportDesignInfo(&control, -1, dckLayoutControl, 0, 0, 0), EInOutError);
    EXPECT_EQ(dir.read("InfoFile.xml"), "old");
    EXPECT_TRUE(questions.isEmpty());
}

TEST_F(ExportFixture, UnwritableDataFolderRaisesAndAsksNothing)
{
    QObject control;
    describeAsEmpty();
    // This folder is not created, so the save fails. The error reaches the caller and no question
    // is asked about a file that does not exist.
    AppFormX.DataDir = dir.path() + "/gone/";
    EXPECT_THROW(ExportDesignInfo(&control, -1, dckLayoutControl, 0, 0, 0), EInOutError);
    EXPECT_TRUE(questions.isEmpty());
}
} // namespace

namespace
{
TEST_F(ExportFixture, SecurityExportOnlyForControlsItsDescriberTakes)
{
    QObject inspector, other;
    inspector.setObjectName("insp");
    TQelDesignInfoHooks hooks = DesignInfoHooks();
    hooks.DescribeSecurity = [&](QObject *c, TQelDesignInfoWriter &w) {
        if (c != &inspector)
            return false;
        w.StartElement("INSPECTOR");
        w.Attribute("name", c->objectName());
        w.EndElement();
        return true;
    };
    // Declared after the two objects, so the hook that refers to inspector is taken out before
    // inspector is destroyed.
    const TQelDesignInfoHooksScope scope(hooks);
    // A refused control leaves no file here, unlike ExportDesignInfo, which writes the "Unknown
    // Sender" lines for kinds 1 to 3.
    ExportSecurityInfo(&other);
    EXPECT_FALSE(QFile::exists(dir.file("SecurityInfoFile.xml")));
    EXPECT_TRUE(questions.isEmpty());
    ExportSecurityInfo(&inspector);
    EXPECT_EQ(dir.read("SecurityInfoFile.xml"), "<INSPECTOR name=\"insp\"/>\r\n");
    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(questions[0],
              "Do you want to open file (" + dir.path() + "/SecurityInfoFile.xml) and show results now?");
}
} // namespace
