// The list of controls a page prints, each with a title, in print order, and the event through
// which the page's report link lets a handler fill the list when it starts building.
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

#include "platform/controls/Component.h"
#include "platform/controls/Persistent.h"

// The report link that builds the printed page from the list.
class TBasedxReportLink;
using TdxReportLinkNotifyEvent = std::function<void(QObject *Sender, TBasedxReportLink *AReportLink)>;

class TQelPrintingController;

class TControlToPrint : public TCollectionItem
{
    Q_OBJECT
    Q_PROPERTY(QWidget *Control READ Control WRITE SetControl)
    Q_PROPERTY(QString Title READ Title WRITE SetTitle)
public:
    explicit TControlToPrint(TCollection *collection = nullptr);
    ~TControlToPrint() override;

    QWidget *Control() const { return m_control; }
    void SetControl(QWidget *control) { m_control = control; }
    QString Title() const { return m_title; }
    void SetTitle(const QString &title) { m_title = title; }

    // Copies the control and the title of another item; any other source raises EConvertError.
    void Assign(const TPersistent *source) override;
    // The control's name, a blank and its class name in parentheses; the item's class name when
    // the control has no name (or there is no control).
    QString GetDisplayName() const override;

private:
    QPointer<QWidget> m_control;
    QString m_title;
};

class TControlsToPrint : public TCollectionOf<TControlToPrint>
{
    Q_OBJECT
public:
    explicit TControlsToPrint(TQelPrintingController *owner);
    ~TControlsToPrint() override;

    // Appends a new item and returns it.
    TControlToPrint *Add() { return TCollectionOf<TControlToPrint>::Add(); }
    // The item at index; an index outside the list raises EListError.
    TControlToPrint *GetItem(int index) const { return TCollectionOf<TControlToPrint>::GetItem(index); }
};

class TQelPrintingController : public TComponent
{
    Q_OBJECT
    Q_PROPERTY(TControlsToPrint *ControlsToPrint READ ControlsToPrint WRITE SetControlsToPrint)
public:
    explicit TQelPrintingController(QObject *owner = nullptr);
    ~TQelPrintingController() override;

    TControlsToPrint *ControlsToPrint() const { return m_controlsToPrint.get(); }
    // Copies the items of another list.
    void SetControlsToPrint(TControlsToPrint *value);

    // Raised by the report link when it starts building, before it reads the list.
    TdxReportLinkNotifyEvent OnCreateReport;
    // Called by the report link: raises OnCreateReport with this controller and the link.
    void DoCreateReport(TBasedxReportLink *AReportLink);

private:
    std::unique_ptr<TControlsToPrint> m_controlsToPrint;
};
