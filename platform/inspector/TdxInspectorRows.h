// The inspector's row classes, one per row kind, with the settings and editors of each kind.
#pragma once

#include "platform/inspector/TdxInspectorRow.h"

#include <QStringList>

class TdxInspectorTextRow : public TdxInspectorRow
{
    Q_OBJECT
};

class TdxInspectorTextMaskRow : public TdxInspectorRow
{
    Q_OBJECT
public:
    TdxInspectorRowKind RowKind() const override { return irkMask; }
    QString EditMask;
    std::unique_ptr<TdxInplaceEdit> CreateInplaceEdit(QWidget *parent) override;
};

class TdxInspectorTextDateRow : public TdxInspectorRow
{
    Q_OBJECT
public:
    TdxInspectorRowKind RowKind() const override { return irkDate; }
    bool HasDropDown() const override { return true; }
    TDateButtons DateButtons = btnToday | btnClear;
};

class TdxInspectorTextCheckRow : public TdxInspectorRow
{
    Q_OBJECT
public:
    TdxInspectorRowKind RowKind() const override { return irkCheck; }
    QString ValueChecked = QStringLiteral("True");
    QString ValueUnchecked = QStringLiteral("False");
    QString ValueGrayed;
    bool AllowGrayed = false;
    TdxShowNullFieldStyle NullStyle = nsUnchecked;
    // The state the text stands for; a text that is neither value is grayed with AllowGrayed or
    // the null style nsGrayedChecked, else unchecked.
    TdxCheckBoxState State() const;
    QString StateText(TdxCheckBoxState state) const;
    // Raised when the user toggles the check editor, with the new text and state.
    std::function<void(QObject *Sender, const QString &Text, TdxCheckBoxState State)> OnToggleClick;
    std::unique_ptr<TdxInplaceEdit> CreateInplaceEdit(QWidget *parent) override;
};

class TdxInspectorTextCalcRow : public TdxInspectorRow
{
    Q_OBJECT
public:
    TdxInspectorRowKind RowKind() const override { return irkCalc; }
};

class TdxInspectorTextButtonRow : public TdxInspectorRow
{
    Q_OBJECT
public:
    TdxInspectorRowKind RowKind() const override { return irkButton; }
    std::function<void(QObject *Sender)> OnEditButtonClick;
    std::unique_ptr<TdxInplaceEdit> CreateInplaceEdit(QWidget *parent) override;
    // Ctrl+Enter, F4 and Alt+Down press the ellipsis button.
    bool IsButtonKey(int key, Qt::KeyboardModifiers modifiers) const override;
};

class TdxInspectorTextSpinRow : public TdxInspectorRow
{
    Q_OBJECT
public:
    TdxInspectorRowKind RowKind() const override { return irkSpin; }
    double MinValue = 0;
    double MaxValue = 0; // 0 with MinValue 0: no bounds
    double Increment = 1;
};

class TdxInspectorTextPickRow : public TdxInspectorRow
{
    Q_OBJECT
public:
    TdxInspectorRowKind RowKind() const override { return irkPick; }
    bool HasDropDown() const override { return true; }
    QStringList Items;
    bool DropDownListStyle = false; // only the items may be chosen
    std::function<void(QObject *Sender)> OnCloseUp;
    std::unique_ptr<TdxInplaceEdit> CreateInplaceEdit(QWidget *parent) override;
};

class TdxInspectorTextImageRow : public TdxInspectorRow
{
    Q_OBJECT
public:
    TdxInspectorRowKind RowKind() const override { return irkImage; }
    QStringList Descriptions;
};

class TdxInspectorTextTimeRow : public TdxInspectorRow
{
    Q_OBJECT
public:
    TdxInspectorRowKind RowKind() const override { return irkTime; }
};

class TdxInspectorTextCurrencyRow : public TdxInspectorRow
{
    Q_OBJECT
public:
    TdxInspectorRowKind RowKind() const override { return irkCurrency; }
    QString DisplayFormat;
    double MinValue = 0;
    double MaxValue = 0;
};

class TdxInspectorTextHyperLinkRow : public TdxInspectorRow
{
    Q_OBJECT
public:
    TdxInspectorRowKind RowKind() const override { return irkHyperLink; }
};

class TdxInspectorTextPopupRow : public TdxInspectorRow
{
    Q_OBJECT
public:
    TdxInspectorRowKind RowKind() const override { return irkPopup; }
};

class TdxInspectorTextMemoRow : public TdxInspectorRow
{
    Q_OBJECT
public:
    TdxInspectorRowKind RowKind() const override { return irkMemo; }
};

// A category: a caption row that groups the rows below it; it has no value.
class TdxInspectorRowCategory : public TdxInspectorRow
{
    Q_OBJECT
public:
    TdxInspectorRowKind RowKind() const override { return irkCategory; }
    bool IsCategory() const override { return true; }
    std::unique_ptr<TdxInplaceEdit> CreateInplaceEdit(QWidget *) override { return nullptr; }
};
