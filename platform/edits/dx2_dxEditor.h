// The older generation of the in-place text editor (used by the older property inspector): a
// one-line edit whose limit counts UTF-8 bytes, with a character case and a second last accepted
// text for the change notification and for text set by the program.
#pragma once

#include <QLineEdit>
#include <QString>
#include <functional>
#include <memory>

#include "platform/treelistcolumns/TdxTreeListColumn.h"

enum TEditCharCase { ecNormal, ecUpperCase, ecLowerCase };

// The one-line edit inside the editor; typed characters go through OnTypedChar first.
class Tdx2_dxInplaceLineEdit : public QLineEdit
{
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;
    std::function<bool(const QString &)> OnTypedChar; // false refuses the character

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

class Tdx2_dxInplaceTextEdit : public TdxInplaceEdit
{
public:
    // directEditText: the plain text editors, whose program-set text the edit takes as it is;
    // false for image, blob, button and popup editors, whose program-set text is checked here.
    explicit Tdx2_dxInplaceTextEdit(QWidget *parent, bool directEditText = true);
    ~Tdx2_dxInplaceTextEdit() override;
    QWidget *Widget() override;
    QString Text() const override;
    void SetText(const QString &text) override;
    void SetMaxLength(int bytes) override;
    void SelectAll() override;
    int MaxLength() const { return m_maxBytes; }

    TEditCharCase CharCase = ecNormal;
    bool Loading = false;
    std::function<void()> OnChange;
    QString LastAcceptedText() const { return m_lastText; }
    QString SecondLastAcceptedText() const { return m_secondLastText; }

private:
    void textChanged();
    QString applyCase(const QString &text) const;
    void setOwnText(const QString &text);
    void saveSelection();
    void restoreSelection();

    std::unique_ptr<Tdx2_dxInplaceLineEdit> m_edit;
    bool m_directEditText;
    int m_maxBytes = 0;
    QString m_lastText;       // of the update notification
    QString m_secondLastText; // of the change notification and program-set text
    int m_selStart = 0;
    int m_selLength = 0;
    bool m_creating = false;
    bool m_settingText = false;
    bool m_applyingCase = false;
    bool m_programSet = false; // the program sets the text: the update rule stays quiet
};
