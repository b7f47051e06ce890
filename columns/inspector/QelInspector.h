// The broker-bound property inspector: shows one server element as rows keyed by column, hides or
// locks each row by the user's rights, fills it with the element's value converted for display and
// writes every edit back through the broker in the server's text form. The check-in controller
// drives it through IQelCheckInInspector.
#pragma once

#include "columns/inspector/QelInspectorRows.h"
#include "core/checkin/QelCheckInTargets.h"
#include "platform/base/FormatSettings.h"
#include "platform/base/Variant.h"
#include "platform/inspector/TdxInspector.h"

#include <QColor>
#include <functional>

class TSecurityObject;
class TPopupMenu;
class TIniFile;
class TQelCustomFieldData;

using TOnLoadInspector = std::function<void()>;
using TOverrideFind = std::function<void(Variant &child)>;

// What the inspector asks of the layout control it lies in (the portlet layout control implements
// it): its inspectors in order and its custom rows by name.
class IQelInspectorLayoutHost
{
public:
    virtual ~IQelInspectorLayoutHost() = default;
    virtual QList<TQelInspector *> LayoutInspectors() const = 0;
    virtual TdxInspectorRow *FindCustomInspRow(const QString &name) const = 0;
    virtual void AddCustomInspRow(const QString &name, TdxInspectorRow *row) = 0;
    virtual void QelCustomFieldAdded(TQelInspector *sender, TQelCustomFieldData *field) = 0;
    // The layout control is being customised: rows of its inspectors may be dragged.
    virtual bool InCustomizationMode() const = 0;
};

// The layout control around a widget; nullptr when there is none.
IQelInspectorLayoutHost *FindInspectorLayoutHost(QWidget *control);

// What the inspector asks of the layout control's customize dialog (the dialog implements it): the
// selected entry of its custom-field list, a definition or a hidden inspector row, and the removal of
// the entry once it was dropped.
class IQelLayoutCustomizeDialog
{
public:
    virtual ~IQelLayoutCustomizeDialog() = default;
    virtual bool HasSelectedCustomField() const = 0;
    virtual TQelCustomFieldData *SelectedCustomFieldData() const = 0;
    virtual TdxInspectorRow *SelectedCustomFieldRow() const = 0;
    virtual void RemoveDroppedCustomField(TQelInspector *inspector) = 0;
};

// The customize dialog that owns the control a drag started from; nullptr for any other drag.
IQelLayoutCustomizeDialog *CustomizeDialogOfDrag(TDragObject *source);

class TQelInspector : public TdxInspector, public IQelCheckInInspector
{
    Q_OBJECT
public:
    explicit TQelInspector(QWidget *parent = nullptr);
    ~TQelInspector() override;

    // Published settings.
    quint16 QelBroker = 0;
    bool AutoSubmit = false;
    bool UseSecurity = true;
    bool OverrideSecurity = true;
    bool ShowContent() const { return true; }
    void SetShowContent(bool) {} // stores nothing
    std::function<void(QObject *Sender, TdxInspectorNode *Node, TdxInspectorRow *Row)> OnEdited;
    TOnLoadInspector OnLoadInspector;
    TOverrideFind OverrideFind;

    // Not published.
    QString Uid;
    Variant Broker = Variant::null();
    Variant Element = Variant::null();
    const TSecurityObject *Security = nullptr;
    // The result set custom-field rows look their values up in. A caller may give one; otherwise a
    // load fills it from the custom-field broker of the element's type when the inspector holds
    // custom rows.
    Variant CustomFieldValues = Variant::null();
    void SetCustomFieldValues(const Variant &values);
    quint8 TableType = 0;
    bool BrokerFromControllerFlag = false;
    // The number and date format of every conversion.
    TFormatSettings FormatSettings = SystemFormatSettings();

    void LoadElement(const TSecurityObject *Security, bool Load, const Variant &ABroker) override;
    void BindRow(TdxInspectorRow *Row);
    void RowEdited(QObject *Sender, TdxInspectorNode *Node, TdxInspectorRow *Row);
    int GetRowCount() const { return TdxInspector::RowCount(); }
    // Recomputes the states of the check rows that have child rows.
    void UpdateCheckParents();
    // True while a visible mandatory row is empty: a dialog keeps its OK button off then.
    bool MandatoryRowsEmpty() const;
    // The server message of the last write that failed without raising; 0 after a good one.
    qint32 LastSubmitError() const { return m_lastSubmitError; }

    // Custom-field values.
    QString GetCustomFieldValue(TdxInspectorRow *row);
    void WriteCustomFieldValue(TdxInspectorRow *row, const QString &key, const QString &value);

    // Layout storage (per-user INI file), customisation and the right-button menu.
    void SortRowsByPosition();
    void RecordRowPositions();
    bool RowPositionsRecorded() const { return m_positionsRecorded; }
    void LoadFromIni(TIniFile &ini, const QString &section) override;
    // Gives the inspector "insp_" and its parent's name as section when it has none.
    QString SectionName();
    void SetGroupExpanded(bool Show);
    bool CanCustomizeRows() const;
    bool CanDragRows() const;
    bool TakeRowFromInspector(const QString &name, const QString &home);
    bool TakeBackOwnRow(const QString &name);
    // The right-button menu "InspConMenu"; only with the design-information switch. Its items export
    // the design information of every row or of the visible rows, and the rights of the bit rows.
    void ShowInspectorMenu(const QPoint &pos);
    TPopupMenu *InspectorMenu() const { return m_menu; }
    // Why the last layout load changed nothing (a damaged or unreadable file); empty after a good one.
    QString LastLayoutError() const { return m_layoutError; }
    void DragOver(TDragObject *source, int x, int y, TDragState state, bool &accept) override;
    void DragDrop(TDragObject *source, int x, int y) override;

    // IQelCheckInInspector
    bool PrepareRowsForController() override;
    int RowCount() const override { return TdxInspector::RowCount(); }
    void FocusFirstRow() override;
    int InspectorBrokerKind() const override { return QelBroker; }
    void SetInspectorBrokerKind(int kind) override { QelBroker = quint16(kind); }
    bool BrokerFromController() const override { return BrokerFromControllerFlag; }
    void SetBrokerFromController(bool value) override { BrokerFromControllerFlag = value; }
    void SetElementUid(const QString &uid) override { Uid = uid; }
    void SetSecurityObject(const TSecurityObject *rights) override { Security = rights; }
    void ShowRowsHiddenBySecurity() override;
    void ApplyFirstLoadOptions() override;
    QString LayoutFileName() const override { return IniFileName; }
    QString IniSectionName() const override { return TCustomdxInspector::IniSectionName; }
    void LoadInspectorLayout(const QString &fileName, const QString &section) override;
    void ApplyRowSecurity() override { TCustomdxInspector::ApplyRowSecurity(); }
    void SetInspectorEditable(bool editable) override;
    void HideAllRows() override;
    void SetControllerColor(const QColor &color) override { SetColor(color); }

protected:
    bool CanEditing() override;
    bool CommitInplaceEditor() override;
    void WriteRowLayout(TIniFile &ini, const QString &rowSection, TdxInspectorRow *row) override;
    void Loaded() override;
    void mousePressEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool writeValue(const Variant &broker, const QString &uid, const QString &key, const QString &value);
    void loadCustomFieldValues();
    void showValue(TdxInspectorRow *row, const QString &value);
    // The value the element (or for a custom row its custom-field record) holds for a key.
    QString storedValue(TdxInspectorRow *row, const Variant &element, const QString &key);
    bool convertForWrite(TdxInspectorRow *row, const Variant &element, const QString &key, QString &value);
    bool m_positionsRecorded = false;
    bool m_customValuesGiven = false;
    qint32 m_lastSubmitError = 0;
    TPopupMenu *m_menu = nullptr;
    QString m_layoutError;
};

// SetInspectorEditable and LoadInspectorLayout as free functions over an inspector.
void SetInspectorEditable(TQelInspector *Inspector, bool Editable);
void LoadInspectorLayout(TQelInspector *Inspector, const QString &FileName, const QString &Section);
