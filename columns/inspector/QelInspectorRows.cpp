/*
 * Supplies the inspector's row classes and their in-place editors: it converts values between the
 * server's text and the local text shown, checks what the user typed, and spreads check states
 * across related rows. ShownText and ServerText are the two directions of a conversion, and
 * CreateInplaceEdit hands the row's limits and options to an editor whose ValidateEdit decides
 * whether the text may leave it. Check and bit rows share one cascade counter, so a row set by a
 * running cascade does not start another. State-field rows narrow their pick list before it opens
 * and put the full list back on closing. The row classes become creatable by name once
 * RegisterInspectorRowClasses has run.
 */
#include "columns/inspector/QelInspectorRows.h"
#include "broker/include/ColumnNames.h"
#include "core/QelNumberTexts.h"
#include "core/messages/QelServerCodes.h"
#include "platform/base/NodeWalk.h"

#include "columns/inspector/QelInspector.h"
#include "core/ColorUtils.h"
#include "core/Kx7DateUtils.h"
#include "core/QelElementUtils.h"
#include "core/messages/QelServerMessages.h"
#include "platform/base/SysUtils.h"
#include "platform/base/TimeFormatZone.h"
#include "platform/base/UTF8Utils.h"
#include "platform/controls/EditButtonGlyphs.h"
#include "platform/edits/dxDateEdit.h"
#include "platform/inspector/TdxInspectorRowClasses.h"
#include "platform/window/MessageBeep.h"
#include "platform/window/Translation.h"
#include "ui/dialogs/QVNDialogs.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <algorithm>
#include <utility>

namespace
{
// Rows whose state a running cascade sets: they do not start cascades of their own.
int g_cascading = 0;

TQelInspector *qelInspectorOf(const TdxInspectorRow *row)
{
    // Null when the row has no inspector or sits in another kind of inspector, so callers test the
    // result before using it.
    return dynamic_cast<TQelInspector *>(row->Inspector());
}

// The platform's edited notification of a row (the inspector writes the row's value on it).
void raiseEdited(TdxInspectorRow *row)
{
    TCustomdxInspector *inspector = row->Inspector();
    if (inspector && inspector->OnEdited)
        inspector->OnEdited(inspector, row->Node(), row);
}

// A row a cascade may set: one the user may write and sees. A read-only or hidden row keeps its
// state, so that what it shows is what is stored.
bool cascadeMaySet(const TdxInspectorRow *row)
{
    // All three conditions must hold. The row that starts a cascade is not put through this test,
    // only the rows it reaches.
    return !row->ReadOnly() && row->Visible() && row->AllowBySecurity();
}

void forEachBelow(TdxInspectorNode *node, const std::function<void(TdxInspectorRow *)> &visit)
{
    ForEachNodeBelow(node, [&visit](TdxInspectorNode *below) { visit(below->Row()); });
}
} // namespace

IQelInspectorRow *InspectorRowInterface(TdxInspectorRow *row)
{
    // A cross-cast at run time: a row class that does not implement the interface gives null, and
    // so does a null row.
    return dynamic_cast<IQelInspectorRow *>(row);
}

void PaintReadOnlyValue(bool readOnly, QColor &font, QColor &background)
{
    // Both colours are changed in place. A writable row keeps the background it came with and
    // takes the window text colour.
    const QColor readOnlyColor = GetReadOnlyFieldColor();
    if (readOnly && background != readOnlyColor) {
        font = QApplication::palette().color(QPalette::Disabled, QPalette::Text);
        background = readOnlyColor;
    } else {
        font = clWindowText.ToQColor();
    }
}

// ---------------------------------------------------------------- text and button rows

void TQelInspectorTextRow::SetText(const QString &text)
{
    // A blank element name is dropped without a message and the row keeps its previous text. Other
    // keys may be blanked.
    if (QelKey == columnnames::ElementName && text.trimmed().isEmpty())
        return;
    TQelInspectorRowOf<TdxInspectorTextRow>::SetText(text);
}

void TQelInspectorTextButtonRow::SetText(const QString &text)
{
    // MaxLength 0 means no limit. The length compared is that of the UTF-8 form, which for
    // non-ASCII text is larger than the number of characters seen. A text over the limit is
    // refused whole, not cut, and the old one stays.
    if (MaxLength != 0 && Utf8Length(text) > MaxLength) {
        ShowServerError(servercodes::TextTooLong);
        return;
    }
    TQelInspectorRowOf<TdxInspectorTextButtonRow>::SetText(text);
}

// Turns whole minutes into hours with up to two decimals and no trailing zeros: "90" gives "1.50"
// and then "1.5", and "600" gives "10.00" and then "10". Blank input counts as "0", and text that
// is not a whole number gives an empty string.
QString TQelInspectorTextSpinRow::MinutesToHoursText(const QString &minutes, const TFormatSettings &fs)
{
    const QString t = minutes.trimmed();
    if (t.isEmpty() || t == u"0")
        return QStringLiteral("0");
    bool ok = false;
    const qint64 v = t.toLongLong(&ok);
    if (!ok)
        return QString();
    // Two decimals of an hour are within 0.3 minutes: the text reads back to the same minutes.
    QString hours = QString::number(double(v) / 60.0, 'f', 2);
    // Zeros go first and the point after them. The point stops the loop, so the zero of "10."
    // survives.
    while (hours.endsWith(u'0'))
        hours.chop(1);
    if (hours.endsWith(u'.'))
        hours.chop(1);
    // The separator is swapped last, because the trimming above looks for ".".
    return hours.replace(u'.', fs.DecimalSeparator);
}

// The way back from MinutesToHoursText: "1.5" gives "90", and "0.83", shown for 50 minutes, is
// 49.8 and rounds to "50". Blank stays blank, and text that is no number throws EConvertError,
// which the caller must expect.
QString TQelInspectorTextSpinRow::HoursTextToMinutes(const QString &hours, const TFormatSettings &fs)
{
    if (hours.trimmed().isEmpty())
        return QString();
    // The local form with its grouping, as the editor's check reads it.
    TNumberTextForm form = TNumberTextForm::Of(fs, true);
    form.Plus = true;
    double value = 0;
    if (ScanNumberText(hours.trimmed(), form, &value) != TNumberTextScan::Number)
        throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(hours));
    return QString::number(qRound64(value * 60.0));
}

QString TQelInspectorTextSpinRow::ShownText(const QString &serverText, const TFormatSettings &fs) const
{
    if (UseAsHourRow && ShowHours)
        return MinutesToHoursText(serverText, fs);
    // A server number in the local form; any other text as it is.
    TFormatSettings server = fs;
    // Only the decimal separator differs in this copy; the other settings are still the local
    // ones.
    server.DecimalSeparator = u'.';
    double value = 0;
    // With "." as the local separator the server text is already in local form. With "," a stored
    // "12.5" shows as "12,5", while text that is not a number is left alone, so its dots are not
    // touched.
    if (fs.DecimalSeparator == u'.' || !TryStrToFloat(serverText, value, server))
        return serverText;
    return QString(serverText).replace(u'.', fs.DecimalSeparator);
}

QString TQelInspectorTextSpinRow::ServerText(const QString &text, const TFormatSettings &fs) const
{
    if (UseAsHourRow && ShowHours)
        return HoursTextToMinutes(text, fs);
    // A local number, grouped or not, in the server's "." form (".5" as "0.5", as the tree list sends
    // it); any other text as it is.
    return LocalNumberToServerText(text, fs);
}

// ---------------------------------------------------------------- date rows and editor

class TdxQelInspectorDateEdit::Filter : public QObject
{
public:
    explicit Filter(TdxQelInspectorDateEdit *edit) : m_edit(edit) {}

protected:
    // Sees key presses before the edit window does; returning true swallows the key.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        if (!m_edit->AllowType) {
            // Only the calendar sets the date.
            const int k = key->key();
            // Keys that produce text, as well as the two deleting keys, stop here. F4 has no text
            // and passes, so the calendar can still be opened from the keyboard.
            return !key->text().isEmpty() || k == Qt::Key_Backspace || k == Qt::Key_Delete ||
                   k == Qt::Key_Shift || k == Qt::Key_Control;
        }
        switch (key->key()) {
        case Qt::Key_Tab:
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Up:
        case Qt::Key_Down:
            // These keys would leave the editor, so the date is checked first, with messages. On
            // refusal the flag tells the following ValidateEdit not to show the same message
            // again, focus returns to the text, and the key is consumed.
            if (!m_edit->ValidateDate(true)) {
                m_edit->m_refusalShown = true;
                m_edit->Widget()->setFocus();
                return true;
            }
            return false;
        default:
            return false;
        }
    }

private:
    TdxQelInspectorDateEdit *m_edit;
};

// The edit window: a date text with the calendar drop-down behind the button at its right edge (or F4,
// Alt+Down). A text that does not read as a date is cleared before the calendar opens.
class TdxQelInspectorDateEdit::Window : public TdxInplaceDateEdit
{
public:
    Window(QWidget *parent, TdxQelInspectorDateEdit &owner) : TdxInplaceDateEdit(parent), m_owner(owner)
    {
        setFrame(false);
        QAction *button = addAction(DropDownButtonIcon(this), QLineEdit::TrailingPosition);
        button->setObjectName(QStringLiteral("DropDownButton"));
        connect(button, &QAction::triggered, this, [this] { OpenCalendar(); });
    }
    // An empty rectangle, because the trailing action added in the constructor serves as the
    // button.
    QRect DropDownButtonRect() const override { return {}; }
    void OpenCalendar()
    {
        // Parsed only to learn whether the text reads, by the same choice of date or date and time
        // that ValidateDate makes; the value itself is not used.
        TDateTime value = 0;
        if (!(m_owner.EditDateTime ? TryStrToDateTime(text(), value, m_owner.m_fs)
                                   : TryStrToDate(text(), value, m_owner.m_fs)))
            setText(QString());
        DropDown();
    }

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_F4 ||
            (event->key() == Qt::Key_Down && event->modifiers() & Qt::AltModifier)) {
            OpenCalendar();
            return;
        }
        TdxInplaceDateEdit::keyPressEvent(event);
    }

private:
    TdxQelInspectorDateEdit &m_owner;
};

// The window and the filter receive this object while it is still being constructed, so their
// constructors may store the reference but must not read its members.
TdxQelInspectorDateEdit::TdxQelInspectorDateEdit(QWidget *parent, const TFormatSettings &fs)
    : m_edit(std::make_unique<Window>(parent, *this)), m_filter(std::make_unique<Filter>(this)), m_fs(fs)
{
    m_edit->SetFormatSettings(fs);
    m_edit->installEventFilter(m_filter.get());
    // textEdited comes from the user's typing, not from setText. Once the text has been changed by
    // hand, a new refusal deserves its own message.
    QObject::connect(m_edit.get(), &QLineEdit::textEdited, m_edit.get(), [this] { m_refusalShown = false; });
}

void TdxQelInspectorDateEdit::DropDown()
{
    m_edit->OpenCalendar();
}

TdxDateCalendarPopup *TdxQelInspectorDateEdit::Popup() const
{
    return m_edit->Popup();
}

TdxQelInspectorDateEdit::~TdxQelInspectorDateEdit()
{
    // Detached before the members are destroyed, so that events sent during teardown no longer
    // reach a filter that reads this object.
    m_edit->removeEventFilter(m_filter.get());
}

QWidget *TdxQelInspectorDateEdit::Widget()
{
    return m_edit.get();
}

QString TdxQelInspectorDateEdit::Text() const
{
    return m_edit->text();
}

void TdxQelInspectorDateEdit::SetText(const QString &text)
{
    m_edit->setText(text);
}

void TdxQelInspectorDateEdit::SelectAll()
{
    m_edit->selectAll();
}

// The final check before the editor closes. Taking the flag also resets it: one refusal already
// reported by the key filter is passed over silently, and the next one shows its message again. A
// refused text is selected for retyping, and the editor is focused if it can take focus.
bool TdxQelInspectorDateEdit::ValidateEdit()
{
    if (ValidateDate(!std::exchange(m_refusalShown, false)))
        return true;
    m_edit->selectAll();
    if (m_edit->isVisible() && m_edit->isEnabled())
        m_edit->setFocus();
    return false;
}

// Blank text is decided by AllowBlank alone and does not reach OnQVNDateValidate. Other text must
// read as a date, or as a date with time when EditDateTime is set, and then the handler may still
// reject it.
bool TdxQelInspectorDateEdit::ValidateDate(bool ShowMessages)
{
    // A post queued behind the key that shows a refusal runs while its message is open.
    if (m_refusing)
        return false;
    // Raised only for a check that may open a message, and put back on every return path.
    const QScopedValueRollback<bool> refusing(m_refusing, ShowMessages);
    const QString text = m_edit->text();
    if (text.trimmed().isEmpty()) {
        if (AllowBlank)
            return true;
        if (ShowMessages)
            QVNDialogs::MessageDlg(TranslateText(QStringLiteral("Blank dates are not allowed."))
                                       .replace(QStringLiteral("%s"), text),
                                   QVNDialogs::mtError, {QVNDialogs::mbOK}, 0);
        return false;
    }
    TDateTime value = 0;
    bool reads = EditDateTime ? TryStrToDateTime(text, value, m_fs) : TryStrToDate(text, value, m_fs);
    // A time alone names no day: it would reach the server as day 0.
    TDateTime date = 0;
    // "10:30" reads as 0.4375, a fraction of a day with no day part, so it falls in this range.
    // The second parse lets through a text that does name a date whose value is 0.
    if (reads && EditDateTime && value >= 0 && value < 1 && !TryStrToDate(text, date, m_fs))
        reads = false;
    if (!reads) {
        if (ShowMessages)
            QVNDialogs::MessageDlg(
                TranslateText(QStringLiteral("%s is not a valid date.")).replace(QStringLiteral("%s"), text),
                QVNDialogs::mtError, {QVNDialogs::mbOK}, 0);
        return false;
    }
    bool accept = true;
    // The handler gets no sender. It vetoes the date by clearing accept, and any message about
    // that is its own to show.
    if (OnQVNDateValidate)
        OnQVNDateValidate(nullptr, accept);
    return accept;
}

QString TQelInspectorTextDateRow::TimeFormatWithoutZone(const TFormatSettings &fs)
{
    return ::TimeFormatWithoutZone(fs.LongTimeFormat);
}

QString TQelInspectorTextDateRow::ShownText(const QString &serverText, const TFormatSettings &fs) const
{
    // Day 0 of TDateTime falls in 1899, so such a server date stands for "no date" and shows
    // empty.
    if (serverText.isEmpty() || serverText.startsWith(QStringLiteral("1899")))
        return QString();
    try {
        // The time is shown only when the row both edits times and allows typing; otherwise the
        // date stands alone.
        if (AllowType && EditDateTime) {
            const TDateTime value = Kx7ToDateTime(serverText);
            QDate d;
            QTime t;
            DecodeDateTime(value, d, t);
            return DateToStr(value, fs) + u' ' + QLocale::c().toString(t, TimeFormatWithoutZone(fs));
        }
        return DateToStr(Kx7ToDate(serverText), fs);
    } catch (const EConvertError &) {
        return QString(); // a date the server text does not give shows empty
    }
}

// Builds the server text from what was typed, using the stored text for what the user did not
// give: its time of day and whether it carries a fraction. An empty text clears the value. Text
// that reads neither as a date nor as a date with time ends in StrToDateTime, whose conversion
// error goes to the caller.
QString TQelInspectorTextDateRow::ServerText(const QString &text, const QString &stored,
                                             const TFormatSettings &fs) const
{
    if (text.isEmpty())
        return QString();
    // The stored form is kept: a value held with the fraction of seconds is written with it.
    const QString fraction =
        stored.size() > 19 && stored.at(19) == u'.' ? QStringLiteral(".000000") : QString();
    // A short text that is no date alone (a day and month with a time) is read with its time.
    TDateTime date = 0;
    // Eleven or more characters are taken as a date with time without trying the date alone.
    // Cutting to 19 characters drops anything after the seconds before the chosen fraction is
    // added.
    if (text.size() >= 11 || !TryStrToDate(text, date, fs))
        return DateTimeToKx7(StrToDateTime(text, fs)).left(19) + fraction;
    // A date typed alone keeps the stored time: with 09:30:00 stored, changing the day still
    // writes 09:30:00. With nothing stored, or an 1899 date, it becomes 17:00:00.
    QTime time(17, 0);
    if (!stored.isEmpty() && !stored.startsWith(QStringLiteral("1899"))) {
        try {
            QDate d;
            QTime t;
            if (DecodeDateTime(Kx7ToDateTime(stored), d, t))
                time = t;
        } catch (const EConvertError &) {
            // nothing readable stored: the default time
        }
    }
    return DateToKx7(date) + u' ' + time.toString(QStringLiteral("HH:mm:ss")) + fraction;
}

// Gives 0 both for a blank text and for one that does not read as a date, so callers cannot tell
// the two apart.
TDateTime TQelInspectorTextDateRow::GetDate(const TFormatSettings &fs) const
{
    TDateTime value = 0;
    if (Text().trimmed().isEmpty() || !TryStrToDate(Text(), value, fs))
        return 0;
    return value;
}

TDateTime TQelInspectorTextDateRow::GetDateTimeValue(const TFormatSettings &fs) const
{
    if (!EditDateTime)
        return GetDate(fs);
    TDateTime value = 0;
    if (Text().trimmed().isEmpty() || !TryStrToDateTime(Text(), value, fs))
        return 0;
    return value;
}

std::unique_ptr<TdxInplaceEdit> TQelInspectorTextDateRow::CreateInplaceEdit(QWidget *parent)
{
    // The options are copied into the editor when it is created; changing them on the row
    // afterwards does not reach an editor already open. A row outside a TQelInspector falls back
    // to the system's format settings.
    TQelInspector *inspector = qelInspectorOf(this);
    auto editor = std::make_unique<TdxQelInspectorDateEdit>(parent, inspector ? inspector->FormatSettings
                                                                              : SystemFormatSettings());
    editor->AllowType = AllowType;
    // Blank is accepted exactly when the row offers its clear button.
    editor->AllowBlank = DateButtons.testFlag(btnClear);
    editor->EditDateTime = EditDateTime;
    editor->OnQVNDateValidate = OnQVNDateValidate;
    return editor;
}

// ---------------------------------------------------------------- spin and currency rows

TQelInspectorNumberEdit::TQelInspectorNumberEdit(QWidget *parent, const TFormatSettings &fs, double minValue,
                                                 double maxValue)
    : TdxInplaceTreeListSpinEdit(parent, fs)
{
    MinValue = minValue;
    MaxValue = maxValue;
    ValueType = svtFloat;
}

bool TQelInspectorNumberEdit::ValidateEdit()
{
    // Unchanged text passes unchecked, so merely opening and leaving a row neither refuses nor
    // clamps a stored value outside the limits.
    if (EditText() == m_loadedText)
        return true;
    // Spaces alone are normalised to an empty text, which is accepted as no value whatever the
    // limits are.
    if (EditText().trimmed().isEmpty()) {
        SetEditText(QString());
        return true;
    }
    double value = 0;
    if (ReadNumberText(EditText(), NumberForm(), &value) != QValidator::Acceptable) {
        RefuseNumberText(EditText(), NumberForm()); // the editor stays open with it
        return false;
    }
    // Limits apply only when MinValue is below MaxValue, so equal limits such as 0 and 0 mean
    // none. With 0 and 100, a typed 150 is set to 100 and accepted rather than refused.
    if (MinValue < MaxValue && (value < MinValue || value > MaxValue))
        SetValue(std::clamp(value, MinValue, MaxValue));
    return true;
}

namespace
{
const TFormatSettings &rowSettings(TdxInspectorRow *row)
{
    TQelInspector *inspector = qelInspectorOf(row);
    return inspector ? inspector->FormatSettings : SystemFormatSettings();
}
} // namespace

std::unique_ptr<TdxInplaceEdit> TQelInspectorTextSpinRow::CreateInplaceEdit(QWidget *parent)
{
    return std::make_unique<TQelInspectorNumberEdit>(parent, rowSettings(this), MinValue, MaxValue);
}

std::unique_ptr<TdxInplaceEdit> TQelInspectorTextCurrencyRow::CreateInplaceEdit(QWidget *parent)
{
    return std::make_unique<TQelInspectorNumberEdit>(parent, rowSettings(this), MinValue, MaxValue);
}

// ---------------------------------------------------------------- check and bit rows

TQelInspectorTextCheckRow::TQelInspectorTextCheckRow()
{
    ValueChecked = QStringLiteral("Y");
    ValueUnchecked = QStringLiteral("N");
}

// A change made by the user sets the rows below to the same state and then lets the inspector
// bring the parents into line. Nothing spreads while the inspector is updating, while another
// cascade runs, or from a grayed state, which has no single value to pass down.
void TQelInspectorTextCheckRow::Changed()
{
    TQelInspectorRowOf<TdxInspectorTextCheckRow>::Changed();
    if (!Inspector() || Inspector()->IsUpdating() || g_cascading > 0)
        return;
    const TdxCheckBoxState state = State();
    if (state == cbsGrayed)
        return;
    CascadeCheckState(state);
    if (TQelInspector *inspector = qelInspectorOf(this))
        inspector->UpdateCheckParents();
}

void TQelInspectorTextCheckRow::CascadeCheckState(TdxCheckBoxState state)
{
    // Raised before the first SetText, so the Changed calls it causes return early. The rollback
    // restores the count even if a handler throws.
    const QScopedValueRollback cascading(g_cascading, g_cascading + 1);
    const auto visit = [&](TdxInspectorRow *row) {
        // A skipped row does not shield its children: the walk goes on below it, and each of them
        // is tested for itself.
        if (row != this && !cascadeMaySet(row))
            return;
        if (auto *bit = dynamic_cast<TQelInspectorTextBitRow *>(row)) {
            // The state is translated into the bit row's own text, since rows may use different
            // texts for checked and unchecked. ToggleClick raises the edited notification itself,
            // unlike the check row branch.
            bit->ToggleClick(this, bit->StateText(state), state);
        } else if (auto *check = dynamic_cast<TQelInspectorTextCheckRow *>(row)) {
            check->SetText(state == cbsChecked ? check->ValueChecked : check->ValueUnchecked);
            raiseEdited(check); // each row the cascade set is written
        }
    };
    // This row comes first and goes through the same path, so its own edit is notified along with
    // those below it.
    visit(this);
    if (Node())
        forEachBelow(Node(), visit);
}

QString TQelInspectorTextBitRowsItem::DisplayName() const
{
    return Row && !Row->Name().isEmpty() ? Row->Name() : QStringLiteral("NewTextBitRowsItem");
}

TQelInspectorTextBitRowsItem &TQelInspectorTextBitRows::Add(TQelInspectorTextBitRow *row)
{
    // Each item is allocated separately, so the returned reference stays valid while the list
    // grows.
    m_items.push_back(std::make_unique<TQelInspectorTextBitRowsItem>());
    m_items.back()->Row = row;
    return *m_items.back();
}

TQelInspectorTextBitRow::TQelInspectorTextBitRow()
{
    ValueChecked = QStringLiteral("Y");
    ValueUnchecked = QStringLiteral("N");
    // The base class's event is named explicitly because this class has an OnToggleClick of its
    // own. The base event leads to ToggleClick, which in turn calls the row's handler.
    TdxInspectorTextCheckRow::OnToggleClick = [this](QObject *sender, const QString &text,
                                                     TdxCheckBoxState state) {
        ToggleClick(sender, text, state);
    };
}

// The common path for a click and for a cascade. The handler runs before the text is set, so it
// still finds the old text in the row; the edited notification comes last, when the new text is in
// place.
void TQelInspectorTextBitRow::ToggleClick(QObject *Sender, const QString &Text, TdxCheckBoxState State)
{
    if (OnToggleClick)
        OnToggleClick(Sender, Text, State);
    m_toggled = true;
    // Clears the mark on every way out, including an exception from SetText or from the edited
    // handler.
    const auto reset = qScopeGuard([this] { m_toggled = false; });
    SetText(Text);
    raiseEdited(this);
}

// Passes the new value to the linked rows: "Y" goes to ViewRows, any other text to EditRows. The
// spread is one step deep, because the counter keeps the linked rows' own Changed from going
// further.
void TQelInspectorTextBitRow::Changed()
{
    TQelInspectorRowOf<TdxInspectorTextCheckRow>::Changed();
    if (!Inspector() || Inspector()->IsUpdating() || g_cascading > 0)
        return;
    {
        const QScopedValueRollback cascading(g_cascading, g_cascading + 1);
        TQelInspectorTextBitRows &rows = Text() == u"Y" ? ViewRows : EditRows;
        const QString text = Text();
        const TdxCheckBoxState state = this->State();
        // Linked rows receive this row's text as it is. Empty links, a link back to this row and
        // rows a cascade may not set are passed over.
        for (int i = 0; i < rows.Count(); ++i)
            if (TQelInspectorTextBitRow *row = rows.Items(i).Row; row && row != this && cascadeMaySet(row))
                row->ToggleClick(row, text, state);
    }
    if (TQelInspector *inspector = qelInspectorOf(this))
        inspector->UpdateCheckParents();
}

// ---------------------------------------------------------------- pick, data-field and state-field rows

TQelInspectorTextPickRow::TQelInspectorTextPickRow()
{
    OnCloseUp = [this](QObject *) { CloseUp(); };
}

void TQelInspectorTextPickRow::CloseUp()
{
    // An empty backup means no list was set aside, so the current items stay.
    if (!m_backup.isEmpty())
        Items = m_backup;
}

void TQelInspectorDataFieldRow::SetClearanceID(int value)
{
    if (value == m_clearance)
        return;
    m_clearance = value;
    // The entries belonged to the old clearance; the lists stay empty until SetItems fills them
    // again. Setting the same value keeps them.
    ClearItems();
}

// Items and ItemObjects run in parallel: the text at an index belongs to the object at that index.
// Code that removes from one must remove from the other.
void TQelInspectorDataFieldRow::SetItems(const TQelDataFieldEntries &entries)
{
    ItemObjects = entries;
    Items.clear();
    for (const auto &entry : entries)
        Items << entry.first;
}

void TQelInspectorDataFieldRow::ClearItems()
{
    ItemObjects.clear();
    Items.clear();
}

// Reads the element's current state from the broker and, if that state restricts what may follow,
// cuts the pick list down before the click handler runs. Without a broker, or when the current
// value matches no known state, the full list is offered.
void TQelInspectorStateFieldRow::EditButtonClick()
{
    TQelInspector *inspector = qelInspectorOf(this);
    if (inspector && !inspector->Broker.isEmptyOrNull()) {
        const Variant found = inspector->Broker.call("find", {inspector->Uid});
        const QString current =
            found.isEmptyOrNull() ? QString() : found.call("getcolumn", {QelKey}).toString();
        const TQelDataFieldEntries *list = GetDataFieldLookupList(QString::number(QelDataFieldType));
        const TQelDataFieldObject *state = nullptr;
        if (list)
            for (const auto &entry : *list)
                if (entry.second && entry.second->Key == current)
                    state = entry.second;
        if (state && state->NextStatesRestricted) {
            // Both lists are saved before anything is removed, so CloseUp can put them back
            // together.
            m_backup = Items;
            m_backupObjects = ItemObjects;
            // Runs from the end so that a removal does not shift the indexes still to come.
            for (qsizetype i = ItemObjects.size() - 1; i >= 0; --i) {
                const TQelDataFieldObject *item = ItemObjects[i].second;
                // The current state always stays in the list, recognised by pointer, and so do
                // entries without an object.
                if (!item || item == state)
                    continue;
                // An exclusive state drops the other exclusive entries; any other state keeps only
                // its NextStates. With A current, NextStates holding B, and a list of A, B, C,
                // only C is removed.
                const bool remove =
                    state->Exclusive ? item->Exclusive : !state->NextStates.contains(item->Key);
                if (remove) {
                    ItemObjects.removeAt(i);
                    Items.removeAt(i);
                }
            }
        }
    }
    // Called after the narrowing, so the handler finds the shortened list.
    if (OnEditButtonClick)
        OnEditButtonClick(this);
}

void TQelInspectorStateFieldRow::CloseUp()
{
    if (!m_backup.isEmpty()) {
        Items = m_backup;
        ItemObjects = m_backupObjects;
    }
}

// ---------------------------------------------------------------- registration

namespace
{
template <class T> void registerRow(const char *name)
{
    // Stores a factory under the class name, so T must be default-constructible.
    RegisterInspectorRowClass(QString::fromLatin1(name), [] { return std::make_unique<T>(); });
}
} // namespace

void RegisterInspectorRowClasses()
{
    static bool done = false;
    // The flag is set as it is tested, so repeated calls do nothing and each class is registered
    // once.
    if (std::exchange(done, true))
        return;
    registerRow<TQelInspectorTextRow>("TQelInspectorTextRow");
    registerRow<TQelInspectorTextMaskRow>("TQelInspectorTextMaskRow");
    registerRow<TQelInspectorTextDateRow>("TQelInspectorTextDateRow");
    registerRow<TQelInspectorTextCheckRow>("TQelInspectorTextCheckRow");
    registerRow<TQelInspectorTextCalcRow>("TQelInspectorTextCalcRow");
    registerRow<TQelInspectorTextButtonRow>("TQelInspectorTextButtonRow");
    registerRow<TQelInspectorTextSpinRow>("TQelInspectorTextSpinRow");
    registerRow<TQelInspectorTextPickRow>("TQelInspectorTextPickRow");
    registerRow<TQelInspectorTextImageRow>("TQelInspectorTextImageRow");
    registerRow<TQelInspectorTextTimeRow>("TQelInspectorTextTimeRow");
    registerRow<TQelInspectorTextCurrencyRow>("TQelInspectorTextCurrencyRow");
    registerRow<TQelInspectorTextHyperLinkRow>("TQelInspectorTextHyperLinkRow");
    registerRow<TQelInspectorDataFieldRow>("TQelInspectorDataFieldRow");
    registerRow<TQelInspectorStateFieldRow>("TQelInspectorStateFieldRow");
    registerRow<TQelInspectorTextBitRow>("TQelInspectorTextBitRow");
    registerRow<TQelInspectorTextPopupRow>("TQelInspectorTextPopupRow");
    registerRow<TQelInspectorTextMemoRow>("TQelInspectorTextMemoRow");
    registerRow<TQelInspectorRiskPopupRow>("TQelInspectorRiskPopupRow");
}
