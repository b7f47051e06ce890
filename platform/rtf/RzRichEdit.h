// The framed rich-text control of the edit-control family: text as lines (paragraphs), selection
// and its character attributes, protected ranges that edits must be allowed to change, a maximum
// length in characters, find, a formatting rectangle, repaint locking and RTF streaming.
#pragma once

#include <QTextCharFormat>
#include <QTextEdit>
#include <functional>
#include <utility>
#include <vector>

#include "platform/controls/FrameController.h"
#include "platform/controls/NotifyEvent.h"

enum TFontStyle { fsBold = 0x1, fsItalic = 0x2, fsUnderline = 0x4 };

// Sender, first and last-but-one position of the range an edit would change, and whether it may.
using TRichEditProtectChange =
    std::function<void(QObject *Sender, int StartPos, int EndPos, bool &AllowChange)>;

class TRzRichEdit : public QTextEdit, public IFrameControl
{
    Q_OBJECT
public:
    explicit TRzRichEdit(QWidget *parent = nullptr);
    ~TRzRichEdit() override;

    // Plain text; paragraphs end with CR LF in Text() as the host gives them.
    QString Text() const;
    void SetText(const QString &text);
    // Characters of the text, every paragraph break counting one.
    int TextLength() const;
    // Lines are the paragraphs.
    int LineCount() const;
    int LineStart(int line) const;
    QString LineText(int line) const;
    // The line that holds a position (the last line for positions at or past the end).
    int LineFromChar(int pos) const;
    void ClearLines();

    int SelStart() const;
    int SelLength() const;
    void SetSel(int start, int length);
    QString SelText() const;
    // Replaces the selection (a range given by position) by text in the caret's attributes.
    void SetSelText(const QString &text);
    // Removes [start, end) without asking the protection rule.
    void DeleteRange(int start, int end);
    // Inserts text at pos in the given attributes.
    void InsertAt(int pos, const QString &text, const QTextCharFormat &format = QTextCharFormat());

    // The attributes at the caret or of the selection's start, and merging into the selection.
    QTextCharFormat SelAttributes() const;
    void MergeSelAttributes(const QTextCharFormat &format);
    int SelStyle() const; // TFontStyle bits
    void SetSelStyle(int style);
    void MergeRangeFormat(int start, int end, const QTextCharFormat &format);

    // Protected ranges: an edit touching one asks OnProtectChange first.
    void SetProtected(int start, int end, bool isProtected);
    bool IsProtected(int pos) const;
    // Whether an edit of [start, end) (an insertion when start == end) touches protected text.
    bool RangeTouchesProtected(int start, int end) const;
    std::vector<std::pair<int, int>> ProtectedRanges() const { return m_protected; }
    TRichEditProtectChange OnProtectChange;

    // Case-insensitive search of text from start within length characters; -1 when not found.
    int FindText(const QString &text, int start, int length) const;

    int MaxLength() const { return m_maxLength; }
    void SetMaxLength(int maxLength) { m_maxLength = maxLength; }
    bool Modified() const;
    void SetModified(bool modified);
    bool ReadOnly() const { return isReadOnly(); }
    virtual void SetReadOnly(bool readOnly);
    QColor Color() const;
    virtual void SetColor(const QColor &color);

    // The text rectangle inside the client area.
    void SetFormattingRect(const QRect &rect);
    // Stops and restarts repainting.
    void LockWindowUpdate(bool lock);
    bool UpdateLocked() const { return m_updateLocked; }
    void ScrollPageUp();
    void ScrollPageDown();
    void ScrollToTop();

    // Reads RTF into the control (ERtfError leaves it unchanged) and writes it out.
    virtual void LoadFromRTF(const QByteArray &rtf);
    virtual QByteArray SaveToRTF();

    TNotifyEvent OnChange;
    TNotifyEvent OnSelectionChange;

    void SetFrameSettings(const TFrameSettings &settings) override;
    const TFrameSettings &FrameSettings() const { return m_frame; }

protected:
    // Hooks for descendants: called after each text change and for key handling.
    virtual void Change();
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void insertFromMimeData(const QMimeData *source) override;
    // Whether an edit of [start, end) may go ahead: free text, or OnProtectChange allows it.
    bool AllowEdit(int start, int end);
    // Adds plain text at the selection, refusing what would pass MaxLength.
    void InsertPlainTextChecked(const QString &text);

private:
    void onContentsChange(int position, int removed, int added);
    std::vector<std::pair<int, int>> m_protected; // sorted, disjoint [start, end)
    int m_maxLength = 0;
    bool m_updateLocked = false;
    TFrameSettings m_frame;
};
