/*
 * Loads one element from a broker into the rows of an inspector and writes each edited row back.
 * LoadElement looks the element up by Uid unless OverrideFind does the search; BindRow then
 * applies the rights, picks the row's broker and element and passes the stored text to showValue,
 * which turns it into the form that row class shows. An edit runs the other way: RowEdited gets
 * the server's text from convertForWrite and sends it through writeValue, for custom rows by way
 * of WriteCustomFieldValue. showValue and convertForWrite mirror each other class by class, so a
 * change to one usually needs its counterpart in the other.
 */
#include "columns/inspector/QelInspector.h"
#include "broker/include/ColumnNames.h"
#include "core/messages/QelServerCodes.h"
#include "platform/base/NodeWalk.h"

#include "platform/inspector/TdxInspectorView.h"

#include "broker/include/CoQelBroker.h"
#include "core/ColorUtils.h"
#include "core/QelBusyCursor.h"
#include "core/QelElementUtils.h"
#include "core/QelNumberTexts.h"
#include "core/QelSecurity.h"
#include "core/QelTemporaryUid.h"
#include "core/checkin/QelCheckInControllerUnit.h"
#include "core/messages/QelServerMessages.h"
#include "platform/base/SysUtils.h"
#include "platform/window/Translation.h"
#include "ui/panels/QelCaptionedFrameUnit.h"

#include <QLineEdit>
#include <QScopeGuard>

namespace
{
const QColor kSilver(0xC0, 0xC0, 0xC0);

// The classes whose visibility follows the rights; check, bit, calculator, image and popup rows keep
// their own.
bool followsRightsVisibility(TdxInspectorRow *row)
{
    return !(dynamic_cast<TQelInspectorTextCheckRow *>(row) || dynamic_cast<TQelInspectorTextBitRow *>(row) ||
             dynamic_cast<TQelInspectorTextCalcRow *>(row) ||
             dynamic_cast<TQelInspectorTextImageRow *>(row) ||
             dynamic_cast<TQelInspectorTextPopupRow *>(row));
}

// BindRow fills these classes even while they are hidden; a hidden row of another class keeps the
// text it had. For check rows this matters because UpdateCheckParents counts children without
// asking whether they are visible.
bool filledWhenHidden(TdxInspectorRow *row)
{
    return dynamic_cast<TQelInspectorTextCheckRow *>(row) || dynamic_cast<TQelInspectorTextBitRow *>(row) ||
           dynamic_cast<TQelInspectorDataFieldRow *>(row);
}

// Applies in both directions: showValue leaves the text of these rows alone and convertForWrite
// reports nothing to send.
bool neverWritten(TdxInspectorRow *row)
{
    return dynamic_cast<TQelInspectorTextCalcRow *>(row) || dynamic_cast<TQelInspectorTextImageRow *>(row) ||
           dynamic_cast<TQelInspectorTextPopupRow *>(row);
}

// A whole number of a server text; false for anything else (the empty text included).
bool readInteger(const QString &text, qint64 &value)
{
    // On failure value becomes 0, which is also a valid result, so callers have to look at the
    // returned flag. " 12 " reads as 12, while "1.5" fails.
    bool ok = false;
    value = text.trimmed().toLongLong(&ok);
    return ok;
}

QString textOf(const Variant &v)
{
    // Null and empty both become the empty text, so callers cannot tell a missing value from an
    // empty one.
    return v.isEmptyOrNull() ? QString() : v.toString();
}

QString submitErrorOf(const Variant &broker)
{
    // A broker that raises on getError yields the empty text, which writeValue takes as "no error"
    // only if the submit itself returned true.
    try {
        return broker.call("getError").toString();
    } catch (const Exception &) {
        return QString();
    }
}
} // namespace

IQelInspectorLayoutHost *FindInspectorLayoutHost(QWidget *control)
{
    // The search starts at the control itself and the nearest host wins; a null control gives
    // null.
    for (QWidget *w = control; w; w = w->parentWidget())
        if (auto *host = dynamic_cast<IQelInspectorLayoutHost *>(w))
            return host;
    return nullptr;
}

TQelInspector::TQelInspector(QWidget *parent) : TdxInspector(parent)
{
    SetBorderStyle(ibsNone);
    GridColor = clAppWorkSpace.ToQColor();
    SetOptions({ioAutoWidth, ioColumnSizing, ioEditing, ioTabThrough, ioTabs});
    PaintStyle = ipsSimple;
    QFont f = View()->font();
    f.setFamily(QStringLiteral("Tahoma"));
    View()->setFont(f);
    SetDividerPos(width() / 2);
    // The qualified name sets the base class's event. The OnEdited of this class is a separate one
    // for outside users, which RowEdited raises at its end; the two must not be confused here.
    TCustomdxInspector::OnEdited = [this](QObject *sender, TdxInspectorNode *node, TdxInspectorRow *row) {
        RowEdited(sender, node, row);
    };
    View()->viewport()->installEventFilter(this);
}

TQelInspector::~TQelInspector()
{
    // The filter goes first, so no viewport event reaches it while the layout is saved. Saving
    // happens here because the base class, with its rows, still exists at this point.
    View()->viewport()->removeEventFilter(this);
    SaveLayoutBeforeExit();
}

void TQelInspector::SetCustomFieldValues(const Variant &values)
{
    // Values handed in here take precedence over a fetch: the flag makes loadCustomFieldValues
    // leave them alone. Passing null or empty clears the flag, and the next load fetches again.
    CustomFieldValues = values;
    m_customValuesGiven = !values.isEmptyOrNull();
}

// ---------------------------------------------------------------- loading

void TQelInspector::LoadElement(const TSecurityObject *security, bool load, const Variant &aBroker)
{
    SetBorderStyle(ibsNone);
    GridColor = clAppWorkSpace.ToQColor();
    PaintStyle = ipsSimple;
    FitDivider();
    // Without a broker type or with load false only the look is refreshed; Broker, Element and the
    // rows keep what they had.
    if (QelBroker == 0 || !load) {
        GridColor = kSilver;
        return;
    }
    if (aBroker.isEmptyOrNull()) {
        Broker = CoQelBroker::Create();
        Broker.put("brokerType", int(QelBroker));
    } else {
        // A broker handed in is used as it is; brokerType is set only on one created here.
        Broker = aBroker;
    }
    Variant found;
    if (OverrideFind)
        OverrideFind(found);
    else
        found = Broker.call("Find", {Uid});
    // Assigned before the test, so after a search without a result nothing of the previous element
    // remains here. The rows are not bound in that case and keep their texts.
    Element = found;
    if (found.isEmptyOrNull())
        return;

    const TInspectorUpdateLock update(*this);
    // Runs before the rows are walked, so rows that it adds are bound in this same load.
    if (OnLoadInspector)
        OnLoadInspector();
    // Only the pointer is kept, so the object has to stay alive as long as BindRow may be called.
    Security = security;
    // Has to come after Element is set, which supplies the type, and before BindRow, which reads
    // the custom values.
    loadCustomFieldValues();
    for (int i = 0; i < TdxInspector::RowCount(); ++i)
        BindRow(Rows(i));
    SortRowsByPosition();
    // A parent's state is derived from its children's, so every row must have its value by now.
    UpdateCheckParents();
    GridColor = kSilver;
}

void TQelInspector::loadCustomFieldValues()
{
    // The values are fetched only if at least one custom row exists and Uid is set; otherwise the
    // set becomes null and no second broker is created.
    if (m_customValuesGiven)
        return;
    bool hasCustom = false;
    for (int i = 0; i < TdxInspector::RowCount() && !hasCustom; ++i)
        hasCustom = Rows(i)->IsCustom();
    if (!hasCustom || Uid.isEmpty()) {
        CustomFieldValues = Variant::null();
        return;
    }
    // The element's type decides which custom-field broker is asked; a type text that is no whole
    // number counts as 0.
    const int type = StrToIntDef(textOf(Element.call("getColumn", {QString(columnnames::TypeId)})), 0);
    Variant broker = CoQelBroker::Create();
    broker.put("brokerType", int(GetCustomFieldsBrokerType(quint16(type))));
    const Variant values = broker.call("getAssigned", {Uid, 0});
    CustomFieldValues = values.isEmpty() ? Variant::null() : values;
}

// Works in three steps: settle visibility and editing from the rights, choose the broker and
// element, then show the stored text. A row without the row interface is left untouched.
void TQelInspector::BindRow(TdxInspectorRow *row)
{
    IQelInspectorRow *intf = InspectorRowInterface(row);
    if (!intf)
        return;
    QString key;
    intf->GetQelKey(key);

    bool visible = false;
    bool editable = false;
    // Three sources, in this order: the security object, OverrideSecurity, which grants
    // everything, and finally the row's own present state. With a security object one matching bit
    // is enough.
    if (UseSecurity && Security) {
        const TSecurityObject &s = *Security;
        visible = s.HasBit(1, intf->GetSecureReadByte1()) || s.HasBit(2, intf->GetSecureReadByte2()) ||
                  s.HasBit(5, intf->GetSecureReadByte5()) || s.HasBit(22, intf->GetCustomReadBit());
        editable = s.HasBit(3, intf->GetSecureWriteByte3()) || s.HasBit(4, intf->GetSecureWriteByte4()) ||
                   s.HasBit(6, intf->GetSecureWriteByte6()) || s.HasBit(7, intf->GetSecureWriteByte7()) ||
                   s.HasBit(8, intf->GetSecureWriteByte8()) || s.HasBit(19, intf->GetSecureWriteByte19()) ||
                   s.HasBit(22, intf->GetCustomWriteBit());
        // A right to write implies the right to see, so a row can't be editable yet hidden for
        // lack of a read bit.
        visible = visible || editable;
    } else if (OverrideSecurity) {
        visible = editable = true;
    } else {
        visible = row->Visible();
        editable = !row->ReadOnly();
    }
    row->AllowCustomize = visible;
    row->SetReadOnly(!editable);
    row->SetAllowBySecurity(visible);
    // A custom row follows the right both ways. Any other row can only be hidden here: one that
    // was already hidden stays so even when the right is there.
    if (followsRightsVisibility(row))
        row->SetVisible(row->IsCustom() ? visible : row->Visible() && visible);

    // A row without a key still gets its rights above, but no broker, element or text.
    if (key.isEmpty())
        return;
    Variant broker = Broker;
    Variant element = Element;
    // A row with its own broker type takes its broker from the check-in controller of the nearest
    // captioned frame above, and the element is looked up there by the same Uid. Without such a
    // frame or controller the inspector's own pair is used.
    if (intf->GetQelBroker() != 0) {
        QWidget *w = parentWidget();
        while (w && !dynamic_cast<TQelCaptionedFrame *>(w))
            w = w->parentWidget();
        auto *frame = dynamic_cast<TQelCaptionedFrame *>(w);
        auto *controller =
            frame ? dynamic_cast<TQelCheckInController *>(GetFrameCheckInController(frame)) : nullptr;
        if (controller) {
            broker = controller->GetBroker(TQelEnumBroker(intf->GetQelBroker()));
            element = broker.isEmptyOrNull() ? Variant::null() : broker.call("Find", {Uid});
        }
    }
    // RowEdited reads this pair back for rows with their own broker type, so an edit goes to the
    // source the value came from.
    intf->SetElement(element);
    intf->SetBroker(broker);

    QString value;
    if (row->IsCustom()) {
        row->Tag = 0; // no value inserted for this element yet
        if (!row->IsGroup)
            value = GetCustomFieldValue(row);
    } else if (!element.isEmptyOrNull()) {
        value = textOf(element.call("getColumn", {key}));
    }
    if (filledWhenHidden(row) || row->Visible())
        showValue(row, value);
}

// The first branch that matches returns, so a row class derived from another one listed here has
// to be tested before it. Classes without a branch show the stored text unchanged.
void TQelInspector::showValue(TdxInspectorRow *row, const QString &v)
{
    const TFormatSettings &fs = FormatSettings;
    if (neverWritten(row))
        return;
    if (auto *field = dynamic_cast<TQelInspectorDataFieldRow *>(row)) {
        QString text;
        // An empty value shows the first item's caption. A key that matches no item leaves the
        // text empty.
        if (v.isEmpty() && !field->ItemObjects.isEmpty())
            text = field->ItemObjects.first().first;
        else
            for (const auto &item : field->ItemObjects)
                if (item.second && item.second->Key == v) {
                    text = item.first;
                    break;
                }
        row->SetText(text);
        return;
    }
    if (auto *pick = dynamic_cast<TQelInspectorTextPickRow *>(row)) {
        // The stored text is a position in Items: "2" shows the third item and an empty value the
        // first. With QelUseBoolean, "Y" shows the second item and anything else the first.
        qint64 n = 0;
        bool ok = true;
        if (pick->QelUseBoolean)
            n = v == u"Y" ? 1 : 0;
        else if (!v.isEmpty())
            ok = readInteger(v, n);
        // A value that names no item shows empty; the load goes on.
        row->SetText(ok && n >= 0 && n < pick->Items.size() ? pick->Items[int(n)] : QString());
        return;
    }
    if (auto *bit = dynamic_cast<TQelInspectorTextBitRow *>(row)) {
        qint64 n = 0;
        if (!readInteger(v, n)) {
            row->SetText(QString()); // not a whole number: shown empty, the load goes on
            return;
        }
        // The stored number can hold several flags; this row shows just the one given by its
        // ClearanceID.
        row->SetText(HasFlag(quint32(n), quint32(bit->ClearanceID)) ? bit->ValueChecked
                                                                    : bit->ValueUnchecked);
        return;
    }
    if (auto *date = dynamic_cast<TQelInspectorTextDateRow *>(row)) {
        row->SetText(date->ShownText(v, fs));
        return;
    }
    if (auto *spin = dynamic_cast<TQelInspectorTextSpinRow *>(row)) {
        row->SetText(spin->ShownText(v, fs));
        return;
    }
    if (dynamic_cast<TQelInspectorTextTimeRow *>(row)) {
        if (!row->Text().isEmpty())
            row->SetText(v);
        return;
    }
    if (auto *currency = dynamic_cast<TQelInspectorTextCurrencyRow *>(row)) {
        if (v.isEmpty()) {
            row->SetText(QStringLiteral("0"));
            return;
        }
        double value = 0;
        try {
            value = DotTextToFloat(v, fs);
        } catch (const EConvertError &) {
            row->SetText(QString());
            return;
        }
        // Percent rows are stored times one hundred: "1250" shows as 12.5, with the local decimal
        // separator. convertForWrite multiplies it back.
        if (currency->UsePercent)
            row->SetText(FloatToStrF(value / 100.0, ffGeneral, 15, 0, fs));
        else
            row->SetText(NormalizeDecimalText(v, fs)); // the server's "." text in the local form
        return;
    }
    if (auto *button = dynamic_cast<TQelInspectorTextButtonRow *>(row)) {
        row->SetText(button->NeedTranslate ? TranslateDataValue(v) : v);
        return;
    }
    row->SetText(v);
}

void TQelInspector::UpdateCheckParents()
{
    // Inside the update lock a parent's new state starts no cascade.
    const TInspectorUpdateLock update(*this);
    // Children first, so that a parent counts the states its children have just taken.
    ForEachNodeBelowChildrenFirst(Root(), [](TdxInspectorNode *child) {
        auto *check = dynamic_cast<TdxInspectorTextCheckRow *>(child->Row());
        if (!check || !child->HasChildren())
            return;
        // Children that are not check rows are left out of the counts, and a grayed child counts
        // as other.
        int checked = 0, unchecked = 0, other = 0;
        for (int j = 0; j < child->Count(); ++j) {
            auto *c = dynamic_cast<TdxInspectorTextCheckRow *>(child->Items(j)->Row());
            if (!c)
                continue;
            switch (c->State()) {
            case cbsChecked:
                ++checked;
                break;
            case cbsUnchecked:
                ++unchecked;
                break;
            default:
                ++other;
            }
        }
        const int total = checked + unchecked + other;
        // Without any check row among its children the parent has no state to derive and is shown
        // empty.
        if (total == 0) {
            check->NullStyle = nsInactive;
            check->SetText(QString());
        } else {
            check->NullStyle = nsGrayedChecked;
            check->AllowGrayed = false;
            // A full or empty tick needs all counted children to agree. With two of three checked,
            // neither 2 nor 1 equals the total of 3, so the parent is grayed; one grayed child has
            // the same effect.
            check->SetText(checked == total     ? check->ValueChecked
                           : unchecked == total ? check->ValueUnchecked
                                                : check->ValueGrayed);
        }
    });
}

// Hidden mandatory rows don't count, since the user could not fill them in. A text of blanks only
// counts as empty.
bool TQelInspector::MandatoryRowsEmpty() const
{
    for (int i = 0; i < TdxInspector::RowCount(); ++i) {
        const TdxInspectorRow *row = Rows(i);
        if (row->IsMandatory && row->Visible() && row->Text().trimmed().isEmpty())
            return true;
    }
    return false;
}

// ---------------------------------------------------------------- writing

QString TQelInspector::storedValue(TdxInspectorRow *row, const Variant &element, const QString &key)
{
    // Custom values are no columns of the element: they sit in records of CustomFieldValues, found
    // by field ID. A missing element, set or record gives the empty text.
    if (!row->IsCustom())
        return element.isEmptyOrNull() ? QString() : textOf(element.call("getColumn", {key}));
    if (CustomFieldValues.isEmptyOrNull())
        return QString();
    const Variant found = CustomFieldValues.call("FindByColumnValue", {"FIELD_ID", key});
    return found.isEmptyOrNull() ? QString() : textOf(found.call("GetColumn", {"FIELD_VALUE"}));
}

bool TQelInspector::convertForWrite(TdxInspectorRow *row, const Variant &element, const QString &key,
                                    QString &value)
{
    // True means that value is ready to send, false that there is nothing to write. After false
    // the content of value must not be used, because the pick branch sets it before comparing.
    const TFormatSettings &fs = FormatSettings;
    const QString t = row->Text();
    if (neverWritten(row))
        return false;
    if (auto *field = dynamic_cast<TQelInspectorDataFieldRow *>(row)) {
        value = t;
        // The caption is turned back into its key. A text that matches no item with an object is
        // sent as it stands.
        for (const auto &item : field->ItemObjects)
            if (item.first == t && item.second) {
                value = item.second->Key;
                break;
            }
        return true;
    }
    if (auto *pick = dynamic_cast<TQelInspectorTextPickRow *>(row)) {
        // A text that is not in the list gives -1, which is raised to 0 and so written as the
        // first item, or as "N" with QelUseBoolean.
        const int n = std::max<int>(int(pick->Items.indexOf(t)), 0);
        value =
            pick->QelUseBoolean ? (n == 1 ? QStringLiteral("Y") : QStringLiteral("N")) : QString::number(n);
        // An unchanged choice is not sent again; without an element there is nothing to compare
        // with, so it is sent.
        return element.isEmptyOrNull() || value != textOf(element.call("getColumn", {key}));
    }
    if (auto *check = dynamic_cast<TQelInspectorTextCheckRow *>(row);
        check && check->Node() && check->Node()->HasChildren() && check->State() == cbsGrayed)
        return false; // a parent showing its children mixed has no value of its own to write
    if (auto *bit = dynamic_cast<TQelInspectorTextBitRow *>(row)) {
        // Changes only this row's flag in the stored number, leaving the others to their own rows.
        // An empty stored value starts from 0.
        qint64 current = 0;
        const QString stored = element.isEmptyOrNull() ? QString() : textOf(element.call("getColumn", {key}));
        if (!stored.isEmpty() && !readInteger(stored, current))
            return false; // a stored value that is no number is not overwritten
        const qint32 bits = t == bit->ValueChecked ? SetBits(qint32(current), bit->ClearanceID)
                                                   : ClearBits(qint32(current), bit->ClearanceID);
        value = QString::number(bits);
        return true;
    }
    if (auto *date = dynamic_cast<TQelInspectorTextDateRow *>(row)) {
        value = date->ServerText(t, storedValue(row, element, key), fs);
        return true;
    }
    if (auto *spin = dynamic_cast<TQelInspectorTextSpinRow *>(row)) {
        value = spin->ServerText(t, fs);
        return true;
    }
    if (auto *currency = dynamic_cast<TQelInspectorTextCurrencyRow *>(row)) {
        value = LocalNumberToServerText(t, fs); // ".5" as "0.5", as the other rows send it
        // Reverses the division in showValue: 12.5 is sent as "1250". The text has to be in server
        // form before DotTextToFloat reads it, and QString::number writes a dot whatever the
        // locale.
        if (currency->UsePercent)
            value = QString::number(DotTextToFloat(value, fs) * 100.0, 'g', 15);
        return true;
    }
    value = t;
    return true;
}

// Converts and writes the value, then raises the events. A read-only row, or one without the row
// interface, ends the call before either.
void TQelInspector::RowEdited(QObject *sender, TdxInspectorNode *node, TdxInspectorRow *row)
{
    if (!row || row->ReadOnly())
        return;
    IQelInspectorRow *intf = InspectorRowInterface(row);
    if (!intf)
        return;
    auto *bit = dynamic_cast<TQelInspectorTextBitRow *>(row);
    // A bit row that was not toggled stops here, so its events are not raised either.
    if (bit && !bit->Toggled())
        return;
    Variant broker = Broker;
    Variant element = Element;
    // Uses the pair that BindRow stored in the row; all other rows use the inspector's own.
    if (intf->GetQelBroker() != 0) {
        intf->GetBroker(broker);
        intf->GetElement(element);
    }
    QString key;
    intf->GetQelKey(key);
    QString value;
    // The element takes the new value only after writeValue succeeds, so a refused value is not
    // mistaken for the stored one. An exception from setColumn is swallowed because the broker has
    // already accepted the value.
    if (!key.isEmpty() && convertForWrite(row, element, key, value)) {
        if (row->IsCustom())
            WriteCustomFieldValue(row, key, value);
        else if (writeValue(broker, Uid, key, value) && !element.isEmptyOrNull())
            try {
                // The shown element follows what was written: the next bit or pick row compares with it.
                element.call("setColumn", {key, value});
            } catch (const Exception &) {
            }
    }
    // Both events are raised even if nothing was written or the submit failed, the row's own
    // first. Handlers must not take them as proof of a successful write.
    if (row->OnQelEdit)
        row->OnQelEdit(sender, node, row);
    if (OnEdited)
        OnEdited(sender, node, row);
}

bool TQelInspector::writeValue(const Variant &broker, const QString &uid, const QString &key,
                               const QString &value)
{
    // Hands the value to the broker and, with AutoSubmit, submits it at once. Without AutoSubmit a
    // true result means only that Update was called, and m_lastSubmitError keeps its earlier
    // value.
    broker.call("Update", {uid, key, value, broker.get("brokerType")});
    if (!AutoSubmit)
        return true;
    bool submitted = false;
    {
        // The inner block ends the busy cursor before an error message can appear.
        const TBusyCursorScope busy(TCursor(-11));
        // Submit takes its argument by reference, and the broker parameter is const, so a
        // modifiable copy is passed.
        Variant self = broker;
        submitted = broker.call("Submit", {ByRef(self)}).toBool();
    }
    // A submit that fails without raising: its server message, and the row keeps what was typed.
    const QString error = submitErrorOf(broker);
    // Success needs both a true result and an error text that is empty or "0". A true result with
    // "17" still fails with code 17, while a false result without a usable number is reported as
    // InternalException.
    m_lastSubmitError = submitted && (error.isEmpty() || error == u"0") ? 0 : StrToIntDef(error, 0);
    if (!submitted || m_lastSubmitError != 0) {
        if (m_lastSubmitError == 0)
            m_lastSubmitError = servercodes::InternalException;
        // A failed connection is shown to the user as a lost one; m_lastSubmitError keeps the
        // original code.
        ShowServerError(m_lastSubmitError == servercodes::ConnectionFailed ? servercodes::ConnectionLost
                                                                           : m_lastSubmitError,
                        ServerErrorDetail(broker));
        return false;
    }
    return true;
}

QString TQelInspector::GetCustomFieldValue(TdxInspectorRow *row)
{
    // Without an inspector, a result set or a record for the field, the row keeps the text it has.
    // A record whose value is null does give the empty text.
    if (!row->Inspector())
        return row->Text();
    if (CustomFieldValues.isEmptyOrNull())
        return row->Text();
    QString key;
    if (IQelInspectorRow *intf = InspectorRowInterface(row))
        intf->GetQelKey(key);
    const Variant found = CustomFieldValues.call("FindByColumnValue", {"FIELD_ID", key});
    if (found.isEmptyOrNull())
        return row->Text();
    return textOf(found.call("GetColumn", {"FIELD_VALUE"}));
}

void TQelInspector::WriteCustomFieldValue(TdxInspectorRow *row, const QString &key, const QString &value)
{
    // One more attempt to get the result set, so that an existing record is updated instead of a
    // second one inserted.
    if (CustomFieldValues.isEmptyOrNull())
        loadCustomFieldValues();
    const Variant values = CustomFieldValues;
    // The result set's own broker takes the value; without a result set, the custom-field broker of
    // the element's type.
    Variant broker = values.isEmptyOrNull() ? Variant::null() : values.call("getBroker");
    if (broker.isEmptyOrNull()) {
        const int type =
            Element.isEmptyOrNull()
                ? 0
                : StrToIntDef(textOf(Element.call("getColumn", {QString(columnnames::TypeId)})), 0);
        broker = CoQelBroker::Create();
        broker.put("brokerType", int(GetCustomFieldsBrokerType(quint16(type))));
    }
    // Set on either kind of broker, before the insert or update that follows.
    broker.put("tableType", int(TableType));
    const Variant found =
        values.isEmptyOrNull() ? Variant::null() : values.call("FindByColumnValue", {"FIELD_ID", key});
    QString id;
    // The record's ID comes from the result set, else from an insert made by an earlier edit, else
    // from a new insert. The second case is needed because the insert below is not entered in
    // CustomFieldValues here.
    if (!found.isEmptyOrNull()) {
        id = found.call("getUID").toString();
    } else if (row->Tag != 0) {
        id = QLatin1Char('%') + QString::number(row->Tag); // inserted by an earlier edit of this element
    } else {
        id = NextTemporaryUid();
        // Keeps the number behind the leading sign: "%17" gives 17, from which the next edit
        // builds "%17" again. BindRow resets it to 0, so a newly loaded element never writes to
        // the previous one's record.
        row->Tag = StrToIntDef(id.mid(1, 99), 0);
        broker.call("insertCustomFields", {id, Uid, key});
    }
    // The value goes to the custom-field record, so its ID is passed here instead of the element's
    // Uid.
    writeValue(broker, id, QStringLiteral("FIELD_VALUE"), value);
}

// ---------------------------------------------------------------- editing

bool TQelInspector::CanEditing()
{
    // Stops the editor from opening on a read-only row; in all other cases the base class decides.
    if (FocusedRow() && FocusedRow()->ReadOnly())
        return false;
    return TdxInspector::CanEditing();
}

bool TQelInspector::CommitInplaceEditor()
{
    // Both facts are read before the base class commits, while the editor still holds the
    // uncommitted text.
    const bool dateEditor = dynamic_cast<TdxQelInspectorDateEdit *>(InplaceEditor()) != nullptr;
    const bool changed = EditorTextChanged();
    if (!TdxInspector::CommitInplaceEditor())
        return false;
    // After a date editor's commit OnEdited is raised from here if the text had changed, while the
    // flag is cleared in either case. A commit refused by the base class reaches neither.
    if (dateEditor) {
        if (changed && OnEdited && FocusedNode())
            OnEdited(this, FocusedNode(), FocusedRow());
        BrokerFromControllerFlag = false;
    }
    return true;
}

// ---------------------------------------------------------------- check-in controller

bool TQelInspector::PrepareRowsForController()
{
    // Completes the rows and returns whether any of them is a custom one. Lists and limits already
    // set are kept, so a repeated call does not replace them.
    bool custom = false;
    for (int i = 0; i < TdxInspector::RowCount(); ++i) {
        TdxInspectorRow *row = Rows(i);
        custom = custom || row->IsCustom();
        if (auto *field = dynamic_cast<TQelInspectorDataFieldRow *>(row);
            field && field->QelDataFieldType != 0 && field->Items.isEmpty()) {
            if (const TQelDataFieldEntries *list =
                    GetDataFieldLookupList(QString::number(field->QelDataFieldType)))
                field->SetItems(FilterByClearance(*list, field->ClearanceID()));
        }
        // A MaxValue of 0 is taken as not set. The negative lower limit is added only for custom
        // rows, and only together with the upper one.
        if (auto *currency = dynamic_cast<TQelInspectorTextCurrencyRow *>(row);
            currency && currency->MaxValue == 0) {
            currency->MaxValue = 9999999999999.0;
            if (row->IsCustom() && currency->MinValue == 0)
                currency->MinValue = -9999999999999.0;
        }
    }
    return custom;
}

void TQelInspector::FocusFirstRow()
{
    if (Count() > 0)
        SetFocusedNode(Items(0));
}

// Brings back only rows marked as refused by the rights; a row hidden for another reason stays
// hidden. ReadOnly is not touched, so rows shown this way are not made editable.
void TQelInspector::ShowRowsHiddenBySecurity()
{
    const TInspectorUpdateLock update(*this);
    for (int i = 0; i < TdxInspector::RowCount(); ++i) {
        TdxInspectorRow *row = Rows(i);
        if (!row->AllowBySecurity()) {
            row->SetAllowBySecurity(true);
            row->SetVisible(true);
        }
    }
}

void TQelInspector::ApplyFirstLoadOptions()
{
    // Resets the options to the set the constructor uses; only ioStoreToIniFile survives if it was
    // on.
    TdxInspectorOptions options{ioAutoWidth, ioColumnSizing, ioEditing, ioTabThrough, ioTabs};
    if (Options().testFlag(ioStoreToIniFile))
        options |= ioStoreToIniFile;
    SetOptions(options);
}

void TQelInspector::SetInspectorEditable(bool editable)
{
    // Changes the one flag and keeps the other options. Read-only rows stay closed even when
    // editing is on, because CanEditing checks the focused row itself.
    TdxInspectorOptions options = Options();
    options.setFlag(ioEditing, editable);
    SetOptions(options);
    SetColor(editable ? GetFieldColor() : GetReadOnlyFieldColor());
}

// Clears the security mark along with the visibility, so ShowRowsHiddenBySecurity will later show
// all these rows, including any that were hidden before this call.
void TQelInspector::HideAllRows()
{
    const TInspectorUpdateLock update(*this);
    for (int i = 0; i < TdxInspector::RowCount(); ++i) {
        Rows(i)->SetVisible(false);
        Rows(i)->SetAllowBySecurity(false);
    }
}

// A null inspector is ignored, so callers need no check of their own; the layout function below
// does the same.
void SetInspectorEditable(TQelInspector *Inspector, bool Editable)
{
    if (Inspector)
        Inspector->SetInspectorEditable(Editable);
}

void LoadInspectorLayout(TQelInspector *Inspector, const QString &FileName, const QString &Section)
{
    if (Inspector)
        Inspector->LoadInspectorLayout(FileName, Section);
}
