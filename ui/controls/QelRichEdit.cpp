/*
 * Runs a rich-text field: it marks element references as links, keeps a journal stamp above
 * protected old text, and cuts the text to the RTF byte limit. Each change restarts a timer whose
 * link pass formats the references, and a click on one parses the selected text and raises
 * OnURLClick. Loading removes bullets and then prepares the journal; a save for the controller
 * replaces the stamp line, writes the RTF and protects the journal again. These steps share
 * JournalOldLength, which locates the old text by counting back from the end, so that text must
 * not change in length while it is set.
 */
#include "ui/controls/QelRichEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimeZone>
#include <algorithm>
#include <vector>

#include "core/ColorUtils.h"
#include "core/Kx7DateUtils.h"
#include "core/QelNumberTexts.h"
#include "platform/base/Clock.h"
#include "platform/rtf/RtfText.h"

// Every entry must end in "://", because ParseElementLink cuts three characters off to get the
// kind.
const QStringList QelRichEditLinkPrefixes = {
    QStringLiteral("WBSRESOURCE://"), QStringLiteral("WORKPRODUCT://"),  QStringLiteral("SUMMARY://"),
    QStringLiteral("PROJECT://"),     QStringLiteral("TASK://"),         QStringLiteral("DELIVERABLE://"),
    QStringLiteral("CHANGE://"),      QStringLiteral("RISK://"),         QStringLiteral("ACTION://"),
    QStringLiteral("ISSUE://"),       QStringLiteral("DEFECT://"),       QStringLiteral("REQUIREMENT://"),
    QStringLiteral("SERVICEREQ://"),  QStringLiteral("RESPONSETASK://"), QStringLiteral("RESPONSEDELIV://"),
    QStringLiteral("POOL://"),        QStringLiteral("RESOURCE://"),     QStringLiteral("ASSET://")};

namespace
{

const QString kObjSub = QStringLiteral("\\objsub");
const QColor kStampColour(0x80, 0x80, 0x80);

// Sets no font family; InsertJournalStamp adds it, since the choice depends on whether the text is
// empty.
QTextCharFormat StampFormat()
{
    QTextCharFormat f;
    f.setForeground(kStampColour);
    f.setFontItalic(true);
    return f;
}

} // namespace

QString JournalStampText(const QString &version, const QString &userName, const QDateTime &localNow,
                         std::optional<int> utcOffsetSeconds)
{
    QString s;
    if (!version.isEmpty())
        s += QLatin1Char('v') + version + QLatin1String(": ");
    if (!userName.isEmpty())
        s += userName + QLatin1Char(' ');
    s += DateTimeToKx7(EncodeDateTime(localNow.date(), localNow.time()));
    if (utcOffsetSeconds) {
        const int offset = *utcOffsetSeconds;
        // The sign is taken from the offset and the digits from its absolute value, so a zone less
        // than an hour west keeps its minus: -1800 gives 30 minutes, 30 / 60 = 0 hours and
        // "GMT-00:30". 19800 gives 330 minutes and "GMT05:30".
        const int minutes = qAbs(offset) / 60;
        s += QLatin1String(" GMT") + (offset < 0 ? QLatin1String("-") : QLatin1String("")) +
             QString::number(minutes / 60).rightJustified(2, u'0') + QLatin1Char(':') +
             QString::number(minutes % 60).rightJustified(2, u'0');
    }
    return s;
}

std::optional<TQelElementLink> ParseElementLink(const QString &text)
{
    QString t = text.trimmed();
    if (t.endsWith(u';'))
        t.chop(1);
    for (const QString &prefix : QelRichEditLinkPrefixes) {
        if (t.startsWith(prefix, Qt::CaseInsensitive) && t.size() > prefix.size())
            return TQelElementLink{prefix.left(prefix.size() - 3), t.mid(prefix.size())};
    }
    return std::nullopt;
}

// Returns two characters for every code page. FixRichEditBullets depends on the result not being
// empty, as an empty search string would match at each position.
QString BulletSequence(int codePage)
{
    switch (codePage) {
    case 874:
    case 932:
        return QStringLiteral("?\t");
    case 936: // $A1 $A4
    case 949: // $A1 $A4
    case 950: // $A1 $50
    default:  // $B7
        return QString(QChar(0x00B7)) + QLatin1Char('\t');
    }
}

void FixRichEditBullets(TRzRichEdit *richEdit)
{
    if (!richEdit)
        return;
    const QString bullet = BulletSequence(SystemAnsiCodePage());
    QTextDocument *doc = richEdit->document();
    QTextCursor c(doc);
    // The edit block is opened at the first hit only, so a text without bullets gets no empty undo
    // step.
    bool editing = false;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        const QString text = block.text();
        // from the last hit back, so earlier positions stay valid
        for (qsizetype hit = text.lastIndexOf(bullet); hit >= 0;
             hit = hit == 0 ? -1 : text.lastIndexOf(bullet, hit - 1)) {
            if (!editing) {
                c.beginEditBlock();
                editing = true;
            }
            c.setPosition(block.position() + int(hit));
            c.setPosition(block.position() + int(hit + bullet.size()), QTextCursor::KeepAnchor);
            c.removeSelectedText();
        }
    }
    if (editing)
        c.endEditBlock();
}

// Matches the lower-case spelling only, while RemoveObjSubControlWord ignores case.
bool ContainsObjSubControlWord(const QString &Text)
{
    return Text.contains(kObjSub);
}

QString RemoveObjSubControlWord(const QString &Text)
{
    QString s = Text;
    s.remove(kObjSub, Qt::CaseInsensitive);
    return s;
}

bool ClipboardRtfIsPlain()
{
    try {
        const QClipboard *clipboard = QGuiApplication::clipboard();
        const QMimeData *data = clipboard ? clipboard->mimeData() : nullptr;
        if (!data)
            return false;
        QByteArray rtf;
        for (const char *format : {"text/rtf", "application/rtf", "text/richtext"}) {
            if (data->hasFormat(QLatin1String(format))) {
                rtf = data->data(QLatin1String(format));
                break;
            }
        }
        // Without RTF on the clipboard, its HTML or else its plain text is turned into RTF through
        // a scratch document, so that the same test applies to each kind of content.
        if (rtf.isEmpty()) {
            QTextDocument scratch;
            if (data->hasHtml())
                scratch.setHtml(data->html());
            else
                scratch.setPlainText(data->text());
            rtf = WriteRtf(scratch);
        }
        return !ContainsObjSubControlWord(QString::fromLatin1(rtf));
    } catch (...) {
        return false;
    }
}

namespace
{

// Sends a small text through the reader, then through the writer and the reader again. The first
// comparison catches a failing reader, the second a writer whose output cannot be read back.
bool probeRichText()
{
    try {
        QTextDocument doc;
        ReadRtf("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 \\b rich\\b0  text\\par}", doc);
        if (doc.toPlainText() != QStringLiteral("rich text"))
            return false;
        QTextDocument back;
        ReadRtf(WriteRtf(doc), back);
        return back.toPlainText() == doc.toPlainText();
    } catch (...) {
        return false;
    }
}

} // namespace

bool RichEdit50Missing()
{
    // This return comes before the static, so a call made too early answers true without fixing
    // that answer for the rest of the process.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return true;
    static const bool missing = !probeRichText();
    return missing;
}

TRichEditCallback::TAcceptAnswer TRichEditCallback::QueryAcceptData(const QMimeData *) const
{
    return ClipboardRtfIsPlain() ? aaDefault : aaPlainText;
}

TQelRichEdit::TQelRichEdit(QWidget *parent)
    : TRzRichEdit(parent), m_callback(std::make_unique<TRichEditCallback>(this))
{
    SetMaxLength(QelRTFLimit);
    JournalClock = [] { return Now(); };
    RegisterWithFrameController(this);
}

TQelRichEdit::~TQelRichEdit()
{
    if (m_linkTimer)
        m_linkTimer->stop();
}

// The comparison must come before the base call, since afterwards ReadOnly() would already give
// the new value and the event would never fire.
void TQelRichEdit::SetReadOnly(bool readOnly)
{
    if (readOnly == ReadOnly())
        return;
    TRzRichEdit::SetReadOnly(readOnly);
    if (OnReadOnlyChanged)
        OnReadOnlyChanged(this);
}

void TQelRichEdit::SetColor(const QColor &color)
{
    if (color == Color())
        return;
    TRzRichEdit::SetColor(color);
    if (OnColorChanged)
        OnColorChanged(this);
}

void TQelRichEdit::SetMarginLeft(quint16 value)
{
    if (value == m_margins[0])
        return;
    m_margins[0] = value;
    ApplyMargins();
}

void TQelRichEdit::SetMarginTop(quint16 value)
{
    if (value == m_margins[1])
        return;
    m_margins[1] = value;
    ApplyMargins();
}

void TQelRichEdit::SetMarginRight(quint16 value)
{
    if (value == m_margins[2])
        return;
    m_margins[2] = value;
    ApplyMargins();
}

void TQelRichEdit::SetMarginBottom(quint16 value)
{
    m_margins[3] = value;
    ApplyMargins();
}

void TQelRichEdit::ApplyMargins()
{
    if (!m_margins[0] && !m_margins[1] && !m_margins[2] && !m_margins[3])
        return;
    // Indexes 0 to 3 hold left, top, right and bottom, the order in which setViewportMargins takes
    // them.
    setViewportMargins(m_margins[0], m_margins[1], m_margins[2], m_margins[3]);
}

void TQelRichEdit::resizeEvent(QResizeEvent *event)
{
    TRzRichEdit::resizeEvent(event);
    ApplyMargins();
}

void TQelRichEdit::Change()
{
    TRzRichEdit::Change();
    // The link pass changes formats itself; without this test those changes would start the timer
    // again and the pass would repeat every half second.
    if (m_inLinkPass)
        return;
    if (!m_linkTimer) {
        m_linkTimer = std::make_unique<QTimer>();
        m_linkTimer->setSingleShot(true);
        connect(m_linkTimer.get(), &QTimer::timeout, this, [this] {
            RunLinkPass();
            m_linkTimer->stop();
        });
    }
    // Starting a running timer begins its 500 ms anew, so the pass waits for a pause in typing.
    m_linkTimer->start(500);
}

void TQelRichEdit::RunLinkPass()
{
    m_inLinkPass = true;
    const bool wasModified = Modified();
    const QTextCursor saved = textCursor();
    const bool lock = isVisible();
    if (lock)
        LockWindowUpdate(true);
    // Offsets in this copy serve as document positions below. That holds through the whole pass
    // because only formats change, not characters.
    const QString raw = document()->toRawText();
    QTextCursor c(document());
    c.beginEditBlock();
    // Ranges linked in this pass: a later prefix found inside one (RESOURCE:// in WBSRESOURCE://)
    // or reaching over one is no link of its own.
    std::vector<std::pair<int, int>> linked;
    const auto overlapsLink = [&linked](int from, int to) {
        return std::any_of(linked.begin(), linked.end(),
                           [&](const std::pair<int, int> &r) { return from < r.second && r.first < to; });
    };
    // A hit that is the tail of a longer prefix's hit (TASK:// in RESPONSETASK://) belongs to the
    // longer prefix: at one position the longest prefix wins, whatever the scan order.
    const auto tailOfLongerPrefix = [&raw](const QString &prefix, int g) {
        return std::any_of(
            QelRichEditLinkPrefixes.begin(), QelRichEditLinkPrefixes.end(), [&](const QString &longer) {
                const qsizetype start = g - (longer.size() - prefix.size());
                return longer.size() > prefix.size() && start >= 0 &&
                       longer.endsWith(prefix, Qt::CaseInsensitive) &&
                       QStringView(raw).mid(start, longer.size()).compare(longer, Qt::CaseInsensitive) == 0;
            });
    };
    for (const QString &prefix : QelRichEditLinkPrefixes) {
        int from = 0;
        for (;;) {
            const int g = FindText(prefix, from, QelRTFLimit);
            if (g < 0)
                break;
            const qsizetype h = raw.indexOf(u';', g);
            if (h < 0)
                break;
            // Moves on before the skip test, so that a rejected hit cannot be found again and loop
            // forever.
            from = int(h);
            if (tailOfLongerPrefix(prefix, g) || overlapsLink(g, int(h)))
                continue;
            QTextCharFormat link;
            link.setAnchor(true);
            link.setAnchorHref(raw.mid(g, h - g));
            link.setFontUnderline(true);
            link.setForeground(QColor(Qt::blue));
            c.setPosition(g);
            c.setPosition(int(h), QTextCursor::KeepAnchor);
            c.mergeCharFormat(link);
            linked.emplace_back(g, int(h));
        }
    }
    c.endEditBlock();
    setTextCursor(saved);
    if (lock)
        LockWindowUpdate(false);
    SetModified(wasModified);
    m_inLinkPass = false;
}

void TQelRichEdit::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && !anchorAt(event->position().toPoint()).isEmpty()) {
        try {
            const int pos = cursorForPosition(event->position().toPoint()).position();
            const QTextBlock block = document()->findBlock(pos);
            // The link is the run of anchor fragments with one target around the click (a link may
            // be split into fragments by its formatting).
            int start = -1, end = -1;
            QString href;
            bool found = false;
            for (auto it = block.begin(); !it.atEnd() && !found; ++it) {
                const QTextFragment f = it.fragment();
                const QTextCharFormat format = f.charFormat();
                if (format.isAnchor() && start >= 0 && format.anchorHref() == href && f.position() == end) {
                    end = f.position() + f.length();
                    continue;
                }
                // A run is tested when the next fragment no longer continues it, so start and end
                // still describe the clicked link when the loop breaks. The end counts as inside,
                // since a click on the right half of the last character gives the position after
                // it.
                found = start >= 0 && pos >= start && pos <= end;
                if (found)
                    break;
                if (format.isAnchor()) {
                    start = f.position();
                    end = start + f.length();
                    href = format.anchorHref();
                } else {
                    start = end = -1;
                }
            }
            // Repeats the test for a link that reaches the end of the block, where no later
            // fragment triggers the one in the loop.
            if (start >= 0 && pos >= start && pos <= end) {
                SetSel(start, end - start);
                // An anchor whose text has none of the known prefixes is selected but raises no
                // event.
                const std::optional<TQelElementLink> link = ParseElementLink(SelText());
                if (link && OnURLClick)
                    OnURLClick(this, *link);
            }
        } catch (...) {
            // a failing click handler leaves the control as it is
        }
        event->accept();
        return;
    }
    TRzRichEdit::mousePressEvent(event);
}

void TQelRichEdit::keyPressEvent(QKeyEvent *event)
{
    if ((event->modifiers() & Qt::ControlModifier) &&
        (event->key() == Qt::Key_B || event->key() == Qt::Key_I || event->key() == Qt::Key_U)) {
        // In a read-only control the shortcut is still accepted, just without effect, so it does
        // not reach the base class.
        if (!ReadOnly()) {
            const int bit = event->key() == Qt::Key_B   ? fsBold
                            : event->key() == Qt::Key_I ? fsItalic
                                                        : fsUnderline;
            SetSelStyle(SelStyle() ^ bit);
        }
        event->accept();
        return;
    }
    TRzRichEdit::keyPressEvent(event);
}

void TQelRichEdit::focusOutEvent(QFocusEvent *event)
{
    TRzRichEdit::focusOutEvent(event);
    // The modified flag is not cleared here; that is left to the handler.
    if (Modified() && OnControllerSave)
        OnControllerSave(this);
}

void TQelRichEdit::insertFromMimeData(const QMimeData *source)
{
    if (m_callback->QueryAcceptData(source) == TRichEditCallback::aaPlainText) {
        // The plain-text path bypasses the base class, so it has to ask AllowEdit itself whether
        // the selection may be replaced.
        const QTextCursor c = textCursor();
        if (AllowEdit(c.selectionStart(), c.selectionEnd()))
            InsertPlainTextChecked(source->text());
        return;
    }
    TRzRichEdit::insertFromMimeData(source);
}

bool TQelRichEdit::IsEntryEmpty() const
{
    if (TextLength() == 0)
        return true;
    // A fresh journal entry holds its stamp and so has a length above zero, yet nothing was
    // written by the user. Read-only text is excluded because LoadFromRTF adds no stamp to it,
    // which makes its content real.
    return JournalMode == 1 && JournalOldLength == 0 && !ReadOnly() && !Modified() && !JournalHeaderStripped;
}

QString TQelRichEdit::StampNow() const
{
    // The time is read once, so the stamp's text and its default UTC offset come from the same
    // moment.
    const QDateTime now = JournalClock ? JournalClock() : Now();
    return JournalStampText(JournalVersion, JournalUserName, now,
                            JournalUtcOffset ? JournalUtcOffset() : std::optional<int>(now.offsetFromUtc()));
}

void TQelRichEdit::InsertJournalStamp()
{
    if (ReadOnly())
        return;
    const bool empty = TextLength() == 0;
    const QTextCharFormat previous = currentCharFormat();
    QTextCursor c = textCursor();
    QTextCharFormat stamp = StampFormat();
    if (empty)
        stamp.setFontFamilies({TGUISettings::FontName});
    else
        stamp.setFontFamilies(previous.fontFamilies().toStringList());
    c.insertText(StampNow() + QChar(QChar::ParagraphSeparator), stamp);
    // The insertion moved only the cursor copy; setting it puts the caret on the line after the
    // stamp. The format is then reset so that typing does not go on in grey italics.
    setTextCursor(c);
    if (empty) {
        QTextCharFormat plain;
        plain.setFontFamilies({TGUISettings::FontName});
        plain.setForeground(clWindowText.ToQColor());
        plain.setFontWeight(QFont::Normal);
        plain.setFontItalic(false);
        plain.setFontUnderline(false);
        setCurrentCharFormat(plain);
    } else {
        setCurrentCharFormat(previous);
    }
}

void TQelRichEdit::RemoveAllProtection()
{
    SetProtected(0, TextLength() + 1, false);
}

// Builds the lines from the top: 0 the stamp, 1 the entry, 2 an empty line, 3 the first line of
// the old text. Without old text there is only the stamp and the entry line.
void TQelRichEdit::PrepareJournal()
{
    // Must be measured before anything is inserted. From then on the old text starts at
    // TextLength() - JournalOldLength, however much is typed above it.
    JournalOldLength = TextLength();
    if (JournalOldLength > 0)
        InsertAt(0, QStringLiteral("\r\r")); // the entry line and the line between it and the old text
    SetSel(0, 0);
    InsertJournalStamp();
    const QTextCharFormat entryFormat = currentCharFormat();
    // With a 20-character stamp and old text this is 20 + 1 + 2 = 23: the stamp, its line break
    // and the two breaks inserted above.
    JournalEntryEnd = TextLength() - JournalOldLength;
    ProtectJournal();
    ScrollToTop();
    SetSel(LineStart(1), 0);
    setCurrentCharFormat(entryFormat); // the entry is typed in the format the stamp left
    JournalHeaderStripped = false;
}

void TQelRichEdit::ProtectJournal()
{
    // Protection is rebuilt from nothing, because the entry may have grown or shrunk and moved the
    // old text since the last call.
    RemoveAllProtection();
    const int entryStart = LineCount() > 1 ? LineStart(1) : TextLength();
    SetProtected(0, entryStart, true);
    if (JournalOldLength > 0) {
        const int oldStart = TextLength() - JournalOldLength;
        const int oldLine = LineFromChar(oldStart);
        // the old text with the empty line above it, when that line is not the entry line itself
        const int from = oldLine > 2 ? LineStart(oldLine - 1) : LineStart(oldLine);
        // The lower bound keeps the entry line editable even when the old text has moved up
        // directly below the stamp.
        SetProtected(qMax(from, entryStart), TextLength() + 1, true);
    }
    SetSel(entryStart, 0);
}

void TQelRichEdit::StripJournalHeader()
{
    RemoveAllProtection();
    if (LineCount() > 1)
        DeleteRange(0, LineStart(1));
    SetSel(0, 0);
    InsertJournalStamp();
    JournalHeaderStripped = true;
}

// Calls the base class directly, so that TruncateToRTFLimit can measure the size repeatedly
// without a new stamp each time.
QByteArray TQelRichEdit::WriteRtfCore()
{
    return TRzRichEdit::SaveToRTF();
}

void TQelRichEdit::LoadFromRTF(const QByteArray &rtf)
{
    TRzRichEdit::LoadFromRTF(rtf);
    // Bullets go first, so that JournalOldLength is counted on the text as it will stay.
    FixRichEditBullets(this);
    if (JournalMode == 1) {
        if (!ReadOnly())
            PrepareJournal();
    } else {
        JournalEntryEnd = 0;
        JournalOldLength = 0;
        RemoveAllProtection();
    }
}

QByteArray TQelRichEdit::SaveToRTF()
{
    FixRichEditBullets(this);
    // Only a save for the controller renews the stamp; any other save in journal mode writes the
    // text as it stands.
    if (JournalMode != 1 || !StreamingForController)
        return WriteRtfCore();
    StripJournalHeader();
    const QByteArray rtf = WriteRtfCore();
    JournalHeaderStripped = false; // the fresh stamp stays as the header
    ProtectJournal();
    return rtf;
}

// Cuts in proportion to the excess and measures again, since RTF bytes do not follow text length
// exactly. Without old text, 40000 bytes for 30000 characters give a ratio of 0.8 and a cut from
// 24000 to the end. With 10000 characters of old text starting a line at 20000, cutEnd is 19999
// and the cut starts at 13999, so the end of the entry goes and the old text stays.
bool TQelRichEdit::TruncateToRTFLimit(QByteArray *Stream)
{
    QByteArray local;
    QByteArray &out = Stream ? *Stream : local;
    out = WriteRtfCore();
    while (out.size() > QelRTFLimit) {
        const int len = TextLength();
        if (len == 0)
            break; // nothing left to cut
        const double ratio = double(QelRTFLimit) / double(out.size());
        int p = 0;
        int cutEnd = len;
        if (JournalOldLength > 0) {
            // Stops one short of the old text's line, so the line break before it survives and the
            // old text does not join the entry.
            cutEnd = LineStart(LineFromChar(len - JournalOldLength)) - 1;
            p = int(cutEnd - (1.0 - ratio) * len);
        } else {
            p = int(ratio * len);
        }
        // in journal mode the stamp header stays: the next save replaces line 0
        const int floor = JournalMode == 1 && LineCount() > 1 ? LineStart(1) : 0;
        if (p < JournalEntryEnd || p >= len)
            p = floor;
        p = qMax(p, floor);
        // Moving back to the start of the line removes whole lines, so slightly more may go than
        // the ratio asks for.
        p = LineStart(LineFromChar(p));
        // Past this test each round deletes at least one character, which is what ends the loop.
        if (cutEnd <= p)
            break; // no text before the old text can go
        RemoveAllProtection();
        DeleteRange(p, cutEnd);
        ScrollPageUp();
        ScrollPageDown();
        out = WriteRtfCore();
    }
    if (JournalMode == 1)
        ProtectJournal();
    return out.size() <= QelRTFLimit;
}
