/*
 * Hands each new URL label to the shared frame controller.
 */
#include "ui/controls/QelLinks.h"

TQelURLLabel::TQelURLLabel(QWidget *parent) : TRzURLLabel(parent)
{
    RegisterWithFrameController(this);
}
