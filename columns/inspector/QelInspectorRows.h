// The rows of the broker-bound inspector: one class per platform row kind, each with a column key,
// a broker kind, rights bytes and the row interface through which the inspector binds them; the
// date editor with its validation, and the cascades of check and bit rows.
#pragma once

#include "platform/base/FormatSettings.h"
#include "platform/base/Variant.h"
#include "platform/inspector/TdxInspectorRows.h"
#include "platform/treelistcolumns/TdxTreeListSpinColumn.h"
#include "ui/controls/QelDataFieldLists.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class TQelInspector;

// The interface the inspector binds a row through, whatever its class.
class IQelInspectorRow
{
public:
    virtual ~IQelInspectorRow() = default;
    virtual quint8 GetSecureReadByte1() const = 0;
    virtual quint8 GetSecureReadByte2() const = 0;
    virtual quint8 GetSecureWriteByte3() const = 0;
    virtual quint8 GetSecureWriteByte4() const = 0;
    virtual quint8 GetSecureReadByte5() const = 0;
    virtual quint8 GetSecureWriteByte6() const = 0;
    virtual quint8 GetSecureWriteByte7() const = 0;
    virtual quint8 GetSecureWriteByte8() const = 0;
    virtual quint8 GetSecureWriteByte19() const = 0;
    virtual quint8 GetCustomReadBit() const = 0;
    virtual quint8 GetCustomWriteBit() const = 0;
    virtual void GetQelKey(QString &key) const = 0;
    virtual void GetBroker(Variant &broker) const = 0;
    virtual void GetElement(Variant &element) const = 0;
    virtual quint16 GetQelBroker() const = 0;
    virtual void SetBroker(const Variant &broker) = 0;
    virtual void SetElement(const Variant &element) = 0;
    virtual void SetQelBroker(quint16 kind) = 0;
    virtual void SetQelKey(const QString &key) = 0;
    virtual void SetSecureReadByte2(quint8 value) = 0;
    virtual void SetSecureWriteByte4(quint8 value) = 0;
    virtual void SetCustomReadBit(quint8 value) = 0;
    virtual void SetCustomWriteBit(quint8 value) = 0;
};

// The row interface of a row; nullptr for a row of another family.
IQelInspectorRow *InspectorRowInterface(TdxInspectorRow *row);

// The server bindings every row class adds to its platform row.
template <class Base> class TQelInspectorRowOf : public Base, public IQelInspectorRow
{
public:
    QString QelKey;
    quint16 QelBroker = 0;
    quint8 SecureReadByte1 = 31;
    quint8 SecureReadByte2 = 7; // soB2_NonSecureData
    quint8 SecureWriteByte3 = 31;
    quint8 SecureWriteByte4 = 0; // soB4_NonSecureData
    quint8 SecureReadByte5 = 31;
    quint8 SecureWriteByte6 = 31;
    quint8 SecureWriteByte7 = 31;
    quint8 SecureWriteByte8 = 31;
    quint8 SecureWriteByte19 = 31;
    quint8 CustomReadBit = 20;
    quint8 CustomWriteBit = 20;
    // Filled by the inspector at every bind.
    Variant Broker = Variant::null();
    Variant Element = Variant::null();

    quint8 GetSecureReadByte1() const override { return SecureReadByte1; }
    quint8 GetSecureReadByte2() const override { return SecureReadByte2; }
    quint8 GetSecureWriteByte3() const override { return SecureWriteByte3; }
    quint8 GetSecureWriteByte4() const override { return SecureWriteByte4; }
    quint8 GetSecureReadByte5() const override { return SecureReadByte5; }
    quint8 GetSecureWriteByte6() const override { return SecureWriteByte6; }
    quint8 GetSecureWriteByte7() const override { return SecureWriteByte7; }
    quint8 GetSecureWriteByte8() const override { return SecureWriteByte8; }
    quint8 GetSecureWriteByte19() const override { return SecureWriteByte19; }
    quint8 GetCustomReadBit() const override { return CustomReadBit; }
    quint8 GetCustomWriteBit() const override { return CustomWriteBit; }
    void GetQelKey(QString &key) const override { key = QelKey; }
    void GetBroker(Variant &broker) const override { broker = Broker; }
    void GetElement(Variant &element) const override { element = Element; }
    quint16 GetQelBroker() const override { return QelBroker; }
    void SetBroker(const Variant &broker) override { Broker = broker; }
    void SetElement(const Variant &element) override { Element = element; }
    void SetQelBroker(quint16 kind) override { QelBroker = kind; }
    void SetQelKey(const QString &key) override { QelKey = key; }
    void SetSecureReadByte2(quint8 value) override { SecureReadByte2 = value; }
    void SetSecureWriteByte4(quint8 value) override { SecureWriteByte4 = value; }
    void SetCustomReadBit(quint8 value) override { CustomReadBit = value; }
    void SetCustomWriteBit(quint8 value) override { CustomWriteBit = value; }

    // A read-only value is painted in grey on the read-only field colour.
    void BeforePaintValue(QColor &font, QColor &background) const override;
};

// The paint colours of a value: grey text on the read-only field colour for a read-only row.
void PaintReadOnlyValue(bool readOnly, QColor &font, QColor &background);

template <class Base> void TQelInspectorRowOf<Base>::BeforePaintValue(QColor &font, QColor &background) const
{
    PaintReadOnlyValue(this->ReadOnly(), font, background);
}

class TQelInspectorTextRow : public TQelInspectorRowOf<TdxInspectorTextRow>
{
    Q_OBJECT
public:
    // An "ELEMENT_NAME" row keeps its text when given one that is blank after trimming.
    void SetText(const QString &text) override;
};

class TQelInspectorTextMaskRow : public TQelInspectorRowOf<TdxInspectorTextMaskRow>
{
    Q_OBJECT
};

using TOnQVNDateValidate = std::function<void(QObject *Sender, bool &Accept)>;

// The in-place date editor: a text that reads as a date (or date and time), checked before the
// inspector takes it.
class TdxQelInspectorDateEdit : public TdxInplaceEdit
{
public:
    TdxQelInspectorDateEdit(QWidget *parent, const TFormatSettings &fs);
    ~TdxQelInspectorDateEdit() override;
    QWidget *Widget() override;
    QString Text() const override;
    void SetText(const QString &text) override;
    void SetMaxLength(int) override {}
    void SelectAll() override;
    bool IsDateEditor() const override { return true; }
    // An invalid text keeps the editor open with its text selected. A refusal the key that ends the
    // edit has just shown is not shown again.
    bool ValidateEdit() override;

    bool AllowType = true;
    bool AllowBlank = true;
    bool EditDateTime = false;
    TOnQVNDateValidate OnQVNDateValidate;
    // Reads the text; with ShowMessages a text that does not read shows "%s is not a valid date."
    // and a refused blank "Blank dates are not allowed.".
    bool ValidateDate(bool ShowMessages);

    // Opens the calendar under the editor; the open calendar popup, or null.
    void DropDown();
    class TdxDateCalendarPopup *Popup() const;

private:
    class Filter;
    class Window;
    std::unique_ptr<Window> m_edit;
    std::unique_ptr<Filter> m_filter;
    TFormatSettings m_fs;
    bool m_refusalShown = false; // a key refused the text with its message; the next post is silent
    bool m_refusing = false;     // a check that shows its messages runs; a check inside it refuses silently
};

class TQelInspectorTextDateRow : public TQelInspectorRowOf<TdxInspectorTextDateRow>
{
    Q_OBJECT
public:
    bool EditDateTime = false;
    bool AllowType = true;
    TOnQVNDateValidate OnQVNDateValidate;
    // The server value as the row shows it: empty for no date (or the zero date of 1899), with
    // AllowType and EditDateTime the short date and the long time without its zone, otherwise the
    // short date. A server text that does not read shows empty.
    QString ShownText(const QString &serverText, const TFormatSettings &fs) const;
    // The row text as the server keeps it: empty for a blank text; a text of at most ten characters
    // is a date that keeps the time of the stored value (17:00:00 when nothing readable is stored);
    // a longer one is a date and time of its own. Raises EConvertError for a text that does not read.
    QString ServerText(const QString &text, const QString &stored, const TFormatSettings &fs) const;
    // The locale's long time form without its time-zone field.
    static QString TimeFormatWithoutZone(const TFormatSettings &fs);
    // The row text as a date in the locale's form; 0 for a blank text or one that does not read.
    TDateTime GetDate(const TFormatSettings &fs = SystemFormatSettings()) const;
    // As date and time with EditDateTime, else as date; 0 when empty.
    TDateTime GetDateTimeValue(const TFormatSettings &fs = SystemFormatSettings()) const;
    std::unique_ptr<TdxInplaceEdit> CreateInplaceEdit(QWidget *parent) override;
};

class TQelInspectorTextCheckRow : public TQelInspectorRowOf<TdxInspectorTextCheckRow>
{
    Q_OBJECT
public:
    TQelInspectorTextCheckRow();
    QString CustomKey;
    // Sets the state on this row and every check and bit row below it.
    void CascadeCheckState(TdxCheckBoxState state);

protected:
    void Changed() override;
};

class TQelInspectorTextCalcRow : public TQelInspectorRowOf<TdxInspectorTextCalcRow>
{
    Q_OBJECT
};

class TQelInspectorTextButtonRow : public TQelInspectorRowOf<TdxInspectorTextButtonRow>
{
    Q_OBJECT
public:
    bool NeedTranslate = false;
    // A text over MaxLength UTF-8 bytes shows server message 100011 and is not taken.
    void SetText(const QString &text) override;
};

// The editor of the spin and currency rows: only characters of a number are typed; leaving it, a
// text left as loaded or emptied stays so, a number is brought within the row's bounds (when they
// differ) and any other text (pasted) is refused with a beep while the editor stays open.
class TQelInspectorNumberEdit : public TdxInplaceTreeListSpinEdit
{
public:
    TQelInspectorNumberEdit(QWidget *parent, const TFormatSettings &fs, double minValue, double maxValue);
    void EditValueLoaded() override { m_loadedText = EditText(); }
    bool ValidateEdit() override;

private:
    QString m_loadedText;
};

class TQelInspectorTextSpinRow : public TQelInspectorRowOf<TdxInspectorTextSpinRow>
{
    Q_OBJECT
public:
    std::unique_ptr<TdxInplaceEdit> CreateInplaceEdit(QWidget *parent) override;
    bool ShowHours = false;
    bool UseAsHourRow = false;
    // Hours of a minutes text in the local form with at most two decimals (90 shows 1.5), so that
    // the text reads back to the same minutes; "0" for blank or "0", empty for a text that is no
    // whole number.
    static QString MinutesToHoursText(const QString &minutes, const TFormatSettings &fs);
    // Whole minutes of an hours text in the local form (1.5 gives 90); the empty text stays empty.
    // Raises EConvertError for a text that is no number.
    static QString HoursTextToMinutes(const QString &hours, const TFormatSettings &fs);
    // The server value as the row shows it, and the row text as the server keeps it: hours of the
    // stored minutes for an hour row, otherwise a number in the local form and back in the server's
    // "." form (any other text as it is).
    QString ShownText(const QString &serverText, const TFormatSettings &fs) const;
    QString ServerText(const QString &text, const TFormatSettings &fs) const;
};

class TQelInspectorTextPickRow : public TQelInspectorRowOf<TdxInspectorTextPickRow>
{
    Q_OBJECT
public:
    TQelInspectorTextPickRow();
    bool QelUseBoolean = false;
    QStringList BackupList() const { return m_backup; }
    void SetBackupList(const QStringList &list) { m_backup = list; }
    // After the drop-down closed: the items come back from BackupList when it has any.
    virtual void CloseUp();

protected:
    QStringList m_backup;
};

class TQelInspectorTextImageRow : public TQelInspectorRowOf<TdxInspectorTextImageRow>
{
    Q_OBJECT
};

class TQelInspectorTextTimeRow : public TQelInspectorRowOf<TdxInspectorTextTimeRow>
{
    Q_OBJECT
};

class TQelInspectorTextCurrencyRow : public TQelInspectorRowOf<TdxInspectorTextCurrencyRow>
{
    Q_OBJECT
public:
    std::unique_ptr<TdxInplaceEdit> CreateInplaceEdit(QWidget *parent) override;
    bool UsePercent = false;
};

class TQelInspectorTextHyperLinkRow : public TQelInspectorRowOf<TdxInspectorTextHyperLinkRow>
{
    Q_OBJECT
};

// A pick row over a data-field lookup list: the items are the entries' captions, the objects the
// cache's entries (not owned).
class TQelInspectorDataFieldRow : public TQelInspectorTextPickRow
{
    Q_OBJECT
public:
    int QelDataFieldType = 0;
    int ClearanceID() const { return m_clearance; }
    // A changed value empties the items so that they are filled anew.
    void SetClearanceID(int value);
    TQelDataFieldEntries ItemObjects;
    // Texts and objects together.
    void SetItems(const TQelDataFieldEntries &entries);
    void ClearItems();

private:
    int m_clearance = 0;
};

class TQelInspectorStateFieldRow : public TQelInspectorDataFieldRow
{
    Q_OBJECT
public:
    std::function<void(QObject *Sender)> OnEditButtonClick;
    // Removes the states the current one may not move to, then the platform's button handling.
    void EditButtonClick();
    // At close-up the full list comes back.
    void CloseUp() override;

private:
    TQelDataFieldEntries m_backupObjects;
};

class TQelInspectorTextBitRow;

// The rows a bit row checks (view rows) or unchecks (edit rows) with itself.
class TQelInspectorTextBitRowsItem
{
public:
    QPointer<TQelInspectorTextBitRow> Row;
    QString DisplayName() const;
};

class TQelInspectorTextBitRows
{
public:
    explicit TQelInspectorTextBitRows(TQelInspectorTextBitRow *owner) : m_owner(owner) {}
    TQelInspectorTextBitRowsItem &Add(TQelInspectorTextBitRow *row = nullptr);
    int Count() const { return int(m_items.size()); }
    TQelInspectorTextBitRowsItem &Items(int index) { return *m_items[size_t(index)]; }
    TQelInspectorTextBitRow *Owner() const { return m_owner; }

private:
    TQelInspectorTextBitRow *m_owner;
    std::vector<std::unique_ptr<TQelInspectorTextBitRowsItem>> m_items;
};

class TQelInspectorTextBitRow : public TQelInspectorRowOf<TdxInspectorTextCheckRow>
{
    Q_OBJECT
public:
    TQelInspectorTextBitRow();
    int ClearanceID = 0;
    TQelInspectorTextBitRows ViewRows{this};
    TQelInspectorTextBitRows EditRows{this};
    bool Toggled() const { return m_toggled; }
    std::function<void(QObject *Sender, const QString &Text, TdxCheckBoxState State)> OnToggleClick;
    // The user toggled the row: its text becomes Text and the inspector writes it.
    void ToggleClick(QObject *Sender, const QString &Text, TdxCheckBoxState State);

protected:
    void Changed() override;

private:
    bool m_toggled = false;
};

class TQelInspectorTextPopupRow : public TQelInspectorRowOf<TdxInspectorTextPopupRow>
{
    Q_OBJECT
public:
    int PopupAlignment = 0;
    QString PopupText;
    // The value text reads as empty and is not set.
    QString Text() const override { return QString(); }
    void SetText(const QString &) override {}
};

class TQelInspectorTextMemoRow : public TQelInspectorRowOf<TdxInspectorTextMemoRow>
{
    Q_OBJECT
};

class TQelInspectorRiskPopupRow : public TQelInspectorTextPopupRow
{
    Q_OBJECT
public:
    QString Text() const override { return PopupText; }
    void SetText(const QString &text) override { PopupText = text; }
};

// Registers the eighteen classes with the row-class registry, in their order; once.
void RegisterInspectorRowClasses();
