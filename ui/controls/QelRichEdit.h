// The keyed rich-text control: RTF fields of at most 32,000 bytes, element references typed into the
// text (PROJECT://123;) turned into links that report clicks, an optional journal mode with a grey
// stamp line over protected old text, removal of the code page's bullet characters and of the
// "\objsub" control word, and pastes that arrive as plain text when the clipboard carries "\objsub".
#pragma once

#include <QDateTime>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

#include "platform/rtf/RzRichEdit.h"
#include "ui/controls/QelControlsUnit.h"

class QMimeData;

// Largest RTF text of a rich-text field, in bytes.
inline constexpr int QelRTFLimit = 32000;
// The element-link prefixes in scan order.
extern const QStringList QelRichEditLinkPrefixes;

// The journal stamp: "v" + version + ": " (with a version), user name + " " (with a name), the
// server timestamp of now, and with a known UTC offset " GMT", "-" west of UTC, and the offset's
// hours and minutes as "00:00" (GMT05:30, GMT-00:30).
QString JournalStampText(const QString &version, const QString &userName, const QDateTime &localNow,
                         std::optional<int> utcOffsetSeconds);

// An element link of the text, PROJECT://123; for instance: its kind (the prefix without "://",
// PROJECT) and the element id (123).
struct TQelElementLink {
    QString Kind;
    QString Id;
    // The link as it is written: kind, "://", id and ";".
    QString URL() const { return Kind + QLatin1String("://") + Id + QLatin1Char(';'); }
    bool operator==(const TQelElementLink &) const = default;
};
// The link a text names (with or without its ";"), by the prefixes of the link scan.
std::optional<TQelElementLink> ParseElementLink(const QString &text);

// The characters a bullet leaves in a line under an ANSI code page (bullet and tab).
QString BulletSequence(int codePage);
// Removes every bullet sequence of the system's code page from every line.
void FixRichEditBullets(TRzRichEdit *richEdit);

bool ContainsObjSubControlWord(const QString &Text);
// Text with every "\objsub" removed, whatever its letter case.
QString RemoveObjSubControlWord(const QString &Text);
// True when the clipboard's content, as RTF, holds no "\objsub"; False when it does or the test fails.
bool ClipboardRtfIsPlain();
// True when the platform cannot give a rich edit its RTF: no application to host the control yet, or
// a text document that does not take a probe RTF back. Probed once per process after the
// application exists.
bool RichEdit50Missing();

class TQelRichEdit;

// What a paste or drop into a rich edit does with the offered data.
class TRichEditCallback
{
public:
    enum TAcceptAnswer { aaDefault, aaPlainText };
    explicit TRichEditCallback(TQelRichEdit *richEdit) : m_richEdit(richEdit) {}
    TQelRichEdit *RichEdit() const { return m_richEdit; }
    // Plain text when the clipboard test fails, else the control's default handling.
    TAcceptAnswer QueryAcceptData(const QMimeData *data) const;

private:
    TQelRichEdit *m_richEdit;
};

class TQelRichEdit : public TRzRichEdit,
                     public TQelKeyedDataControl,
                     public TQelHelpProperties,
                     public TQelDisabledOnCheckOut,
                     public TQelSecureBytes18,
                     public TQelDragOverAdapter
{
    Q_OBJECT
public:
    explicit TQelRichEdit(QWidget *parent = nullptr);
    ~TQelRichEdit() override;

    // Read by the check-in controller and the rich-text combo box; assigning only stores.
    QString QelSecondKey;
    int QelSecondKeyInt = 0;
    bool LoadFromCombo = false;
    TQelTableTypes tableType = pttNONE;

    // A new value raises the matching event.
    void SetReadOnly(bool readOnly) override;
    void SetColor(const QColor &color) override;
    TNotifyEvent OnColorChanged;
    TNotifyEvent OnReadOnlyChanged;

    // The text rectangle is the client rectangle shrunk by these.
    quint16 MarginLeft() const { return m_margins[0]; }
    quint16 MarginTop() const { return m_margins[1]; }
    quint16 MarginRight() const { return m_margins[2]; }
    quint16 MarginBottom() const { return m_margins[3]; }
    void SetMarginLeft(quint16 value);
    void SetMarginTop(quint16 value);
    void SetMarginRight(quint16 value);
    void SetMarginBottom(quint16 value);

    // A click on an element link: the link it shows.
    std::function<void(QObject *Sender, const TQelElementLink &Link)> OnURLClick;

    // Journal mode: 1 switches it on.
    quint8 JournalMode = 0;
    QString JournalVersion;
    QString JournalUserName;
    int JournalEntryEnd = 0;  // end of the stamp header and entry area when prepared
    int JournalOldLength = 0; // length of the protected old text
    bool JournalHeaderStripped = false;
    // The clock of the stamps, the system's unless set; the stamp's time zone is the one of the
    // clock's time unless JournalUtcOffset is set (seconds east of UTC, none for no zone).
    std::function<QDateTime()> JournalClock;
    std::function<std::optional<int>()> JournalUtcOffset;

    // Set by the check-in controller while it streams RTF in or out.
    bool StreamingForController = false;
    // The controller's rich-text save; raised when the control loses the focus with changed text.
    TNotifyEvent OnControllerSave;

    virtual bool IsEntryEmpty() const;
    // Cuts text until the RTF is at most 32,000 bytes; the final RTF is left in Stream when given.
    // False when the RTF still exceeds the limit (what is left cannot be cut: the journal's old
    // text, the stamp header).
    [[nodiscard]] bool TruncateToRTFLimit(QByteArray *Stream = nullptr);

    // Streaming: bullets are removed after a load and before a save; the journal is prepared after
    // a load and, while the controller streams out, its header is stripped around the writing.
    void LoadFromRTF(const QByteArray &rtf) override;
    QByteArray SaveToRTF() override;

    // Inserts the stamp and a line break at the caret in grey italics (not when read-only).
    void InsertJournalStamp();
    // Runs the link pass now (the timer does it 500 ms after the last change).
    void RunLinkPass();
    QTimer *LinkScanTimer() const { return m_linkTimer.get(); }
    TRichEditCallback *OleCallback() const { return m_callback.get(); }

protected:
    void Change() override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void insertFromMimeData(const QMimeData *source) override;

private:
    void ApplyMargins();
    void PrepareJournal();
    void StripJournalHeader();
    void ProtectJournal();
    void RemoveAllProtection();
    QByteArray WriteRtfCore();
    QString StampNow() const;

    quint16 m_margins[4] = {0, 0, 0, 0};
    std::unique_ptr<QTimer> m_linkTimer;
    std::unique_ptr<TRichEditCallback> m_callback;
    bool m_inLinkPass = false;
};
