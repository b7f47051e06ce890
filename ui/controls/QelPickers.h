// The keyed pickers of the control library: the button edit and mask edit (Enter kept from the
// default button), the check list, and the font and colour combo boxes.
#pragma once

#include "platform/edits/RzButtonEdit.h"
#include "platform/edits/RzPickers.h"
#include "ui/controls/QelControlsUnit.h"
#include "ui/controls/QelSmallControls.h"

class TQelButtonEdit : public TRzButtonEdit,
                       public TQelKeyedDataControl,
                       public TQelHelpProperties,
                       public TQelDisabledOnCheckOut,
                       public TQelChangeNotify,
                       public TQelDragOverAdapter,
                       public TQelFramedSettings
{
    Q_OBJECT
public:
    explicit TQelButtonEdit(QWidget *parent = nullptr);

protected:
    // Without TabOnEnter, Enter reaches OnKeyPress and is then dropped (no default button fires).
    void KeyPress(QChar &key) override;
    void CMEnter() override;
    void CMExit() override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool m_selectOnClick = false;
};

class TQelMaskEdit : public TRzMaskEdit,
                     public TQelKeyedDataControl,
                     public TQelHelpProperties,
                     public TQelDisabledOnCheckOut,
                     public TQelDragOverAdapter,
                     public TQelFramedSettings
{
    Q_OBJECT
public:
    explicit TQelMaskEdit(QWidget *parent = nullptr);

protected:
    // Without TabOnEnter, Enter reaches OnKeyPress and is then dropped (no default button fires).
    void KeyPress(QChar &key) override;
};

class TQelCheckList : public TRzCheckList,
                      public TQelKeyedDataControl,
                      public TQelHelpProperties,
                      public TQelDisabledOnCheckOut,
                      public TQelSecureBytes8,
                      public TQelDragOverAdapter,
                      public TQelFramedSettings
{
    Q_OBJECT
public:
    explicit TQelCheckList(QWidget *parent = nullptr);
};

class TQelFontComboBox : public TRzFontComboBox,
                         public TQelKeyedDataControl,
                         public TQelHelpProperties,
                         public TQelDisabledOnCheckOut,
                         public TQelDragOverAdapter,
                         public TQelFramedSettings
{
    Q_OBJECT
public:
    explicit TQelFontComboBox(QWidget *parent = nullptr);
};

class TQelColorComboBox : public TRzColorComboBox,
                          public TQelKeyedDataControl,
                          public TQelHelpProperties,
                          public TQelDisabledOnCheckOut,
                          public TQelDragOverAdapter,
                          public TQelFramedSettings
{
    Q_OBJECT
public:
    explicit TQelColorComboBox(QWidget *parent = nullptr);
};

// The check-in rules of these controls (enable, load and hook rows).
void RegisterPickerCheckInRules();
