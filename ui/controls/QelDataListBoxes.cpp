/*
 * Gives a list box its own collection of keyed items, made by TQelDataObjects, and copies items in
 * from outside instead of sharing them.
 */
#include "ui/controls/QelDataListBoxes.h"

TQelDataObject::TQelDataObject(TCollection *collection) : TCollectionItem(collection) {}

void TQelDataObject::SetDisplayName(const QString &name)
{
    m_displayName = name;
    Changed(false);
}

void TQelDataObject::AddedToCollection()
{
    // Needs the item to be in its collection already, as Collection() is used without a null test.
    m_displayName = QStringLiteral("QelDataObject%1").arg(Collection()->Count());
}

void TQelDataObject::Assign(const TPersistent *source)
{
    auto *other = qobject_cast<const TQelDataObject *>(source);
    // A null source or one of another class ends here; AssignError must not return, since other is
    // null.
    if (!other)
        AssignError(source);
    QelKey = other->QelKey;
    m_displayName = other->m_displayName;
    DisabledOnCheckOut = other->DisabledOnCheckOut;
    Changed(false);
}

TQelDataObjects::TQelDataObjects(TPersistent *owner) : TCollectionOf<TQelDataObject>(owner) {}

std::unique_ptr<TCollectionItem> TQelDataObjects::CreateItem()
{
    return std::make_unique<TQelDataObject>(this);
}

// m_owner is declared before m_objects, so it exists when the collection takes it and is destroyed
// after it.
TQelDataListBox::TQelDataListBox(QWidget *parent)
    : TRzListBox(parent), m_owner(std::make_unique<TQelDataListBoxOwner>(this)),
      m_objects(std::make_unique<TQelDataObjects>(m_owner.get()))
{
    RegisterWithFrameController(this);
}

TQelDataListBox::~TQelDataListBox() = default;

void TQelDataListBox::SetQelDataObjects(const TQelDataObjects *objects)
{
    if (objects)
        m_objects->Assign(objects);
    else
        m_objects->Clear();
}
