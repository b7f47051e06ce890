/*
 * Supplies the in-place editor of a button column: a frameless edit with an ellipsis button, whose
 * click reaches the column's OnButtonClick through the event loop and not from inside the click
 * itself.
 */
#include "app/pages/ButtonCellColumn.h"

#include <QTimer>
#include <QToolButton>

#include "platform/edits/RzButtonEdit.h"

namespace
{

class TButtonCellEdit : public TdxInplaceEdit
{
public:
    TButtonCellEdit(QWidget *parent, TButtonCellColumn *column)
        : m_edit(std::make_unique<TRzButtonEdit>(parent))
    {
        m_edit->setObjectName(QStringLiteral("InplaceButtonEdit"));
        m_edit->setFrame(false);
        m_edit->SetButtonKind(bkLookup); // the ellipsis, not a blank square
        // Read once, when the editor is built; a later change of ButtonOnly counts from the next
        // editor on.
        m_edit->AllowKeyEdit = !column->ButtonOnly;
        QPointer<TButtonCellColumn> guarded(column);
        // The handler may end the edit, which frees this editor: the click is handed on later.
        m_edit->OnButtonClick = [guarded](QObject *) {
            // The column may be deleted while the call waits, so it is tested again when the timer
            // fires.
            QTimer::singleShot(0, guarded.data(), [guarded] {
                if (guarded && guarded->OnButtonClick)
                    guarded->OnButtonClick(guarded.data());
            });
        };
    }
    QWidget *Widget() override { return m_edit.get(); }
    QString Text() const override { return m_edit->text(); }
    void SetText(const QString &text) override { m_edit->setText(text); }
    void SetMaxLength(int) override {}
    void SelectAll() override { m_edit->selectAll(); }
    bool PressButton() override
    {
        m_edit->Button()->click();
        return true;
    }

private:
    std::unique_ptr<TRzButtonEdit> m_edit;
};

} // namespace

std::unique_ptr<TdxInplaceEdit> TButtonCellColumn::CreateInplaceEdit(QWidget *parent)
{
    return std::make_unique<TButtonCellEdit>(parent, this);
}
