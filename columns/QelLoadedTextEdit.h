// An in-place editor left as it was loaded hands back the loaded text: opening a cell and leaving
// it changes nothing, however the editor shows or reformats what it holds.
#pragma once

#include <QString>

template <class Editor> class TQelLoadedTextEdit : public Editor
{
public:
    using Editor::Editor;

    void SetText(const QString &text) override
    {
        Editor::SetText(text);
        m_loaded = text;
        m_shown = Editor::Text();
    }
    QString Text() const override { return Untouched() ? m_loaded : Editor::Text(); }
    bool ValidateEdit() override { return Untouched() || Editor::ValidateEdit(); }

protected:
    // True while the editor shows what it showed when loaded.
    bool Untouched() const { return Editor::Text() == m_shown; }
    // The editor shows the loaded text again.
    void RestoreLoadedText() { Editor::SetText(m_loaded); }

private:
    QString m_loaded;
    QString m_shown;
};
