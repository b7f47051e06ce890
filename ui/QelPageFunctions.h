// TdmPageFunctions: the data module with the two image lists of function glyphs, created once at
// start-up and owned by the application.
#pragma once

#include <QObject>
#include <QPointer>

class TImageList;

class TdmPageFunctions : public QObject
{
    Q_OBJECT
public:
    explicit TdmPageFunctions(QObject *owner);

    TImageList *FunctionGlyphs;
    TImageList *DisabledGlyphs;
};

extern QPointer<TdmPageFunctions> dmPageFunctions;
// Creates the module owned by the application; a second call keeps the first module.
void CreatePageFunctions();
