// A band of a banded tree list: a group of columns under one band header.
#pragma once

#include "platform/treelistbase/TdxTreeListTypes.h"

#include <QString>

class TCustomdxTreeListControl;

class TdxTreeListBand
{
public:
    explicit TdxTreeListBand(TCustomdxTreeListControl *owner) : m_owner(owner) {}

    TCustomdxTreeListControl *Owner() const { return m_owner; }
    int Index() const;
    int ID = 0; // collection-item id, unique within the collection

    QString Caption;
    int MinWidth = 20;
    bool DisableCustomizing = false;
    bool DisableDragging = false;
    int QelBandIndex = 0;
    bool QVNCanCustomizeCaption = false;
    bool SaveToIni = true;
    bool Highlighted = false;
    // A column is not dragged into or out of this band.
    bool OnlyOwnColumns = false;

    const QString &Name() const { return m_name; }
    void SetName(const QString &name);
    int Width() const { return m_width; }
    void SetWidth(int width);
    bool Visible() const { return m_visible; }
    void SetVisible(bool visible);
    TdxTreeListBandFixed Fixed() const { return m_fixed; }
    void SetFixed(TdxTreeListBandFixed fixed);

    // Copies the platform's settings and the added ones, highlight flag included.
    void Assign(const TdxTreeListBand &source);

private:
    void Changed();

    TCustomdxTreeListControl *m_owner;
    QString m_name;
    int m_width = 150;
    bool m_visible = true;
    TdxTreeListBandFixed m_fixed = bfNone;
};
