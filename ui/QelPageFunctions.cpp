/*
 * Builds the glyph module and publishes it through a guarded pointer, which turns null when the
 * module is destroyed.
 */
#include "ui/QelPageFunctions.h"

#include <QCoreApplication>

#include "platform/controls/ImageList.h"

QPointer<TdmPageFunctions> dmPageFunctions;

TdmPageFunctions::TdmPageFunctions(QObject *owner) : QObject(owner)
{
    setObjectName(QStringLiteral("dmPageFunctions"));
    FunctionGlyphs = new TImageList(this);
    FunctionGlyphs->setObjectName(QStringLiteral("FunctionGlyphs"));
    DisabledGlyphs = new TImageList(this);
    DisabledGlyphs->setObjectName(QStringLiteral("DisabledGlyphs"));
}

// The application object must exist by now, or the module would have no owner to delete it.
void CreatePageFunctions()
{
    if (!dmPageFunctions)
        dmPageFunctions = new TdmPageFunctions(QCoreApplication::instance());
}
