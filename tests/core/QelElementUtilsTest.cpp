/*
 * Pins what the element helpers answer for an element type number (caption, kind, custom field
 * folder and broker), how colours are tinted and taken from the palette, and which cursor a drag
 * shows. The lookups run through tables of literal expectations, so a changed number or text shows
 * up as the row that failed. The drag and tree list tests put in their own callbacks through scope
 * objects, and the palette test restores the application palette itself, since such state would
 * otherwise reach the tests that run later.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QPalette>
#include <optional>
#include <set>

#include "core/QelDragCursors.h"
#include "core/QelElementUtils.h"

namespace
{

// The sub type changes the caption only in the 64/1 row; 64 with sub type 2 falls back to plain
// "Folder". Numbers past the last type, such as 363 and 65535 at the top of quint16, must answer
// with an empty string, just like the unused 16 inside the range.
TEST(ElementCaptions, FolderSubTypeAndOutOfRange)
{
    struct Case {
        int type;
        int subType;
        const char *caption;
    };
    const Case cases[] = {
        {64, 0, "Folder"},
        {64, 1, "Mvr Intg Folder"},
        {64, 2, "Folder"},
        {1, 1, "Project"},
        {16, 0, ""},
        {400, 0, ""},
        {363, 0, ""},
        {65535, 1, ""},
        {361, 0, "Ferrow Shared Account"},
        {362, 0, "Ferrow Work Item"},
        {0, 0, "None"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(GetElementTypeCaption(quint16(c.type), quint8(c.subType)), QString::fromLatin1(c.caption))
            << c.type << "/" << c.subType;
}

// Captions are compared letter for letter, so changing a spelling in the helper alone makes its
// row fail. Two types may share one caption, as 97 and 98 do, which means a caption cannot be
// turned back into its type. The calls leave out the sub type and rely on its default.
TEST(ElementCaptions, IrregularSpellingsStand)
{
    const std::pair<int, const char *> cases[] = {
        {288, "Organization"},
        {291, "Life Cicle"},
        {294, "Step"},
        {75, "Skill Calssification"},
        {80, "Project attribute"},
        {89, "Workflow Attachement"},
        {106, "Sessoin Login"},
        {206, "Reposrt"},
        {97, "Resource Experience"},
        {98, "Resource Experience"},
        {231, "WBS Service request"},
        {259, "Wbs Action"},
        {305, "Wbs Action Task"},
        {201, "Address book Contact"},
        {319, "Fake Type For MY_WORK Chart Layouts"},
        {57, "Sub-Category"},
        {25, "FlowChart Shape"},
        {101, "Resource Background Project History"},
        {121, "Communication Mail-Box Sent"},
    };
    for (const auto &[type, caption] : cases)
        EXPECT_EQ(GetElementTypeCaption(quint16(type)), QString::fromLatin1(caption)) << type;
}

TEST(ElementCaptions, ExactlyTheUnusedOrdinalsAreEmpty)
{
    std::set<int> empty = {16, 17, 40, 90, 100, 214, 282, 318, 359, 360};
    const std::pair<int, int> ranges[] = {{150, 152}, {249, 256}, {261, 280},
                                          {284, 286}, {306, 316}, {326, 355}};
    for (const auto &[from, to] : ranges)
        for (int i = from; i <= to; ++i)
            empty.insert(i);
    // Ten single numbers and 3 + 8 + 20 + 3 + 11 + 30 from the ranges make 85. A set swallows
    // duplicates, so an overlap or a mistyped bound changes the size, and the ASSERT stops before
    // captions are judged against a wrong list.
    ASSERT_EQ(empty.size(), 85u);
    // Works in both directions: an unused number that gains a caption fails, and so does a used
    // number that loses its own.
    for (int i = 0; i < TQelElementTypeCount; ++i)
        EXPECT_EQ(GetElementTypeCaption(quint16(i)).isEmpty(), empty.count(i) == 1) << i;
}

// The kinds overlap. Every scope item listed here is also a deliverable or a task, for example 4
// (deliverable) and 65 (task), so a number added to one row may belong in a second one too.
TEST(ElementTypeSets, EachTestHoldsExactlyForItsTypes)
{
    struct Case {
        const char *name;
        bool (*test)(quint16);
        std::set<int> members;
    };
    const Case cases[] = {
        {"project", IsProjectType, {1, 154, 156, 288, 289, 290}},
        {"deliverable",
         IsDeliverableType,
         {2, 4, 5, 6, 35, 36, 37, 39, 58, 60, 213, 225, 226, 227, 230, 231, 244, 257, 259}},
        {"task", IsTaskType, {3,   38,  59,  65,  66,  67,  149, 233, 234, 235, 236, 237, 238,
                              239, 240, 241, 247, 258, 260, 298, 299, 301, 302, 303, 304, 305}},
        {"scope item", IsScopeItemType, {4, 5, 6, 65, 66, 67, 213, 226, 227, 233, 234, 235, 257, 258}},
        {"document", IsDocumentType, {14, 61, 62, 63, 140, 242}},
        {"asset", IsAssetType, {228}},
    };
    // Running to 399 goes past the last type, 362, so the predicates must also answer false for
    // numbers that are no type at all.
    for (const auto &c : cases)
        for (int t = 0; t < 400; ++t)
            EXPECT_EQ(c.test(quint16(t)), c.members.count(t) == 1) << c.name << " " << t;
}

// No folder does not mean no broker: pmeNONE, pmeFOLDER and pmeSHAREDACCOUNT get an empty folder
// id but still 432, the broker of the project row. Only the folder id tells a caller whether there
// is a folder.
TEST(CustomFields, FolderAndBrokerByElementType)
{
    struct Case {
        int type;
        const char *folder;
        int broker;
    };
    const Case cases[] = {
        {pmePROJECT, "SC_WBS_CRI_CUSTOM_FIELD_FOLDER__", 432},
        {pmeRISK, "SC_WBS_CRI_CUSTOM_FIELD_FOLDER__", 432},
        {pmeWBS_ISSUE, "SC_WBS_CRI_CUSTOM_FIELD_FOLDER__", 432},
        {pmeMILESTONE, "SC_WBS_CRI_CUSTOM_FIELD_FOLDER__", 432},
        {pmeDOCUMENT, "SC_DOCUMENT_CUSTOM_FIELD_FOLDER_", 444},
        {pmeURL, "SC_DOCUMENT_CUSTOM_FIELD_FOLDER_", 444},
        {pmeRESOURCE, "SC_RESOURCE_CUSTOM_FIELD_FOLDER_", 445},
        {pmeCITY, "SC_RESOURCE_CUSTOM_FIELD_FOLDER_", 445},
        {pmePERSONAL_RECORD, "SC_RESOURCE_CUSTOM_FIELD_FOLDER_", 445},
        {pmeCLIENT, "SC_CLIENT_CUSTOM_FIELD_FOLDER___", 447},
        {pmeASSET, "SC_ASSET_CUSTOM_FIELD_FOLDER____", 446},
        {pmeNONE, "", 432},
        {pmeFOLDER, "", 432},
        {pmeSHAREDACCOUNT, "", 432},
    };
    for (const auto &c : cases) {
        const QString folder = GetCustomFieldFolderId(quint16(c.type));
        EXPECT_EQ(folder, QString::fromLatin1(c.folder)) << c.type;
        // Folder ids have a fixed width of 32 characters, filled up with underscores: the client
        // row is 29 characters plus three. Checking the length apart from the text catches a wrong
        // underscore count that was copied into both the helper and the table.
        EXPECT_TRUE(folder.isEmpty() || folder.size() == 32) << c.type;
        EXPECT_EQ(GetCustomFieldsBrokerType(quint16(c.type)), c.broker) << c.type;
    }
}

// The reserved ids are 2147483641 to 2147483647, the top of the signed 32-bit range. The match is
// on the text and not on the value, so a blank or a leading zero makes an id ordinary even though
// it would parse to the same number.
TEST(ReservedIds, ExactTextOfTheSevenLargestIntegers)
{
    const std::pair<const char *, bool> cases[] = {
        {"2147483641", true},  {"2147483644", true},   {"2147483647", true},   {"2147483640", false},
        {"2147483648", false}, {" 2147483647", false}, {"2147483647 ", false}, {"02147483647", false},
        {"", false},           {"-2147483647", false},
    };
    for (const auto &[id, reserved] : cases)
        EXPECT_EQ(IsReservedId(QString::fromLatin1(id)), reserved) << id;
}

// The last two checks cover the sign bit: it can be set like the others, and clearing bit 0 of -1
// (all bits set) leaves -2.
TEST(Bits, SetAndClear)
{
    EXPECT_EQ(SetBits(0b1010, 0b0110), 0b1110);
    EXPECT_EQ(ClearBits(0b1010, 0b0110), 0b1000);
    EXPECT_EQ(SetBits(0, qint32(0x80000000u)), qint32(0x80000000u));
    EXPECT_EQ(ClearBits(-1, 1), -2);
}

// Each channel is judged by itself: up to 125 it is raised, from 126 it is lowered by the amount.
// Lowering is plain subtraction (126 - 20 = 106), while raising depends on the channel, so 20
// lifts 0 by 46 but 125 only by 23. One colour can therefore move both ways, as the mixed row
// shows. A negative amount turns the directions round, and results stay within 0 to 255.
TEST(TintColorTest, ChannelsLightenOrDarken)
{
    struct Case {
        const char *name;
        TColor in;
        int amount;
        int r, g, b;
    };
    const Case cases[] = {
        {"white by 20", clWhite, 20, 235, 235, 235},
        {"white by 28", clWhite, 28, 227, 227, 227},
        {"mixed channels", TColor::Rgb(0, 100, 255), 20, 46, 128, 235},
        {"125 is lightened", TColor::Rgb(125, 125, 125), 20, 148, 148, 148},
        {"126 is darkened", TColor::Rgb(126, 126, 126), 20, 106, 106, 106},
        {"half goes to even (up)", TColor::Rgb(5, 5, 5), 2, 10, 10, 10},
        {"half goes to even (down)", TColor::Rgb(5, 5, 5), 6, 18, 18, 18},
        {"clamped at 255", TColor::Rgb(0, 0, 0), 200, 255, 255, 255},
        {"clamped at 0", TColor::Rgb(10, 200, 10), -100, 0, 255, 0},
        {"amount 0 keeps", TColor::Rgb(1, 130, 250), 0, 1, 130, 250},
    };
    for (const auto &c : cases) {
        const QColor out = TintColor(c.in, c.amount);
        EXPECT_EQ(out.red(), c.r) << c.name;
        EXPECT_EQ(out.green(), c.g) << c.name;
        EXPECT_EQ(out.blue(), c.b) << c.name;
    }
}

TEST(FieldColors, SystemColoursAreResolvedWhenAsked)
{
    // Kept so the last line can put it back; the palette belongs to the application, not to this
    // test.
    const QPalette saved = QApplication::palette();
    QPalette p = saved;
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::Text, QColor(1, 2, 3));
    QApplication::setPalette(p);
    EXPECT_EQ(GetFieldColor(), QColor(Qt::white));
    EXPECT_EQ(GetValueFontColor(), QColor(1, 2, 3));
    EXPECT_EQ(GetNoAccessFontColor(), QColor(128, 128, 128));
    // The read-only field is the white base tinted by 20 (255 - 20 = 235); the two back colours
    // below match a tint by 28 (227).
    EXPECT_EQ(GetReadOnlyFieldColor(), QColor(235, 235, 235));
    EXPECT_EQ(GetReadOnlyBackColor(), QColor(227, 227, 227));
    EXPECT_EQ(GetInactiveBackColor(), QColor(227, 227, 227));
    EXPECT_EQ(ColorToRGBParts(clWindowText), (TRGBParts{1, 2, 3}));

    // A second palette proves that the base colour is read on each call and not remembered from
    // the first: 0, 100 and 200 tinted by 20 give 46, 128 and 180.
    p.setColor(QPalette::Base, QColor(0, 100, 200));
    QApplication::setPalette(p);
    EXPECT_EQ(GetReadOnlyFieldColor(), QColor(46, 128, 180));
    QApplication::setPalette(saved);
}

// Replaces the real keyboard with m_keys, so that a test decides which modifiers the drag code
// sees.
class DragCursorTest : public ::testing::Test
{
protected:
    void SetKeys(Qt::KeyboardModifiers keys)
    {
        // Stored before the early return, because the hook reads m_keys whenever it is called;
        // later calls need no new hook.
        m_keys = keys;
        if (m_heldKeys)
            return;
        // Starts from the current hooks so that only the keyboard one differs.
        TDragHooks hooks = DragHooks();
        hooks.KeyboardModifiers = [this] { return m_keys; };
        m_heldKeys.emplace(std::move(hooks));
    }
    // The hook holds a pointer to this fixture, so the scope has to end before the fixture is
    // destroyed.
    void TearDown() override { m_heldKeys.reset(); }
    Qt::KeyboardModifiers m_keys;
    std::optional<TDragHooksScope> m_heldKeys;
};

// Acceptance is weighed first: a refused drop shows a refusal cursor, with a copy variant under
// Ctrl, and Alt has no say. For an accepted drop Alt, held or forced, wins over Ctrl and ignores
// DropAsChild; it gives crMove for the document, risk and URL rows and crDependency for a task or
// no element. Otherwise Ctrl chooses copy or accept, and DropAsChild chooses child or level.
TEST_F(DragCursorTest, CursorFollowsAnswerKeysAndDraggedElement)
{
    constexpr int kNoElement = -1;
    struct Case {
        const char *name;
        bool accepted;
        Qt::KeyboardModifiers keys;
        bool forceAlt;
        bool asChild;
        int elementType;
        TCursor cursor;
        bool inAltMode;
    };
    const Qt::KeyboardModifiers none;
    const Case cases[] = {
        {"refused", false, none, false, false, pmeTASK, crNoDrop, false},
        {"refused with Ctrl", false, Qt::ControlModifier, false, false, pmeTASK, crCopyNone, false},
        {"refused with Alt", false, Qt::AltModifier, false, true, pmeDOCUMENT, crNoDrop, false},
        {"beside", true, none, false, false, pmeTASK, crAcceptLevel, false},
        {"under", true, none, false, true, pmeTASK, crAcceptChild, false},
        {"copy beside", true, Qt::ControlModifier, false, false, pmeTASK, crCopyLevel, false},
        {"copy under", true, Qt::ControlModifier, false, true, pmeTASK, crCopyChild, false},
        {"Alt on a document", true, Qt::AltModifier, false, false, pmeDOCUMENT, crMove, true},
        {"Alt on a scope item", true, Qt::AltModifier, false, true, pmeRISK, crMove, true},
        {"Alt on a task", true, Qt::AltModifier, false, false, pmeTASK, crDependency, true},
        {"Alt without element", true, Qt::AltModifier, false, false, kNoElement, crDependency, true},
        {"forced Alt on a URL", true, none, true, false, pmeURL, crMove, true},
        {"Alt beats Ctrl", true, Qt::AltModifier | Qt::ControlModifier, false, true, pmeTASK, crDependency,
         true},
        {"Shift changes nothing", true, Qt::ShiftModifier, false, true, pmeTASK, crAcceptChild, false},
    };
    for (const auto &c : cases) {
        SetKeys(c.keys);
        std::unique_ptr<TBaseElementEventObject> element;
        if (c.elementType != kNoElement)
            element = std::make_unique<TBaseElementEventObject>("42", quint16(c.elementType));
        // A new drag object for each row matters: a refused drop leaves InAltMode as it was, so a
        // shared object would carry the answer of an earlier Alt row into the refused ones.
        TQelDragObject drag(nullptr, std::move(element));
        drag.DropAccepted = c.accepted;
        drag.DropAsChild = c.asChild;
        drag.ForceAltMode = c.forceAlt;
        // The argument is ignored: DropAccepted decides.
        EXPECT_EQ(drag.GetDragCursor(!c.accepted, 0, 0), c.cursor) << c.name;
        EXPECT_EQ(drag.InAltMode, c.inAltMode) << c.name;
    }
}

// InAltMode is what the last accepted GetDragCursor call stored, while IsAltMode looks at the keys
// now. After Alt is released and the drop refused, the two differ, so code that reads the field
// after a refusal sees the older state.
TEST_F(DragCursorTest, RefusedDropKeepsTheLastAltMode)
{
    SetKeys(Qt::AltModifier);
    TQelDragObject drag(nullptr);
    drag.DropAccepted = true;
    EXPECT_EQ(drag.GetDragCursor(true, 0, 0), crDependency);
    SetKeys({});
    drag.DropAccepted = false;
    EXPECT_EQ(drag.GetDragCursor(true, 0, 0), crNoDrop);
    EXPECT_TRUE(drag.InAltMode);
    EXPECT_FALSE(drag.IsAltMode());
}

TEST(DragCursors, ThirteenOwnPicturesRegistered)
{
    RegisterQelDragCursors();
    const char *names[] = {
        "CRACCEPTNONE",      "CRACCEPTLEVEL", "CRACCEPTCHILD", "CRCOPYNONE",    "CRCOPYLEVEL",
        "CRCOPYCHILD",       "CRGOTO",        "CRSCROLLLEFT",  "CRSCROLLRIGHT", "CRSCROLLLEFTPLUS",
        "CRSCROLLRIGHTPLUS", "CRDEPENDENCY",  "CRMOVE"};
    QList<QImage> images;
    // Ids 256 to 268 are the thirteen cursors, so id - 256 is the index into names; the order of
    // that array is part of the check.
    for (TCursor id = 256; id <= 268; ++id) {
        EXPECT_STREQ(QelDragCursorName(id), names[id - 256]);
        EXPECT_TRUE(TScreenCursors::IsRegistered(id)) << id;
        const QCursor cursor = TScreenCursors::Cursor(id);
        // A bitmap shape shows that a picture was registered for the id and not one of Qt's stock
        // cursors.
        EXPECT_EQ(cursor.shape(), Qt::BitmapCursor) << id;
        const QImage image = QelDragCursorImage(id);
        ASSERT_EQ(image.size(), QSize(32, 32)) << id;
        // Compares with every earlier picture, which catches one image registered under two ids.
        for (const QImage &other : images)
            EXPECT_NE(image, other) << id << " looks like an earlier cursor";
        images.append(image);
    }
    // 255 and 269 lie just outside the range and must give an empty name and a null image.
    EXPECT_STREQ(QelDragCursorName(255), "");
    EXPECT_STREQ(QelDragCursorName(269), "");
    EXPECT_TRUE(QelDragCursorImage(269).isNull());
    EXPECT_EQ(TScreenCursors::Cursor(crNoDrop).shape(), Qt::ForbiddenCursor);
}

// Without a hook the call answers 0 and accepts a null tree. With one, the widget and both numbers
// must arrive in order: 4 * 10 + 2 = 42, where swapped numbers would give 24.
TEST(TreeListHookTest, ZeroWithoutHookElseTheHooksAnswer)
{
    EXPECT_EQ(CallTreeListHook(nullptr, 1, 2), 0);
    QWidget tree;
    QWidget *seen = nullptr;
    {
        TElementUtilsHooks hooks = ElementUtilsHooks();
        hooks.TreeListHook = [&seen](QWidget *t, int a, int b) {
            seen = t;
            return a * 10 + b;
        };
        const TElementUtilsHooksScope scope(std::move(hooks));
        EXPECT_EQ(CallTreeListHook(&tree, 4, 2), 42);
        EXPECT_EQ(seen, &tree);
    }
    EXPECT_EQ(CallTreeListHook(&tree, 4, 2), 0) << "the scope's end restores the hooks it found";
}

} // namespace
