/*
 * Gives a finance-system tree its two bands and passes its node requests to the inner broker.
 */
#include "app/FinsysTreeSetup.h"
#include "treelist/QelTreeList.h"

void AddFinsysBands(TQelTreeList *tree)
{
    TdxTreeListBand *name = tree->AddBand();
    name->Caption = TranslateText(QStringLiteral("Name"));
    name->SetWidth(205);
    name->SetFixed(bfLeft);
    name->OnlyOwnColumns = true;
    TdxTreeListBand *details = tree->AddBand();
    details->Caption = TranslateText(QStringLiteral("Details"));
    details->SetWidth(801);
}

Variant SelectFinsysNodes(Variant inner, const Variant &uid, QString &search)
{
    const QString uidText = uid.isEmptyOrNull() ? QString() : uid.toString();
    // The search text is copied here, before the caller's string is cleared. The flags say which
    // values are filled: "abc" without a uid sends 1, "", "abc", 0.
    Variant searchFlag(search.isEmpty() ? 0 : 1), id(uidText), text(search),
        uidFlag(uidText.isEmpty() ? 0 : 1);
    // Only the load that a search started uses its text.
    search.clear();
    return inner.call(QStringLiteral("select"),
                      {ByRef(searchFlag), ByRef(id), ByRef(text), ByRef(uidFlag), Variant(false)});
}
