// The loaded-value rules of the grid's number, percent and date columns: the texts the server
// sends take a short way, every other text the general conversion; both give the same cells.
#include <gtest/gtest.h>

#include "columns/dbgrid/QelGrComs.h"
#include "platform/base/SysUtils.h"
#include "platform/dbgrid/TdxDBGrid.h"
#include "platform/treelistcolumns/TdxTreeListColumnClasses.h"
#include "tests/support/ColumnClassesRegistered.h"
#include "tests/support/FormatFixtures.h"
#include "tests/support/TestSupport.h"

#include <QDateTime>
#include <optional>

namespace
{
using testsupport::commaLocale;
using testsupport::dotLocale;
using testsupport::SystemFormatScope;

// Feeds server texts to the value rules of grid columns made by class name, and checks the results
// twice: against tables of literal cells and against plain conversions written out here as the
// reference. One generated list of number texts drives the wide comparison for the numeric,
// currency and percent columns, and a run over calendar days does the same for dates. A refused
// text is an empty optional on both sides, so refusals are compared like any other result. The
// last test takes the same rules through a data set and a bound grid to the displayed text.
template <class T> T *valuesColumn(TCustomdxTreeList &grid, const char *className)
{
    // The cast yields null when the class made under that name is not a T, so the template
    // argument and the name must be changed together.
    return dynamic_cast<T *>(CreateColumnOfClass(QString::fromLatin1(className), &grid));
}

// The cell text of a loaded server text; none when the rule refuses it.
std::optional<QString> loaded(IQelColumnValues &rules, const QString &server)
{
    // ServerToCell rewrites its argument in place, so it works on a copy and the caller's text
    // stays usable for failure messages and for the reference conversion.
    QString value = server;
    try {
        rules.ServerToCell(TQelCellValueContext(), value);
    } catch (const EConvertError &) {
        // Only EConvertError counts as a refusal. Another exception type leaves this function and
        // fails the test.
        return std::nullopt;
    }
    return value;
}

// The general conversions, as every text took them before the short ways.
std::optional<QString> generalFixed(const QString &value, int decimals)
{
    if (value.isEmpty())
        return value;
    bool ok = false;
    const double number = value.trimmed().toDouble(&ok);
    if (!ok)
        return std::nullopt;
    // Two places are the least shown: "3" at 0 places gives "3.00", while "0.125" at 4 gives
    // "0.1250".
    return QString::number(number, 'f', std::max(2, decimals));
}

// The reference for percent cells. Unlike generalFixed it pads nothing, and its result depends on
// the system format settings at the moment of the call.
std::optional<QString> generalPercent(const QString &value)
{
    if (value.isEmpty())
        return value;
    bool ok = false;
    const double number = value.trimmed().toDouble(&ok);
    if (!ok)
        return std::nullopt;
    // The 'g' format with 15 digits drops trailing zeros and turns to an exponent for very small
    // or large values: "2.50" gives "2.5", "0.00001" gives "1e-05". The separator is replaced
    // afterwards, because QString::number writes a point in every locale.
    return QString::number(number, 'g', 15).replace(u'.', SystemFormatSettings().DecimalSeparator);
}

QVariant generalDay(const QString &cellText)
{
    // Empty input comes back as a string variant, not as an invalid date, so callers can tell an
    // empty cell from a refused text.
    if (cellText.isEmpty())
        return cellText;
    // Cutting at ten characters drops a time of day: "2024-03-05 10:00:00" is read as
    // "2024-03-05". A text that does not match the pattern gives an invalid QDate and so an
    // invalid QDateTime.
    return QDateTime(QDate::fromString(cellText.left(10), QStringLiteral("yyyy-MM-dd")), QTime(0, 0));
}

// Server number texts near every edge of the short ways: digit counts, leading and trailing zeros,
// signs, blanks, exponents and words.
QStringList numberTexts()
{
    // The last entry holds two Arabic-Indic digits. A Unicode digit test accepts them although
    // they are not '0' to '9', so a rule that reads digits by character must still agree with the
    // reference.
    QStringList texts{QString(),
                      "0",
                      "-0",
                      "0.0",
                      "-0.00",
                      "00",
                      "007",
                      "0.5",
                      "-0.5",
                      "0.05",
                      "0.005",
                      "0.0001",
                      "0.00001",
                      "1.",
                      ".5",
                      "+5",
                      " 5",
                      "5 ",
                      "1e3",
                      "1E-7",
                      "1,5",
                      "1.2.3",
                      "-",
                      ".",
                      "abc",
                      "nan",
                      "inf",
                      "-inf",
                      "1.005",
                      "2.675",
                      "1.125",
                      "0.1",
                      "0.3",
                      "124.875",
                      "999.69",
                      "9999999999999.99",
                      "-9999999999999.99",
                      "\u0661\u0662"};
    // Up to 17 whole digits and 8 decimals cross the 15-digit limit from both sides. The nines
    // force carries, as 99.999 at two places becomes 100.00, and the fives probe rounding.
    for (int ints = 1; ints <= 17; ++ints)
        for (int decimals = 0; decimals <= 8; ++decimals)
            for (const QChar digit : {u'9', u'1', u'5'}) {
                QString text(ints, digit);
                if (decimals > 0)
                    text += u'.' + QString(decimals, digit);
                texts << text << u'-' + text;
                // a one with zeros after it and a five in the last place
                QString edge = u'1' + QString(ints - 1, u'0');
                // With ints 3 and decimals 2 this makes "100.05".
                if (decimals > 0)
                    edge += u'.' + QString(decimals - 1, u'0') + u'5';
                // The added zero is a trailing decimal when there is a point, "100.050", but a
                // further whole digit when there is none: "100" becomes "1000".
                texts << edge << edge + u'0';
            }
    // Eighths are exact in binary, so 1/8 = 0.125 is a true tie at two places. Most hundredths and
    // thousandths are not exact and lie slightly to one side of the written decimal.
    for (int i = -2000; i <= 2000; ++i)
        texts << QString::number(i) << QString::number(i / 8.0) << QString::number(i / 100.0)
              << QString::number(i / 1000.0);
    return texts;
}

TEST(GridLoadedValues, NumberAndCurrencyTextsPadToTheirPlaces)
{
    TdxDBGrid grid;
    auto *numeric = valuesColumn<TQelGridNumericColumn>(grid, "TQelGridNumericColumn");
    auto *currency = valuesColumn<TQelGridCurrencyColumn>(grid, "TQelGridCurrencyColumn");
    // Each row gives its expected cell literally, so an error shared by the column and
    // generalFixed would still show.
    const struct {
        const char *server;
        int places;       // the numeric column's; -1: the currency column
        const char *cell; // nullptr: refused
    } cases[] = {
        {"3", 0, "3.00"},
        {"12.5", 2, "12.50"},
        {"12.5", -1, "12.50"},
        {"0.125", 4, "0.1250"},
        {"124.875", 4, "124.8750"},
        {"-0.5", 2, "-0.50"},
        {"999.69", -1, "999.69"},
        {"9999999999999.99", -1, "9999999999999.99"}, // 15 digits: the short way's last
        {"99999999999.9999", 4, "99999999999.9999"},
        {"12345678901234", 2, "12345678901234.00"}, // 16 digits padded: the general way
        {"0.1", 14, "0.10000000000000"},
        {"0.1", 15, "0.100000000000000"},
        {"1.23456", 4, "1.2346"}, // more decimals than places round
        {"1.005", 2, "1.00"},     // the double lies below the half
        {"2.675", -1, "2.67"},
        {"-0", 2, "0.00"},
        {"-0.001", 2, "-0.00"},
        {"007", 2, "7.00"},
        {" 5", 2, "5.00"},
        {"5.", 2, "5.00"},
        {".5", 2, "0.50"},
        {"+5", 2, "5.00"},
        {"1e3", 2, "1000.00"},
        {"", 2, ""},
        {"1,5", 2, nullptr},
        {"abc", -1, nullptr},
        {"1.2.3", 2, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.server) + " at " + std::to_string(c.places));
        IQelColumnValues *rules = currency;
        if (c.places >= 0) {
            // One numeric column serves every row, so its places must be set before each load or
            // the previous row's value would apply.
            numeric->DecimalPlaces = c.places;
            rules = numeric;
        }
        const std::optional<QString> cell = loaded(*rules, QString::fromUtf8(c.server));
        // This has to be an assertion that stops the test, since the next step dereferences the
        // optional.
        ASSERT_EQ(cell.has_value(), c.cell != nullptr);
        if (c.cell) {
            EXPECT_EQ(*cell, QString::fromUtf8(c.cell));
        }
        // The reference is held to the same rows as the column. The marker -1 becomes 2 here, the
        // places of the currency column.
        EXPECT_EQ(cell, generalFixed(QString::fromUtf8(c.server), c.places >= 0 ? c.places : 2));
    }
    // 0 and 1 lie below the minimum of two places; 13 to 15 take even short numbers to the digit
    // limit once they are padded.
    for (const int places : {0, 1, 2, 3, 4, 6, 13, 14, 15}) {
        numeric->DecimalPlaces = places;
        for (const QString &text : numberTexts()) {
            ASSERT_EQ(loaded(*numeric, text), generalFixed(text, places))
                << qPrintable(text) << " at " << places;
            // The currency column has no places to vary, so one pass over the texts, at two
            // places, covers it.
            if (places == 2) {
                ASSERT_EQ(loaded(*currency, text), generalFixed(text, 2)) << qPrintable(text);
            }
        }
    }
}

// Server texts use a point in both locales and only the cell takes the local separator. That is
// why "1,5" is refused even where the comma is the local separator.
TEST(GridLoadedValues, PercentTextsShowTheLocalSeparator)
{
    const struct {
        const char *server;
        const char *dot, *comma; // nullptr: refused
    } cases[] = {
        {"5000", "5000", "5000"},
        {"0", "0", "0"},
        {"2.5", "2.5", "2,5"},
        {"-12.25", "-12.25", "-12,25"},
        {"0.5", "0.5", "0,5"},
        {"0.05", "0.05", "0,05"}, // a zero after the point: the general way
        {"0.00001", "1e-05", "1e-05"},
        {"2.50", "2.5", "2,5"}, // a trailing zero is dropped
        {"-0", "0", "0"},
        {"007", "7", "7"},
        {"123456789012345", "123456789012345", "123456789012345"}, // 15 digits kept
        {"1234567890123456", "1.23456789012346e+15", "1,23456789012346e+15"},
        {"12345678901234.5", "12345678901234.5", "12345678901234,5"},
        {"0.123456789012345", "0.123456789012345", "0,123456789012345"},
        {"1.0000000000000001", "1", "1"},
        {" 5", "5", "5"},
        {"1e2", "100", "100"},
        {"", "", ""},
        {"1,5", nullptr, nullptr},
        {"abc", nullptr, nullptr},
    };
    for (const bool comma : {false, true}) {
        SCOPED_TRACE(comma ? "comma" : "dot");
        // The settings must be in place before anything is loaded. generalPercent reads them on
        // each call, so the reference changes locale together with the column.
        const SystemFormatScope scope(comma ? commaLocale() : dotLocale());
        TdxDBGrid grid;
        auto *percent = valuesColumn<TQelGridPercentColumn>(grid, "TQelGridPercentColumn");
        for (const auto &c : cases) {
            SCOPED_TRACE(c.server);
            // Refused rows hold nullptr in both columns of the table, so refusal does not depend
            // on the locale.
            const char *expected = comma ? c.comma : c.dot;
            const std::optional<QString> cell = loaded(*percent, QString::fromUtf8(c.server));
            ASSERT_EQ(cell.has_value(), expected != nullptr);
            if (expected) {
                EXPECT_EQ(*cell, QString::fromUtf8(expected));
            }
            EXPECT_EQ(cell, generalPercent(QString::fromUtf8(c.server)));
        }
        // The whole list runs once for each locale, since the separator is part of the compared
        // text.
        for (const QString &text : numberTexts())
            ASSERT_EQ(loaded(*percent, text), generalPercent(text)) << qPrintable(text);
    }
}

// The date column is asked through GridFieldValue directly. A refused text is not an error here
// but an invalid date.
TEST(GridLoadedValues, DayTextsReadAsTheDateParserReadsThem)
{
    TdxDBGrid grid;
    auto *date = valuesColumn<TQelGridDateColumn>(grid, "TQelGridDateColumn");
    // The rows cover the leap year rule (2000 has a 29 February, 1900 has none), months of 30
    // days, signs or blanks in digit places, and wrong separators.
    const struct {
        const char *text;
        QDate day; // invalid: refused
    } cases[] = {
        {"2024-03-05", QDate(2024, 3, 5)},
        {"2024-03-05 10:00:00", QDate(2024, 3, 5)}, // read to its tenth character
        {"2024-03-05x", QDate(2024, 3, 5)},
        {"0001-01-01", QDate(1, 1, 1)},
        {"9999-12-31", QDate(9999, 12, 31)},
        {"0000-01-01", QDate()},
        {"2024-12-31", QDate(2024, 12, 31)},
        {"2024-13-01", QDate()},
        {"2024-00-10", QDate()},
        {"2024-01-00", QDate()},
        {"2024-01-32", QDate()},
        {"2024-02-29", QDate(2024, 2, 29)},
        {"2024-02-30", QDate()},
        {"2023-02-28", QDate(2023, 2, 28)},
        {"2023-02-29", QDate()},
        {"2000-02-29", QDate(2000, 2, 29)},
        {"1900-02-29", QDate()},
        {"2024-04-30", QDate(2024, 4, 30)},
        {"2024-04-31", QDate()},
        {"2024-05-31", QDate(2024, 5, 31)},
        {" 2024-03-05", QDate()},
        {"2024-03- 5", QDate()},
        {"2024-3-05", QDate()},
        {"2024-03-5", QDate()},
        {"24-03-05", QDate()},
        {"2024/03/05", QDate()},
        {"2024-03/05", QDate()},
        {"2024/03-05", QDate()},
        {"2024-0305x", QDate()},
        {"20240305", QDate()},
        {"+024-03-05", QDate()},
        {"-024-03-05", QDate()},
        {"2024-+3-05", QDate()},
        {"2024-03-0a", QDate()},
        {"soon", QDate()},
        {"\u0662\u0660\u0662\u0664-03-05", QDate()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromUtf8(c.text);
        const QVariant value = date->GridFieldValue(text);
        const QVariant general = generalDay(text);
        // The type is QDateTime even for a refused text; only the date inside it is invalid.
        ASSERT_EQ(value.typeId(), QMetaType::QDateTime);
        EXPECT_EQ(value.toDateTime().date(), c.day);
        // Midnight is expected in every row, including the one whose text carries 10:00:00 and
        // those with an invalid date.
        EXPECT_EQ(value.toDateTime().time(), QTime(0, 0));
        EXPECT_EQ(value.toDateTime().date(), general.toDateTime().date());
        EXPECT_EQ(value.toDateTime().isValid(), general.toDateTime().isValid());
    }
    // Empty text is the one input here that keeps the string type, as in generalDay.
    const QVariant empty = date->GridFieldValue(QString());
    EXPECT_EQ(empty.typeId(), QMetaType::QString);
    EXPECT_TRUE(empty.toString().isEmpty());
    // Every month 00 to 13 and day 00 to 32 of years at the calendar's edges.
    for (const int year : {0, 1, 4, 100, 400, 1899, 1900, 2000, 2023, 2024, 2100, 9999})
        for (int month = 0; month <= 13; ++month)
            for (int day = 0; day <= 32; ++day) {
                // Zero padding keeps every text at ten characters: year 1, month 2, day 3 give
                // "0001-02-03". Without it the fixed pattern would refuse the text for its length,
                // not for its date.
                const QString text = QStringLiteral("%1-%2-%3")
                                         .arg(year, 4, 10, QLatin1Char('0'))
                                         .arg(month, 2, 10, QLatin1Char('0'))
                                         .arg(day, 2, 10, QLatin1Char('0'));
                const QDateTime value = date->GridFieldValue(text).toDateTime();
                const QDateTime general = generalDay(text).toDateTime();
                ASSERT_EQ(value.date(), general.date()) << qPrintable(text);
                ASSERT_EQ(value.isValid(), general.isValid()) << qPrintable(text);
                // QDate::isValid judges the numbers without any parsing, a third opinion should
                // both readers share an error. Year 0 is invalid for QDate, so all its texts must
                // be refused.
                ASSERT_EQ(value.date().isValid(), QDate::isValid(year, month, day)) << qPrintable(text);
            }
}

// The server's texts loaded into the data set and shown by the grid, in a "." and a "," locale.
TEST(GridLoadedValues, ServerTextsReachTheStoreAndShowInBothLocales)
{
    const struct {
        const char *name;
        TFormatSettings fs;
        QStringList shown; // currency, numeric, percent, date
    } locales[] = {
        {"dot", dotLocale(), {"1,234.50", "124.8750", "12.5 %", "03/05/2024"}},
        {"comma", commaLocale(), {"1.234,50", "124,8750", "12,5 %", "05.03.2024"}},
    };
    // The percent text counts hundredths of a percent: "1250" is stored unchanged and shown as
    // 12.5 %. The time in the date text is dropped.
    const QStringList server{"1234.5", "124.875", "1250", "2024-03-05 10:00:00"};
    // One list serves both locales because stored numbers keep the point. The date has no entry,
    // as it is checked as a value.
    const QStringList stored{"1234.50", "124.8750", "1250"};
    for (const auto &l : locales) {
        SCOPED_TRACE(l.name);
        const SystemFormatScope scope(l.fs);
        TMemoryDataSet data;
        TDataSource source;
        TdxDBGrid grid;
        data.SetFormatSettings(l.fs);
        const char *fields[] = {"Amount", "Weight", "Share", "Day"};
        // Every field is a string field of size 30, the Day field too, although it receives a date
        // time variant below.
        for (const char *field : fields)
            data.AddField(QString::fromLatin1(field), ftString, 30);
        data.Open();
        source.SetDataSet(&data);
        auto *currency = valuesColumn<TQelGridCurrencyColumn>(grid, "TQelGridCurrencyColumn");
        auto *numeric = valuesColumn<TQelGridNumericColumn>(grid, "TQelGridNumericColumn");
        numeric->DecimalPlaces = 4;
        auto *percent = valuesColumn<TQelGridPercentColumn>(grid, "TQelGridPercentColumn");
        auto *date = valuesColumn<TQelGridDateColumn>(grid, "TQelGridDateColumn");
        // A generic lambda, because the four column types differ. It gives back the common rules
        // interface so that the loading loop can treat them alike.
        const auto bind = [&](auto *column, int c) {
            column->FieldName = QString::fromLatin1(fields[c]);
            column->GridSettings = l.fs;
            return static_cast<IQelColumnValues *>(column);
        };
        IQelColumnValues *rules[] = {bind(currency, 0), bind(numeric, 1), bind(percent, 2), bind(date, 3)};
        grid.SetDataSource(&source);
        data.Append();
        for (int c = 0; c < 4; ++c) {
            QString value = server[c];
            // Loading takes two steps in this order: ServerToCell turns the server text into the
            // cell text, then GridFieldValue turns that into the value the field stores.
            rules[c]->ServerToCell(TQelCellValueContext(), value);
            data.FindField(QString::fromLatin1(fields[c]))->SetValue(rules[c]->GridFieldValue(value));
        }
        data.Post();
        // Stops the test before Items(0) is asked for when the posted record did not reach the
        // grid.
        ASSERT_EQ(grid.Count(), 1);
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(data.RecordText(0, data.FindField(QString::fromLatin1(fields[c]))->Index()), stored[c])
                << fields[c];
        EXPECT_EQ(data.FindField(QStringLiteral("Day"))->Value().toDateTime(),
                  QDateTime(QDate(2024, 3, 5), QTime(0, 0)));
        // The index c serves as field, column and table position at once, so the columns must be
        // created in the order of the fields.
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(grid.CellDisplayText(grid.Items(0), c), l.shown[c]) << fields[c];
    }
}

} // namespace
