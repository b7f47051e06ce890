// The program's message dialogs and one-line input box. Captions, button texts and layout follow the
// current language; message texts are translated by the caller. Every dialog can be answered by the
// active TDialogScript instead of the user.
#pragma once

#include <QDialog>
#include <QFont>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <array>
#include <bit>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <vector>

#include "platform/base/HooksScope.h"
#include "platform/window/MessageBoxCodes.h"

class QAbstractButton;
class QWidget;

namespace QVNDialogs
{

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
enum TMsgDlgBtn {
    mbYes,
    mbNo,
    mbOK,
    mbCancel,
    mbAbort,
    mbRetry,
    mbIgnore,
    mbAll,
    mbNoToAll,
    mbYesToAll,
    mbHelp
};
constexpr int ButtonKindCount = 11;

// Modal results.
constexpr int mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6, mrNo = 7,
              mrAll = 8, mrNoToAll = 9, mrYesToAll = 10;

// A set of button kinds.
class TMsgDlgButtons
{
public:
    constexpr TMsgDlgButtons() = default;
    constexpr TMsgDlgButtons(std::initializer_list<TMsgDlgBtn> kinds)
    {
        for (TMsgDlgBtn k : kinds)
            m_bits |= quint16(1u << k);
    }
    constexpr bool contains(TMsgDlgBtn kind) const { return m_bits & (1u << kind); }
    constexpr bool isEmpty() const { return m_bits == 0; }
    constexpr int count() const { return std::popcount(unsigned(m_bits)); }
    constexpr bool operator==(const TMsgDlgButtons &) const = default;
    // The kinds in ordinal order.
    std::vector<TMsgDlgBtn> kinds() const;

private:
    quint16 m_bits = 0;
};

struct TButtonInfo {
    const char *Name;       // component name of the button
    const char *CaptionKey; // dictionary key of its caption
    int ModalResult;
};
// The eleven button kinds in ordinal order.
const std::array<TButtonInfo, ButtonKindCount> &ButtonTable();

// The translated caption of a button kind; empty for an ordinal above 10.
QString GetButtonCaption(int kind);
// The translated caption of a dialog kind; a single blank for the custom kind.
QString GetDialogTypeCaption(TMsgDlgType kind);

// Default button: OK, else Yes, else Retry when in the set. Escape button: Cancel, else No, else OK.
std::optional<TMsgDlgBtn> DefaultButtonOf(TMsgDlgButtons buttons);
std::optional<TMsgDlgBtn> CancelButtonOf(TMsgDlgButtons buttons);

// Text measurement the layout rests on; FromFont measures with a real font.
struct TDialogTextMetrics {
    // Size of a single line of text ("&" marks a mnemonic and takes no room).
    std::function<QSize(const QString &)> line;
    // Size of a word-wrapped block (tabs expanded) no wider than width, unless one word is wider.
    std::function<QSize(const QString &, int width)> block;
    static TDialogTextMetrics FromFont(const QFont &font);
};

// Where everything of a message dialog goes, in client coordinates of the dialog.
struct TMessageDialogLayout {
    int UnitX = 0, UnitY = 0; // dialog units
    int HorzMargin = 0, VertMargin = 0, HorzSpacing = 0, VertSpacing = 0;
    int ButtonWidth = 0, ButtonHeight = 0, ButtonSpacing = 0;
    QSize IconText; // the icon-and-text block
    int ButtonGroupWidth = 0;
    QSize Client;
    QPoint Position; // the dialog's top-left corner on the screen (centred)
    std::optional<QRect> Icon;
    QRect Message;
    std::vector<std::pair<TMsgDlgBtn, QRect>> Buttons; // in ordinal order
};

// The layout of a message dialog for a screen of the given size. Fills the button-width cache for the
// buttons of the set that it has not measured yet.
TMessageDialogLayout LayoutMessageDialog(const QString &message, TMsgDlgType kind, TMsgDlgButtons buttons,
                                         const TDialogTextMetrics &metrics, QSize screen, bool rightToLeft);

// The button-width cache: the measured width of each button kind's caption plus 8, 0 until measured.
int ButtonWidthCacheEntry(TMsgDlgBtn kind);
// Forgets every measured width (a test, or a font change).
void ClearButtonWidthCache();

// The form of a message dialog.
class TMessageForm : public QDialog
{
    Q_OBJECT
public:
    explicit TMessageForm(QWidget *parent = nullptr);

    int HelpContext = 0;
    QString HelpFile;
    // What the dialog answers when it is closed without a button: Cancel's result when it has a Cancel
    // button (a closed question is never consent), otherwise mrNone.
    int ClosedResult = mrNone;
    // The button Escape presses; none when the dialog has none.
    QAbstractButton *EscapeButton = nullptr;

    void reject() override;

protected:
    // Escape presses EscapeButton; a letter alone presses the button it is the mnemonic of.
    void keyPressEvent(QKeyEvent *event) override;
};

// What a message dialog asks of the application, in one object; the program's answers are in force
// until a scope installs others.
struct TMessageDialogHooks {
    // Calls the application's help with a help context and file; unassigned, help does nothing.
    std::function<void(int context, const QString &file)> ShowHelp;

    // The program's own answers: no help.
    static TMessageDialogHooks Defaults();
};

// Puts other hooks in force for its lifetime and then the ones it found.
using TMessageDialogHooksScope = THooksScope<TMessageDialogHooks>;

// The hooks in force.
inline const TMessageDialogHooks &MessageDialogHooks()
{
    return TMessageDialogHooksScope::InForce();
}

// Builds the unshown dialog; the caller owns it. The message is shown as given.
std::unique_ptr<TMessageForm> CreateMessageDialog(const QString &message, TMsgDlgType kind,
                                                  TMsgDlgButtons buttons);
int MessageDlg(const QString &message, TMsgDlgType kind, TMsgDlgButtons buttons, int helpContext);
// As MessageDlg, with defaultButton (one of buttons) as the default button that holds the focus.
int MessageDlgDefault(const QString &message, TMsgDlgType kind, TMsgDlgButtons buttons,
                      TMsgDlgBtn defaultButton);
int MessageDlgPosHelp(const QString &message, TMsgDlgType kind, TMsgDlgButtons buttons, int helpContext,
                      int x, int y, const QString &helpFile);

// The buttons and kind a host message-box flag value asks for.
TMsgDlgButtons ButtonsFromFlags(unsigned flags);
TMsgDlgType DialogTypeFromFlags(unsigned flags);
// The host answer for a modal result: 2 to 7 as they are, anything else IDOK.
int MessageBoxResult(int modalResult);

// The host message box: the caption is kept only when it is a number (a server message code); returns
// IDOK ... IDNO. The owner is not used.
int MessageBox(QWidget *owner, const QString &text, const QString &caption, unsigned flags);
int AppMessageBox(const QString &text, const QString &caption, unsigned flags);
int MessageBoxStr(QWidget *owner, const QString &text, const QString &caption, unsigned flags);

// True when text is not empty and holds only the digits 0 to 9.
bool IsAllDigits(const QString &text);

// Where everything of the input box goes, in client coordinates.
struct TInputDialogLayout {
    QSize Client;
    QPoint Prompt; // top-left of the auto-sized prompt
    QRect Edit;
    QRect Ok;
    QRect Cancel;
};
TInputDialogLayout LayoutInputDialog(const TDialogTextMetrics &metrics, int promptWidth, bool rightToLeft);

// One-line input: True and value replaced by the text when confirmed with OK; False, value unchanged,
// otherwise. At most 255 characters.
bool InputQuery(const QString &caption, const QString &prompt, QString &value);
// The entered text, or the default when the box is cancelled.
QString InputBox(const QString &caption, const QString &prompt, const QString &defaultValue);

// Makes the server messages of the core layer show through AppMessageBox (done at program start).
void InstallAsAppMessageBox();

} // namespace QVNDialogs
