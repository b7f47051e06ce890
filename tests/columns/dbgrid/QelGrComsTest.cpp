/*
 * Exercises the column classes whose names begin with TQelGrid: their registration, copying,
 * display text, cell drawing, in-place editors, and the sorting, filtering and grouping of a grid
 * bound to data. Columns are made by class name through one helper, so the tests go through the
 * class registry and not through constructors. The earlier tests hand a value straight to a column
 * or its editor, while the QelGridRules tests load an in-memory dataset through RulesGrid and read
 * the results back from the grid. Dot and comma number formats are passed in explicitly as format
 * settings. Columns are shared within a test, so a setting made in one step stays in force for the
 * later ones.
 */
#include "tests/support/TypingTable.h"
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QPainter>

#include "columns/dbgrid/QelGrComs.h"
#include "platform/dbgrid/TdxDBGrid.h"
#include "platform/edits/TdxInplaceLineEdit.h"
#include "platform/edits/dxDateEdit.h"
#include "platform/treelistcolumns/TdxTreeListColumnClasses.h"
#include "tests/support/ColumnClassesRegistered.h"
#include "tests/support/FormatFixtures.h"
#include "tests/support/KeyInput.h"
#include "tests/support/TestSupport.h"

namespace
{
using testsupport::commaLocale;
using testsupport::dotLocale;

// Both the names and their order count: the registration test compares this list element by
// element with the registered classes. A newly registered class of this family needs an entry at
// the place where it is registered, or that comparison fails.
const char *const kOrder[] = {
    "TQelGridColumn",          "TQelGridButtonColumn",     "TQelGridDateTimeColumn",
    "TQelGridCalcColumn",      "TQelGridCheckColumn",      "TQelGridCurrencyColumn",
    "TQelGridDataFieldColumn", "TQelGridDateColumn",       "TQelGridHyperLinkColumn",
    "TQelGridImageColumn",     "TQelGridMaskColumn",       "TQelGridMemoColumn",
    "TQelGridPickColumn",      "TQelGridSubsetPickColumn", "TQelGridSpinColumn",
    "TQelGridHourColumn",      "TQelGridTimeColumn",       "TQelGridTranslatedColumn",
    "TQelGridPercentColumn",   "TQelGridRTFColumn",        "TQelGridMultyColumn",
    "TQelGridNewColumn",       "TQelGridCalculatedColumn", "TQelGridCalculatedImageColumn",
    "TQelGridNumericColumn",   "TQelGridAttributeColumn"};

// The cast gives null when the class name is unknown or does not produce a T. Callers use the
// result without a check, so the template argument and the name string have to agree.
template <class T> T *column(TCustomdxTreeList &grid, const char *className)
{
    return dynamic_cast<T *>(CreateColumnOfClass(QString::fromLatin1(className), &grid));
}

TEST(QelGrComs, RegistrationFamilyAndCreationSettings)
{
    QStringList grid;
    // The prefix filter drops registered classes of other families, so their presence or position
    // has no influence on the comparison. The relative order within the family is kept.
    for (const QString &name : RegisteredColumnClasses())
        if (name.startsWith(QLatin1String("TQelGrid")))
            grid << name;
    QStringList expected;
    for (const char *name : kOrder)
        expected << QString::fromLatin1(name);
    EXPECT_EQ(grid, expected);

    TdxDBGrid g;
    for (const char *name : kOrder) {
        SCOPED_TRACE(name);
        TdxTreeListColumn *c = CreateColumnOfClass(QString::fromLatin1(name), &g);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->ClassName(), QString::fromLatin1(name));
        EXPECT_TRUE(IsQelGridColumn(c));
        auto *secured = dynamic_cast<IQelSecuredColumn *>(c);
        ASSERT_NE(secured, nullptr);
        // Three classes start with both extra bytes at 0 and the others start at 20. A new class
        // is expected to have 20 unless it is added to this condition.
        const bool plain = QLatin1String(name) == QLatin1String("TQelGridColumn") ||
                           QLatin1String(name) == QLatin1String("TQelGridDateTimeColumn") ||
                           QLatin1String(name) == QLatin1String("TQelGridAttributeColumn");
        EXPECT_EQ(secured->GetExtraSecureByte1(), plain ? 0 : 20);
        EXPECT_EQ(secured->GetExtraSecureByte2(), plain ? 0 : 20);
        EXPECT_EQ(c->DisableFilter(), QLatin1String(name) == QLatin1String("TQelGridRTFColumn"));
        EXPECT_NE(dynamic_cast<TdxDBGridColumnLink *>(c), nullptr);
    }
    // The grid's own default column does not belong to the family, and a null pointer must answer
    // false and not be dereferenced.
    EXPECT_FALSE(IsQelGridColumn(g.CreateColumn()));
    EXPECT_FALSE(IsQelGridColumn(nullptr));

    auto *currency = column<TQelGridCurrencyColumn>(g, "TQelGridCurrencyColumn");
    EXPECT_TRUE(currency->HideZero);
    EXPECT_EQ(currency->SortType(), CustomNumber);
    EXPECT_TRUE(currency->NumericSort);
    EXPECT_DOUBLE_EQ(currency->MaxValue, 9999999999999.99);
    auto *date = column<TQelGridDateColumn>(g, "TQelGridDateColumn");
    EXPECT_FALSE(date->AllowKeyEdit);
    EXPECT_TRUE(date->NumericSort);
    EXPECT_TRUE(date->AlwaysShowHint);
    auto *multy = column<TQelGridMultyColumn>(g, "TQelGridMultyColumn");
    EXPECT_FALSE(multy->Visible());
    EXPECT_TRUE(multy->DisableCustomizing);
    auto *image = column<TQelGridCalculatedImageColumn>(g, "TQelGridCalculatedImageColumn");
    EXPECT_EQ(image->Values, (QStringList{"0", "1", "2", "3", "4", "5", "6"}));
    EXPECT_EQ(image->Descriptions.at(3), QStringLiteral("Red"));
    auto *hour = column<TQelGridHourColumn>(g, "TQelGridHourColumn");
    EXPECT_EQ(hour->DayChar, QStringLiteral("d"));
    EXPECT_EQ(hour->Width(), 60);
    EXPECT_TRUE(hour->ShowDays());
    // Days and hours exclude each other: the column starts with days on, and turning hours on
    // turns days off without a separate call.
    hour->SetShowHours(true);
    EXPECT_FALSE(hour->ShowDays());
    auto *percent = column<TQelGridPercentColumn>(g, "TQelGridPercentColumn");
    EXPECT_EQ(percent->DecimalPlaces, 1);
    EXPECT_EQ(percent->ValueType, svtFloat);
    EXPECT_EQ(percent->SortType(), CustomNumber);
    for (const char *p :
         {"QelKey", "SecureWriteByte21", "SummaryGroupType", "QelFormulaName", "HideZeroPercent"})
        EXPECT_TRUE(percent->property(p).isValid()) << p;

    // One default column per grid.
    auto *a = column<TQelGridColumn>(g, "TQelGridColumn");
    auto *b = column<TQelGridColumn>(g, "TQelGridColumn");
    a->SetQelIsDefaultCol(true);
    // Column a became the default first, so making b the default has to take the mark away from a.
    // The clearing call then leaves the grid with no default column, and the same call with null
    // has to return quietly.
    b->Designing = true;
    b->SetQelIsDefaultCol(true);
    EXPECT_FALSE(a->QelIsDefaultCol());
    ClearQelGridDefaultColumns(&g);
    EXPECT_FALSE(b->QelIsDefaultCol());
    ClearQelGridDefaultColumns(nullptr);
}

// Runs every source against every target, sixteen pairs in all. A source of the TQelGridColumn
// family hands over its key, id, length and first read byte; any other source leaves the target at
// its initial values, even when both columns are of the same class, as with currency to currency.
TEST(QelGrComs, AssignMatrix)
{
    TdxDBGrid g;
    // Each field gets a different number, so a value copied into the wrong field would show up in
    // the checks. A column without the key rights interface is left as it is.
    auto prepare = [](TdxTreeListColumn *c) {
        auto *k = dynamic_cast<TQelColumnKeyRights *>(c);
        if (!k)
            return;
        k->QelKey = QStringLiteral("KEY");
        k->SecurID = 7;
        k->SetSecureReadByte1(3);
        k->SetSecureReadByte20(5);
        k->MaxChar = 9;
        k->ExtraSecureByte1 = 11;
        k->ExtraSecureByte2 = 12;
    };
    struct Source {
        const char *name;
        bool family; // a TQelGridColumn or a descendant
    } sources[] = {{"TQelGridColumn", true},
                   {"TQelGridDateTimeColumn", true},
                   {"TQelGridCurrencyColumn", false},
                   {"TQelGridDateColumn", false}};
    const char *targets[] = {"TQelGridColumn", "TQelGridHourColumn", "TQelGridCurrencyColumn",
                             "TQelGridDateColumn"};
    for (const Source &s : sources)
        for (const char *t : targets) {
            SCOPED_TRACE(std::string(s.name) + " -> " + t);
            TdxTreeListColumn *source = CreateColumnOfClass(QString::fromLatin1(s.name), &g);
            TdxTreeListColumn *target = CreateColumnOfClass(QString::fromLatin1(t), &g);
            prepare(source);
            auto *k = dynamic_cast<TQelColumnKeyRights *>(target);
            // Taken before Assign because the starting value depends on the target class. For
            // example, TQelGridColumn to TQelGridHourColumn keeps the hour column's 20,
            // TQelGridColumn to TQelGridCurrencyColumn ends with 11, and TQelGridCurrencyColumn to
            // TQelGridDateColumn keeps 20.
            const quint8 extraBefore = k->ExtraSecureByte1;
            target->Assign(*source);
            // Only the platform-derived classes copy the extra bytes; TQelGridColumn and its plain
            // descendants keep theirs.
            const bool ownAssign = QLatin1String(t) == QLatin1String("TQelGridCurrencyColumn") ||
                                   QLatin1String(t) == QLatin1String("TQelGridDateColumn");
            EXPECT_EQ(k->QelKey, s.family ? QStringLiteral("KEY") : QString());
            EXPECT_EQ(k->SecurID, s.family ? 7 : 0);
            EXPECT_EQ(k->MaxChar, s.family ? 9 : 0);
            EXPECT_EQ(k->GetSecureReadByte1(), s.family ? 3 : soB1_NONE);
            // Read byte 20 is not copied for any pair: the source holds 5, yet the target stays at
            // soB20_NONE. Read byte 1, checked just above, does travel with a family source.
            EXPECT_EQ(k->GetSecureReadByte20(), soB20_NONE);
            EXPECT_EQ(k->ExtraSecureByte1, s.family && ownAssign ? 11 : extraBefore);
        }
    // A tree-list typed column is no source either.
    QelTreelistColumn tree(&g);
    tree.QelKey = QStringLiteral("TREE");
    auto *target = column<TQelGridCurrencyColumn>(g, "TQelGridCurrencyColumn");
    target->Assign(tree);
    EXPECT_TRUE(target->QelKey.isEmpty());
}

TEST(QelGrComs, NumberTextsInBothLocales)
{
    const struct {
        const char *name;
        TFormatSettings fs;
        const char *number;   // GridFormatNumberText("1234.5", 2)
        const char *typed;    // typed into the currency editor
        double value;         // its value
        const char *currency; // GridFormatCurrency(2, -1234.5)
    } cases[] = {
        {"dot", dotLocale(), "1,234.50", "$1,234.5", 1234.5, "(1,234.50)"},
        {"comma", commaLocale(), "1.234,50", "1.234,5 \u20AC", 1234.5, "-1.234,50"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GridFormatNumberText(QStringLiteral("1234.5"), 2, c.fs), QString::fromUtf8(c.number));
        // Spaces are removed before the call, so the comma case is parsed as 1.234,5 directly
        // followed by the euro sign. The parser itself has to cope with the currency sign and the
        // thousand separators.
        EXPECT_DOUBLE_EQ(GridCurrencyTextToFloat(QString::fromUtf8(c.typed).remove(u' '), c.fs), c.value);
        // The two functions treat bad input differently: reading an amount falls back to 0, while
        // formatting a number text raises EConvertError.
        EXPECT_DOUBLE_EQ(GridCurrencyTextToFloat(QStringLiteral("abc"), c.fs), 0);
        EXPECT_EQ(GridFormatCurrency(2, -1234.5, c.fs), QString::fromUtf8(c.currency));
        EXPECT_THROW(GridFormatNumberText(QStringLiteral("x1"), 2, c.fs), EConvertError);
    }
    // A percentage is stored as a whole number of hundredths, cut towards zero. So 12.349 becomes
    // 1234.9 and is stored as 1234, where rounding would give 1235, and -0.005 becomes -0.5 and is
    // stored as 0, without a minus sign.
    EXPECT_EQ(StoredFromPercent(33.33), QStringLiteral("3333"));
    EXPECT_EQ(StoredFromPercent(12.349), QStringLiteral("1234"));
    EXPECT_EQ(StoredFromPercent(-0.005), QStringLiteral("0"));
    EXPECT_EQ(StoredFromPercent(50), QStringLiteral("5000"));
    EXPECT_DOUBLE_EQ(PercentFromStored(QStringLiteral("5000"), dotLocale()), 50);
}

TEST(QelGrComs, DisplayTablesInBothLocales)
{
    TdxDBGrid g;
    auto *currency = column<TQelGridCurrencyColumn>(g, "TQelGridCurrencyColumn");
    auto *date = column<TQelGridDateColumn>(g, "TQelGridDateColumn");
    auto *dateTime = column<TQelGridDateTimeColumn>(g, "TQelGridDateTimeColumn");
    auto *hour = column<TQelGridHourColumn>(g, "TQelGridHourColumn");
    auto *percent = column<TQelGridPercentColumn>(g, "TQelGridPercentColumn");
    auto *numeric = column<TQelGridNumericColumn>(g, "TQelGridNumericColumn");
    numeric->DecimalPlaces = 2;
    numeric->SetSuffix(QStringLiteral("kg"));
    // One value with its expected text in each locale. The optional setup runs once, before both
    // locales are tried, and is not undone afterwards.
    struct Row {
        TdxTreeListColumn *column;
        const char *value;
        const char *dot;
        const char *comma;
        std::function<void()> setup;
    };
    // Row order matters, since setup changes the shared columns. Hour values read as
    // minutes#minutes per day: 480#480 is 480/480 = 1.00 d or 480/60 = 8.00 h. With hours on, more
    // than 40 hours switches to days: 3000 minutes are 50 hours and show as 3000/480 = 6.25 d,
    // while 2400 are exactly 40 hours and stay. Break40Limit lifts this, so 1000000 minutes show
    // as 16666.67 h. Minutes are rounded first: 90.6 becomes 91, and 91/60 gives 1.52, not 1.51.
    // The percent zero shows two decimals because the row before it set DecimalPlaces.
    const std::vector<Row> rows = {
        {currency, "1234.5", "1,234.50", "1.234,50", {}}, // the stored "." text the load writes
        // "," after four digits is no thousand separator of the dot locale: no amount, never 12,345.00
        {currency, "1234,5", "1234,5", "1.234,50", {}},
        {currency, "0", "", "", {}},
        {currency, "", "", "", {}},
        {currency, "abc", "abc", "abc", {}}, // shown as it stands
        {date, "2024-03-05 10:11:12.000000", "03/05/2024", "05.03.2024", {}},
        {date, "not a date at all", "not a date", "not a date", {}}, // cut to 10, as it stands
        {dateTime, "2024-03-05 10:11:12.000000", "03/05/2024", "05.03.2024", {}},
        {dateTime, "?", "?", "?", {}},
        {dateTime, "junk", "junk", "junk", {}},
        {hour, "480#480", "1.00 d", "1,00 d", [&] { hour->SetShowDays(true); }},
        {hour, "480#480", "8.00 h", "8,00 h", [&] { hour->SetShowHours(true); }},
        {hour, "3000#480", "6.25 d", "6,25 d", {}},
        {hour, "2400#480", "40.00 h", "40,00 h", {}},
        {hour, "90.6#480", "1.52 h", "", {}}, // no number in the comma locale: the zero test empties it
        {hour, "1000000#480", "16666.67 h", "16666,67 h", [&] { hour->Break40Limit = true; }},
        {hour, "0#480", "", "", {}},
        {hour, "0#480", "0.00 h", "0,00 h", [&] { hour->ShowZero = true; }},
        {hour, "-1", "***", "***", {}},
        {hour, "abc#480", "", "", [&] { hour->ShowZero = false; }}, // zero test: no number shows empty
        {hour, "#480", "", "", {}},
        {percent, "0", "", "", {}},
        {percent, "5000", "50.0 %", "50,0 %", {}},
        {percent, "12345", "123.45 %", "123,45 %", [&] { percent->DecimalPlaces = 2; }},
        {percent, "0", "0.00 %", "0,00 %", [&] { percent->HideZeroPercent = false; }},
        {percent, "abc", "abc", "abc", {}},
        {numeric, "1234.5", "1234.50 kg", "1234,50 kg", {}}, // the stored "." text
        {numeric, "1.234,5", "", "1234,50 kg", {}},          // a local text; "," out of place: no number
        {numeric, "0", "", "", {}},
        {numeric, "abc", "", "", {}}, // the numeric display reads it as 0
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(std::string(r.value) + " in " + r.column->ClassName().toStdString());
        if (r.setup)
            r.setup();
        for (const bool comma : {false, true}) {
            const TFormatSettings fs = comma ? commaLocale() : dotLocale();
            // Every column gets the locale of the current pass, so none keeps the settings of the
            // previous one. The cast is not checked, so a column added to this list must implement
            // TQelGridKeyRights.
            for (TdxTreeListColumn *c :
                 {(TdxTreeListColumn *)currency, (TdxTreeListColumn *)date, (TdxTreeListColumn *)dateTime,
                  (TdxTreeListColumn *)hour, (TdxTreeListColumn *)percent, (TdxTreeListColumn *)numeric})
                dynamic_cast<TQelGridKeyRights *>(c)->GridSettings = fs;
            QString text;
            // No node is passed, so the text has to come from the value and the column's settings
            // alone. A value that cannot be read must still yield a text and not an exception.
            EXPECT_NO_THROW(r.column->GetDisplayText(nullptr, QString::fromUtf8(r.value), text));
            EXPECT_EQ(text, QString::fromUtf8(comma ? r.comma : r.dot)) << (comma ? "comma" : "dot");
        }
    }
    QString hint;
    // The hint splits the minutes by the length of the day given after the sign: 1000 = 2 * 480 +
    // 40, hence two days, no hours and 40 minutes. For a negative value each part that is not zero
    // carries its own minus, and a value that is no number comes back unchanged.
    hour->GetHintText(QStringLiteral("1000#480"), hint);
    EXPECT_EQ(hint, QStringLiteral("2d,0h,40m"));
    hour->GetHintText(QStringLiteral("-1000#480"), hint);
    EXPECT_EQ(hint, QStringLiteral("-2d,0h,-40m"));
    hour->GetHintText(QStringLiteral("x#480"), hint);
    EXPECT_EQ(hint, QStringLiteral("x#480"));
}

TEST(QelGrComs, CurrencyColoursAndCustomDraw)
{
    TdxDBGrid g;
    auto *c = column<TQelGridCurrencyColumn>(g, "TQelGridCurrencyColumn");
    c->GridSettings = dotLocale();
    c->TurnRedOnPositive = true;
    c->HideZero = false;
    QString text = QStringLiteral("0");
    QColor colour(Qt::black);
    QFont font;
    Qt::Alignment alignment;
    bool done = false;
    // The text goes in as the raw value and comes out formatted. The one colour variable is passed
    // for two colour arguments, so the checks below see a change to either of them.
    c->CustomDrawCell(nullptr, {}, nullptr, c, text, colour, font, colour, alignment, done);
    EXPECT_EQ(text, QStringLiteral("0.00"));
    EXPECT_EQ(colour, QColor(Qt::black)); // the zero keeps its colour here
    text = QStringLiteral("-5");
    // The colour variable is not reset between the calls. It is still black from the zero before,
    // so the red found after this call comes from the negative amount.
    c->TurnRedOnNegative = true;
    c->CustomDrawCell(nullptr, {}, nullptr, c, text, colour, font, colour, alignment, done);
    EXPECT_EQ(colour, QelRedFontColor);
    c->HideZero = true;
    text = QStringLiteral("0");
    c->CustomDrawCell(nullptr, {}, nullptr, c, text, colour, font, colour, alignment, done);
    EXPECT_TRUE(text.isEmpty());
}

// The colour and alignment steps of the screen drawing read the cell's stored value.
TEST(QelGrComs, ScreenDrawingOfCurrencyAndHourCells)
{
    // Here the whole drawing step runs against a real node, and its result for zero differs from
    // the direct CustomDrawCell call in the test above: with TurnRedOnPositive set, a visible zero
    // turns red.
    TdxDBGrid g;
    auto *currency = column<TQelGridCurrencyColumn>(g, "TQelGridCurrencyColumn");
    auto *hour = column<TQelGridHourColumn>(g, "TQelGridHourColumn");
    currency->GridSettings = hour->GridSettings = dotLocale();
    TdxTreeListNode *node = g.Add();
    // The painter needs a device to draw on. The pixels are never read; only the text, font colour
    // and alignment that come back are compared.
    QImage image(50, 20, QImage::Format_ARGB32);
    QPainter painter(&image);
    auto draw = [&](TdxTreeListColumn *c, const QString &value, Qt::Alignment &alignment) {
        // The value has to be in the node before the text is fetched, because both the display
        // text and the drawing step take it from there. The colours start afresh on each call,
        // while the alignment belongs to the caller and keeps what the previous call left in it.
        node->SetStrings(c->Index(), value);
        QString text = g.CellDisplayText(node, c->Index());
        QColor colour(Qt::white), fontColour(Qt::black);
        QFont font;
        bool done = false;
        c->DoCustomDrawCell(painter, image.rect(), node, false, false, text, colour, font, fontColour,
                            alignment, done);
        return std::pair{text, fontColour};
    };
    Qt::Alignment alignment = Qt::AlignLeft;
    currency->TurnRedOnPositive = true;
    currency->HideZero = false;
    EXPECT_EQ(draw(currency, QStringLiteral("0"), alignment),
              std::pair(QStringLiteral("0.00"), QelRedFontColor));
    currency->HideZero = true;
    // A hidden zero also loses the red: the text is empty and the font stays black, although
    // TurnRedOnPositive is still set.
    EXPECT_EQ(draw(currency, QStringLiteral("0"), alignment), std::pair(QString(), QColor(Qt::black)));
    currency->TurnRedOnNegative = true;
    EXPECT_EQ(draw(currency, QStringLiteral("-2"), alignment).second, QelRedFontColor);
    hour->TurnRedOnNegative = true;
    hour->TurnRedOnPositive = false;
    // A bare -1 without a day length is shown as a centred mask. With #480 after it, as in the
    // next check, the same number is an ordinary count of minutes.
    auto hidden = draw(hour, QStringLiteral("-1"), alignment);
    EXPECT_EQ(hidden.first, QStringLiteral("***"));
    EXPECT_EQ(alignment & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    // -1#480 shows the days of minus one minute, not red: they round to zero.
    alignment = Qt::AlignLeft;
    EXPECT_EQ(draw(hour, QStringLiteral("-1#480"), alignment),
              std::pair(QStringLiteral("0.00 d"), QColor(Qt::black)));
    // -960 minutes at 480 a day are -2.00 days, which stay below zero after rounding, so the red
    // applies here.
    EXPECT_EQ(draw(hour, QStringLiteral("-960#480"), alignment).second, QelRedFontColor);
    EXPECT_EQ(draw(hour, QStringLiteral("x#y"), alignment).second, QColor(Qt::black)); // no number keeps it
}

TEST(QelGrComs, EditorsOfTheGridCells)
{
    TDialogScript refusals; // a refused text says why in a message
    // This has to be in place before the first ValidateEdit, because two of the rows below are
    // refused and each refusal brings up a message.
    typingtable::closeUnscriptedDialogs(refusals);
    TdxDBGrid g;
    // Parent for the editors made in this test. It is declared ahead of them, so it is destroyed
    // after them.
    QWidget host;
    auto *currency = column<TQelGridCurrencyColumn>(g, "TQelGridCurrencyColumn");
    currency->GridSettings = dotLocale();
    // A number below the minimum is raised to it; a text that is no amount is refused as it stands.
    const struct {
        double min;
        const char *typed;
        bool taken;
        const char *text;
    } currencyCases[] = {{5.0, "2", true, "5.00"},
                         {5.0, "5", true, "5.00"},
                         {0.0, "abc", false, "abc"},
                         {5.0, "-", false, "-"}};
    for (const auto &c : currencyCases) {
        SCOPED_TRACE(c.typed);
        // The minimum is set before the editor is created, and each row gets a new editor, so
        // nothing typed for one row reaches the next.
        currency->MinValue = c.min;
        auto editor = currency->CreateInplaceEdit(&host);
        // The editor starts with a valid amount that differs from the expected texts, so the final
        // text must result from the typing. In the first row 2 is typed against a minimum of 5 and
        // validation turns it into 5.00; a lone minus sign is refused and not raised to the
        // minimum.
        editor->SetText(QStringLiteral("1"));
        testsupport::typeOver(editor->Widget(), QString::fromLatin1(c.typed));
        EXPECT_EQ(editor->ValidateEdit(), c.taken);
        EXPECT_EQ(editor->Text(), QString::fromLatin1(c.text));
    }
    auto *subset = column<TQelGridSubsetPickColumn>(g, "TQelGridSubsetPickColumn");
    auto pick = subset->CreateInplaceEdit(&host);
    EXPECT_EQ(static_cast<TQelInplaceGridSubsetPickEdit *>(pick.get())->GetItems(),
              (QStringList{"S", "A", "F"}));
    auto *date = column<TQelGridDateColumn>(g, "TQelGridDateColumn");
    auto dateEdit = date->CreateInplaceEdit(&host);
    auto *de = static_cast<TQelInplaceGridDateEdit *>(dateEdit.get());
    de->SetText(QStringLiteral("2024-03-05 10:11:12.000000"));
    EXPECT_EQ(de->EditText(), QStringLiteral("2024-03-05"));
    QKeyEvent typed(QEvent::KeyPress, Qt::Key_1, Qt::NoModifier, QStringLiteral("1"));
    // True means that the editor has swallowed the key. AllowKeyEdit is then changed on the column
    // while the same editor stays open, so the editor has to look at the column on each key and
    // not remember the setting from its creation.
    EXPECT_TRUE(de->KeyPress(&typed)); // refused
    date->AllowKeyEdit = true;
    EXPECT_FALSE(de->KeyPress(&typed));
    // Closing the calendar with the null date empties the field, which is how a date is removed
    // without typing.
    de->CloseUp(CalendarNullDate);
    EXPECT_TRUE(de->EditText().isEmpty());
}

// Types a text into the percent editor as keys, then leaves it.
QString typeAndLeave(TdxInplaceEdit &editor, const QString &text)
{
    auto &spin = static_cast<TQelGridPercentEdit &>(editor);
    spin.SetEditText(QString());
    // The characters pass through KeyPress one by one, but the whole text is set again afterwards.
    // The text that gets validated therefore does not depend on what the single keys inserted.
    for (QChar ch : text) {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        spin.KeyPress(&key);
    }
    spin.SetEditText(text);
    // Validation is the step that snaps the number, so the returned text may differ from the one
    // passed in.
    spin.ValidateEdit();
    return spin.EditText();
}

TEST(QelGrComs, PercentEditorSnapsAndStores)
{
    TdxDBGrid g;
    QWidget host;
    auto *percent = column<TQelGridPercentColumn>(g, "TQelGridPercentColumn");
    percent->GridSettings = dotLocale();
    auto editor = percent->CreateInplaceEdit(&host);
    auto *spin = static_cast<TQelGridPercentEdit *>(editor.get());
    EXPECT_GE(spin->Widget()->minimumWidth(), spin->MinimumWidth());
    editor->SetText(QStringLiteral("5000"));
    EXPECT_EQ(spin->EditText(), QStringLiteral("50.0"));
    EXPECT_EQ(editor->Text(), QStringLiteral("5000")); // untouched, it stores what it loaded
    // Snapping goes down and not to the nearest step: 12.37 becomes 12.3, not 12.4.
    EXPECT_EQ(typeAndLeave(*editor, QStringLiteral("12.37")), QStringLiteral("12.3"));
    // Adding 1 to 12.3 gives 13.3, and the editor then shows 13.0, so a value set this way drops
    // its fraction. The stored text follows the shown value: 13.0 is stored as 1300.
    spin->SetValue(spin->GetValue() + 1); // a spin step
    EXPECT_EQ(spin->EditText(), QStringLiteral("13.0"));
    EXPECT_EQ(editor->Text(), QStringLiteral("1300"));
    // Without ValidateEdit nothing is snapped, so both decimals reach the stored value although
    // the column shows only one.
    spin->SetEditText(QStringLiteral("33.33"));
    EXPECT_EQ(editor->Text(), QStringLiteral("3333"));
    spin->SetEditText(QStringLiteral("abc"));
    // The value handed back is the one loaded by SetText, not the 3333 of the step before. An
    // empty text is different: it counts as zero and does not bring the loaded value back.
    EXPECT_EQ(editor->Text(), QStringLiteral("5000")); // a text that is no number hands back the stored value
    spin->SetEditText(QString());
    EXPECT_EQ(editor->Text(), QStringLiteral("0"));

    // These settings are changed before the second editor is created. With steps of 0.25, 7.38
    // lies between 7.25 and 7.50 and goes down to 7.25, although 7.50 is nearer.
    percent->KeypressIncrement = 0.25;
    percent->DecimalPlaces = 2;
    auto second = percent->CreateInplaceEdit(&host);
    second->SetText(QStringLiteral("0"));
    EXPECT_EQ(typeAndLeave(*second, QStringLiteral("7.38")), QStringLiteral("7.25"));

    auto *numeric = column<TQelGridNumericColumn>(g, "TQelGridNumericColumn");
    numeric->GridSettings = commaLocale();
    numeric->DecimalPlaces = 2;
    auto third = numeric->CreateInplaceEdit(&host);
    third->SetText(QStringLiteral("12.5"));
    // The unchecked cast relies on the numeric column creating an editor of the same type as the
    // percent column. The shown text uses the locale's comma and two decimals, while the stored
    // text keeps its point.
    EXPECT_EQ(static_cast<TQelGridPercentEdit *>(third.get())->EditText(), QStringLiteral("12,50"));
    EXPECT_EQ(third->Text(), QStringLiteral("12.5")); // unscaled, "." decimals
}

// ---------------------------------------------------------------- the grid's class rules

struct RulesGrid {
    // The order of these members matters: the grid refers to the source and the source to the
    // dataset, and members are destroyed in reverse, so each one goes before the one it depends
    // on.
    TMemoryDataSet data;
    TDataSource source;
    TdxDBGrid grid;
    // The columns are added in the order of the fields, and the tests address them by index: 0
    // Amount, 1 Day, 2 Share, 3 Weight, 4 Group. Inserting a column in between would shift those
    // numbers. The data source is connected last, when all columns know their field.
    explicit RulesGrid(const TFormatSettings &fs)
    {
        data.SetFormatSettings(fs);
        data.AddField(QStringLiteral("Amount"), ftString, 30);
        data.AddField(QStringLiteral("Day"), ftString, 30);
        data.AddField(QStringLiteral("Share"), ftString, 30);
        data.AddField(QStringLiteral("Weight"), ftString, 30);
        data.AddField(QStringLiteral("Group"), ftString, 30);
        data.Open();
        source.SetDataSet(&data);
        add<TQelGridCurrencyColumn>("TQelGridCurrencyColumn", "Amount", fs);
        add<TQelGridDateColumn>("TQelGridDateColumn", "Day", fs);
        add<TQelGridPercentColumn>("TQelGridPercentColumn", "Share", fs);
        auto *n = add<TQelGridNumericColumn>("TQelGridNumericColumn", "Weight", fs);
        n->DecimalPlaces = 1;
        n->SetSuffix(QStringLiteral("kg"));
        add<TQelGridColumn>("TQelGridColumn", "Group", fs);
        grid.SetDataSource(&source);
    }
    // The column gets the same format settings as the dataset, so both read decimal and thousand
    // separators alike.
    template <class T> T *add(const char *cls, const char *field, const TFormatSettings &fs)
    {
        auto *c = column<T>(grid, cls);
        c->FieldName = QString::fromLatin1(field);
        c->GridSettings = fs;
        return c;
    }
    void row(const QString &amount, const QString &day, const QString &share, const QString &weight,
             const QString &group = QStringLiteral("g"))
    {
        data.Append();
        const QString values[] = {amount, day, share, weight, group};
        // Fields are addressed from 1 here, so values[0], the amount, goes into Fields(1). The
        // loop bound, the array and the AddField calls in the constructor have to change together.
        for (int f = 0; f < 5; ++f)
            data.Fields(f + 1)->SetAsString(values[f]);
        data.Post();
    }
    // Returns the stored texts of the data rows in their current order, not the display texts.
    // Group rows are skipped.
    QStringList cells(int c)
    {
        QStringList out;
        for (TdxTreeListNode *n = grid.TopNode(); n; n = n->GetNext())
            if (n->RowKind() == rkData)
                out << n->Strings(c);
        return out;
    }
    QStringList filterTexts(int c)
    {
        QStringList out;
        for (const auto &e : grid.FilterValues(c).Sorted())
            out << e.Text;
        return out;
    }
};

TEST(QelGridRules, SortKeysOfTheTypedColumns)
{
    RulesGrid r(dotLocale());
    // Controls stay disabled while the rows are appended, so the grid does not have to follow each
    // single change. They must be enabled again before the grid is read.
    r.data.DisableControls();
    r.row(QStringLiteral("10"), QStringLiteral("2024-01-02"), QStringLiteral("5000"), QStringLiteral("2"));
    r.row(QStringLiteral("9.5"), QStringLiteral("2023-12-31"), QStringLiteral(""), QStringLiteral("abc"));
    r.row(QStringLiteral(""), QStringLiteral("2024-01-01"), QStringLiteral("100"), QStringLiteral("1,000.5"));
    r.row(QStringLiteral("1,234.5"), QStringLiteral(""), QStringLiteral("abc"), QStringLiteral(""));
    r.data.EnableControls();
    // The sort is taken off again after reading, so that one column's order does not mix into the
    // next one's. RefreshRows has to come before the cells are read, as it puts the new order into
    // effect.
    auto sorted = [&](int c) {
        r.grid.Columns(c)->SetSorted(csUp);
        r.grid.RefreshRows();
        const QStringList out = r.cells(c);
        r.grid.Columns(c)->SetSorted(csNone);
        return out;
    };
    // As plain texts 1,234.5 would come before 10 and 9.5 would come last, so this order shows
    // that the amounts are compared as numbers.
    EXPECT_EQ(sorted(0), (QStringList{"", "9.5", "10", "1,234.5"})); // numbers; empty as 0
    EXPECT_EQ(sorted(1), (QStringList{"", "2023-12-31", "2024-01-01", "2024-01-02"}));
    // A percent text that is no number takes the platform's key (its text), after every number.
    EXPECT_EQ(sorted(2), (QStringList{"", "100", "5000", "abc"}));
    // The weight follows the same pattern: 1,000.5 is read with its thousand separator and comes
    // after 2, and a text that is no number comes last.
    EXPECT_EQ(sorted(3), (QStringList{"", "2", "1,000.5", "abc"}));
    // With no column sorted, the rows return to the order in which they were added, so the first
    // one holds the amount 10. Its key must be the number and not the text.
    r.grid.RefreshRows();
    EXPECT_EQ(r.grid.GetSortValue(r.grid.Items(0), 0), QVariant(10.0));
}

TEST(QelGridRules, FilterValueListsInBothLocales)
{
    const struct {
        const char *name;
        TFormatSettings fs;
        const char *amount, *weight;
        QStringList amounts, weights;
    } cases[] = {
        {"dot", dotLocale(), "1234.5", "1234.56", {"9.50", "1,234.50"}, {"(None)", "2.0kg", "1,234.6kg"}},
        {"comma", commaLocale(), "1234,5", "1234,56", {"9,50", "1.234,50"}, {"(None)", "2,0kg", "1.234,6kg"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        RulesGrid r(c.fs);
        r.data.DisableControls();
        // The amount has to be written in the dataset's own locale. It is used in two rows and yet
        // must appear only once in the list of filter values.
        const QString nine = c.fs.DecimalSeparator == u',' ? QStringLiteral("9,5") : QStringLiteral("9.5");
        r.row(QString::fromLatin1(c.amount), QStringLiteral("2024-01-02 00:00:00.000000"),
              QStringLiteral("0"), QStringLiteral("2"), QStringLiteral("x"));
        r.row(nine, QStringLiteral("2023-12-31 00:00:00.000000"), QStringLiteral("5000"),
              QString::fromLatin1(c.weight), QStringLiteral("y"));
        r.row(nine, QStringLiteral("2024-01-02 00:00:00.000000"), QStringLiteral("0"), QString(),
              QStringLiteral("y"));
        r.data.EnableControls();
        EXPECT_EQ(r.filterTexts(0), c.amounts);
        const QString dec(c.fs.DecimalSeparator);
        // Two rows share the value 0, which the percent column hides, so they come together under
        // the entry for no value. The stored 5000 is listed the way it is displayed.
        EXPECT_EQ(r.filterTexts(2), (QStringList{"(None)", "50" + dec + "0 %"}));
        QStringList weights = c.weights;
        // The first entry of the table is replaced: the empty weight is listed with just the
        // suffix. The other entries show one decimal, so 1234.56 becomes 1,234.6kg in the dot
        // locale, with separators and without the space that the cell display puts before the
        // suffix.
        weights.removeFirst(); // the empty weight stays an empty text
        weights.prepend(QStringLiteral("kg"));
        EXPECT_EQ(r.filterTexts(3), weights);
        // Three rows fall on two days, and the length limit shows that the time part is gone. The
        // exact date format is not checked here.
        const QStringList days = r.filterTexts(1);
        ASSERT_EQ(days.size(), 2);
        EXPECT_LE(days[0].size(), 10);
        // Grouped, the group rows add nothing of their own.
        dynamic_cast<TdxDBGridColumnLink *>(r.grid.Columns(4))->SetGroupIndex(0);
        // The new grouping is applied before the rows are counted. Three data rows fall into the
        // groups x and y, so two rows remain at the top level.
        r.grid.ApplyPendingRefresh();
        ASSERT_EQ(r.grid.Count(), 2);
        EXPECT_EQ(r.filterTexts(4), (QStringList{"x", "y"}));
        EXPECT_EQ(r.filterTexts(0), c.amounts);
    }
}

} // namespace

namespace
{
// Group rows show their value and their summaries through the column's own display.
TEST(QelGridRules, GroupRowsShowThroughTheColumnDisplay)
{
    RulesGrid r(commaLocale());
    r.data.DisableControls();
    r.row(QStringLiteral("1,5"), QStringLiteral("2024-03-05 10:00:00.000000"), QStringLiteral("2500"),
          QString());
    r.row(QStringLiteral("2"), QStringLiteral("2024-03-05 10:00:00.000000"), QStringLiteral("2500"),
          QString());
    r.data.EnableControls();
    // The sums are taken over the stored values and formatted afterwards. 1,5 and 2 add up to
    // 3,50, and two shares of 2500 make 5000, which the percent column shows as 50,0 %.
    dynamic_cast<TdxDBGridColumnLink *>(r.grid.Columns(0))->SummaryType = cstSum;
    dynamic_cast<TdxDBGridColumnLink *>(r.grid.Columns(2))->SummaryType = cstSum;
    dynamic_cast<TdxDBGridColumnLink *>(r.grid.Columns(1))->SetGroupIndex(0);
    r.grid.ApplyPendingRefresh();
    // Both rows have the same day, so grouping by it leaves a single group row. That row shows the
    // day in the column it is grouped by and the sums in the other two.
    ASSERT_EQ(r.grid.Count(), 1);
    TdxTreeListNode *group = r.grid.Items(0);
    EXPECT_EQ(group->RowKind(), rkGroup);
    EXPECT_EQ(r.grid.CellDisplayText(group, 1), QStringLiteral("05.03.2024"));
    EXPECT_EQ(r.grid.CellDisplayText(group, 0), QStringLiteral("3,50"));
    EXPECT_EQ(r.grid.CellDisplayText(group, 2), QStringLiteral("50,0 %"));
}
} // namespace
