// The published inspector of the platform, with its settings as properties.
#pragma once

#include "platform/inspector/TCustomdxInspectorControl.h"

class TdxInspector : public TCustomdxInspectorControl
{
    Q_OBJECT
    Q_PROPERTY(QString IniSectionName MEMBER IniSectionName)
    Q_PROPERTY(bool CategoriesTabVisible MEMBER CategoriesTabVisible)
    Q_PROPERTY(bool NeedSaveLayoutBeforeExit MEMBER NeedSaveLayoutBeforeExit)
    Q_PROPERTY(bool NeedSaveLayoutAfterCustomization MEMBER NeedSaveLayoutAfterCustomization)
    Q_PROPERTY(QString RegistryPath MEMBER RegistryPath)
    Q_PROPERTY(int DefaultRowHeight MEMBER DefaultRowHeight)

public:
    using TCustomdxInspectorControl::TCustomdxInspectorControl;
    // Saves the layout when NeedSaveLayoutBeforeExit asks for it, before the control is torn down.
    ~TdxInspector() override { SaveLayoutBeforeExit(); }
};
