// TTimeSheetNoteEditForm: the small "Edit Note" dialog with one memo.
#pragma once

#include "ui/dialogs/QelModalFormUnit.h"

class TQelMemo;
class TQelButton;

class TTimeSheetNoteEditForm : public TQelModalForm
{
    Q_OBJECT
public:
    explicit TTimeSheetNoteEditForm(QWidget *owner = nullptr);

    TQelMemo *memo;
    TQelButton *cmdOk;
    TQelButton *cmdCancel;
};
