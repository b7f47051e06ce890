/*
 * Carries numbers between three text forms: the server's "." form, the local text a cell holds and
 * whatever the user types. ServerToCell runs the page's hooks and localises the value; painting,
 * filtering and searching then adapt that text, and CellToServer turns it back into the "." form,
 * or null when nothing is left. In between, an editor's ValidateEdit tidies or refuses the typed
 * text. The editors remember the text they were loaded with, so a cell that was only opened and
 * left keeps its exact text. Both directions use the column's FormatSettings(), which must not
 * change between them.
 */
#include "columns/typed/QelColumnsNumber.h"

#include "columns/typed/QelColumnsDate.h"
#include "columns/typed/QelColumnsHour.h"
#include "core/QelNumberTexts.h"
#include "platform/edits/NumberTextCheck.h"
#include "platform/edits/TdxInplaceLineEdit.h"
#include "platform/treelistcolumns/TdxTreeListColumnClasses.h"

#include <QKeyEvent>

// ---------------------------------------------------------------- currency column

QelTreeListCurrencyColumn::QelTreeListCurrencyColumn(TCustomdxTreeList *owner)
    : TdxTreeListCurrencyColumn(owner), TQelColumnKeyRights(this)
{
    SetDisableFilter(false);
    // Thirteen integer digits and two decimals make 15 significant digits, as many as a double is
    // sure to keep; ValidateEdit formats a clamped amount with the same 15.
    MaxValue = 9999999999999.99;
    MinValue = -MaxValue; // a negative amount is an amount
    Alignment = Qt::AlignRight | Qt::AlignVCenter;
    HeaderAlignment = Qt::AlignRight | Qt::AlignVCenter;
    NumericSort = true;
}

void QelTreeListCurrencyColumn::Assign(const TdxTreeListColumn &source)
{
    TdxTreeListCurrencyColumn::Assign(source);
    AssignKeyRights(source);
}

std::unique_ptr<TdxInplaceEdit> QelTreeListCurrencyColumn::CreateInplaceEdit(QWidget *parent)
{
    return std::make_unique<QelInplaceTreeListCurrencyEdit>(parent, *this);
}

void QelTreeListCurrencyColumn::SetThousands(bool value)
{
    if (m_thousands == value)
        return;
    m_thousands = value;
    Changed();
}

// The result is compared with cell texts character by character. With two decimals and a decimal
// comma only "0,00" counts as zero, not "0" or "-0,00", so it has to match the form ServerToCell
// writes.
QString QelTreeListCurrencyColumn::ZeroText() const
{
    if (DecimalPlaces <= 0)
        return QStringLiteral("0");
    return QStringLiteral("0") + FormatSettings().DecimalSeparator +
           QString(std::min(DecimalPlaces, 11), u'0');
}

void QelTreeListCurrencyColumn::removeThousands(QString &text) const
{
    const QChar separator = FormatSettings().ThousandSeparator;
    if (!m_thousands && !separator.isNull())
        text.remove(separator);
}

void QelTreeListCurrencyColumn::colourAndZero(QString &text, QColor &fontColour) const
{
    if (text.isEmpty())
        return;
    const QString zero = ZeroText();
    // The sign is read from the text, not from a number: "-5,00" turns red under
    // TurnRedOnNegative, "5,00" under TurnRedOnPositive. A zero is neither and keeps its colour
    // under both.
    if (text != zero) {
        const bool negative = text.contains(u'-');
        if (TurnRedOnNegative && negative)
            fontColour = QelRedFontColor;
        else if (TurnRedOnPositive && !negative)
            fontColour = QelRedFontColor;
    }
    if (text == zero && HideZero)
        text.clear();
}

void QelTreeListCurrencyColumn::DoCustomDrawCell(QPainter &painter, const QRect &rect, TdxTreeListNode *node,
                                                 bool selected, bool focused, QString &text, QColor &colour,
                                                 QFont &font, QColor &fontColour, Qt::Alignment &alignment,
                                                 bool &done)
{
    // The separators go first so that the platform's step already works on the shortened text.
    // Colouring comes after it, so the red set here wins over a font colour chosen there.
    removeThousands(text);
    TdxTreeListCurrencyColumn::DoCustomDrawCell(painter, rect, node, selected, focused, text, colour, font,
                                                fontColour, alignment, done);
    colourAndZero(text, fontColour);
}

void QelTreeListCurrencyColumn::CustomDrawCell(QPainter *, const QRect &, TdxTreeListNode *,
                                               TdxTreeListColumn *, QString &AText, QColor &, QFont &,
                                               QColor &AFontColor, Qt::Alignment &, bool &)
{
    // Only the text and the font colour are touched. Painter, rectangle and node stay unused, so
    // this gives the cell's look without drawing.
    removeThousands(AText);
    colourAndZero(AText, AFontColor);
}

// ---------------------------------------------------------------- currency editor

QelInplaceTreeListCurrencyEdit::QelInplaceTreeListCurrencyEdit(QWidget *parent,
                                                               const QelTreeListCurrencyColumn &column)
    : TdxInplaceCurrencyEdit(parent, column)
{
}

QValidator::State QelInplaceTreeListCurrencyEdit::TextState(const QString &text) const
{
    // Typing and leaving share one reader and one NumberForm(), so ValidateEdit accepts exactly
    // the texts reported here as Acceptable.
    return ReadNumberText(text, NumberForm());
}

void QelInplaceTreeListCurrencyEdit::SetText(const QString &text)
{
    // Only this override records the loaded text. SetValidatedText goes straight to the base
    // class, so a text written by validation does not become the new loaded text.
    m_loadedText = text;
    TdxInplaceCurrencyEdit::SetText(text);
}

bool QelInplaceTreeListCurrencyEdit::ValidateEdit()
{
    // This must come before any reading: a loaded text that is no number could otherwise never be
    // left.
    if (Untouched())
        return true;
    if (NothingTyped(Text(), TextState(Text()))) {
        SetValidatedText(m_loadedText); // a sign alone: the amount stays as it was
        return true;
    }
    const QString text = Text();
    double value = 0;
    QString plain = QStringLiteral("0");
    // An empty text skips the reading and goes on as value 0 and plain "0". The range check below
    // still applies to it, so with a minimum of 5 an emptied editor ends up with 5.
    if (!text.trimmed().isEmpty() &&
        ReadNumberText(text, NumberForm(), &value, nullptr, &plain) != QValidator::Acceptable) {
        RefuseNumberText(text, NumberForm()); // no amount: the editor stays open with it, never 0
        return false;
    }
    // Equal bounds mean no range at all. Otherwise an amount outside is moved to the nearer bound,
    // not refused: with a maximum of 100, 250 becomes 100 and the editor closes.
    if (MinValue != MaxValue && (value < MinValue || value > MaxValue)) {
        SetValidatedText(FloatToStrF(value < MinValue ? MinValue : MaxValue, ffNumber, 15, DecimalPlaces,
                                     FormatSettings()));
        return true;
    }
    // The typed digits as they stand, also for an amount past the 15 digits a double keeps.
    SetValidatedText(PlainNumberToLocalText(plain, DecimalPlaces, FormatSettings()));
    return true;
}

// ---------------------------------------------------------------- spin column and editor

QelTreeListSpinColumn::QelTreeListSpinColumn(TCustomdxTreeList *owner)
    : TdxTreeListSpinColumn(owner), TQelColumnKeyRights(this)
{
    SetDisableFilter(false);
}

void QelTreeListSpinColumn::Assign(const TdxTreeListColumn &source)
{
    TdxTreeListSpinColumn::Assign(source);
    AssignKeyRights(source);
}

std::unique_ptr<TdxInplaceEdit> QelTreeListSpinColumn::CreateInplaceEdit(QWidget *parent)
{
    auto editor = std::make_unique<QelInplaceTreeListSpinEdit>(parent, FormatSettings());
    SetupEditor(*editor);
    return editor;
}

double QelInplaceTreeListSpinEdit::GetValue() const
{
    // Code asking for the value gets 0 from an emptied editor, although ValidateEdit leaves the
    // cell itself empty.
    return EditText().trimmed().isEmpty() ? 0 : TdxInplaceTreeListSpinEdit::GetValue();
}

TNumberTextForm QelInplaceTreeListSpinEdit::NumberForm() const
{
    TNumberTextForm form = TdxInplaceTreeListSpinEdit::NumberForm();
    form.Plus = false;
    return form;
}

QValidator::State QelInplaceTreeListSpinEdit::TextState(const QString &text) const
{
    // Invalid, not Intermediate: with a minimum of 0 no further typing can make "-" part of a
    // permitted number.
    if (GetMinValue() >= 0 && text.contains(u'-'))
        return QValidator::Invalid;
    return TdxInplaceTreeListSpinEdit::TextState(text);
}

bool QelInplaceTreeListSpinEdit::ValidateEdit()
{
    // Restoring first lets the comparison below see the loaded text and return, so a lone sign
    // never reaches the number check.
    if (NothingTyped(EditText(), ReadNumberText(EditText(), NumberForm())))
        SetEditText(m_loadedText); // a sign alone: the value stays as it was
    if (EditText() == m_loadedText)
        return true;
    // A text of blanks is replaced by a truly empty one, so the cell does not keep the blanks.
    if (EditText().trimmed().isEmpty()) {
        SetEditText(QString()); // emptied: the cell holds no value
        return true;
    }
    if (ReadNumberText(EditText(), NumberForm()) != QValidator::Acceptable) {
        RefuseNumberText(EditText(), NumberForm()); // no number: the editor stays open with it
        return false;
    }
    return TdxInplaceTreeListSpinEdit::ValidateEdit();
}

// ---------------------------------------------------------------- calculator column

QelTreeListCalcColumn::QelTreeListCalcColumn(TCustomdxTreeList *owner)
    : TdxTreeListCalcColumn(owner), TQelColumnKeyRights(this)
{
    NumericSort = true;
}

void QelTreeListCalcColumn::Assign(const TdxTreeListColumn &source)
{
    TdxTreeListCalcColumn::Assign(source);
    AssignKeyRights(source);
}

std::unique_ptr<TdxInplaceEdit> QelTreeListCalcColumn::CreateInplaceEdit(QWidget *parent)
{
    return std::make_unique<QelInplaceTreeListCalcEdit>(parent, FormatSettings());
}

// ---------------------------------------------------------------- value rules

QString QelServerAmountToCell(QString value, int digits, bool thousands, const TFormatSettings &fs)
{
    // Every "." is taken as the decimal point, so the server text must carry no grouping. With a
    // decimal comma, two decimals and thousands on, "1234.5" becomes "1234,5" and then "1.234,50"
    // where "." groups.
    value.replace(u'.', fs.DecimalSeparator);
    return value.isEmpty() ? value : FormatNumberText(value, digits, thousands, fs);
}

bool QelTreeListCurrencyColumn::serverAmountToCell(const TQelCellValueContext &context, QString &value,
                                                   const TOverrideValueEx &handler, bool thousands)
{
    // Leaving here keeps both hooks from running for a value the user may not read.
    if (!context.Readable) {
        value.clear();
        return true;
    }
    // The hooks see the local decimal separator. OverrideCurrencyValue works from the row, then
    // handler from the node on that result. QelServerAmountToCell replaces "." once more, so a
    // hook may answer with either decimal sign, but not with "." as a thousand separator.
    value.replace(u'.', FormatSettings().DecimalSeparator);
    if (OverrideCurrencyValue)
        OverrideCurrencyValue(this, context.Row, value);
    if (handler)
        handler(this, context.Node, value);
    value = QelServerAmountToCell(value, DecimalPlaces, thousands, FormatSettings());
    return true;
}

bool QelTreeListCurrencyColumn::ServerToCell(const TQelCellValueContext &context, QString &value)
{
    return serverAmountToCell(context, value, {}, Thousands());
}

std::optional<Variant> QelTreeListCurrencyColumn::CellToServer(const TQelCellValueContext &,
                                                               QString &cellText,
                                                               const TQelStoredRowReader &) const
{
    // Null rather than an empty string stands for no amount. An amount emptied in the editor
    // arrives as a number instead, since ValidateEdit has written 0 or a bound.
    const QString number = LocalNumberToServerText(cellText, FormatSettings());
    return number.isEmpty() ? Variant::null() : Variant(number);
}

double QelTreeListCurrencyColumn::CellNumber(TdxTreeListNode *, const QString &cellText,
                                             const TFormatSettings &fs) const
{
    return QelLocalNumberOfCell(cellText, fs);
}

bool QelTreeListSpinColumn::ServerToCell(const TQelCellValueContext &context, QString &value)
{
    // Unlike the currency hook, this one gets the server's text before it is localised, and also
    // runs for unreadable rows. Its answer is normalised afterwards, while an empty text stays
    // empty instead of becoming 0.
    if (OverrideValue)
        OverrideValue(this, context.Row, value);
    if (!value.isEmpty())
        value = NormalizeDecimalText(value, FormatSettings());
    return IQelColumnValues::ServerToCell(context, value);
}

std::optional<Variant> QelTreeListSpinColumn::CellToServer(const TQelCellValueContext &, QString &cellText,
                                                           const TQelStoredRowReader &) const
{
    const QString number = LocalNumberToServerText(cellText, FormatSettings());
    return number.isEmpty() ? Variant::null() : Variant(number);
}

bool QelTreeListCalcColumn::ServerToCell(const TQelCellValueContext &context, QString &value)
{
    if (!value.isEmpty())
        value = NormalizeDecimalText(value, FormatSettings());
    return IQelColumnValues::ServerToCell(context, value);
}

std::optional<Variant> QelTreeListCalcColumn::CellToServer(const TQelCellValueContext &, QString &cellText,
                                                           const TQelStoredRowReader &) const
{
    const QString number = LocalNumberToServerText(cellText, FormatSettings());
    return number.isEmpty() ? Variant::null() : Variant(number);
}

double QelTreeListSpinColumn::CellNumber(TdxTreeListNode *, const QString &cellText,
                                         const TFormatSettings &fs) const
{
    // The cell holds no thousand separators: the local decimal separator or the server's ".".
    QString text = cellText;
    text.replace(fs.DecimalSeparator, u'.');
    return DotTextToFloat(text, fs);
}

void QelTreeListCurrencyColumn::FilterTexts(TdxTreeListNode *, const QString &, QString &text,
                                            QString &value) const
{
    // The filter must agree with the painting, which blanks the same zero. value takes the shown
    // text too, so filtering goes by what the cell displays.
    if (HideZero && text == ZeroText())
        text.clear();
    value = text;
}

void QelTreeListCurrencyColumn::SearchText(TdxTreeListNode *, QString &text) const
{
    // Searching follows the drawn text: with Thousands off and "." as separator, "1.234,50" is
    // searched as "1234,50".
    if (const QChar separator = SystemFormatSettings().ThousandSeparator; !Thousands() && !separator.isNull())
        text.remove(separator);
}

bool QelInplaceTreeListCalcEdit::ValidateEdit()
{
    // The restored text counts as untouched again when the base class validates it, so this has to
    // happen before that call.
    if (!Untouched() &&
        NothingTyped(TdxInplaceTreeListCalcEdit::Text(), TextState(TdxInplaceTreeListCalcEdit::Text())))
        RestoreLoadedText(); // a sign alone: the value stays as it was
    return TQelLoadedTextEdit::ValidateEdit();
}
