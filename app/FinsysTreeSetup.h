// Setup shared by the finance-system trees (complex WBS, shared accounts): their read-only columns,
// their name and details bands and their node select through the broker.
#pragma once

#include <QString>

#include "platform/base/Variant.h"
#include "platform/window/Translation.h"

class TQelTreeList;

// A read-only column of tree on band, named name, with the translated caption, bound to key.
template <class T>
T *AddFinsysColumn(TQelTreeList *tree, const char *name, const char *caption, const char *key, int band)
{
    auto *column = new T(tree);
    column->SetName(QString::fromLatin1(name));
    column->Caption = TranslateText(QString::fromLatin1(caption));
    column->QelKey = QString::fromLatin1(key);
    column->SetBandIndex(band);
    column->ReadOnly = true;
    return column;
}

// The fixed "Name" band (0) and the "Details" band (1) after it.
void AddFinsysBands(TQelTreeList *tree);

// The nodes under uid (all roots when empty) from the inner broker, found by search when search is
// not empty; search is used once and cleared.
Variant SelectFinsysNodes(Variant inner, const Variant &uid, QString &search);
