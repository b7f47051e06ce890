/*
 * Drives the log-on dialog from remembered settings to an open session. The constructor builds and
 * wires the widgets, and the first show fills them from the profile file and the keyring. Choosing
 * a profile copies its server settings into LoginParamRecord, which SignInClick refreshes, hands
 * to the broker with the name and password, and then empties of the password. A refused log-on
 * shows an error and leaves the dialog open. An accepted one is checked for rights, its broker is
 * kept in LogOnBroker, the log-on is remembered and the pages are opened.
 */
#include "app/startup/LoginFrm.h"
#include "broker/include/ClearanceNames.h"
#include "core/messages/QelServerCodes.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLocale>
#include <QRadioButton>
#include <QScopeGuard>
#include <QShowEvent>

#include "app/GlobalFunctions.h"
#include "app/MainFrame.h"
#include "app/ProEdit2.h"
#include "app/dmMains.h"
#include "app/startup/LoginNewPassword.h"
#include "app/startup/ProfileFiles.h"
#include "app/startup/SavedPasswords.h"
#include "app/startup/SplashFrm.h"
#include "app/tabControlMainForm.h"
#include "broker/include/BrokerFailure.h"
#include "broker/include/CoQelBroker.h"
#include "core/QelApplicationForm.h"
#include "core/QelEnums.h"
#include "core/QelNumberTexts.h"
#include "core/QelSecurity.h"
#include "core/messages/QelServerMessages.h"
#include "platform/base/FormatSettings.h"
#include "platform/base/SysUtils.h"
#include "platform/window/DialogScript.h"
#include "platform/window/Translation.h"
#include "ui/buttons/QelButtons.h"
#include "ui/controls/QelEdits.h"
#include "ui/dialogs/QVNDialogs.h"

// A QPointer turns null by itself when the form is destroyed, so holders must test it before use.
QPointer<TLoginForm> LoginForm;

namespace
{

// Size of the closed dialog before fitTexts widens it for long texts. The button row ends at 160 +
// 26 = 186, which leaves a margin of 8 below it.
constexpr int ClientWidth = 272;
constexpr int ClientHeight = 194;
constexpr int OptionsHeight = 116;
// Shown in the options panel and also sent to the broker as VERSION, where a mismatch can come
// back as IncompatibleVersion. Changing it therefore affects whether a log-on is accepted.
constexpr char16_t ClientVersion[] = u"481";

const QString &serversSection()
{
    static const QString name = QString::fromUtf16(ServerSettingsSection);
    return name;
}

// The parent owns the button. The object name matters beyond styling: ShowModal passes these names
// on to identify the dialog's buttons.
TQelBitBtn *makeButton(QWidget *parent, const char *name, const char *caption, const QRect &geometry)
{
    auto *b = new TQelBitBtn(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(QString::fromLatin1(caption));
    b->setGeometry(geometry);
    return b;
}

QLabel *makeLabel(QWidget *parent, const char *name, const char *caption, const QRect &geometry)
{
    auto *l = new QLabel(QString::fromLatin1(caption), parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setGeometry(geometry);
    return l;
}

// Overwrites the characters before releasing them, because clear alone would give the buffer back
// with the text still in it. QString shares buffers, so a string that shares its text is detached
// first and the other holder keeps its own.
void wipe(QString &text)
{
    text.fill(u'\0');
    text.clear();
}

} // namespace

// The order of the steps matters. The widgets must exist before the translator runs, fitTexts must
// measure the translated texts, and the signals are connected last so that building the form
// triggers no handler. Child widgets and the translator are owned by the form through their
// parent.
TLoginForm::TLoginForm(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("LoginForm"));
    setWindowTitle(QStringLiteral("Log on : "));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(0xF5, 0xF5, 0xF5));
    setPalette(palette);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(QPixmap(QStringLiteral(":/assets/LogOnBanner.png")));
    Image1->setScaledContents(true);
    Image1->setGeometry(0, 0, ClientWidth, 60);

    panMain = new QWidget(this);
    panMain->setObjectName(QStringLiteral("panMain"));
    panMain->setGeometry(0, 62, ClientWidth, 90);
    lblUserName = makeLabel(panMain, "lblUserName", "Username", QRect(12, 12, 70, 20));
    lblPassword = makeLabel(panMain, "lblPassword", "Password", QRect(12, 46, 70, 20));
    userName = new TQelEdit(panMain);
    userName->setObjectName(QStringLiteral("userName"));
    userName->setGeometry(88, 10, 170, 22);
    password = new TQelEdit(panMain);
    password->setObjectName(QStringLiteral("password"));
    password->setEchoMode(QLineEdit::Password);
    password->setGeometry(88, 44, 170, 22);

    SignIn = makeButton(this, "SignIn", "Sign in", QRect(8, 160, 80, 26));
    SignIn->setDefault(true);
    QelBitBtn2 = makeButton(this, "QelBitBtn2", "Cancel", QRect(96, 160, 80, 26));
    bitBtnAdvances = makeButton(this, "bitBtnAdvances", "Options >>", QRect(184, 160, 80, 26));

    buildOptionsPanel();
    buildRecordPanel();

    Action1 = new QAction(this);
    Action1->setObjectName(QStringLiteral("Action1"));
    Action1->setShortcut(QKeySequence(Qt::SHIFT | Qt::ALT | Qt::Key_Backspace));
    addAction(Action1);

    setFixedSize(ClientWidth, ClientHeight);
    // rect().center() is half the window, (135, 96) for 272 by 194, so subtracting it puts the
    // window's middle on the middle of the usable screen area.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    IvTranslator1 = new TTranslator(this);
    IvTranslator1->setObjectName(QStringLiteral("IvTranslator1"));
    // The version label holds a number written by LoadLogOnMemory, not a phrase to look up.
    IvTranslator1->Exclude(lblVersionNumber);
    IvTranslator1->Translate();
    fitTexts();

    connect(userName, &QLineEdit::textChanged, this, &TLoginForm::userNameChange);
    connect(userName, &QLineEdit::editingFinished, this, &TLoginForm::userNameExit);
    // QComboBox emits activated only for a choice made by the user. Code that calls
    // setCurrentIndex must therefore call the matching handler itself, as FillLanguageList and
    // LoadLogOnMemory do.
    connect(cboLanguage, &QComboBox::activated, this, &TLoginForm::cboLanguageChange);
    // Passing true marks a choice by the user, which also replaces the user name and the password.
    // Calls from code pass false and leave both alone.
    connect(ProfileName, &QComboBox::activated, this, [this] { ProfileNameChange(true); });
    connect(bitBtnAdvances, &QPushButton::clicked, this, &TLoginForm::bitBtnAdvancesClick);
    connect(btnConfiguration, &QPushButton::clicked, this, &TLoginForm::btnConfigurationClick);
    connect(Action1, &QAction::triggered, this, &TLoginForm::Action1Execute);
    connect(SignIn, &QPushButton::clicked, this, &TLoginForm::SignInClick);
    connect(QelBitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    FormCreate();
}

// Builds the panel hidden below the closed dialog. It starts at 194 + 5 = 199 and ends at 315,
// which is exactly the height bitBtnAdvancesClick gives the opened dialog.
void TLoginForm::buildOptionsPanel()
{
    panelOptions = new QWidget(this);
    panelOptions->setObjectName(QStringLiteral("panelOptions"));
    panelOptions->setGeometry(0, ClientHeight + 5, ClientWidth, OptionsHeight);
    panelOptions->hide();
    lblProfile = makeLabel(panelOptions, "lblProfile", "Profile", QRect(12, 6, 70, 20));
    ProfileName = new QComboBox(panelOptions);
    ProfileName->setObjectName(QStringLiteral("ProfileName"));
    ProfileName->setGeometry(88, 4, 72, 22);
    btnConfiguration =
        makeButton(panelOptions, "btnConfiguration", "Configuration ...", QRect(164, 3, 104, 24));
    lblLanguage = makeLabel(panelOptions, "lblLanguage", "Language", QRect(12, 36, 70, 20));
    cboLanguage = new QComboBox(panelOptions);
    cboLanguage->setObjectName(QStringLiteral("cboLanguage"));
    cboLanguage->setGeometry(88, 34, 176, 22);
    PasswordCheck = new QCheckBox(QStringLiteral("Save password"), panelOptions);
    PasswordCheck->setObjectName(QStringLiteral("PasswordCheck"));
    PasswordCheck->setGeometry(88, 62, 176, 20);
    PasswordCheck->setChecked(true);
    lblKeyringHint = makeLabel(panelOptions, "lblKeyringHint",
                               "No desktop keyring: the password is not saved.", QRect(12, 82, 252, 16));
    QFont small = lblKeyringHint->font();
    // The hint and the version label share this smaller font: 10 points become 8.5.
    small.setPointSizeF(small.pointSizeF() * 0.85);
    lblKeyringHint->setFont(small);
    lblKeyringHint->hide();
    lblVersionNumber = makeLabel(panelOptions, "lblVersionNumber", "", QRect(120, 98, 144, 16));
    lblVersionNumber->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblVersionNumber->setFont(small);
}

void TLoginForm::buildRecordPanel()
{
    // The record/replay panel: the broker records nothing, so it only keeps its settings.
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    // Placed to the right of the closed dialog, so it comes into view only when Action1Execute
    // widens the window. fitTexts moves it further right by as much as the dialog grows.
    Panel1->setGeometry(280, 62, 195, 110);
    Panel1->hide();
    RadioButton1 = new QRadioButton(QStringLiteral("Record"), Panel1);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton1->setGeometry(8, 4, 90, 20);
    RadioButton1->setChecked(true);
    RadioButton2 = new QRadioButton(QStringLiteral("Play"), Panel1);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    RadioButton2->setGeometry(100, 4, 90, 20);
    Edit1 = new TRzEdit(Panel1);
    Edit1->setText(QStringLiteral("QELScript.scr"));
    Edit1->SetAutoSize(false);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setGeometry(8, 30, 180, 22);
    CheckBox1 = new QCheckBox(QStringLiteral("Use Delay"), Panel1);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setGeometry(8, 58, 180, 20);
    CheckBox1->setChecked(true);
}

// LoadLogOnMemory normally empties this string itself. Wiping it here covers a load that an
// exception ended early.
TLoginForm::~TLoginForm()
{
    wipe(m_legacyPassword);
}

// Arms the one-time load that FormShow runs. LoadLogOnMemory clears the flag once the language
// list is filled.
void TLoginForm::FormCreate()
{
    m_firstShow = true;
}

// Buttons are described by object name, so renaming SignIn or QelBitBtn2 changes what
// RunScriptableDialog receives.
int TLoginForm::ShowModal()
{
    TDialogRequest request;
    request.Title = windowTitle();
    request.Buttons = {SignIn->objectName(), QelBitBtn2->objectName()};
    request.DefaultButton = SignIn->objectName();
    request.CancelButton = QelBitBtn2->objectName();
    return RunScriptableDialog(*this, request);
}

void TLoginForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A spontaneous show event comes from the window system, for example when the window is
    // restored from the taskbar. Skipping it keeps such events from running the load.
    if (!event->spontaneous())
        FormShow();
}

// Runs on each show and again after the configuration editor. Only the first run loads the
// remembered values; later runs just bring the Sign in button in line with the user name.
void TLoginForm::FormShow()
{
    SignIn->setEnabled(!userName->text().isEmpty());
    if (m_firstShow) {
        LoadLogOnMemory();
        // A remembered user name stays as it is: the keys typed next go to the password.
        if (!userName->text().isEmpty()) {
            password->setFocus();
            password->selectAll();
        }
    }
}

// Keeps the check box, the hint and m_keyringAvailable in step. Without a keyring the box is
// cleared as well as disabled, and the other methods test the flag before they touch
// SavedPasswords.
void TLoginForm::setSavePasswordAvailable(bool available)
{
    m_keyringAvailable = available;
    PasswordCheck->setEnabled(available);
    lblKeyringHint->setVisible(!available);
    if (!available)
        PasswordCheck->setChecked(false);
}

// Moves passwords found in the profile file to the keyring and then deletes their keys from the
// file. The password for the current profile also stays in m_legacyPassword, from where
// LoadLogOnMemory puts it into the edit. The keys are collected in gone first, so that the file is
// rewritten once and only when there is something to remove.
void TLoginForm::migrateLegacyPasswords(TProfileFile &file, const QString &profile)
{
    const TIniFile &ini = file.Ini();
    const QString section = LogOnUserSection;
    QStringList gone;
    // A clear-text password of an older version, or one in the keyless legacy form.
    if (ini.ValueExists(section, QStringLiteral("PASSWORD"))) {
        m_legacyPassword = ini.ReadString(section, QStringLiteral("PASSWORD"), QString());
        gone << QStringLiteral("PASSWORD");
    }
    const QString sessionValue = ini.ReadString(section, QStringLiteral("SESSION_ID"), QString());
    // rememberLogOn writes SESSION_ID as an empty string, so an empty value means there is nothing
    // to move.
    if (!sessionValue.isEmpty()) {
        QString decoded = DecodeSavedPassword(sessionValue);
        // A value from PASSWORD takes precedence; the decoded one is used only when the first is
        // missing or empty.
        if (m_legacyPassword.isEmpty())
            m_legacyPassword = decoded;
        wipe(decoded);
        gone << QStringLiteral("SESSION_ID");
    }
    const QString user = ini.ReadString(section, QStringLiteral("NAME"), QString());
    if (!m_legacyPassword.isEmpty() && m_keyringAvailable && !profile.isEmpty())
        SavedPasswords().Write(profile, user, m_legacyPassword);
    const QStringList keys = ini.ReadSection(section);
    for (const QString &key : keys) {
        if (!key.startsWith(QStringLiteral("SERVER_"), Qt::CaseInsensitive) ||
            !key.endsWith(QStringLiteral("_SID"), Qt::CaseInsensitive))
            continue;
        // Cuts the profile name out of the key by dropping the 7 characters of SERVER_ and the 4
        // of _SID. SERVER_Main_SID has 15 characters, so mid(7, 4) gives Main.
        const QString keyProfile = key.mid(7, key.size() - 11);
        QString value = DecodeSavedPassword(ini.ReadString(section, key, QString()));
        // The password is filed under the user name stored for the same profile, or under the
        // section's NAME when that profile has none. ProfileNameChange reads it back by the same
        // pair of profile and user.
        const QString keyUser =
            ini.ReadString(section, QStringLiteral("SERVER_") + keyProfile + QStringLiteral("_UID"), user);
        if (!value.isEmpty() && m_keyringAvailable)
            SavedPasswords().Write(keyProfile, keyUser, value);
        wipe(value);
        gone << key;
    }
    if (gone.isEmpty() || file.Suspect())
        return;
    try {
        // The keys are deleted from the contents that Update hands in, not from the ini read
        // earlier, so the change goes through Update's own view of the file.
        TProfileFile::Update(file.FileName(), [&](TIniFile &now) {
            for (const QString &key : std::as_const(gone))
                now.DeleteKey(section, key);
        });
    } catch (const EInOutError &) {
        // the values stay where they were; the sign-in's write tries again
    }
}

// Fills the dialog from the profile file and the keyring. The steps depend on each other: the
// section name must be known before any of the user's keys is read, the user name must be set
// before the language list looks up that user's language, and the profile must be selected before
// a password is looked up for it.
void TLoginForm::LoadLogOnMemory()
{
    lblVersionNumber->setText(QString::fromUtf16(ClientVersion) + QStringLiteral(" (") +
                              QString::fromUtf16(SorvathVersionNumber) + u')');
    // Has to come before the profile file is opened, so that a file under the old name is found
    // under the new one.
    RenameOldProfileFile();
    TProfileFile file(ProfileFileName());
    m_languageApplied = true;
    const QString rawUser = ProfileFileHooks().WindowsUserName().left(255);
    // The migration runs first on the copy in memory, so this dialog uses the moved profiles even
    // when the write below fails. It then runs again inside Update to change the file itself,
    // unless the file is suspect.
    const bool migrated = MigrateServerSettings(file.Ini(), rawUser);
    LogOnUserSection = LogOnUserSectionFor(rawUser);
    if (migrated && !file.Suspect()) {
        try {
            TProfileFile::Update(file.FileName(),
                                 [&](TIniFile &now) { MigrateServerSettings(now, rawUser); });
        } catch (const EInOutError &) {
            // the profiles read are used; the next start moves them again
        }
    }
    const TIniFile &ini = file.Ini();
    userName->setText(ini.ReadString(LogOnUserSection, QStringLiteral("NAME"), QString()));
    setSavePasswordAvailable(SavedPasswords().Available());

    if (m_firstShow) {
        FillLanguageList();
        m_firstShow = false;
    }

    ProfileName->clear();
    ProfileName->addItems(file.ProfileNames());
    const QString recent = ini.ReadString(LogOnUserSection, QStringLiteral("MOSTRECENT"), QString());
    // MatchFixedString ignores case, so a stored MAIN still selects Main. If the recent profile is
    // gone the first one is selected, and with no profiles at all the index stays at -1.
    const int recentIndex = recent.isEmpty() ? -1 : ProfileName->findText(recent, Qt::MatchFixedString);
    ProfileName->setCurrentIndex(recentIndex >= 0 ? recentIndex : (ProfileName->count() ? 0 : -1));

    // Runs before the keyring is read, because a password found in the file wins over the one
    // stored there.
    migrateLegacyPasswords(file, ProfileName->currentText());
    QString saved = m_legacyPassword;
    wipe(m_legacyPassword);
    if (saved.isEmpty() && m_keyringAvailable && !ProfileName->currentText().isEmpty())
        saved = SavedPasswords().Read(ProfileName->currentText(), userName->text());
    password->setText(saved);
    wipe(saved);
    // The tick shows whether a password was found. It also decides the next save: rememberLogOn
    // removes the keyring entry when the box is clear.
    PasswordCheck->setChecked(m_keyringAvailable && !password->text().isEmpty());

    // bitBtnAdvancesClick toggles the panel, so it may be called only while the panel is closed;
    // otherwise a stored open state would close it.
    if (ReadShowOptions(ini, LogOnUserSection) && !panelOptions->isVisible())
        bitBtnAdvancesClick();
    // The caption names the profile, as every later profile change and sign-in attempt writes it.
    ProfileNameChange(false);
}

// Fills the combo box and m_languageIndexes side by side: entry i of the list holds the dictionary
// number of combo item i. Skipped languages make the two differ from the dictionary's own
// positions. If the dictionary's first entry is Native and its second is English with number 2,
// combo item 0 is English and entry 0 is "2".
void TLoginForm::FillLanguageList()
{
    cboLanguage->clear();
    m_languageIndexes.clear();
    TTranslationDictionary &dictionary = Dictionary();
    QString systemLanguage;
    const QString systemLocale = QLocale::system().name();
    for (int i = 0; i < dictionary.LanguageCount(); ++i) {
        const TDictionaryLanguage &language = dictionary.Languages()[i];
        if (language.EnglishName == u"Native" || !dictionary.IsDisplayable(i))
            continue;
        cboLanguage->addItem(language.EnglishName);
        m_languageIndexes << QString::number(language.Number);
        if (!language.LocaleName.isEmpty() && language.Locale().name() == systemLocale)
            systemLanguage = language.EnglishName;
    }
    const int stored = m_languageIndexes.indexOf(ReadUserLanguage(userName->text()));
    // The user's stored language comes first, then the one matching the system locale, then
    // English. If the chosen name is not in the list, findText gives -1 and nothing is selected.
    if (stored >= 0 && !ReadUserLanguage(userName->text()).isEmpty())
        cboLanguage->setCurrentIndex(stored);
    else
        cboLanguage->setCurrentIndex(
            cboLanguage->findText(systemLanguage.isEmpty() ? QStringLiteral("English") : systemLanguage));
    cboLanguageChange();
}

// Selects the language stored for the user name now in the edit. When none is stored, or the list
// does not offer it, the current language stays. The dictionary is set directly because
// setCurrentIndex does not emit activated.
void TLoginForm::ApplyUserLanguage()
{
    const QString stored = ReadUserLanguage(userName->text());
    const int index = stored.isEmpty() ? -1 : int(m_languageIndexes.indexOf(stored));
    if (index < 0 || index >= cboLanguage->count())
        return;
    cboLanguage->setCurrentIndex(index);
    Dictionary().SetCurrentLanguage(stored.toInt());
}

// Gives the position in the dictionary's own list, which is neither the combo index nor the
// language number, or -1 when no English name matches exactly.
int TLoginForm::GetLanguageByName(const QString &name) const
{
    const auto &languages = Dictionary().Languages();
    for (int i = 0; i < languages.size(); ++i)
        if (languages[i].EnglishName == name)
            return i;
    return -1;
}

void TLoginForm::userNameChange()
{
    // textChanged is emitted for typed text and for setText alike. The cleared flag tells
    // SignInClick that the language of this name may still have to be applied.
    m_languageApplied = false;
    SignIn->setEnabled(!userName->text().isEmpty());
}

void TLoginForm::userNameExit()
{
    if (userName->text().isEmpty())
        return;
    ApplyUserLanguage();
    m_languageApplied = true;
}

void TLoginForm::cboLanguageChange()
{
    const int index = cboLanguage->currentIndex();
    // An index of -1, when nothing is selected, leaves the dictionary's language as it is.
    if (index >= 0 && index < m_languageIndexes.size())
        Dictionary().SetCurrentLanguage(m_languageIndexes[index].toInt());
    QFont font = bitBtnAdvances->font();
    // Rebuilds the font from family and size alone, which drops attributes such as bold or italic.
    bitBtnAdvances->setFont(QFont(font.family(), font.pointSize()));
}

// Copies the selected profile's server settings into LoginParamRecord and puts the profile into
// the window title. The file is read anew on each call, so changes made in the configuration
// editor are picked up. With bySender the user name, password and language that belong to the
// profile are loaded too.
void TLoginForm::ProfileNameChange(bool bySender)
{
    const QString profile = ProfileName->currentText();
    LoginParamRecord.ProfileName = profile;
    const TProfileFile file(ProfileFileName());
    const TIniFile &ini = file.Ini();
    if (bySender) {
        const QString uidKey = QStringLiteral("SERVER_") + profile + QStringLiteral("_UID");
        // The name must be replaced before the keyring is asked, since the password is looked up
        // by profile and user name together. A profile without its own name keeps the one in the
        // edit.
        if (ini.ValueExists(LogOnUserSection, uidKey))
            userName->setText(ini.ReadString(LogOnUserSection, uidKey, QString()));
        QString saved = m_keyringAvailable ? SavedPasswords().Read(profile, userName->text()) : QString();
        PasswordCheck->setChecked(!saved.isEmpty());
        password->setText(saved);
        wipe(saved);
        ApplyUserLanguage();
    }
    if (profile != u"Default") {
        // The initialiser goes by position, so its order must match the fields of TServerSettings.
        // It starts from the values held now, so a field that the parser does not set keeps its
        // previous value.
        TServerSettings s{LoginParamRecord.Server,           LoginParamRecord.ConnectionType,
                          LoginParamRecord.ApplicationName,  LoginParamRecord.ReportServer,
                          LoginParamRecord.ReportServerType, LoginParamRecord.TalmoraServer};
        ParseServerSettings(ini.ReadString(serversSection(), profile, QString()), s);
        LoginParamRecord.Server = s.Server;
        LoginParamRecord.ConnectionType = s.ConnectionType;
        LoginParamRecord.ApplicationName = s.ApplicationName;
        LoginParamRecord.ReportServer = s.ReportServer;
        LoginParamRecord.ReportServerType = s.ReportServerType;
        LoginParamRecord.TalmoraServer = s.TalmoraServer;
    } else {
        // SignInClick recognises this text as the server name and refuses it with
        // InvalidDefaultProfile.
        LoginParamRecord.Server = QStringLiteral("Default");
    }
    setWindowTitle(TranslateText(QStringLiteral("Log on : ")) + profile);
}

// Opens or closes the options panel. The window has a fixed size, so the height is changed by
// hand: the step is 116 + 5 = 121, which takes the dialog from 194 to 315 and back. The new state
// is written to the profile file for the next start.
void TLoginForm::bitBtnAdvancesClick()
{
    const int step = OptionsHeight + 5;
    const bool open = !panelOptions->isVisible();
    setFixedSize(width(), height() + (open ? step : -step));
    panelOptions->setVisible(open);
    bitBtnAdvances->setText(
        TranslateText(open ? QStringLiteral("Options <<") : QStringLiteral("Options >>")));
    try {
        TProfileFile::Update(ProfileFileName(),
                             [&](TIniFile &ini) { WriteShowOptions(ini, LogOnUserSection, open); });
    } catch (const EInOutError &) {
        // the panel's state is a convenience: a file that cannot be written keeps the old one
    }
}

// Opens the profile editor and, when it ends with OK, rebuilds the profile list. The user name and
// password are held across the rebuild and put back at the end, so that typed values survive it.
void TLoginForm::btnConfigurationClick()
{
    TProfileConfig editor(this);
    if (ExecuteModal(&editor, [&] { return editor.ShowModal(); }) != QVNDialogs::mrOk)
        return;
    const QString name = userName->text();
    QString pass = password->text();
    // The profile list is read again, so that a profile just added can be chosen.
    const QString chosen = ProfileName->currentText();
    ProfileName->clear();
    ProfileName->addItems(TProfileFile(ProfileFileName()).ProfileNames());
    // The old choice is found again by its text, because added or removed profiles shift the
    // indexes. If it is gone, the first profile is taken.
    const int index = ProfileName->findText(chosen, Qt::MatchFixedString);
    ProfileName->setCurrentIndex(index >= 0 ? index : (ProfileName->count() ? 0 : -1));
    FormShow();
    ProfileNameChange(false);
    userName->setText(name);
    password->setText(pass);
    wipe(pass);
}

// Toggles the record panel and sets the window width to match. The panel ends at 280 + 195 = 475,
// so 480 shows it with a margin of 5, and grown adds what fitTexts gave to the dialog.
void TLoginForm::Action1Execute()
{
    const bool show = !Panel1->isVisible();
    Panel1->setVisible(show);
    const int grown = m_clientWidth - ClientWidth;
    setFixedSize((show ? 480 : 280) + grown, height());
}

// Widens labels and buttons whose translated text does not fit, then the form around them.
// m_clientWidth follows the rightmost edge plus 5 and never drops below 272. If the Options button
// at x 184 needs 100 pixels, its last pixel is at 283 and the form becomes 288 wide.
void TLoginForm::fitTexts()
{
    m_clientWidth = ClientWidth;
    // The controls of the right-hand column keep their right edges in line: a text that widens the
    // column's button or check box widens the column's other controls by as much.
    QWidget *const column[] = {userName,    password,      btnConfiguration,
                               cboLanguage, PasswordCheck, lblVersionNumber};
    // The right edges are noted before the first loop, because the growth of the column is
    // measured against them afterwards.
    const int configurationRight = btnConfiguration->geometry().right();
    const int checkRight = PasswordCheck->geometry().right();
    for (QWidget *panel : {static_cast<QWidget *>(this), panMain, panelOptions}) {
        for (QWidget *w : panel->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (!qobject_cast<QAbstractButton *>(w) && !qobject_cast<QLabel *>(w))
                continue;
            // The banner is a label too, but its size hint comes from the picture. It is stretched
            // to the final width at the end instead.
            if (w == Image1)
                continue;
            if (w->sizeHint().width() > w->width())
                w->resize(w->sizeHint().width(), w->height());
            m_clientWidth = qMax(m_clientWidth, panel->mapTo(this, w->geometry().topRight()).x() + 5);
        }
    }
    const int columnGrowth = std::max(btnConfiguration->geometry().right() - configurationRight,
                                      PasswordCheck->geometry().right() - checkRight);
    if (columnGrowth > 0)
        for (QWidget *w : column) {
            // Each control should end at its original right edge plus columnGrowth. If the button
            // grew by 20 and the check box by none, the button already ends there and gets 0 more,
            // while the check box and the edits each get 20.
            const int grow = (w == btnConfiguration ? configurationRight
                              : w == PasswordCheck  ? checkRight
                                                    : w->geometry().right()) +
                             columnGrowth - w->geometry().right();
            if (grow > 0)
                w->resize(w->width() + grow, w->height());
            QWidget *panel = w->parentWidget();
            m_clientWidth = qMax(m_clientWidth, panel->mapTo(this, w->geometry().topRight()).x() + 5);
        }
    for (QWidget *w : {static_cast<QWidget *>(Image1), panMain, panelOptions})
        w->resize(m_clientWidth, w->height());
    Panel1->move(Panel1->x() + m_clientWidth - ClientWidth, Panel1->y());
    setFixedSize(m_clientWidth, height());
}

void TLoginForm::focusUserName()
{
    userName->setFocus();
    userName->selectAll();
}

// Sets up what the session needs before the broker is used. The language is applied first, because
// the time letters are translated with it; a letter without a translation keeps its English key.
void TLoginForm::PrepareSession()
{
    cboLanguageChange();
    CreateDataModule();
    SetSystemFormatSettings(SessionFormatSettings(SystemFormatSettings()));
    const auto letter = [](const char *key) {
        const QString text = TranslateText(QString::fromLatin1(key));
        return text.isEmpty() ? QString::fromLatin1(key) : text;
    };
    TTimeLetter::Hour = letter("h");
    TTimeLetter::Day = letter("d");
    TTimeLetter::Week = letter("w");
    TTimeLetter::Month = letter("m");
}

// The splash and the wait cursor are removed before the message, so that neither stays up while
// the user reads it.
void TLoginForm::failSignIn(int code, const QString &detail)
{
    FreeSplash();
    unsetCursor();
    ShowServerError(code, detail);
}

// Creates the broker and tells it where and how to connect. The caller must have filled
// DefaultApplicationName and the profile's settings in LoginParamRecord, because the connection
// rule is worked out from them.
void TLoginForm::connectLogOnBroker(Variant &broker)
{
    // Stored in the caller's variable at once, so that signInFailed can ask this broker for its
    // error if a later call throws.
    broker = CoQelBroker::Create();
    const TConnectionRule rule = ConnectionRuleFor(LoginParamRecord.ConnectionType, LoginParamRecord.Server,
                                                   LoginParamRecord.DefaultApplicationName);
    LoginParamRecord.ConnectionType = rule.ConnectionType;
    LoginParamRecord.Port = rule.Port;
    LoginParamRecord.Path = rule.Path;
    LoginParamRecord.Application = LoginParamRecord.ApplicationName;
    Variant protocol(LoginParamRecord.ConnectionType), server(LoginParamRecord.Server),
        port(LoginParamRecord.Port), path(LoginParamRecord.Path), application(LoginParamRecord.Application);
    broker.call("setHttpConnection",
                {ByRef(protocol), ByRef(server), ByRef(port), ByRef(path), ByRef(application)});
    broker.put("brokerType", int(pebLOGIN));
    if (Panel1->isVisible()) {
        // filePath joins the name to the data folder but returns an absolute path unchanged, so a
        // full path typed into Edit1 is used as it stands.
        Variant file(QDir(AppFormX.DataDir).filePath(Edit1->text()));
        // Record is sent as 1 and Play as 2.
        Variant mode(RadioButton1->isChecked() ? 1 : 2);
        broker.call("getbroker")
            .call("setRecordReplayOption", {CheckBox1->isChecked(), ByRef(file), ByRef(mode)});
    }
}

// Sends the name, password and version, then submits them. It returns true only if the broker
// answers true. The password is handed back in typed, because the edit is emptied here while
// rememberLogOn needs the text later. If a call throws, the edit keeps its text and the guard in
// SignInClick wipes the record.
bool TLoginForm::submitLogOn(Variant &broker, QString &typed)
{
    LoginParamRecord.Version = QString::fromUtf16(ClientVersion);
    LoginParamRecord.UserName = userName->text();
    LoginParamRecord.Password = password->text();
    Variant version(LoginParamRecord.Version);
    broker.call("update", {QString(), QStringLiteral("USER_NAME"), LoginParamRecord.UserName, int(pebLOGIN)});
    broker.call("update", {QString(), QStringLiteral("PASSWORD"), LoginParamRecord.Password, int(pebLOGIN)});
    broker.call("update", {QString(), QStringLiteral("VERSION"), ByRef(version), int(pebLOGIN)});

    setCursor(Qt::WaitCursor);
    const bool loggedOn = broker.call("submit", {ByRef(broker)}) == Variant(true);
    // The clear password lives only as long as the log-on needs it.
    LoginParamRecord.WipePassword();
    typed = password->text();
    password->clear();
    return loggedOn;
}

// Shows the broker's reason. Only an expired password leads further, to the dialog for choosing a
// new one; other codes leave the user at the log-on form.
void TLoginForm::logOnRefused(Variant &broker)
{
    const int code = broker.call("getRequestError").toInt();
    failSignIn(code, broker.call("getErrorText").toString());
    if (code == servercodes::IncompatibleVersion)
        focusUserName();
    if (code != servercodes::PasswordExpired)
        return;
    broker.call("loadSettings");
    Variant settings = CoQelBroker::Create();
    settings.put("brokerType", int(pebSETTING));
    const Variant mask = settings.call("find", {QStringLiteral("PASSWORD_MASK")});
    // Without a PASSWORD_MASK setting the dialog is given an empty mask text.
    const QString maskText =
        mask.isEmptyOrNull() ? QString() : mask.call("getColumn", {QStringLiteral("DESCRIPTION")}).toString();
    TLoginNewPassword change(this);
    change.Initialize(LoginParamRecord.UserName, maskText);
    if (ExecuteModal(&change, [&] { return change.ShowModal(); }) == QVNDialogs::mrOk) {
        userName->setText(LoginParamRecord.UserName);
        // The new password is only put into the edit. The user still has to press Sign in, which
        // sends it like any typed password.
        password->setText(change.edtNewPassword->text());
        QVNDialogs::MessageDlg(
            TranslateText(QStringLiteral("Your password has been changed. Sign in to continue.")),
            QVNDialogs::mtInformation, {QVNDialogs::mbOK}, 0);
        SignIn->setFocus();
    }
    // Comes after the new password has been copied, and runs for a cancelled change as well.
    change.WipeFields();
}

// Stores what the next start should offer and returns the reasons for anything that could not be
// written, one per line, or an empty string when everything was kept. A failed write does not end
// the sign-in.
QString TLoginForm::rememberLogOn(const QString &typed)
{
    const QString profile = LoginParamRecord.ProfileName;
    if (PasswordCheck->isChecked() && m_keyringAvailable)
        SavedPasswords().Write(profile, userName->text(), typed);
    else if (m_keyringAvailable)
        SavedPasswords().Remove(profile, userName->text());
    // Only the lines of these keys change; the session stands when the files cannot take them.
    QStringList notKept;
    try {
        TProfileFile::Update(ProfileFileName(), [&](TIniFile &ini) {
            ini.DeleteKey(LogOnUserSection, QStringLiteral("PASSWORD"));
            ini.WriteString(LogOnUserSection, QStringLiteral("SESSION_ID"), QString());
            ini.WriteString(LogOnUserSection, QStringLiteral("NAME"), userName->text());
            ini.WriteString(LogOnUserSection, QStringLiteral("MOSTRECENT"), profile);
        });
    } catch (const EInOutError &e) {
        notKept << e.message();
    }
    // A separate try block, so that a failure in the profile file does not keep the language from
    // being saved.
    try {
        const int index = cboLanguage->currentIndex();
        if (index >= 0 && index < m_languageIndexes.size())
            SaveUserLanguage(userName->text(), m_languageIndexes[index].toInt());
    } catch (const EInOutError &e) {
        notKept << e.message();
    }
    return notKept.join(u'\n');
}

void TLoginForm::openPages(bool complexWbsAllowed)
{
    const TDictionaryLanguage *language = Dictionary().CurrentLanguageInfo();
    const QString caption =
        LoginParamRecord.ProfileName + QStringLiteral(": ") + LoginParamRecord.ConnectionType +
        QStringLiteral("://") + LoginParamRecord.Server + u'/' + LoginParamRecord.ApplicationName + u'/' +
        (language ? language->NativeName : QString()) + QStringLiteral("/~") + userName->text();

    auto *host = new TtabControlMain(this);
    m_pageHost = host;
    if (Main) {
        Main->setWindowTitle(caption);
        Main->SetPageHost(host);
    }
    host->show();
    // Without a complex repository the ComplexWBS page is hidden whatever the rights are; with
    // one, complexWbsAllowed decides.
    if (!ComplexRepository) {
        host->SetActivePage(TtabControlMain::CorvexAddressBook);
        host->SetPageVisible(TtabControlMain::EmployeesFiltering, false);
        host->SetPageVisible(TtabControlMain::ComplexWBS, false);
        // The cast gives null when the frame does not implement IQelHostedPage, and the reload is
        // then skipped.
        if (auto *page = dynamic_cast<IQelHostedPage *>(host->Frame(TtabControlMain::CorvexAddressBook)))
            page->ReloadTree();
    } else {
        host->SetPageVisible(TtabControlMain::ComplexWBS, complexWbsAllowed);
    }
    if (Main)
        Main->show();
}

// Finds the best explanation for an exception. The broker's own code comes first; it is missing if
// the failure came before the broker was created. Then a code is sought in the exception's
// message, and if that gives 0 too, the message itself is shown.
void TLoginForm::signInFailed(const Variant &broker, const Exception &e)
{
    int code = broker.isObject() ? broker.call("getRequestError").toInt() : 0;
    QString detail = broker.isObject() ? broker.call("getErrorText").toString() : QString();
    if (code == 0) {
        code = BrokerFailureCode(e.message());
        detail = BrokerFailureDetail(e.message());
    }
    FreeSplash();
    unsetCursor();
    if (code != 0)
        ShowServerError(code, detail);
    else
        QVNDialogs::MessageDlg(e.message(), QVNDialogs::mtError, {QVNDialogs::mbOK}, 0);
}

// Runs the whole sign-in. Early returns leave the dialog open for another try; only the call to
// done at the end closes it.
void TLoginForm::SignInClick()
{
    setResult(QVNDialogs::mrNone);
    if (!m_languageApplied)
        ApplyUserLanguage();
    const QString refused = RefusedUserNameReason(userName->text());
    if (!refused.isEmpty()) {
        QVNDialogs::MessageDlg(TranslateText(refused), QVNDialogs::mtError, {QVNDialogs::mbOK}, 0);
        focusUserName();
        return;
    }
    PrepareSession();

    Variant broker;
    QString typed;
    // Runs on every way out, including returns and exceptions. It is declared after typed, so it
    // is destroyed first and the reference it holds is still valid.
    const auto restoreCursor = qScopeGuard([this, &typed] {
        unsetCursor();
        LoginParamRecord.WipePassword();
        wipe(typed);
    });
    try {
        ShowSplash(this);
        // Refreshes LoginParamRecord from the file, since the settings may have changed after the
        // profile was chosen.
        ProfileNameChange(false);
        LoginParamRecord.DefaultApplicationName = QString::fromUtf16(DefaultApplicationNameValue);
        // An empty server may only mean that the file could not be read. That reason is shown
        // here, before the check below would report a missing configuration.
        if (const TProfileFile file(ProfileFileName());
            LoginParamRecord.Server.isEmpty() && file.Unreadable()) {
            FreeSplash();
            unsetCursor();
            QVNDialogs::MessageDlg(file.SuspectReason(), QVNDialogs::mtError, {QVNDialogs::mbOK}, 0);
            focusUserName();
            return;
        }
        if (LoginParamRecord.Server.isEmpty() || LoginParamRecord.Server == u"Default") {
            failSignIn(LoginParamRecord.Server.isEmpty() ? servercodes::NoConfiguration
                                                         : servercodes::InvalidDefaultProfile);
            focusUserName();
            return;
        }
        connectLogOnBroker(broker);
        if (!submitLogOn(broker, typed)) {
            logOnRefused(broker);
            return;
        }
        // What the store says once of its opening (a left log applied) is shown before anything else.
        if (const QString notice = broker.call("getNotice").toString(); !notice.isEmpty()) {
            FreeSplash();
            unsetCursor();
            QVNDialogs::MessageDlg(notice, QVNDialogs::mtWarning, {QVNDialogs::mbOK}, 0);
            ShowSplash(this);
            setCursor(Qt::WaitCursor);
        }

        SessionId = broker.call("getSessionID").toString();
        UserId = broker.call("getuserid").toString();

        TResScurity clearance;
        // The words arrive as signed integers, and the cast keeps their bit pattern: -1 becomes
        // 4294967295, with all 32 bits set. The local variable does not hide the namespace of the
        // same name, because a name before :: is looked up only among namespaces and types.
        clearance.Clearance = quint32(broker.call("getBroker").call(clearance::FirstWordValue).toInt());
        if (!clearance.HasAdministrationRight()) {
            failSignIn(servercodes::NoAdministrationRights);
            focusUserName();
            return;
        }
        TResScurity extended;
        extended.Clearance = quint32(broker.call("getBroker").call(clearance::SixthWordValue).toInt());
        const bool complexWbsAllowed = extended.HasExtendedRight();
        // Assigned only after the administration right has been confirmed.
        LogOnBroker = broker;

        broker.call("loadSettings");
        LoadDataFieldDefinitions();

        Variant settings = CoQelBroker::Create();
        settings.put("brokerType", int(pebSETTING));
        const Variant repository = settings.call("find", {QStringLiteral("REPOSITORY_TYPE")});
        // A missing REPOSITORY_TYPE setting counts as not complex; only the value 2 turns it on.
        ComplexRepository = !repository.isEmptyOrNull() &&
                            repository.call("getColumn", {QStringLiteral("SETTING_VALUE")}) == Variant(2);

        SetSplashProgress(100);
        // Lets the splash repaint before the file and keyring writes, which keep the event loop
        // waiting.
        QCoreApplication::processEvents();
        if (const QString notKept = rememberLogOn(typed); !notKept.isEmpty() && !m_toldMemoryNotKept) {
            // Said once: the next sign-ins of this dialog meet the same file.
            m_toldMemoryNotKept = true;
            FreeSplash();
            unsetCursor();
            QVNDialogs::MessageDlg(notKept + QStringLiteral("\n\n") +
                                       TranslateText(QStringLiteral("This sign-in is not remembered.")),
                                   QVNDialogs::mtWarning, {QVNDialogs::mbOK}, 0);
            ShowSplash(this);
            setCursor(Qt::WaitCursor);
        }
        openPages(complexWbsAllowed);
        // Ends the modal loop with mrOk, replacing the mrNone set at the start.
        done(QVNDialogs::mrOk);
    } catch (const Exception &e) {
        signInFailed(broker, e);
    }
}
