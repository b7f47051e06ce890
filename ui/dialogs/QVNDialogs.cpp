/*
 * Builds message boxes and a one-line input box with fixed, computed geometry and runs them
 * modally. Layout is kept apart from widgets: the layout functions turn text metrics, a button set
 * and a direction into rectangles, and the creating functions place labels and buttons by them.
 * The message functions then adjust the finished form (help, position, title or default button),
 * describe it in a request and pass both to RunScriptableDialog, so adjustments must come before
 * the request is built. Measured button widths are shared by all message boxes through one cache.
 * Flag-style calls are translated to button sets and kinds on the way in and to ID values on the
 * way out.
 */
#include "ui/dialogs/QVNDialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QWindow>

#include "core/QelMessageBoxHook.h"
#include "platform/edits/RzEdit.h"
#include "platform/window/DialogScript.h"
#include "platform/window/Translation.h"

namespace QVNDialogs
{

namespace
{

// Indexed by TMsgDlgBtn, so the rows must stay in the order of that enum. The first text becomes
// the button's object name, by which requests and MessageDlgDefault identify it; the second is the
// key for the translated caption. Help has mrNone because its click does not close the box.
const std::array<TButtonInfo, ButtonKindCount> kButtons{{
    {"Yes", "&Yes", mrYes},
    {"No", "&No", mrNo},
    {"OK", "&Ok", mrOk},
    {"Cancel", "&Cancel", mrCancel},
    {"Abort", "&Abort", mrAbort},
    {"Retry", "&Retry", mrRetry},
    {"Ignore", "&Ignore", mrIgnore},
    {"All", "&All", mrAll},
    {"NoToAll", "N&o to All", mrNoToAll},
    {"YesToAll", "Y&es to All", mrYesToAll},
    {"Help", "&Help", mrNone},
}};

// Caption widths by button kind, 0 meaning not measured yet. An entry keeps the font and language
// it was measured with until ClearButtonWidthCache.
std::array<int, ButtonKindCount> g_buttonWidths{};

// Windows' MulDiv: a * b / c rounded to the nearest integer.
int MulDiv(int a, int b, int c)
{
    // The product is formed in 64 bits so it cannot overflow. Division truncates towards zero, so
    // half the divisor is moved away from zero first: 10 * 7 / 4 is 17.5 and gives (70 + 2) / 4 =
    // 18. This holds for a positive c.
    const qint64 p = qint64(a) * b;
    return int((p >= 0 ? p + c / 2 : p - c / 2) / c);
}

QString normalizeLineBreaks(QString text)
{
    // The pairs go first; replacing single carriage returns before them would turn one line break
    // into two.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

// The average letter width and the line height of the font, the base of Windows dialog units: a
// horizontal unit is a quarter of the width, a vertical one an eighth of the height. Callers
// therefore divide by 4 and by 8.
QSize dialogUnits(const TDialogTextMetrics &metrics)
{
    const QSize letters =
        metrics.line(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return {letters.width() / 52, letters.height()};
}

QString applicationTitle()
{
    return QGuiApplication::applicationDisplayName();
}

bool applicationRightToLeft()
{
    return QGuiApplication::layoutDirection() == Qt::RightToLeft;
}

QSize screenSize()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().size() : QSize(1024, 768);
}

QStyle::StandardPixmap iconOf(TMsgDlgType kind)
{
    switch (kind) {
    case mtWarning:
        return QStyle::SP_MessageBoxWarning;
    case mtError:
        return QStyle::SP_MessageBoxCritical;
    case mtInformation:
        return QStyle::SP_MessageBoxInformation;
    // Serves mtConfirmation; a custom box gets no icon, so it does not come here.
    default:
        return QStyle::SP_MessageBoxQuestion;
    }
}

// Reads the request back from the finished form, so title and default button must have their final
// state before the call. Object names carry the link: buttons are listed by theirs, and the icon
// is found as the label named "Image".
TDialogRequest requestOf(const TMessageForm &form, const QString &message)
{
    TDialogRequest r;
    r.Title = form.windowTitle();
    r.Message = message;
    for (const QPushButton *b : form.findChildren<QPushButton *>(Qt::FindDirectChildrenOnly)) {
        r.Buttons.append(b->objectName());
        if (b->isDefault())
            r.DefaultButton = b->objectName();
    }
    if (form.EscapeButton)
        r.CancelButton = form.EscapeButton->objectName();
    r.HasIcon = form.findChild<QLabel *>(QStringLiteral("Image")) != nullptr;
    return r;
}

} // namespace

std::vector<TMsgDlgBtn> TMsgDlgButtons::kinds() const
{
    // The result follows the enum's order, which fixes the order of the buttons on the box.
    std::vector<TMsgDlgBtn> out;
    for (int k = 0; k < ButtonKindCount; ++k)
        if (contains(TMsgDlgBtn(k)))
            out.push_back(TMsgDlgBtn(k));
    return out;
}

const std::array<TButtonInfo, ButtonKindCount> &ButtonTable()
{
    return kButtons;
}

QString GetButtonCaption(int kind)
{
    if (kind < 0 || kind >= ButtonKindCount)
        return {};
    return TranslateText(QString::fromLatin1(kButtons[kind].CaptionKey));
}

QString GetDialogTypeCaption(TMsgDlgType kind)
{
    switch (kind) {
    case mtWarning:
        return TranslateText(QStringLiteral("Warning"));
    case mtError:
        return TranslateText(QStringLiteral("Error"));
    case mtInformation:
        return TranslateText(QStringLiteral("Information"));
    case mtConfirmation:
        return TranslateText(QStringLiteral("Confirm"));
    case mtCustom:
        break;
    }
    return QStringLiteral(" ");
}

std::optional<TMsgDlgBtn> DefaultButtonOf(TMsgDlgButtons buttons)
{
    // The order is the preference. Abort, Retry and Ignore give Retry; a set with none of the
    // three has no default button.
    for (TMsgDlgBtn b : {mbOK, mbYes, mbRetry})
        if (buttons.contains(b))
            return b;
    return std::nullopt;
}

std::optional<TMsgDlgBtn> CancelButtonOf(TMsgDlgButtons buttons)
{
    // A lone OK is both the default and the Escape button. Abort, Retry and Ignore give nothing,
    // and Escape then has no effect.
    for (TMsgDlgBtn b : {mbCancel, mbNo, mbOK})
        if (buttons.contains(b))
            return b;
    return std::nullopt;
}

TDialogTextMetrics TDialogTextMetrics::FromFont(const QFont &font)
{
    const QFontMetrics fm(font);
    TDialogTextMetrics m;
    // The lambdas hold their own copy of the font metrics, so they stay valid after this function
    // returns. TextShowMnemonic keeps the "&" of a caption out of the measured width.
    m.line = [fm](const QString &text) { return fm.size(Qt::TextSingleLine | Qt::TextShowMnemonic, text); };
    // The rectangle has no height of its own; the wrapped text grows downwards from it and the
    // bounding size is returned.
    m.block = [fm](const QString &text, int width) {
        return fm.boundingRect(QRect(0, 0, width, 0), Qt::TextWordWrap | Qt::TextExpandTabs, text).size();
    };
    return m;
}

int ButtonWidthCacheEntry(TMsgDlgBtn kind)
{
    return g_buttonWidths[kind];
}

// Needed after a change of font or language, since LayoutMessageDialog measures only entries that
// are 0.
void ClearButtonWidthCache()
{
    g_buttonWidths.fill(0);
}

// Works from the inside out: units, button size, text block, client size, then positions. With
// units of 6 by 16, a text of 200 by 32, an icon and Yes and No, margins are 12 and 16, spacings
// 15 and 20, and buttons 75 by 28 with a gap of 6. Icon and text take 200 + 32 + 15 = 247, so the
// client is 247 + 24 = 271 wide and 32 + 28 + 20 + 32 = 112 high.
TMessageDialogLayout LayoutMessageDialog(const QString &message, TMsgDlgType kind, TMsgDlgButtons buttons,
                                         const TDialogTextMetrics &metrics, QSize screen, bool rightToLeft)
{
    TMessageDialogLayout L;
    const QSize units = dialogUnits(metrics);
    L.UnitX = units.width();
    L.UnitY = units.height();
    const int X = L.UnitX, Y = L.UnitY;
    L.HorzMargin = MulDiv(8, X, 4);
    L.VertMargin = MulDiv(8, Y, 8);
    L.HorzSpacing = MulDiv(10, X, 4);
    L.VertSpacing = MulDiv(10, Y, 8);
    L.ButtonWidth = MulDiv(50, X, 4);
    const std::vector<TMsgDlgBtn> kinds = buttons.kinds();
    // All buttons share the width of the widest caption, but are at least 50 units wide.
    for (TMsgDlgBtn b : kinds) {
        if (g_buttonWidths[b] == 0)
            g_buttonWidths[b] = metrics.line(GetButtonCaption(b)).width() + 8;
        L.ButtonWidth = std::max(L.ButtonWidth, g_buttonWidths[b]);
    }
    L.ButtonHeight = MulDiv(14, Y, 8);
    L.ButtonSpacing = MulDiv(4, X, 4);

    // Text wraps at half the screen width. The line breaks are normalized as for the label, so the
    // measured text is the text shown.
    const QSize text = metrics.block(normalizeLineBreaks(message), screen.width() / 2);
    const bool hasIcon = kind != mtCustom;
    L.IconText = text;
    if (hasIcon) {
        L.IconText.rwidth() += 32 + L.HorzSpacing;
        L.IconText.rheight() = std::max(L.IconText.height(), 32);
    }
    const int n = int(kinds.size());
    // Without the test an empty set would give a negative width, one spacing below zero.
    L.ButtonGroupWidth = n == 0 ? 0 : n * L.ButtonWidth + (n - 1) * L.ButtonSpacing;
    L.Client = QSize(std::max(L.IconText.width(), L.ButtonGroupWidth) + 2 * L.HorzMargin,
                     L.IconText.height() + L.ButtonHeight + L.VertSpacing + 2 * L.VertMargin);
    L.Position =
        QPoint(screen.width() / 2 - L.Client.width() / 2, screen.height() / 2 - L.Client.height() / 2);

    const int formWidth = L.Client.width();
    if (hasIcon)
        L.Icon = QRect(rightToLeft ? formWidth - L.HorzMargin - 32 : L.HorzMargin, L.VertMargin, 32, 32);
    // Icon and spacing are whatever IconText has beyond the text, so this also works without an
    // icon. In the example above it is 12 + 247 - 200 = 59, mirrored to 271 - 59 - 200 = 12.
    int messageLeft = L.HorzMargin + L.IconText.width() - text.width();
    if (rightToLeft)
        messageLeft = L.Client.width() - messageLeft - text.width();
    L.Message = QRect(QPoint(messageLeft, L.VertMargin), text);

    const int top = L.IconText.height() + L.VertMargin + L.VertSpacing;
    // Centres the button group: (271 - 156) / 2 = 57 puts Yes at 57 and No at 57 + 75 + 6 = 138.
    // Right to left, the edge starts at 271 - 57 = 214 and each button is placed to its left, so
    // Yes is at 139 and No at 58.
    const int offset = (L.Client.width() - L.ButtonGroupWidth) / 2;
    int edge = rightToLeft ? formWidth - offset : offset;
    for (TMsgDlgBtn b : kinds) {
        if (rightToLeft) {
            L.Buttons.emplace_back(b, QRect(edge - L.ButtonWidth, top, L.ButtonWidth, L.ButtonHeight));
            edge -= L.ButtonWidth + L.ButtonSpacing;
        } else {
            L.Buttons.emplace_back(b, QRect(edge, top, L.ButtonWidth, L.ButtonHeight));
            edge += L.ButtonWidth + L.ButtonSpacing;
        }
    }
    return L;
}

// ---------------------------------------------------------------------------------------------------

TMessageForm::TMessageForm(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    // Set before any measuring, because the layouts are computed from the form's font.
    setFont(QApplication::font("QMessageBox"));
}

// Qt routes the title bar's close button here, so closing returns ClosedResult instead of the
// usual rejected code.
void TMessageForm::reject()
{
    done(ClosedResult);
}

void TMessageForm::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // The key is consumed even without an Escape button; QDialog's own handling would close
        // the box.
        if (EscapeButton)
            EscapeButton->click();
        event->accept();
        return;
    }
    // As the host's message boxes: Y answers Yes, N answers No, without Alt.
    const QString letter = event->text();
    if ((event->modifiers() & ~Qt::ShiftModifier) == Qt::NoModifier && letter.size() == 1 &&
        letter.at(0).isLetter()) {
        // Looks for the letter behind the "&" of the caption, so E answers "Y&es to All". The
        // first match in creation order wins: with both Abort and All present, A presses Abort.
        const QString mnemonic = u'&' + letter.toLower();
        for (QPushButton *b : findChildren<QPushButton *>(Qt::FindDirectChildrenOnly))
            if (b->isEnabled() && b->text().toLower().contains(mnemonic)) {
                event->accept();
                // Accepted before the click, and left right after it, since the click may end the
                // dialog.
                b->click();
                return;
            }
    }
    QDialog::keyPressEvent(event);
}

TMessageDialogHooks TMessageDialogHooks::Defaults()
{
    return {};
}

std::unique_ptr<TMessageForm> CreateMessageDialog(const QString &message, TMsgDlgType kind,
                                                  TMsgDlgButtons buttons)
{
    auto form = std::make_unique<TMessageForm>();
    // The active window owns the box: the window system keeps it above that window, a dialog that
    // stays on top included. The owner is no QObject parent, so the box's life stays the caller's.
    QWidget *owner = QApplication::activeWindow();
    if (!owner)
        owner = QApplication::activeModalWidget();
    if (owner && owner->windowHandle()) {
        if (owner->windowFlags() & Qt::WindowStaysOnTopHint)
            form->setWindowFlag(Qt::WindowStaysOnTopHint);
        // Asking for the id creates the native window; until then windowHandle() is null.
        form->winId();
        form->windowHandle()->setTransientParent(owner->windowHandle());
    }
    const bool rtl = applicationRightToLeft();
    form->setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
    const TMessageDialogLayout L = LayoutMessageDialog(
        message, kind, buttons, TDialogTextMetrics::FromFont(form->font()), screenSize(), rtl);
    form->setFixedSize(L.Client);
    form->move(L.Position);
    form->setWindowTitle(kind == mtCustom ? applicationTitle() : GetDialogTypeCaption(kind));

    if (L.Icon) {
        auto *image = new QLabel(form.get());
        image->setObjectName(QStringLiteral("Image"));
        image->setPixmap(form->style()->standardIcon(iconOf(kind), nullptr, form.get()).pixmap(32, 32));
        image->setGeometry(*L.Icon);
    }
    auto *label = new QLabel(form.get());
    label->setObjectName(QStringLiteral("Message"));
    // Keeps markup in a message from being interpreted; it is shown as typed.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment((rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop);
    label->setText(normalizeLineBreaks(message));
    label->setGeometry(L.Message);

    const std::optional<TMsgDlgBtn> defaultButton = DefaultButtonOf(buttons);
    const std::optional<TMsgDlgBtn> cancelButton = CancelButtonOf(buttons);
    // Closing by the title bar counts as Cancel only when the box has that button. No or OK may
    // serve Escape, but do not set this result.
    form->ClosedResult = buttons.contains(mbCancel) ? mrCancel : mrNone;
    TMessageForm *f = form.get();
    for (const auto &[kindOfButton, rect] : L.Buttons) {
        const TButtonInfo &info = kButtons[kindOfButton];
        auto *button = new QPushButton(GetButtonCaption(kindOfButton), f);
        button->setObjectName(QString::fromLatin1(info.Name));
        button->setGeometry(rect);
        // Push buttons in a dialog are auto-default from the start, and a focused one would take
        // over Enter from the chosen default.
        button->setAutoDefault(false);
        button->setDefault(defaultButton == kindOfButton);
        if (cancelButton == kindOfButton)
            f->EscapeButton = button;
        if (kindOfButton == mbHelp) {
            // Help leaves the box open. The hook, context and file are read at the click, because
            // callers set the help fields after the form is created.
            QObject::connect(button, &QPushButton::clicked, f, [f] {
                if (const auto &help = MessageDialogHooks().ShowHelp)
                    help(f->HelpContext, f->HelpFile);
            });
        } else {
            const int result = info.ModalResult;
            QObject::connect(button, &QPushButton::clicked, f, [f, result] { f->done(result); });
        }
        if (defaultButton == kindOfButton)
            button->setFocus();
    }
    return form;
}

int MessageDlg(const QString &message, TMsgDlgType kind, TMsgDlgButtons buttons, int helpContext)
{
    return MessageDlgPosHelp(message, kind, buttons, helpContext, -1, -1, QString());
}

// A negative coordinate keeps the centred position on that axis: x = 100 with y = -1 moves the box
// sideways only.
int MessageDlgPosHelp(const QString &message, TMsgDlgType kind, TMsgDlgButtons buttons, int helpContext,
                      int x, int y, const QString &helpFile)
{
    std::unique_ptr<TMessageForm> form = CreateMessageDialog(message, kind, buttons);
    form->HelpContext = helpContext;
    form->HelpFile = helpFile;
    if (x >= 0)
        form->move(x, form->y());
    if (y >= 0)
        form->move(form->x(), y);
    return RunScriptableDialog(*form, requestOf(*form, message));
}

int MessageDlgDefault(const QString &message, TMsgDlgType kind, TMsgDlgButtons buttons,
                      TMsgDlgBtn defaultButton)
{
    std::unique_ptr<TMessageForm> form = CreateMessageDialog(message, kind, buttons);
    const QString name = QString::fromLatin1(kButtons[defaultButton].Name);
    // Replaces the default chosen by CreateMessageDialog before the request is built. The Escape
    // button stays as it was, and a button missing from the set leaves the box without a default.
    for (QPushButton *b : form->findChildren<QPushButton *>(Qt::FindDirectChildrenOnly)) {
        b->setDefault(b->objectName() == name);
        if (b->objectName() == name)
            b->setFocus();
    }
    return RunScriptableDialog(*form, requestOf(*form, message));
}

// Reads the low three bits as the Windows button codes. Later tests overrule earlier ones: 5 first
// gives OK and Cancel, then Yes and No through bit 4, and ends as Retry and Cancel. The combined
// tests must therefore follow the single-bit ones.
TMsgDlgButtons ButtonsFromFlags(unsigned flags)
{
    TMsgDlgButtons buttons{mbOK};
    if (flags & 1)
        buttons = {mbOK, mbCancel};
    if (flags & 2)
        buttons = {mbAbort, mbRetry, mbIgnore};
    if ((flags & 3) == 3)
        buttons = {mbYes, mbNo, mbCancel};
    if (flags & 4)
        buttons = {mbYes, mbNo};
    if ((flags & 5) == 5)
        buttons = {mbRetry, mbCancel};
    return buttons;
}

TMsgDlgType DialogTypeFromFlags(unsigned flags)
{
    // Only the button bits are removed; what is left has to equal an icon constant, otherwise the
    // box is custom, without an icon and with the application's name as title.
    switch (flags & ~7u) {
    case MB_ICONHAND:
        return mtError;
    case MB_ICONQUESTION:
        return mtConfirmation;
    case MB_ICONEXCLAMATION:
        return mtWarning;
    case MB_ICONASTERISK:
        return mtInformation;
    default:
        return mtCustom;
    }
}

// Results from IDCANCEL to IDNO pass through. Everything else becomes IDOK, including the mrNone
// of a box closed without a Cancel button.
int MessageBoxResult(int modalResult)
{
    return modalResult >= IDCANCEL && modalResult <= IDNO ? modalResult : IDOK;
}

int MessageBox(QWidget *, const QString &text, const QString &caption, unsigned flags)
{
    std::unique_ptr<TMessageForm> form =
        CreateMessageDialog(text, DialogTypeFromFlags(flags), ButtonsFromFlags(flags));
    form->HelpContext = 0;
    form->HelpFile.clear();
    // Only a caption made of digits replaces the title; any other leaves the one chosen by the
    // kind.
    if (IsAllDigits(caption))
        form->setWindowTitle(caption);
    return MessageBoxResult(RunScriptableDialog(*form, requestOf(*form, text)));
}

int AppMessageBox(const QString &text, const QString &caption, unsigned flags)
{
    return MessageBox(nullptr, text, caption, flags);
}

int MessageBoxStr(QWidget *owner, const QString &text, const QString &caption, unsigned flags)
{
    return MessageBox(owner, text, caption, flags);
}

bool IsAllDigits(const QString &text)
{
    // all_of is true for an empty range, so empty text needs its own answer. Only the digits 0 to
    // 9 count, not those of other scripts.
    if (text.isEmpty())
        return false;
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// ---------------------------------------------------------------------------------------------------

TInputDialogLayout LayoutInputDialog(const TDialogTextMetrics &metrics, int promptWidth, bool rightToLeft)
{
    const QSize units = dialogUnits(metrics);
    // With units of 6 by 16 the client is 270 by 126, the edit 246 by 24 at (12, 38), and OK and
    // Cancel are 75 wide at 57 and 138.
    const int X = units.width(), Y = units.height();
    TInputDialogLayout L;
    L.Client = QSize(MulDiv(180, X, 4), MulDiv(63, Y, 8));
    const int left = MulDiv(8, X, 4);
    L.Prompt = QPoint(left, MulDiv(8, Y, 8));
    L.Edit = QRect(left, MulDiv(19, Y, 8), MulDiv(164, X, 4), Y + 8);
    const int buttonTop = MulDiv(41, Y, 8), buttonWidth = MulDiv(50, X, 4), buttonHeight = MulDiv(14, Y, 8);
    L.Ok = QRect(MulDiv(38, X, 4), buttonTop, buttonWidth, buttonHeight);
    L.Cancel = QRect(MulDiv(92, X, 4), buttonTop, buttonWidth, buttonHeight);
    if (rightToLeft) {
        // In the same example mirror is 265, which puts OK at 265 - 57 - 75 = 133 and Cancel at
        // 265 - 138 - 75 = 52. The prompt is only a point, so its width has to come from the
        // caller.
        const int mirror = L.Client.width() - 5;
        const auto flip = [mirror](QRect r) {
            return QRect(mirror - r.left() - r.width(), r.top(), r.width(), r.height());
        };
        L.Prompt.setX(mirror - L.Prompt.x() - promptWidth);
        L.Edit = flip(L.Edit);
        L.Ok = flip(L.Ok);
        L.Cancel = flip(L.Cancel);
    }
    return L;
}

bool InputQuery(const QString &caption, const QString &prompt, QString &value)
{
    QWidget *owner = QApplication::activeWindow();
    TMessageForm form(owner);
    form.setWindowTitle(caption);
    form.ClosedResult = mrCancel;
    const bool rtl = applicationRightToLeft();
    form.setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);

    auto *label = new QLabel(prompt, &form);
    label->setObjectName(QStringLiteral("Prompt"));
    label->setTextFormat(Qt::PlainText);
    // The label must have its final width before the layout, which needs it to mirror the prompt.
    label->adjustSize();
    const TInputDialogLayout L =
        LayoutInputDialog(TDialogTextMetrics::FromFont(form.font()), label->width(), rtl);
    form.setFixedSize(L.Client);
    label->move(L.Prompt);

    auto *edit = new TRzEdit(&form);
    edit->setObjectName(QStringLiteral("Edit"));
    edit->SetAutoSize(false); // the layout's height
    // A longer starting value is cut to this length in the edit.
    edit->setMaxLength(255);
    edit->setText(value);
    edit->selectAll();
    edit->setGeometry(L.Edit);
    edit->setFocus();

    auto *ok = new QPushButton(TranslateText(QStringLiteral("OK")), &form);
    ok->setObjectName(QStringLiteral("OK"));
    ok->setGeometry(L.Ok);
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, &form, [&form] { form.done(mrOk); });
    auto *cancel = new QPushButton(TranslateText(QStringLiteral("Cancel")), &form);
    cancel->setObjectName(QStringLiteral("Cancel"));
    cancel->setGeometry(L.Cancel);
    // Leaves Enter in the edit to OK, the default button.
    cancel->setAutoDefault(false);
    QObject::connect(cancel, &QPushButton::clicked, &form, [&form] { form.done(mrCancel); });
    // The form's key handler acts on Escape only through this button.
    form.EscapeButton = cancel;

    // Centred on the owner's frame, or on the primary screen when no window is active.
    const QRect around = owner ? owner->frameGeometry() : QRect(QPoint(0, 0), screenSize());
    form.move(around.center() - QPoint(L.Client.width() / 2, L.Client.height() / 2));

    TDialogRequest request;
    request.Title = caption;
    request.Message = prompt;
    request.Buttons = {QStringLiteral("OK"), QStringLiteral("Cancel")};
    request.DefaultButton = QStringLiteral("OK");
    request.CancelButton = QStringLiteral("Cancel");
    request.IsInput = true;
    request.Value = value;
    // The caller's value is written only on OK; any other result leaves it untouched.
    if (RunScriptableDialog(form, request) != mrOk)
        return false;
    value = edit->text();
    return true;
}

// The result of InputQuery can be ignored: when it is cancelled, value still holds the default.
QString InputBox(const QString &caption, const QString &prompt, const QString &defaultValue)
{
    QString value = defaultValue;
    InputQuery(caption, prompt, value);
    return value;
}

void InstallAsAppMessageBox()
{
    // The static object is built once and lasts as long as the program, so further calls change
    // nothing. Starting from the current hooks replaces only MessageBox and keeps the others.
    static const TAppMessageBoxHooksScope installed([] {
        TAppMessageBoxHooks hooks = AppMessageBoxHooks();
        hooks.MessageBox = &AppMessageBox;
        return hooks;
    }());
}

namespace
{
// Linked in with the dialogs, so every program that has them routes server messages through them.
[[maybe_unused]] const bool g_installed = (InstallAsAppMessageBox(), true);
} // namespace

} // namespace QVNDialogs
