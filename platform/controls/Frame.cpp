/*
 * Delays creating the native window until the first show, so that an overridden CreateParams can
 * choose the owner.
 */
#include "platform/controls/Frame.h"

#include <QWindow>

TFrame::TFrame(QWidget *parent) : QWidget(parent)
{
    setGeometry(0, 0, 320, 240);
}

void TFrame::CreateParams(TCreateParams &Params)
{
    Params.WndParent = parentWidget();
}

void TFrame::HandleNeeded()
{
    if (m_handleAllocated)
        return;
    TCreateParams params;
    CreateParams(params);
    // winId() below forces Qt to create the native window.
    m_handleAllocated = true;
    winId();
    if (isWindow() && params.WndParent) {
        m_owner = params.WndParent->window();
        // The owner may not have a native window yet; then only m_owner is recorded.
        if (QWindow *own = m_owner->windowHandle(); own && windowHandle())
            windowHandle()->setTransientParent(own);
    }
}

void TFrame::setVisible(bool visible)
{
    if (visible)
        HandleNeeded();
    QWidget::setVisible(visible);
}
