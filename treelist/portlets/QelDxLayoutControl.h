// The layout control as a page of portlets: each item holds a captioned frame that is minimised,
// normal or full screen. It binds the portlets to one check-in controller, keeps their heights and
// states in its layout file, keeps the layouts of the tree lists inside them in content files named
// after the portlet, and lists the portlets' main inspectors for printing and customising.
#pragma once

#include "columns/inspector/QelInspector.h"
#include "platform/layout/TdxLayoutControl.h"
#include "ui/controls/QelCheckinLink.h"
#include "ui/controls/QelControlsUnit.h"

#include <QList>
#include <QMap>
#include <QPair>
#include <QPointer>

class TQelCaptionedFrame;
class TQelLayoutCustomizeForm;
class TQelTreeList;

using TOnQelSetControlVisibility =
    std::function<void(QObject *Sender, TdxLayoutItem *LayoutItem, bool AVisible)>;
using TOnSetQelCheckinController =
    std::function<void(QObject *Sender, IQelCheckinController *&AQelCheckinController)>;
using TOnQelCanAddCustomField = std::function<void(QObject *Sender, int ASecurityId, bool &ACanAdd)>;
using TOnQelCustomFieldAdded = std::function<void(QObject *Sender, TQelCustomFieldData *AFieldData)>;

class TQelDxLayoutControl : public TdxLayoutControl,
                            public IQelCheckinControllerHolder,
                            public IQelLayoutControl,
                            public IQelInspectorLayoutHost
{
    Q_OBJECT
public:
    explicit TQelDxLayoutControl(QWidget *parent = nullptr);
    ~TQelDxLayoutControl() override;

    // Published.
    IQelCheckinController *QelCheckinController() const { return m_controller; }
    void SetQelCheckinController(IQelCheckinController *controller) override;
    IQelCheckinController *GetQelCheckinController() const override { return m_controller; }
    bool QelAllowHideVScrollBar() const { return m_allowHideVScrollBar; }
    void SetQelAllowHideVScrollBar(bool value);
    TOnQelSetControlVisibility OnQelSetControlVisibility;
    TNotifyEvent OnExit;
    QString LoadedRTFType;
    TNotifyEvent OnSetNeedSaveLayout;
    TOnSetQelCheckinController OnSetQelCheckinController;
    TOnQelCanAddCustomField OnQelCanAddCustomField;
    TOnQelCustomFieldAdded OnQelCustomFieldAdded;

    // One line per portlet with a main inspector: the item caption and the inspector.
    const QList<QPair<QString, QPointer<TQelInspector>>> &Inspectors() const { return m_inspectors; }
    // The rows made for custom fields, by row name.
    const QMap<QString, QPointer<TdxInspectorRow>> &CustomInpsRows() const { return m_customRows; }
    bool NeedSaveLayout() const { return m_needSaveLayout; }
    // The customise form while customisation is on.
    TQelLayoutCustomizeForm *PortletCustomizeForm() const;

    // Slots.
    void ControlVisibilityChanged(TdxLayoutItem *item, bool visible) override;
    std::unique_ptr<QWidget> CreateCustomizeForm() override;
    int GetItemControlHeight(TdxLayoutItem *item) override;
    int GetItemControlState(TdxLayoutItem *item) override;
    void ApplyItemControlState(TdxLayoutItem *item, int height, int state) override;
    void SaveItemContent(TdxLayoutItem *item, const QString &prefix) override;
    void LoadItemContent(TdxLayoutItem *item, const QString &prefix) override;
    void RefreshItemControl() override;
    void ItemControlAssigned(TdxLayoutItem *item, QWidget *control) override;
    // The control's own exit handling: asks the customise form to close, then raises OnExit.
    void LayoutExit(QObject *sender);

    void SaveTreeListLayouts(QWidget *container, const QString &prefix);
    void LoadTreeListLayouts(QWidget *container, const QString &prefix);
    void TreeLayoutModified(QObject *treeList, bool modified);
    // The content file of a tree list directly inside a container.
    static QString ContentFileName(const QString &prefix, const QWidget *container, const QWidget *treeList);
    // A tree list that keeps a content file.
    static bool TakesPart(const TQelTreeList *treeList);

    // Keyboard scrolling.
    int VertScrollPos() const override;
    void SetVertScrollPos(int pos) override;

    // The inspector's side.
    QList<TQelInspector *> LayoutInspectors() const override;
    TdxInspectorRow *FindCustomInspRow(const QString &name) const override;
    void AddCustomInspRow(const QString &name, TdxInspectorRow *row) override;
    void QelCustomFieldAdded(TQelInspector *sender, TQelCustomFieldData *field) override;
    bool InCustomizationMode() const override { return IsCustomizing(); }

private:
    QMetaObject::Connection m_focusWatch;
    void walkTreeLists(QWidget *container, const QString &prefix, bool save);
    void updateVScrollBar();

    IQelCheckinController *m_controller = nullptr;
    bool m_allowHideVScrollBar = true;
    bool m_needSaveLayout = false;
    QList<QPair<QString, QPointer<TQelInspector>>> m_inspectors;
    QMap<QString, QPointer<TdxInspectorRow>> m_customRows;
};
