/*
 * Provides the columns whose cells show something other than what the server stores: times, list
 * entries, data-field names, single bits and images. Each column builds its own editor, and
 * ServerToCell and CellToServer translate between the stored value and the cell text. From
 * CellToServer a null Variant clears the stored value, while std::nullopt sends nothing. Time and
 * bit cells show only part of the stored value, so saving them reads the stored row again and
 * merges the change into it. Pick columns store a position, so display, saving and drop-down must
 * see the same list in the same order.
 */
#include "columns/typed/QelColumnsPick.h"
#include "core/messages/QelServerCodes.h"

#include "broker/include/ServerRow.h"
#include "core/Kx7DateUtils.h"
#include "core/QelElementUtils.h"
#include "core/QelTranslateHook.h"
#include "core/messages/QelServerMessages.h"
#include "platform/base/Clock.h"
#include "platform/base/SysUtils.h"
#include "platform/treelistbase/TCustomdxTreeList.h"
#include "platform/treelistbase/TdxTreeListNode.h"
#include "platform/treelistcolumns/TdxTreeListColumnClasses.h"
#include "platform/window/Translation.h"
#include "platform/window/WindowSystem.h"
#include "ui/controls/QelDataFieldLists.h"
#include "ui/dialogs/QVNDialogs.h"

// ---------------------------------------------------------------- data-field lookup

bool FillDataFieldColumn(QelTreeListDataFieldColumn &column)
{
    // Both lists are emptied before the lookup, so a column without a list ends up with no entries
    // instead of those of an earlier type, and the caller gets false.
    column.Items.clear();
    column.ItemKeys.clear();
    const TQelDataFieldEntries *list = GetDataFieldLookupList(QString::number(column.QelDataFieldType()));
    if (!list)
        return false;
    // Items and ItemKeys run in parallel: the key at an index belongs to the text at the same
    // index, so both must grow together.
    for (const auto &line : *list) {
        column.Items << line.first;
        column.ItemKeys << line.second->Key;
    }
    return true;
}

// ---------------------------------------------------------------- plain columns

#define QEL_PLAIN_COLUMN(Class, Parent, Editor, filterOn)                                                    \
    Class::Class(TCustomdxTreeList *owner) : Parent(owner), TQelColumnKeyRights(this)                        \
    {                                                                                                        \
        if (filterOn)                                                                                        \
            SetDisableFilter(false);                                                                         \
    }                                                                                                        \
    void Class::Assign(const TdxTreeListColumn &source)                                                      \
    {                                                                                                        \
        Parent::Assign(source);                                                                              \
        AssignKeyRights(source);                                                                             \
    }

// Each line defines just the constructor and Assign; CreateInplaceEdit is written out below. The
// last argument true switches the filter on, false leaves the setting of the platform class alone.
QEL_PLAIN_COLUMN(QelTreelistMaskColumn, TdxTreeListMaskColumn, QelInplaceTreelistMaskEdit, true)
QEL_PLAIN_COLUMN(QelTreeListHyperLinkColumn, TdxTreeListHyperLinkColumn, QelInplaceTreeListHyperLinkEdit,
                 false)
QEL_PLAIN_COLUMN(QelTreeListTimeColumn, TdxTreeListTimeColumn, QelInplaceTreeListTimeEdit, false)
QEL_PLAIN_COLUMN(QelTreeListCheckColumn, TdxTreeListCheckColumn, QelInplaceTreeListCheckEdit, true)
QEL_PLAIN_COLUMN(QelTreeListMemoColumn, TdxTreeListMemoColumn, QelInplaceTreeListMemoEdit, false)

#undef QEL_PLAIN_COLUMN

std::unique_ptr<TdxInplaceEdit> QelTreelistMaskColumn::CreateInplaceEdit(QWidget *parent)
{
    auto edit = std::make_unique<QelInplaceTreelistMaskEdit>(parent);
    // EditMask is handed over as it is, so it has to be in Qt's input mask syntax. Without a mask,
    // or when the editor's widget is no QLineEdit, the editor takes free text.
    if (auto *line = qobject_cast<QLineEdit *>(edit->Widget()); line && !EditMask.isEmpty())
        line->setInputMask(EditMask);
    return edit;
}

std::unique_ptr<TdxInplaceEdit> QelTreeListHyperLinkColumn::CreateInplaceEdit(QWidget *parent)
{
    return std::make_unique<QelInplaceTreeListHyperLinkEdit>(parent);
}

std::unique_ptr<TdxInplaceEdit> QelTreeListTimeColumn::CreateInplaceEdit(QWidget *parent)
{
    return std::make_unique<QelInplaceTreeListTimeEdit>(parent);
}

namespace
{
// Cells hold this 24-hour form whatever the user's locale is. TypedTime can still read it back
// through its fixed "H:mm:ss" attempt.
const QString CellTimeFormat = QStringLiteral("HH:mm:ss");
} // namespace

// Tries the user's own locale form first and the fixed colon forms after it. A text that fits none
// gives an invalid QTime, which callers must test for.
QTime QelTreeListTimeColumn::TypedTime(const QString &typed, const TFormatSettings &fs)
{
    const QString text = typed.trimmed();
    if (text.isEmpty())
        return {};
    // The user's own form: the settings' time separator, 12-hour with AM/PM or 24-hour.
    TDateTime value = 0, date = 0;
    // A TDateTime counts days and keeps the time as the fraction, so 0.75 is 18:00 without a date
    // and 1 or more carries a date. The extra date test turns away a text that names a date on day
    // zero, which would otherwise pass for midnight.
    if (TryStrToDateTime(text, value, fs) && value >= 0 && value < 1 && !TryStrToDate(text, date, fs)) {
        QDate day;
        QTime time;
        if (DecodeDateTime(value, day, time))
            return time;
    }
    // The colon forms work whatever separator the locale uses. "9:30" fails the form with seconds
    // and is read by the second one as 09:30:00.
    const QTime time = QTime::fromString(text, QStringLiteral("H:mm:ss"));
    return time.isValid() ? time : QTime::fromString(text, QStringLiteral("H:mm"));
}

QString QelTreeListTimeColumn::CellTimeText(const QString &serverText)
{
    // No stored time must stay an empty cell; going on would show 00:00:00 for it.
    if (serverText.isEmpty())
        return serverText;
    QDate date;
    QTime time;
    DecodeDateTime(Kx7ToDateTime(serverText), date, time);
    // A value that cannot be decoded leaves time invalid and shows as midnight.
    return (time.isValid() ? time : QTime(0, 0)).toString(CellTimeFormat);
}

// Puts the typed time on the stored date, so editing the time does not move the day: 5 March 08:00
// stored and "14:30" typed give 5 March 14:30:00. An empty result means the text was no time, and
// CellToServer then sends nothing.
QString QelTreeListTimeColumn::ServerTimeText(const QString &typed, const QString &stored)
{
    const QTime time = TypedTime(typed, SystemFormatSettings());
    if (!time.isValid())
        return {};
    // Today's date is the fallback and is replaced only when the stored value decodes. An empty
    // text and "0" both count as no stored date.
    QDate date = Today();
    QTime storedTime;
    try {
        QDate storedDate;
        if (!stored.trimmed().isEmpty() && stored != QLatin1String("0") &&
            DecodeDateTime(Kx7ToDateTime(stored), storedDate, storedTime))
            date = storedDate;
    } catch (const EConvertError &) {
        // No stored date: the time goes on today's.
    }
    return DateTimeToKx7(EncodeDateTime(date, time)).left(19);
}

bool QelInplaceTreeListTimeEdit::ValidateEdit()
{
    const QString text = Text();
    // The text as loaded passes even if it is no readable time, since a user who changed nothing
    // must be able to leave the cell. An empty text passes too, because it clears the time.
    if (text.trimmed().isEmpty() || text == m_loaded ||
        QelTreeListTimeColumn::TypedTime(text, SystemFormatSettings()).isValid())
        return true;
    QVNDialogs::MessageDlg(
        TranslateText(QStringLiteral("%s is not a valid time.")).replace(QStringLiteral("%s"), text),
        QVNDialogs::mtError, {QVNDialogs::mbOK}, 0);
    // With the refused text selected, the next key replaces it.
    SelectAll();
    return false;
}

std::unique_ptr<TdxInplaceEdit> QelTreeListCheckColumn::CreateInplaceEdit(QWidget *parent)
{
    return std::make_unique<QelInplaceTreeListCheckEdit>(parent, *this);
}

std::unique_ptr<TdxInplaceEdit> QelTreeListMemoColumn::CreateInplaceEdit(QWidget *parent)
{
    return std::make_unique<QelInplaceTreeListMemoEdit>(parent);
}

// ---------------------------------------------------------------- button column

namespace
{
// Only a carriage return ends the line: "a\r\nb" becomes "a", while a text with bare line feeds
// stays whole.
void cutAtFirstReturn(QString &text)
{
    const qsizetype cr = text.indexOf(u'\r');
    if (cr >= 0)
        text.truncate(cr);
}
} // namespace

QelTreeListButtonColumn::QelTreeListButtonColumn(TCustomdxTreeList *owner)
    : TdxTreeListButtonColumn(owner), TQelColumnKeyRights(this)
{
    SetDisableFilter(false);
}

void QelTreeListButtonColumn::Assign(const TdxTreeListColumn &source)
{
    TdxTreeListButtonColumn::Assign(source);
    AssignKeyRights(source);
}

std::unique_ptr<TdxInplaceEdit> QelTreeListButtonColumn::CreateInplaceEdit(QWidget *parent)
{
    return std::make_unique<QelInplaceTreeListButtonEdit>(parent);
}

void QelTreeListButtonColumn::DoCustomDrawCell(QPainter &painter, const QRect &rect, TdxTreeListNode *node,
                                               bool selected, bool focused, QString &text, QColor &colour,
                                               QFont &font, QColor &fontColour, Qt::Alignment &alignment,
                                               bool &done)
{
    // The cut comes before the platform's step so that the later lines are never handed to its
    // drawing.
    if (DrawFirstLineOnly)
        cutAtFirstReturn(text);
    TdxTreeListButtonColumn::DoCustomDrawCell(painter, rect, node, selected, focused, text, colour, font,
                                              fontColour, alignment, done);
}

void QelTreeListButtonColumn::CustomDrawCell(QPainter *, const QRect &, TdxTreeListNode *,
                                             TdxTreeListColumn *, QString &AText, QColor &, QFont &, QColor &,
                                             Qt::Alignment &, bool &)
{
    // The same cut as in DoCustomDrawCell, for callers that want the text without painting; both
    // must change together.
    if (DrawFirstLineOnly)
        cutAtFirstReturn(AText);
}

// ---------------------------------------------------------------- pick columns

QelTreeListPickColumn::QelTreeListPickColumn(TCustomdxTreeList *owner)
    : TdxTreeListPickColumn(owner), TQelColumnKeyRights(this)
{
    SetDisableFilter(false);
    // With this on, CellToServer sends the position of the chosen item. With it off, the cell text
    // itself is sent.
    DropDownListStyle = true;
}

void QelTreeListPickColumn::Assign(const TdxTreeListColumn &source)
{
    TdxTreeListPickColumn::Assign(source);
    AssignKeyRights(source);
}

std::unique_ptr<TdxInplaceEdit> QelTreeListPickColumn::CreateInplaceEdit(QWidget *parent)
{
    auto edit = std::make_unique<QelInplaceTreeListPickEdit>(parent, this);
    // Filling the list is a separate call after construction, because in C++ a base class
    // constructor does not reach an overridden GetItems.
    edit->LoadItems();
    return edit;
}

std::unique_ptr<TdxInplaceEdit> QelTreeListSubsetPickColumn::CreateInplaceEdit(QWidget *parent)
{
    auto edit = std::make_unique<QelInplaceTreeListSubsetPickEdit>(parent, this);
    edit->LoadItems();
    return edit;
}

QelTreeListPickColumn *QelInplaceTreeListPickEdit::GetColumn() const
{
    WindowSystem &ws = TheWindowSystem();
    if (ws.isConsole())
        ws.writeConsoleLine(QStringLiteral("GetColumn QelTreeListPickColumn"));
    // Null when the editor has no column or one of another kind, so callers test the result before
    // using it.
    return dynamic_cast<QelTreeListPickColumn *>(Column());
}

bool QelInplaceTreeListPickEdit::GetDropDownListStyle()
{
    const QelTreeListPickColumn *column = GetColumn();
    return column && column->DropDownListStyle;
}

// The hook replaces Items completely: if it hands back no list, the result is empty and Items is
// not used. It is asked again at each call and must keep its order stable, because ServerToCell
// and CellToServer index into the answer.
QStringList QelTreeListPickColumn::PickItems() const
{
    if (!OnQelGetPickEditItems)
        return Items;
    std::unique_ptr<QStringList> items;
    OnQelGetPickEditItems(const_cast<QelTreeListPickColumn *>(this), items);
    return items ? *items : QStringList();
}

QStringList QelInplaceTreeListPickEdit::GetItems()
{
    QelTreeListPickColumn *column = GetColumn();
    // The column is asked only when it has a hook; otherwise the platform's own item list is used.
    if (column && column->OnQelGetPickEditItems)
        return column->PickItems();
    return TdxInplacePickEdit::GetItems();
}

QStringList QelTreeListSubsetPickColumn::PickItems() const
{
    // A set hook decides alone, with QelKey telling it which column asks. If it gives no data the
    // list is empty; the three letters stand in only when there is no hook.
    if (GetColumnData) {
        std::unique_ptr<QStringList> data;
        GetColumnData(const_cast<QelTreeListSubsetPickColumn *>(this), QelKey, data);
        return data ? *data : QStringList();
    }
    return {QStringLiteral("S"), QStringLiteral("A"), QStringLiteral("F")};
}

QStringList QelInplaceTreeListSubsetPickEdit::GetItems()
{
    if (const QelTreeListPickColumn *column = GetColumn())
        return column->PickItems();
    // Repeats the fallback of the column's PickItems for an editor without a pick column, so a
    // change to one list belongs in the other too.
    return {QStringLiteral("S"), QStringLiteral("A"), QStringLiteral("F")};
}

QelTreeListDataFieldColumn::QelTreeListDataFieldColumn(TCustomdxTreeList *owner)
    : TdxTreeListPickColumn(owner), TQelColumnKeyRights(this)
{
    SetDisableFilter(false);
    // GetDropDownOnShow of the editor reads this, so the list opens as soon as the editor appears.
    ImmediateDropDown = true;
}

void QelTreeListDataFieldColumn::Assign(const TdxTreeListColumn &source)
{
    TdxTreeListPickColumn::Assign(source);
    AssignKeyRights(source);
}

std::unique_ptr<TdxInplaceEdit> QelTreeListDataFieldColumn::CreateInplaceEdit(QWidget *parent)
{
    auto edit = std::make_unique<QelInplaceTreeListDataFieldEdit>(parent, this);
    edit->LoadItems();
    return edit;
}

bool QelInplaceTreeListDataFieldEdit::GetDropDownOnShow()
{
    const TdxTreeListPickColumn *column = Column();
    return column && column->ImmediateDropDown;
}

// ---------------------------------------------------------------- bit column

QelTreeListBitColumn::QelTreeListBitColumn(TCustomdxTreeList *owner)
    : TdxTreeListCheckColumn(owner), TQelColumnKeyRights(this)
{
    SetDisableFilter(false);
}

void QelTreeListBitColumn::Assign(const TdxTreeListColumn &source)
{
    TdxTreeListCheckColumn::Assign(source);
    AssignKeyRights(source);
    // The source may be any column type. ClearanceID is taken over only from another bit column;
    // from others this column keeps its own.
    if (const auto *bit = dynamic_cast<const QelTreeListBitColumn *>(&source))
        ClearanceID = bit->ClearanceID;
}

namespace
{
// A bit cell opened and left sends nothing: the stored integer keeps its bits.
class TBitCellEdit final : public TQelLoadedTextEdit<QelInplaceTreeListBitEdit>
{
public:
    using TQelLoadedTextEdit::TQelLoadedTextEdit;
};
} // namespace

std::unique_ptr<TdxInplaceEdit> QelTreeListBitColumn::CreateInplaceEdit(QWidget *parent)
{
    return std::make_unique<TBitCellEdit>(parent, *this);
}

// ---------------------------------------------------------------- image columns

QelTreeListImageColumn::QelTreeListImageColumn(TCustomdxTreeList *owner)
    : TdxTreeListImageColumn(owner), TQelColumnKeyRights(this)
{
    SetDisableFilter(false);
    QelShowWebToolTip = true;
}

void QelTreeListImageColumn::Assign(const TdxTreeListColumn &source)
{
    TdxTreeListImageColumn::Assign(source);
    AssignKeyRights(source);
}

std::unique_ptr<TdxInplaceEdit> QelTreeListImageColumn::CreateInplaceEdit(QWidget *parent)
{
    return std::make_unique<QelInplaceTreeListImageEdit>(parent, *this);
}

void QelTreeListImageColumn::Loaded(bool designing)
{
    TdxTreeListImageColumn::Loaded(designing);
    // At run time a sizable column stays sizable only if it shows descriptions or
    // QelAllowSizeNoDesc is set. Sizing is never switched on here, and at design time the property
    // keeps its value.
    if (!designing && Sizing && !QelAllowSizeNoDesc)
        Sizing = ShowDescription;
}

QString QelTreeListImageColumn::GetDisplayValue(TdxTreeListNode *, const QString &value) const
{
    // Values and Descriptions are matched by index. Descriptions may be the shorter list, so the
    // index is checked against it as well; an unknown value or one without a description gives an
    // empty text.
    const qsizetype index = Values.indexOf(value);
    if (index < 0 || index >= Descriptions.size())
        return {};
    return QelTranslate(Descriptions.at(index));
}

QelTreeListCalculatedImageColumn::QelTreeListCalculatedImageColumn(TCustomdxTreeList *owner)
    : QelTreeListImageColumn(owner)
{
    const QString tilde = QStringLiteral("~");
    // Adds the values "0" to "25" in order, so value and index coincide and "14" finds Red. Both
    // lists must get exactly one entry per round, including the values that have only the tilde as
    // description.
    for (int i = 0; i <= 25; ++i) {
        QString description = tilde;
        switch (i) {
        case 11:
            description = QelTranslate(QStringLiteral("Gray"));
            break;
        case 12:
            description.clear();
            break;
        case 14:
            description = QelTranslate(QStringLiteral("Red"));
            break;
        case 15:
            description = QelTranslate(QStringLiteral("Blue"));
            break;
        case 16:
            description = QelTranslate(QStringLiteral("Orange"));
            break;
        case 24:
            description = QelTranslate(QStringLiteral("Green"));
            break;
        case 25:
            description = QelTranslate(QStringLiteral("Yellow"));
            break;
        default:
            break;
        }
        Values.append(QString::number(i));
        Descriptions.append(description);
    }
}

// ---------------------------------------------------------------- value rules

namespace
{
// The server's message for a stored value that cannot be read.
constexpr qint32 StoredValueUnreadable = servercodes::ConnectionLost;
} // namespace

bool QelTreeListTimeColumn::ServerToCell(const TQelCellValueContext &context, QString &value)
{
    value = context.Readable ? CellTimeText(value) : QString();
    return true;
}

std::optional<Variant> QelTreeListTimeColumn::CellToServer(const TQelCellValueContext &, QString &cellText,
                                                           const TQelStoredRowReader &storedRow) const
{
    // An emptied cell clears the stored time and needs no look at the stored row.
    if (cellText.isEmpty())
        return Variant::null();
    QString stored;
    try {
        // The row is needed for its date alone. Without a reader, or with a row of another kind,
        // stored stays empty and ServerTimeText uses today's date.
        const Variant row = storedRow ? storedRow() : Variant();
        if (const auto serverRow = row.as<IQelServerRow>())
            stored = serverRow->rowString(QelKey);
    } catch (const EOleException &) {
        // When the read fails the user gets the message and nothing is sent. Going on with an
        // empty stored text would replace the stored date with today's.
        ShowServerError(StoredValueUnreadable);
        return std::nullopt;
    }
    const QString stamp = ServerTimeText(cellText, stored);
    if (stamp.isEmpty())
        return std::nullopt; // no time: the editor refused it, nothing is sent
    return Variant(stamp);
}

bool QelTreeListButtonColumn::ServerToCell(const TQelCellValueContext &context, QString &value)
{
    QelTranslateByLookup(value, QelKey, LookupTranslations, LookupQelKey, NeedTranslate, context.Row);
    return IQelColumnValues::ServerToCell(context, value);
}

bool QelTreeListMemoColumn::ServerToCell(const TQelCellValueContext &context, QString &value)
{
    // Translation comes first, so OverrideMemoValue sees the translated text and its answer is not
    // translated again here.
    if (NeedTranslate)
        value = TranslateDataValue(value);
    if (OverrideMemoValue)
        OverrideMemoValue(this, context.Row, value);
    return IQelColumnValues::ServerToCell(context, value);
}

bool QelTreeListTranslatedColumn::ServerToCell(const TQelCellValueContext &context, QString &value)
{
    value = context.Readable ? TranslateText(value) : QString();
    return true;
}

bool QelTreeListPickColumn::ServerToCell(const TQelCellValueContext &context, QString &value)
{
    if (!context.Readable) {
        value.clear();
        return true;
    }
    // An empty stored value counts as position 0 and so shows the first item. This happens before
    // the hooks, which therefore get "0" and not an empty text.
    if (value.isEmpty())
        value = QStringLiteral("0");
    // The row hook runs first and the node hook works on its result, so the second one has the
    // last word.
    if (OverrideValue)
        OverrideValue(this, context.Row, value);
    if (OverrideValueEx)
        OverrideValueEx(this, context.Node, value);
    const QStringList items = PickItems();
    if (items.isEmpty())
        return false;
    bool whole = false;
    const int at = value.toInt(&whole);
    // Only a whole number inside the list is turned into its item: with S, A and F, "2" shows "F",
    // while "7" or "abc" stays as it is.
    if (whole && at >= 0 && at < items.size())
        value = items[at];
    return true;
}

std::optional<Variant> QelTreeListPickColumn::CellToServer(const TQelCellValueContext &, QString &cellText,
                                                           const TQelStoredRowReader &) const
{
    if (!DropDownListStyle)
        return cellText.isEmpty() ? Variant::null() : Variant(cellText);
    const QStringList items = PickItems();
    qsizetype at = items.indexOf(cellText);
    // A text that is not in the list is saved as position 0, and cellText is changed to the first
    // item so that the cell shows what is sent. If two items have the same text, indexOf finds the
    // first one.
    if (at < 0) {
        at = 0;
        cellText = items.value(0);
    }
    return Variant(QString::number(at));
}

bool QelTreeListDataFieldColumn::ServerToCell(const TQelCellValueContext &context, QString &value)
{
    if (context.Readable) {
        // A data-field type of 0 means there is no lookup list, and only then is the value
        // translated instead. Unreadable values skip both.
        if (QelDataFieldType() != 0)
            value = QelItemTextOfKey(Items, ItemKeys, value);
        else if (NeedTranslate)
            value = TranslateDataValue(value);
    }
    return IQelColumnValues::ServerToCell(context, value);
}

std::optional<Variant> QelTreeListDataFieldColumn::CellToServer(const TQelCellValueContext &,
                                                                QString &cellText,
                                                                const TQelStoredRowReader &) const
{
    // text starts as the cell text, so whenever QelKeyOfItem leaves it alone the typed text is
    // sent as it stands.
    QString text = cellText;
    QelKeyOfItem(Items, ItemKeys, cellText, text);
    return text.isEmpty() ? Variant::null() : Variant(text);
}

bool QelTreeListBitColumn::ServerToCell(const TQelCellValueContext &context, QString &value)
{
    // Set at each call, so other values given to these properties do not last. CellToServer
    // compares with the literal "Y" and depends on this.
    ValueChecked = QStringLiteral("Y");
    ValueUnchecked = QStringLiteral("N");
    // ClearanceID is the mask: a stored 6 with mask 4 gives "Y", with mask 1 "N". If the mask has
    // several bits, one of them is enough for a tick. A text that is no number reads as 0 and
    // gives "N".
    const bool ticked = !QelKey.isEmpty() && (value.toLongLong() & ClearanceID) != 0;
    value = !context.Readable ? QString() : ticked ? ValueChecked : ValueUnchecked;
    return true;
}

// The stored integer may hold bits of other columns, so it is read afresh and only the bits of
// ClearanceID change. With mask 4, ticking turns a stored 2 into 6, and clearing turns 6 back into
// 2.
std::optional<Variant> QelTreeListBitColumn::CellToServer(const TQelCellValueContext &, QString &cellText,
                                                          const TQelStoredRowReader &storedRow) const
{
    const bool ticked = cellText == QLatin1String("Y");
    qint32 stored = 0;
    try {
        const Variant row = storedRow ? storedRow() : Variant();
        // Without a row object the bits start from 0, so the result holds no bits but those of
        // this column.
        stored = row.isObject() ? row.call(QStringLiteral("GetIntColumn"), {QelKey}).toInt() : 0;
    } catch (const EOleException &) {
        ShowServerError(StoredValueUnreadable);
        // The change could not be saved, so the cell goes back. With just two states, the opposite
        // of the new one is the former one.
        cellText = ticked ? QStringLiteral("N") : QStringLiteral("Y");
        return std::nullopt;
    }
    return Variant(ticked ? SetBits(stored, ClearanceID) : ClearBits(stored, ClearanceID));
}

bool QelTreeListImageColumn::ServerToCell(const TQelCellValueContext &context, QString &value)
{
    // Empty, "0" and unreadable values all become "-1" before the hook runs, so the hook can still
    // give such a cell an image.
    if (value.isEmpty() || value == QLatin1String("0") || !context.Readable)
        value = QStringLiteral("-1");
    if (OverrideValue)
        OverrideValue(this, context.Row, value);
    return true;
}

bool QelTreeListCalculatedImageColumn::ServerToCell(const TQelCellValueContext &context, QString &value)
{
    if (OverrideValue)
        OverrideValue(this, context.Row, value);
    if (OverrideValueEx)
        OverrideValueEx(this, context.Node, value);
    // Here the readable test comes last, so no hook can bring back an image for an unreadable
    // value. "0" is kept, because the constructor lists it as a value of its own; "-1" is not
    // listed and has no description.
    if (!context.Readable)
        value = QStringLiteral("-1");
    return true;
}

bool QelTreeListCalculatedColumn::ServerToCell(const TQelCellValueContext &context, QString &value)
{
    // Thousand separators are always written here, whatever the Thousands property says.
    // m_valueHandler runs after OverrideCurrencyValue and so has the last word before formatting.
    return serverAmountToCell(context, value, m_valueHandler, true);
}

// ---------------------------------------------------------------- texts outside the cell

void QelTreeListCheckColumn::FilterTexts(TdxTreeListNode *, const QString &stored, QString &text,
                                         QString &value) const
{
    // The stored text is compared, not the displayed one. Anything that is neither of the two
    // values ends up with empty text and empty value, so all such cells filter alike as blank.
    if (stored == ValueChecked)
        text = TranslateText(QStringLiteral("Checked"));
    else if (stored == ValueUnchecked)
        text = TranslateText(QStringLiteral("UnChecked"));
    else
        text.clear();
    if (text.isEmpty())
        value.clear();
}

void QelTreeListImageColumn::FilterTexts(TdxTreeListNode *node, const QString &stored, QString &text,
                                         QString &value) const
{
    text = GetDisplayValue(node, stored);
    // Values without a description, "-1" among them when it is not listed, lose their value as
    // well and filter together as blank instead of as separate entries without text.
    if (text.isEmpty())
        value.clear();
}

QString QelTreeListTimeColumn::EditedTextToCell(const TQelCellValueContext &, const QString &text) const
{
    const QTime time = TypedTime(text, SystemFormatSettings());
    // A typed "9:05" becomes "09:05:00", the form ServerToCell writes, so edited and loaded cells
    // look the same. A text that is no time is handed back unchanged, and an empty one therefore
    // still reaches CellToServer as empty.
    return time.isValid() ? time.toString(CellTimeFormat) : text;
}
