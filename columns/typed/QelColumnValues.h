// The value rules of a typed column class in one place: the cell text of a server value and the
// server value of a cell text, asked by every host instead of testing the column's class.
#pragma once

#include "platform/base/FormatSettings.h"
#include "platform/base/Variant.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>

class QObject;
class TdxTreeListNode;

// How the CSV export writes a column's cells: the display text, the stored text (a column that
// shows what it holds), the stored minutes as hours, or the percent shown. HourShown is the display
// text under a caption that names the hour unit.
enum class TQelCsvTextKind : quint8 { Shown, Stored, HourMinutes, HourShown, Percent };

// What a rule may know of the cell besides its text.
struct TQelCellValueContext {
    TdxTreeListNode *Node = nullptr; // none for a row of a property inspector
    Variant Row;                     // the server row being loaded; Null when there is none
    bool Readable = true;            // the user's rights let the cell be read
    QString MinutesPerDay = QStringLiteral("480");
    QObject *Sender = nullptr; // the host the column's override events name
    bool KeepRichText = false; // rich-text cells keep their markup
};

// Reads the server row of the cell's element as it is stored now (an object answering the row
// interface and GetIntColumn); raises EOleException when the server cannot be read.
using TQelStoredRowReader = std::function<Variant()>;

class IQelColumnValues
{
public:
    virtual ~IQelColumnValues() = default;

    // The settings of the column's number and date texts, the ones its editor uses.
    virtual const TFormatSettings &ValueSettings() const { return SystemFormatSettings(); }

    // Turns the server text in value into the cell's text. False: nothing is written and the cell
    // keeps its text. A value the user may not read never shows. May raise EConvertError for a value
    // that does not convert; the host then shows the server text when it may be read. The base
    // shows a readable value as it is and clears the rest.
    virtual bool ServerToCell(const TQelCellValueContext &context, QString &value);

    // The cell's text for what the user left in its editor; the base keeps it as it is.
    virtual QString EditedTextToCell(const TQelCellValueContext &context, const QString &text) const;

    // The value to send for a cell's text; the base sends the text, Null for an empty one. cellText
    // may be rewritten to what the cell shows from now on. No value: nothing is sent.
    virtual std::optional<Variant> CellToServer(const TQelCellValueContext &context, QString &cellText,
                                                const TQelStoredRowReader &storedRow) const;

    // ---------------------------------------------------------------- the data-aware grid
    // How the grid orders, groups and summarises the column's cells.
    enum class TGridValueKind : quint8 { Text, Number, Date };
    virtual TGridValueKind GridValueKind() const { return TGridValueKind::Text; }
    // The value the data set's field takes for a loaded cell text.
    virtual QVariant GridFieldValue(const QString &cellText) const { return cellText; }
    // The number a stored cell text counts for in sums and number order; none for no number. A
    // value that is not finite counts, so that a sum over it shows so.
    std::optional<double> GridCellNumber(const QString &stored) const;
    std::optional<double> GridCellNumber(QStringView stored) const;
    // The text of a group row's sum or average; none: the column's group rows show no sum.
    virtual std::optional<QString> GridSumText(double) const { return std::nullopt; }
    // Whether a cell of that number is left out of a group row's distinct values.
    virtual bool GridSkipsInGroup(double) const { return false; }
    // Group-row edits: whether an edit of a group row's cell is stored into every data row of the
    // group, and whether the group row's cell may be opened for such an edit. The base edits no
    // group row.
    virtual bool GridStoresGroupRowEdit() const { return false; }
    virtual bool GridGroupRowEditable() const { return false; }
    // Told, after a group row's text is worked out, whether the rows of that group hold more than
    // one value.
    virtual void GridGroupRowMixed(bool) {}
    // Whether the footer summarises the column; the footer's text of a summary result.
    virtual bool GridHasFooterSummary() const { return false; }
    virtual QString GridFooterText(const QString &result) const { return result; }
    // The sort and grouping key of a cell text; false leaves the key to the grid.
    virtual bool GridSortKey(const QString &, const TFormatSettings &, QVariant &) const { return false; }
    // The filter drop-down's text of a value (text holds the cell's display text) and its list
    // mode; false leaves both to the grid.
    virtual bool GridFilterText(const QString &, const TFormatSettings &, QString &, int &) const
    {
        return false;
    }
    // The number a formula written in fs reads from the cell's text; raises EConvertError for a text
    // that is no number. The base reads a number in fs's form or the server's "." form.
    virtual double CellNumber(TdxTreeListNode *node, const QString &cellText,
                              const TFormatSettings &fs) const;

    // The data-field list the column's items come from (0: none), and filling the items from it.
    virtual int ItemListType() const { return 0; }
    virtual void LoadItemList() {}

    // ---------------------------------------------------------------- texts outside the cell
    // What the CSV export, the filter, the incremental search and the hint take from a cell.

    // How the CSV export writes the column's cells.
    virtual TQelCsvTextKind CsvTextKind() const { return TQelCsvTextKind::Shown; }
    // Whether, on a row that is no folder, a cell's CSV text (its display text after the column's
    // own cell drawing) depends on the stored text and the column's settings alone: the export then
    // works each distinct stored text out once. The base says no.
    virtual bool CsvTextsByStoredText() const { return false; }
    // The filter's texts of the cell holding stored: text arrives as stored (upper case under a
    // case-insensitive filter) and becomes what rows are compared by; value, arriving as stored, is
    // what the drop-down lists. The base keeps both.
    virtual void FilterTexts(TdxTreeListNode *node, const QString &stored, QString &text,
                             QString &value) const;
    // The text the incremental search matches; text arrives as the cell's display text.
    virtual void SearchText(TdxTreeListNode *node, QString &text) const;
    // The hint of the cell holding value; none: the tree list's tooltip text.
    virtual std::optional<QString> HintText(TdxTreeListNode *node, const QString &value) const;
};

// The display text of the item whose key is value; empty when no item has it.
QString QelItemTextOfKey(const QStringList &items, const QStringList &keys, const QString &value);
// The key of the item whose text is text; false when the text is none of the items.
bool QelKeyOfItem(const QStringList &items, const QStringList &keys, const QString &text, QString &key);
// False for day 0 and a value whose year is 1899 (no date on the server).
bool QelHasServerYear(TDateTime value);
// The number of a cell holding a local number text (thousand separators, a sign in parentheses
// or at the end); raises EConvertError for a text that is no number, 0 for the empty text.
double QelLocalNumberOfCell(const QString &text, const TFormatSettings &fs);
// The server date text of a cell holding a server date or timestamp; empty stays empty.
QString QelServerDateOfCell(const QString &text);
