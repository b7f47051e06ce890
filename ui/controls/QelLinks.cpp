#include "QelLinks.h"

TQelURLLabel::TQelURLLabel(QWidget *parent) : TRzURLLabel(parent)
{
    RegisterWithFrameController(this);
}
