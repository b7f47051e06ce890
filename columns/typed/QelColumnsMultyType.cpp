/*
 * Lets one tree-list column hold cells of different kinds: text, amount, whole number, date, pick
 * list, button, duration or check box. KindOf settles the kind, and the display, drawing, editors,
 * server conversion and hints branch on its answer. Where no node is at hand, as for the editor,
 * the button key and the drop-down, KindOf is asked with null, so the page's hook must cope with a
 * null node. Dates are passed to the date column this class extends, durations to the shared hour
 * functions, which expect cells of the form "minutes#minutes per day". Check cells live as two
 * texts, with anything else read as grayed.
 */
#include "columns/typed/QelColumnsMultyType.h"

#include "columns/typed/QelColumnsHour.h"
#include "core/Kx7DateUtils.h"
#include "core/QelNumberTexts.h"
#include "platform/base/SysUtils.h"
#include "platform/treelistbase/TCustomdxTreeList.h"
#include "platform/treelistcolumns/TdxTreeListColumnClasses.h"
#include "platform/window/KeyChar.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <cmath>
#include <optional>

namespace
{
// Used by both the constructor and RestoreDefaults, so the initial and the restored texts stay the
// same.
const QString kChecked = QStringLiteral("True");
const QString kUnchecked = QStringLiteral("False");

// Drops typed characters and Delete, without a beep, while the column takes no keys.
class KeyDropFilter : public QObject
{
public:
    explicit KeyDropFilter(const QelTreeListMultyTypeColumn &column) : m_column(column) {}
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress && !m_column.AllowKeyEdit) {
            auto *key = static_cast<QKeyEvent *>(event);
            // Returning true swallows the key. Arrows, Tab, Enter and Escape carry no printable
            // text and still reach the editor.
            if (key->key() == Qt::Key_Delete || (!key->text().isEmpty() && key->text().at(0).isPrint()))
                return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // The flag is read at each key press, so changing AllowKeyEdit affects an editor that is
    // already open. The column has to outlive the filter.
    const QelTreeListMultyTypeColumn &m_column;
};

int scrollBarWidth()
{
    return QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
}
} // namespace

QelTreeListMultyTypeColumn::QelTreeListMultyTypeColumn(TCustomdxTreeList *owner)
    : QelTreeListDateColumn(owner), m_valueChecked(kChecked), m_valueUnchecked(kUnchecked)
{
    SetDatePartOnly(false);
    DayChar = HourUnitLetter(QStringLiteral("day abbreviation"), TTimeLetter::Day);
    NoSorting = true;
    AlwaysShowHint = true;
}

// With a hook set, m_type is not consulted at all. The hook runs on every call, several times for
// one cell, so it should be quick and give the same answer for the same node. The const_cast is
// needed because the hook takes a mutable column.
TQelMultyTypeColumnType QelTreeListMultyTypeColumn::KindOf(TdxTreeListNode *node) const
{
    if (OnGetQelTreeListMultyType)
        return OnGetQelTreeListMultyType(const_cast<QelTreeListMultyTypeColumn *>(this), node);
    return m_type;
}

void QelTreeListMultyTypeColumn::Assign(const TdxTreeListColumn &source)
{
    const auto *multy = dynamic_cast<const QelTreeListMultyTypeColumn *>(&source);
    if (!multy) {
        QelTreeListDateColumn::Assign(source);
        return;
    }
    // The optional holds the update lock until the method returns, covering the inherited copy and
    // all the fields below; a column without a tree has nothing to lock.
    std::optional<TTreeListUpdateLock> lock;
    if (TCustomdxTreeList *tree = TreeList())
        lock.emplace(*tree);
    QelTreeListDateColumn::Assign(source);
    // Items() asks the source's hook first, so what is copied is the list the source currently
    // offers, which need not be its own m_items.
    m_items = multy->Items();
    DropDownListStyle = multy->DropDownListStyle;
    m_buttonOnly = multy->m_buttonOnly;
    EditButtonStyle = multy->EditButtonStyle;
    ClickKey = multy->ClickKey;
    m_glyph = multy->m_glyph;
    HideEditCursor = multy->HideEditCursor;
    m_showButtonStyle = multy->m_showButtonStyle;
    m_valueChecked = multy->m_valueChecked;
    m_valueUnchecked = multy->m_valueUnchecked;
    m_nullStyle = multy->m_nullStyle;
    m_border3D = multy->m_border3D;
}

std::unique_ptr<TdxInplaceEdit> QelTreeListMultyTypeColumn::CreateInplaceEdit(QWidget *parent)
{
    // The kind is chosen without a node, so the hook's answer for null decides which editor opens.
    switch (KindOf(nullptr)) {
    case pmtCurrency:
        return std::make_unique<QelInplaceTreeListMultyTypeCurrencyEdit>(parent, *this);
    case pmtDate:
        return std::make_unique<QelInplaceTreeListDateEdit>(parent, *this);
    case pmtNumeric:
        return std::make_unique<QelInplaceTreeListMultyTypeNumericEdit>(parent, *this);
    case pmtDatafield: {
        auto edit = std::make_unique<QelInplaceTreeListMultyTypeDatafieldEdit>(parent, *this);
        // Loaded once the object is complete: while a base constructor runs, overrides such as
        // GetItems are not yet in effect.
        edit->LoadItems();
        return edit;
    }
    case pmtPopup:
        return std::make_unique<QelInplaceTreeListMultyTypeButtonEdit>(parent, *this);
    case pmtHours:
        return std::make_unique<QelInplaceTreeListMultyTypeHourEdit>(parent, *this);
    case pmtCheck:
        return std::make_unique<QelInplaceTreeListMultyTypeCheckEdit>(parent, *this);
    case pmtText:
    // A kind outside the listed ones, which a hook might return, gets the plain text editor.
    default:
        return std::make_unique<QelInplaceTreelistEdit>(parent);
    }
}

TdxCheckBoxState QelTreeListMultyTypeColumn::CheckState(const QString &text) const
{
    // Case is ignored, so "TRUE" counts as "True". A text that matches neither value, the empty
    // one included, is grayed. If both values were equal, the checked one would win.
    if (text.compare(m_valueChecked, Qt::CaseInsensitive) == 0)
        return cbsChecked;
    if (text.compare(m_valueUnchecked, Qt::CaseInsensitive) == 0)
        return cbsUnchecked;
    return cbsGrayed;
}

QString QelTreeListMultyTypeColumn::CheckStateText(TdxCheckBoxState state) const
{
    switch (state) {
    case cbsChecked:
        return m_valueChecked;
    case cbsUnchecked:
        return m_valueUnchecked;
    default:
        return {};
    }
}

QString QelTreeListMultyTypeColumn::GetDisplayValue(TdxTreeListNode *node, const QString &value) const
{
    switch (KindOf(node)) {
    case pmtHours:
        return HourCellDisplay(value, DayChar, ValueSeparator(), Break40Limit, m_showDays, ShowZero,
                               FormatSettings());
    case pmtCheck:
        // Going through the state brings the text to its configured form: "TRUE" becomes "True"
        // and an unknown text becomes empty. Drawing reads the state from this text again, and
        // both forms give the same state.
        return CheckStateText(CheckState(value));
    case pmtDate:
        return QelTreeListDateColumn::GetDisplayValue(node, value);
    default:
        return value;
    }
}

bool QelTreeListMultyTypeColumn::CsvTextsByStoredText() const
{
    // With a hook, two nodes holding the same stored text can be of different kinds and show
    // differently, so one text per stored value would not do.
    return !OnGetQelTreeListMultyType && TQelColumnKeyRights::CsvTextsByStoredText();
}

void QelTreeListMultyTypeColumn::GetDisplayText(TdxTreeListNode *node, const QString &value,
                                                QString &text) const
{
    text = GetDisplayValue(node, value);
}

void QelTreeListMultyTypeColumn::GetHintText(const QString &value, QString &text) const
{
    // Reads the value as a duration whatever the column's kind; HintText calls it for duration
    // cells only.
    text = HourHintText(value, SeperateChar);
}

void QelTreeListMultyTypeColumn::hourColour(const QString &text, QColor &fontColour,
                                            Qt::Alignment &alignment) const
{
    HourColourRule(text, TurnRedOnNegative, TurnRedOnPositive, FormatSettings(), fontColour, alignment);
}

bool QelTreeListMultyTypeColumn::ShowEditButtonAt(const QRect &cell, int x, int y, bool byDefault) const
{
    // The button takes a strip as wide as a scroll bar at the right edge, or the whole cell with
    // ButtonOnly. QRect::right() is the last pixel inside, hence the + 1: a cell from 0 to 99 with
    // a 17-pixel bar gives 83 to 99.
    QRect area = cell;
    if (!m_buttonOnly)
        area.setLeft(cell.right() - scrollBarWidth() + 1);
    // A disabled editor or sbNone rules the button out even where the caller would show it by
    // default; sbAlways overrides byDefault only after that.
    if (!area.contains(x, y) || DisableEditor || m_showButtonStyle == sbNone)
        return false;
    return m_showButtonStyle == sbAlways || byDefault;
}

// Works in layers whose order matters: the alignment is settled, the button takes its part of the
// cell, the inherited drawing puts the text into what remains, and a check box finally covers the
// text.
void QelTreeListMultyTypeColumn::DoCustomDrawCell(QPainter &painter, const QRect &rect, TdxTreeListNode *node,
                                                  bool selected, bool focused, QString &text, QColor &colour,
                                                  QFont &font, QColor &fontColour, Qt::Alignment &alignment,
                                                  bool &done)
{
    const TQelMultyTypeColumnType kind = KindOf(node);
    // The kinds below replace the horizontal part only; the vertical part is put back from here.
    const Qt::Alignment vertical = alignment & Qt::AlignVertical_Mask;
    switch (kind) {
    case pmtText:
    case pmtDatafield:
        alignment = Qt::AlignLeft | vertical;
        break;
    case pmtCurrency:
        alignment = Qt::AlignRight | vertical;
        break;
    case pmtDate:
        alignment = Qt::AlignRight | vertical;
        break;
    case pmtHours:
        hourColour(text, fontColour, alignment);
        break;
    default:
        break;
    }
    QRect textRect = rect;
    // Just button cells get a button, either while focused or with sbAlways; the simple style
    // draws none.
    if (kind == pmtPopup && m_showButtonStyle != sbNone && (focused || m_showButtonStyle == sbAlways) &&
        EditButtonStyle != ebsSimple) {
        // With ButtonOnly the button is as wide as the cell, which leaves an empty rectangle for
        // the text. A cell narrower than the button keeps its full width for the text and gets no
        // button.
        const int width = m_buttonOnly ? rect.width() : scrollBarWidth();
        if (rect.width() >= width) {
            QRect button(rect.right() - width + 1, rect.top(), width, rect.height());
            painter.fillRect(button, colour);
            QStyleOptionButton option;
            option.rect = button;
            option.state = QStyle::State_Enabled | QStyle::State_Raised;
            QApplication::style()->drawPrimitive(QStyle::PE_PanelButtonBevel, &option, &painter);
            if (EditButtonStyle == ebsGlyph && !m_glyph.isNull()) {
                const QRect face = button.adjusted(2, 2, -2, -2);
                // The glyph is fitted into the button less a 2-pixel border, keeping its
                // proportions; a small one is enlarged as well.
                QRect target(QPoint(0, 0), m_glyph.size().scaled(face.size(), Qt::KeepAspectRatio));
                target.moveCenter(face.center());
                painter.drawImage(target, m_glyph);
            } else if (EditButtonStyle == ebsEllipsis) {
                // Three square dots with gaps as wide as a dot. A button 34 pixels wide gives (34
                // - 2) / 8 = 4, so the dots sit at -8, 0 and 8 from the centre; the minimum of 1
                // keeps them visible on a narrow button.
                const int w = std::max(1, (button.width() - 2) / 8);
                const QPoint centre = button.center();
                for (int i = -1; i <= 1; ++i)
                    painter.fillRect(centre.x() - w / 2 + i * 2 * w, centre.y() - w / 2, w, w, Qt::black);
            }
            // Ends the text one pixel before the button, so the two do not overlap.
            textRect.setRight(button.left() - 1);
        }
    }
    QelTreeListDateColumn::DoCustomDrawCell(painter, textRect, node, selected, focused, text, colour, font,
                                            fontColour, alignment, done);
    if (kind == pmtCheck && !done) {
        // The inherited drawing has already painted the state's text, so the cell is filled again
        // before the box goes on top. If it reported the cell as done, the box is left out.
        painter.fillRect(rect, colour);
        // The box is a square 2 pixels lower than the row, centred across the cell; in a row 20
        // pixels high it measures 18. The lower bound of 0 covers rows under 2 pixels.
        const int side = std::max(0, rect.height() - 2);
        QStyleOptionButton option;
        option.rect = QRect(rect.left() + (rect.width() - side) / 2, rect.top() + 1, side, side);
        option.state = QStyle::State_Enabled;
        if (!m_border3D)
            option.features |= QStyleOptionButton::Flat;
        switch (CheckState(text)) {
        case cbsChecked:
            option.state |= QStyle::State_On;
            break;
        case cbsUnchecked:
            option.state |= QStyle::State_Off;
            break;
        case cbsGrayed:
            // Plain assignment instead of |= drops State_Enabled, so the inactive style draws a
            // disabled box. The other styles keep it enabled, with the partial mark or as
            // unchecked.
            if (m_nullStyle == nsInactive)
                option.state = QStyle::State_Off;
            else if (m_nullStyle == nsGrayedChecked)
                option.state |= QStyle::State_NoChange;
            else
                option.state |= QStyle::State_Off;
            break;
        }
        QApplication::style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, &painter);
        done = true;
    }
}

// Sets alignment, colour and text for the caller without painting; background, font and the done
// flag stay untouched.
void QelTreeListMultyTypeColumn::CustomDrawCell(QPainter *, const QRect &, TdxTreeListNode *ANode,
                                                TdxTreeListColumn *, QString &AText, QColor &, QFont &,
                                                QColor &AFontColor, Qt::Alignment &AAlignment, bool &)
{
    const Qt::Alignment vertical = AAlignment & Qt::AlignVertical_Mask;
    switch (KindOf(ANode)) {
    case pmtText:
    case pmtCurrency:
    case pmtDate:
        AAlignment = Qt::AlignRight | vertical;
        break;
    case pmtDatafield:
        AAlignment = Qt::AlignLeft | vertical;
        break;
    case pmtPopup:
        if (DrawFirstLineOnly) {
            // The cut is made at the first carriage return: "a\r\nb" becomes "a", while a text
            // with bare line feeds stays whole.
            const qsizetype cr = AText.indexOf(u'\r');
            if (cr >= 0)
                AText = AText.left(cr);
        }
        break;
    case pmtHours:
        hourColour(AText, AFontColor, AAlignment);
        break;
    default:
        break;
    }
}

// Writes most fields directly, past their setters, so those writes do not call Changed(). The
// column's kind, its items and the duration settings keep their values.
void QelTreeListMultyTypeColumn::RestoreDefaults()
{
    SetDatePartOnly(false);
    DecimalPlaces = 2;
    MinValue = 0;
    MaxValue = 0;
    DropDownListStyle = false;
    m_buttonOnly = false;
    EditButtonStyle = ebsEllipsis;
    ClickKey = 16397;
    m_glyph = QImage();
    HideEditCursor = false;
    m_showButtonStyle = sbDefault;
    m_valueChecked = kChecked;
    m_valueUnchecked = kUnchecked;
    m_nullStyle = nsUnchecked;
    m_border3D = false;
}

QStringList QelTreeListMultyTypeColumn::Items() const
{
    // The null node asks for a list for the column as a whole. A null answer falls back to the
    // column's own items, whereas an empty list from the hook is taken as it is.
    if (OnGetQelTreeListMultyItems)
        if (const QStringList *list =
                OnGetQelTreeListMultyItems(const_cast<QelTreeListMultyTypeColumn *>(this), nullptr))
            return *list;
    return m_items;
}

void QelTreeListMultyTypeColumn::SetItems(const QStringList &items)
{
    m_items = items;
    Changed();
}

void QelTreeListMultyTypeColumn::SetButtonOnly(bool value)
{
    m_buttonOnly = value;
    Changed();
}

void QelTreeListMultyTypeColumn::SetShowButtonStyle(int value)
{
    m_showButtonStyle = value;
    Changed();
}

void QelTreeListMultyTypeColumn::SetPopupMinHeight(int value)
{
    m_popupMinHeight = std::max(0, value);
    // Sends the current height through its setter again, now that the new minimum is in place;
    // negative minimums have become 0 before that.
    SetPopupHeight(m_popupHeight);
}

void QelTreeListMultyTypeColumn::SetPopupMinWidth(int value)
{
    m_popupMinWidth = std::max(0, value);
    // As with the height, the current width passes through its setter once more after the minimum
    // changed.
    SetPopupWidth(m_popupWidth);
}

void QelTreeListMultyTypeColumn::SetBorder3D(bool value)
{
    m_border3D = value;
    Changed();
}

void QelTreeListMultyTypeColumn::SetShowNullFieldStyle(int value)
{
    m_nullStyle = value;
    Changed();
}

void QelTreeListMultyTypeColumn::SetValueChecked(const QString &value)
{
    m_valueChecked = value;
    Changed();
}

void QelTreeListMultyTypeColumn::SetValueUnchecked(const QString &value)
{
    m_valueUnchecked = value;
    Changed();
}

// ---------------------------------------------------------------- editors

QelInplaceTreeListMultyTypeCurrencyEdit::QelInplaceTreeListMultyTypeCurrencyEdit(
    QWidget *parent, QelTreeListMultyTypeColumn &column, int decimals)
    : QelInplaceTreeListCurrencyEdit(parent, decimals, column.MinValue, column.MaxValue,
                                     column.FormatSettings()),
      m_column(column)
{
}

QelInplaceTreeListMultyTypeCurrencyEdit::QelInplaceTreeListMultyTypeCurrencyEdit(
    QWidget *parent, QelTreeListMultyTypeColumn &column)
    : QelInplaceTreeListMultyTypeCurrencyEdit(parent, column, column.DecimalPlaces)
{
}

QelInplaceTreeListMultyTypeNumericEdit::QelInplaceTreeListMultyTypeNumericEdit(
    QWidget *parent, QelTreeListMultyTypeColumn &column)
    : QelInplaceTreeListMultyTypeCurrencyEdit(parent, column, 0)
{
}

bool QelInplaceTreeListMultyTypeNumericEdit::ValidateEdit()
{
    // An untouched text or a lone sign needs no parsing and goes to the inherited check.
    if (Untouched() || NothingTyped(Text(), TextState(Text())))
        return QelInplaceTreeListCurrencyEdit::ValidateEdit(); // that one puts the loaded text back
    const QString text = Text();
    double value = 0;
    QString plain = QStringLiteral("0");
    // A blank text skips the parsing and counts as 0, but still has to pass the range check below.
    if (!text.trimmed().isEmpty()) {
        TNumberTextForm form = NumberForm();
        form.Whole64 = true;
        if (ReadNumberText(text, form, &value, nullptr, &plain) != QValidator::Acceptable) {
            // no whole number of 64 bits: the editor stays open with it, never the minimum or a wrap
            RefuseNumberText(text, form);
            return false;
        }
    }
    // Equal bounds, such as the default 0 and 0, mean no range. A number outside is replaced by
    // the nearer bound rather than refused: with 10 to 99.5, a typed 150 becomes 99, since the
    // bound is cut to a whole number.
    if (MinValue != MaxValue && (value < MinValue || value > MaxValue)) {
        SetValidatedText(QString::number(qint64(std::trunc(value < MinValue ? MinValue : MaxValue))));
        return true;
    }
    // The typed whole digits, not their nearest double.
    QString whole = PlainWithoutExponent(plain);
    // Works on the digits as text because a double is exact for whole numbers only up to 2^53:
    // 9007199254740993 would come back as 9007199254740992. A point and what follows it are cut,
    // so "12.00" gives "12".
    whole.truncate(whole.indexOf(u'.') < 0 ? whole.size() : whole.indexOf(u'.'));
    // A typed negative zero is stored as a plain "0".
    SetValidatedText(whole == QLatin1String("-0") ? QStringLiteral("0") : whole);
    return true;
}

QelInplaceTreeListMultyTypeDatafieldEdit::QelInplaceTreeListMultyTypeDatafieldEdit(
    QWidget *parent, QelTreeListMultyTypeColumn &column)
    : TdxInplacePickEdit(parent, nullptr), m_column(column),
      m_keyFilter(std::make_unique<KeyDropFilter>(column))
{
    ComboBox()->installEventFilter(m_keyFilter.get());
    // At least one row is shown, even when the column's setting is 0 or negative.
    ComboBox()->setMaxVisibleItems(std::max(1, column.DropDownRows));
}

QelInplaceTreeListMultyTypeDatafieldEdit::~QelInplaceTreeListMultyTypeDatafieldEdit()
{
    // Members are destroyed before the base class, which still holds the combo box, so the filter
    // is taken off while both exist.
    ComboBox()->removeEventFilter(m_keyFilter.get());
}

QStringList QelInplaceTreeListMultyTypeDatafieldEdit::GetItems()
{
    return m_column.Items();
}

bool QelInplaceTreeListMultyTypeDatafieldEdit::GetDropDownListStyle()
{
    return m_column.DropDownListStyle;
}

int QelInplaceTreeListMultyTypeDatafieldEdit::GetDropDownItemIndex()
{
    // Stays at -1 when there is no handler or the handler leaves it alone.
    int index = -1;
    if (m_column.OnDropDownEx)
        m_column.OnDropDownEx(&m_column, index);
    return index;
}

bool QelInplaceTreeListMultyTypeDatafieldEdit::DoCloseUpEx(int itemIndex)
{
    // The choice is accepted unless a handler clears the flag.
    bool accept = true;
    if (m_column.OnCloseUpEx)
        m_column.OnCloseUpEx(&m_column, itemIndex, accept);
    return accept;
}

bool QelInplaceTreeListMultyTypeDatafieldEdit::DoCloseUp(QString &value)
{
    bool accept = true;
    if (m_column.OnCloseUp)
        m_column.OnCloseUp(&m_column, value, accept);
    return accept;
}

QelInplaceTreeListMultyTypeButtonEdit::QelInplaceTreeListMultyTypeButtonEdit(
    QWidget *parent, QelTreeListMultyTypeColumn &column)
    : TdxInplaceTextEdit(parent), m_column(column), m_keyFilter(std::make_unique<KeyDropFilter>(column))
{
    Widget()->installEventFilter(m_keyFilter.get());
}

QelInplaceTreeListMultyTypeButtonEdit::~QelInplaceTreeListMultyTypeButtonEdit()
{
    // Taken off here because the filter is destroyed before the base class that owns the widget.
    Widget()->removeEventFilter(m_keyFilter.get());
}

bool QelTreeListMultyTypeColumn::IsButtonKey(int key, Qt::KeyboardModifiers modifiers) const
{
    // Other kinds leave the shortcut alone, so the key keeps its usual meaning there.
    return KindOf(nullptr) == pmtPopup && MatchesShortCut(ClickKey, key, modifiers);
}

bool QelTreeListMultyTypeColumn::HasDropDown() const
{
    const TQelMultyTypeColumnType kind = KindOf(nullptr);
    // Asked without a node, like the editor's kind in CreateInplaceEdit, so the answer matches the
    // editor that would open.
    return kind == pmtDate || kind == pmtDatafield;
}

void QelInplaceTreeListMultyTypeButtonEdit::ButtonClick()
{
    if (m_column.OnEditButtonClick)
        m_column.OnEditButtonClick(&m_column);
}

QelInplaceTreeListMultyTypeHourEdit::QelInplaceTreeListMultyTypeHourEdit(QWidget *parent,
                                                                         QelTreeListMultyTypeColumn &column)
    : QelInplaceHourSpinEdit(parent, column.FormatSettings()), m_column(column)
{
}

QelInplaceTreeListMultyTypeCheckEdit::QelInplaceTreeListMultyTypeCheckEdit(QWidget *parent,
                                                                           QelTreeListMultyTypeColumn &column)
    : TdxInplaceCheckEdit(parent, column.ValueChecked(), column.ValueUnchecked()), m_column(column)
{
    // Without the third state the box could not show a grayed cell.
    CheckBox()->setTristate(true);
    // A click or Space on the box changes the cell's text, not the box alone.
    QObject::connect(CheckBox(), &QAbstractButton::clicked, CheckBox(), [this] { Toggle(); });
}

void QelInplaceTreeListMultyTypeCheckEdit::SetText(const QString &text)
{
    // The text is the real value and the box only mirrors it. QAbstractButton::clicked is not
    // emitted by setCheckState, so updating the box here does not start Toggle again.
    m_text = text;
    switch (m_column.CheckState(text)) {
    case cbsChecked:
        CheckBox()->setCheckState(Qt::Checked);
        break;
    case cbsUnchecked:
        CheckBox()->setCheckState(Qt::Unchecked);
        break;
    case cbsGrayed:
        CheckBox()->setCheckState(Qt::PartiallyChecked);
        break;
    }
}

void QelInplaceTreeListMultyTypeCheckEdit::Toggle()
{
    // Qt has already moved the box on by the time clicked arrives, so a read-only cell has to set
    // it back from its text.
    if (IsReadOnly()) {
        SetText(m_text); // the box shows the text again
        return;
    }
    // A text other than the checked one, empty included, turns into the checked value. Toggling
    // thus leaves the grayed state at the first click and does not return to it. The handler runs
    // last and sees the new text and state.
    SetText(m_text == m_column.ValueChecked() ? m_column.ValueUnchecked() : m_column.ValueChecked());
    if (m_column.OnToggleClick)
        m_column.OnToggleClick(&m_column, m_text, m_column.CheckState(m_text));
}

bool QelTreeListMultyTypeColumn::ServerToCell(const TQelCellValueContext &context, QString &value)
{
    const TQelMultyTypeColumnType kind = KindOf(context.Node);
    switch (kind) {
    case pmtDatafield:
        if (context.Readable) {
            // Items for this very node come first, then the column's list. The key is turned into
            // its item text before the common conversion, and only for a readable value.
            const QStringList *nodeItems =
                OnGetQelTreeListMultyItems ? OnGetQelTreeListMultyItems(this, context.Node) : nullptr;
            value = QelItemTextOfKey(nodeItems ? *nodeItems : Items(), ItemKeys, value);
        }
        return IQelColumnValues::ServerToCell(context, value);
    case pmtNumeric:
    case pmtCurrency:
        // An empty server value shows as empty: a reload never leaves the former number behind.
        if (!context.Readable || value.isEmpty()) {
            value.clear();
            return true;
        }
        // Amounts are formatted with the column's decimals; plain numbers are just brought into
        // the local notation.
        value = kind == pmtCurrency ? QelServerAmountToCell(value, DecimalPlaces, true, FormatSettings())
                                    : NormalizeDecimalText(value, FormatSettings());
        return true;
    case pmtDate:
        return QelTreeListDateColumn::ServerToCell(context, value);
    case pmtHours:
        // No duration on the server shows empty, not as a zero one; the cell keeps the day's
        // minutes for its editor.
        if (value.isEmpty()) {
            // With 480 minutes a day the cell becomes "#480": it displays as empty, and
            // QelServerMinutesOfHourCell turns it back into Null. Going on to the shared function
            // below would make it "0#480".
            value = context.Readable ? u'#' + context.MinutesPerDay : QString();
            return true;
        }
        QelHourCellOfServerValue(this, OverrideHourValue, context, value);
        return true;
    case pmtPopup:
        // The value is left untouched, and the false result sets button cells apart from the
        // branches that return true.
        return false;
    default:
        return IQelColumnValues::ServerToCell(context, value);
    }
}

std::optional<Variant> QelTreeListMultyTypeColumn::CellToServer(const TQelCellValueContext &context,
                                                                QString &cellText,
                                                                const TQelStoredRowReader &storedRow) const
{
    // Starts as the cell's own text, which is what text, check and button cells send.
    QString text = cellText;
    switch (KindOf(context.Node)) {
    case pmtHours:
        return QelServerMinutesOfHourCell(cellText);
    case pmtCurrency:
    case pmtNumeric:
        text = LocalNumberToServerText(cellText, FormatSettings());
        break;
    case pmtDatafield:
        // If the lookup leaves text alone, the cell's text set above goes to the server.
        QelKeyOfItem(Items(), ItemKeys, cellText, text);
        break;
    case pmtDate:
        return QelTreeListDateColumn::CellToServer(context, cellText, storedRow);
    default:
        break;
    }
    // An empty result is sent as Null, not as an empty string.
    return text.isEmpty() ? Variant::null() : Variant(text);
}

double QelTreeListMultyTypeColumn::CellNumber(TdxTreeListNode *node, const QString &cellText,
                                              const TFormatSettings &fs) const
{
    const TQelMultyTypeColumnType kind = KindOf(node);
    // Numbers and amounts are read with the caller's format settings, not with the column's own.
    return kind == pmtNumeric || kind == pmtCurrency ? QelLocalNumberOfCell(cellText, fs)
                                                     : QelTreeListDateColumn::CellNumber(node, cellText, fs);
}

QString QelTreeListMultyTypeColumn::EditedTextToCell(const TQelCellValueContext &context,
                                                     const QString &text) const
{
    // Only dates need their typed text converted; other kinds store what the editor handed back.
    return KindOf(context.Node) == pmtDate ? QelTreeListDateColumn::EditedTextToCell(context, text) : text;
}

void QelTreeListMultyTypeColumn::FilterTexts(TdxTreeListNode *node, const QString &stored, QString &text,
                                             QString &value) const
{
    // Names the general version explicitly, so an override in the date column has no say over
    // cells that need not be dates.
    IQelColumnValues::FilterTexts(node, stored, text, value);
}

void QelTreeListMultyTypeColumn::SearchText(TdxTreeListNode *node, QString &text) const
{
    // Bypasses the date column for the same reason as FilterTexts.
    IQelColumnValues::SearchText(node, text);
}

std::optional<QString> QelTreeListMultyTypeColumn::HintText(TdxTreeListNode *node, const QString &value) const
{
    QString text;
    switch (KindOf(node)) {
    case pmtHours:
        GetHintText(value, text);
        return text;
    case pmtDate:
        try {
            // An empty date returns before the conversion, so the handler below deals only with
            // texts that are no date.
            return value.isEmpty() ? QString() : DateToStr(Kx7ToDate(value));
        } catch (const EConvertError &) {
            return value; // shown as it stands, as in the cell
        }
    case pmtCheck:
        // An empty text is an answer of its own and differs from the nullopt below, which says
        // that this kind supplies no hint text.
        return QString();
    default:
        return std::nullopt;
    }
}
