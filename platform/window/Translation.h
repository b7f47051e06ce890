// The translation suite: the dictionary with its languages and current language, the lookup every
// user-visible text passes through, the data-value dictionary, the translators that re-apply a form's
// captions and hints when the language changes, and the right-to-left mirroring interface.
#pragma once

#include <QHash>
#include <QList>
#include <QLocale>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "platform/base/SysUtils.h"

class QWidget;

// A dictionary file that cannot be read or does not follow the format.
class EDictionaryError : public Exception
{
public:
    using Exception::Exception;
};

// One language column of a dictionary.
struct TDictionaryLanguage {
    int Number = 0;      // the language number stored per user
    QString EnglishName; // "German"
    QString NativeName;  // "Deutsch"
    QString LocaleName;  // "de-DE"; empty when none

    QLocale Locale() const { return LocaleName.isEmpty() ? QLocale::c() : QLocale(LocaleName); }
    bool RightToLeft() const;
};

// The dictionary: the first language column holds the keys, each further column their translations.
class TTranslationDictionary : public QObject
{
    Q_OBJECT
public:
    using DisplayableTest = std::function<bool(const TDictionaryLanguage &)>;

    explicit TTranslationDictionary(QObject *parent = nullptr);

    // Replace the contents by a dictionary file; a file that cannot be read or is not a dictionary raises
    // EDictionaryError and leaves the present contents as they were.
    void LoadFromFile(const QString &fileName);
    void LoadFromData(const QByteArray &data, const QString &sourceName = QStringLiteral("dictionary"));
    void Clear();

    bool IsLoaded() const { return !m_languages.isEmpty(); }
    QString FileName() const { return m_fileName; }
    int KeyCount() const { return int(m_rows.size()); }
    bool Contains(const QString &key) const { return m_rows.contains(key); }

    const QList<TDictionaryLanguage> &Languages() const { return m_languages; }
    int LanguageCount() const { return int(m_languages.size()); }
    // Index of the language with that number, -1 when none.
    int IndexOfLanguage(int number) const;
    // Whether this system has fonts for the language's script.
    bool IsDisplayable(int index) const;

    // The current language's number; the key language after a load, -1 while nothing is loaded.
    int CurrentLanguage() const;
    const TDictionaryLanguage *CurrentLanguageInfo() const;
    // Makes the language with that number current; False (and nothing changes) when there is none.
    bool SetCurrentLanguage(int number);

    // The translation of key into the current language; the key itself when there is none.
    QString Translate(const QString &key) const;
    // The translation of key into the language with that number; the key itself when there is none.
    QString TranslateInto(const QString &key, int languageNumber) const;

signals:
    void LanguageChanged();

private:
    QList<TDictionaryLanguage> m_languages;
    QHash<QString, QStringList> m_rows; // key -> translations for language columns 1..n-1
    int m_current = -1;
    QString m_fileName;
    DisplayableTest m_displayable; // in place of the font check when set; tests set it
    friend struct TTranslationDictionaryTestAccess;
};

// The program's dictionary; its file is DictionaryFileName() beside the program.
TTranslationDictionary &Dictionary();
// The second dictionary, for data values that come from the server.
TTranslationDictionary &DataDictionary();
QString DictionaryFileName();

// The dictionary lookup: the translation of key into the current language, or the key unchanged.
QString TranslateText(const QString &key);
// The data-value lookup, in the main dictionary's current language; the value unchanged when the
// data-value dictionary is not loaded or does not know it.
QString TranslateDataValue(const QString &value);

// Texts stored under keys (node names under element ids, for instance): a key it holds answers the
// dictionary translation of its text, any other key the caller's default.
class TTranslationStrings : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    void Add(const QString &key, const QString &text) { m_texts.insert(key, text); }
    bool Contains(const QString &key) const { return m_texts.contains(key); }
    int Count() const { return int(m_texts.size()); }
    void Clear() { m_texts.clear(); }
    QString Translate(const QString &key, const QString &defaultText) const;

private:
    QHash<QString, QString> m_texts;
};

// A control that can turn itself to right-to-left reading when its form is mirrored.
class IMirrorableControl
{
public:
    virtual ~IMirrorableControl() = default;
    virtual bool IsMirrored() const = 0;
    virtual void Mirror() = 0;
};

// Re-applies the translated captions and hints of one form whenever the dictionary's language changes.
// The texts present when the translator is made (or rescanned) are the keys. Captions are the texts of
// labels, buttons, group boxes, tabs, menus and actions and the form's title; hints are tool tips,
// status tips and place-holder texts.
class TTranslator : public QObject
{
    Q_OBJECT
public:
    explicit TTranslator(QWidget *form, TTranslationDictionary *dictionary = nullptr);

    // Records the texts of objects that appeared on the form since the last scan.
    void Rescan();
    // Translates one more text property of an object (a QString property).
    void AddProperty(QObject *object, const char *property);
    // Leaves an object's texts alone (for example a label that shows server data).
    void Exclude(QObject *object);
    // Applies the current language now.
    void Translate();

    // Called after each translation, so a form can set texts it composes itself.
    std::function<void(TTranslator &)> OnAfterTranslate;

private:
    struct Entry {
        QPointer<QObject> object;
        QByteArray property; // empty for a tab text or tab tip
        int tab = -1;
        bool tabTip = false;
        QString key;
        QString applied;
    };
    void scanObject(QObject *object);
    void add(QObject *object, const QByteArray &property, int tab = -1, bool tabTip = false);
    QString read(const Entry &e) const;
    void write(const Entry &e, const QString &text) const;
    void applyDirection(bool rightToLeft);

    QWidget *m_form;
    QPointer<TTranslationDictionary> m_dictionary;
    std::vector<Entry> m_entries;
    struct Seen {
        QPointer<QObject> object; // null once deleted: the address may come back as a new object
        bool excluded = false;
    };
    QHash<QObject *, Seen> m_seen;
    bool m_mirrored = false;
};
