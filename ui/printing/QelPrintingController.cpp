/*
 * Holds the titled controls a report link is to print and passes the link's start event on to a
 * handler. The list object is created with the controller and kept for its whole life; setting it
 * only changes its items. Items hold their control through a guarded pointer, which turns null
 * when the widget is destroyed.
 */
#include "ui/printing/QelPrintingController.h"

TControlToPrint::TControlToPrint(TCollection *collection) : TCollectionItem(collection) {}

TControlToPrint::~TControlToPrint() = default;

void TControlToPrint::Assign(const TPersistent *source)
{
    const auto *item = qobject_cast<const TControlToPrint *>(source);
    // AssignError raises, so the copying below runs only with a matching item.
    if (!item)
        AssignError(source);
    m_control = item->m_control;
    m_title = item->m_title;
}

QString TControlToPrint::GetDisplayName() const
{
    // A control named grid of class QTableView reads "grid (QTableView)".
    if (m_control && !m_control->objectName().isEmpty())
        return m_control->objectName() + QStringLiteral(" (") +
               QString::fromLatin1(m_control->metaObject()->className()) + QLatin1Char(')');
    return TCollectionItem::GetDisplayName();
}

TControlsToPrint::TControlsToPrint(TQelPrintingController *owner)
    : TCollectionOf<TControlToPrint>(owner,
                                     [](TCollection *c) { return std::make_unique<TControlToPrint>(c); })
{
}

TControlsToPrint::~TControlsToPrint() = default;

TQelPrintingController::TQelPrintingController(QObject *owner)
    : TComponent(owner), m_controlsToPrint(std::make_unique<TControlsToPrint>(this))
{
}

TQelPrintingController::~TQelPrintingController() = default;

void TQelPrintingController::SetControlsToPrint(TControlsToPrint *value)
{
    // Null empties the list instead of removing it.
    if (value)
        m_controlsToPrint->Assign(value);
    else
        m_controlsToPrint->Clear();
}

void TQelPrintingController::DoCreateReport(TBasedxReportLink *AReportLink)
{
    if (OnCreateReport)
        OnCreateReport(this, AReportLink);
}
