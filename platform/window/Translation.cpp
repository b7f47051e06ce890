/*
 * Loads tab-separated dictionaries and puts the texts of the current language into a form's
 * widgets. A dictionary parses its data into a language list and rows keyed by the first
 * language's text, and emits LanguageChanged when it is loaded, cleared or switched; a TTranslator
 * connected to it then rewrites the properties it has recorded. Of the two shared dictionaries,
 * one serves the interface, and its current language also selects the column for data values from
 * the other. A form's texts should be in the key language when it is scanned, because they become
 * the lookup keys.
 */
#include "platform/window/Translation.h"

#include <QAbstractButton>
#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStringDecoder>
#include <QTabWidget>
#include <QWidget>

namespace
{

QString lineError(const QString &source, int line, const QString &what)
{
    return QStringLiteral("%1, line %2: %3").arg(source).arg(line).arg(what);
}

// Undoes the cell escapes \\ \t \n \r \#; returns false on any other escape.
bool unescapeCell(QStringView cell, QString &out)
{
    // Callers reuse one string for many cells, so the previous cell's text must go first.
    out.clear();
    out.reserve(cell.size());
    for (qsizetype i = 0; i < cell.size(); ++i) {
        const QChar c = cell[i];
        if (c != u'\\') {
            out += c;
            continue;
        }
        // Steps onto the escaped character; a backslash at the end of the cell has none and fails.
        if (++i == cell.size())
            return false;
        switch (cell[i].unicode()) {
        case u'\\':
            out += u'\\';
            break;
        case u't':
            out += u'\t';
            break;
        case u'n':
            out += u'\n';
            break;
        case u'r':
            out += u'\r';
            break;
        // Lets a key begin with #, which would otherwise make its line a comment.
        case u'#':
            out += u'#';
            break;
        default:
            return false;
        }
    }
    return true;
}

// "number;English name;native name;locale"
bool parseLanguageCell(QStringView cell, TDictionaryLanguage &language)
{
    const QList<QStringView> parts = cell.split(u';');
    // Empty parts still count: "1033;English;;" passes, with the native name taken from the
    // English one and no locale.
    if (parts.size() != 4)
        return false;
    bool ok = false;
    language.Number = parts[0].trimmed().toInt(&ok);
    language.EnglishName = parts[1].trimmed().toString();
    language.NativeName = parts[2].trimmed().toString();
    language.LocaleName = parts[3].trimmed().toString();
    if (language.NativeName.isEmpty())
        language.NativeName = language.EnglishName;
    // On false the language may be partly filled, so the caller must discard it.
    return ok && !language.EnglishName.isEmpty();
}

// Maps a locale's script to the writing system Qt's font database knows it by; nullopt for a
// script not listed.
std::optional<QFontDatabase::WritingSystem> writingSystemOf(QLocale::Script script)
{
    using W = QFontDatabase::WritingSystem;
    switch (script) {
    case QLocale::LatinScript:
        return W::Latin;
    case QLocale::GreekScript:
        return W::Greek;
    case QLocale::CyrillicScript:
        return W::Cyrillic;
    case QLocale::ArmenianScript:
        return W::Armenian;
    case QLocale::HebrewScript:
        return W::Hebrew;
    case QLocale::ArabicScript:
        return W::Arabic;
    case QLocale::DevanagariScript:
        return W::Devanagari;
    case QLocale::BanglaScript:
        return W::Bengali;
    case QLocale::GurmukhiScript:
        return W::Gurmukhi;
    case QLocale::GujaratiScript:
        return W::Gujarati;
    case QLocale::TamilScript:
        return W::Tamil;
    case QLocale::TeluguScript:
        return W::Telugu;
    case QLocale::KannadaScript:
        return W::Kannada;
    case QLocale::MalayalamScript:
        return W::Malayalam;
    case QLocale::ThaiScript:
        return W::Thai;
    case QLocale::LaoScript:
        return W::Lao;
    case QLocale::GeorgianScript:
        return W::Georgian;
    case QLocale::KhmerScript:
        return W::Khmer;
    case QLocale::SimplifiedHanScript:
        return W::SimplifiedChinese;
    case QLocale::TraditionalHanScript:
        return W::TraditionalChinese;
    case QLocale::JapaneseScript:
        return W::Japanese;
    case QLocale::KoreanScript:
    case QLocale::HangulScript:
        return W::Korean;
    default:
        return std::nullopt;
    }
}

bool fontsCanShow(const TDictionaryLanguage &language)
{
    // Without a locale there is no script to check, so the language counts as displayable.
    if (language.LocaleName.isEmpty())
        return true;
    const auto system = writingSystemOf(language.Locale().script());
    // Latin and unmapped scripts are assumed to show; only the others are looked up among the
    // installed fonts.
    if (!system || *system == QFontDatabase::Latin)
        return true;
    return QFontDatabase::writingSystems().contains(*system);
}

} // namespace

bool TDictionaryLanguage::RightToLeft() const
{
    return !LocaleName.isEmpty() && Locale().textDirection() == Qt::RightToLeft;
}

TTranslationDictionary::TTranslationDictionary(QObject *parent) : QObject(parent) {}

void TTranslationDictionary::LoadFromFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EDictionaryError(
            QStringLiteral("Cannot open the dictionary %1: %2").arg(fileName, file.errorString()));
    const QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw EDictionaryError(
            QStringLiteral("Cannot read the dictionary %1: %2").arg(fileName, file.errorString()));
    // LoadFromData clears m_fileName, so the name is set after it. If it throws, the earlier name
    // stays together with the earlier content.
    LoadFromData(data, fileName);
    m_fileName = fileName;
}

void TTranslationDictionary::LoadFromData(const QByteArray &data, const QString &sourceName)
{
    // Stateless makes a multi-byte sequence cut off at the end of the data an error instead of
    // keeping it for a next call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(data);
    if (decoder.hasError())
        throw EDictionaryError(QStringLiteral("%1: the text is not UTF-8").arg(sourceName));

    // Everything is parsed into locals, so an error thrown halfway leaves the loaded dictionary as
    // it was.
    QList<TDictionaryLanguage> languages;
    QHash<QString, QStringList> rows;
    int lineNo = 0;
    QString key;
    QString cellText;
    for (QStringView line : QStringView(text).split(u'\n')) {
        // Counted before blank and comment lines are skipped, so that messages give the line
        // number an editor shows.
        ++lineNo;
        if (line.endsWith(u'\r'))
            line.chop(1);
        // A byte order mark left in place would hide a leading # or spoil the first language
        // number.
        if (lineNo == 1 && line.startsWith(QChar(0xFEFF)))
            line = line.mid(1);
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const QList<QStringView> cells = line.split(u'\t');
        // The first line that is neither blank nor a comment is the header. It adds at least one
        // language or throws, so later lines are taken as rows.
        if (languages.isEmpty()) {
            for (int c = 0; c < cells.size(); ++c) {
                TDictionaryLanguage language;
                if (!parseLanguageCell(cells[c], language))
                    throw EDictionaryError(lineError(
                        sourceName, lineNo,
                        QStringLiteral("language %1 is not \"number;English name;native name;locale\"")
                            .arg(c + 1)));
                // Languages are looked up by number, so a second one with the same number could
                // never be selected.
                for (const TDictionaryLanguage &other : languages)
                    if (other.Number == language.Number)
                        throw EDictionaryError(
                            lineError(sourceName, lineNo,
                                      QStringLiteral("language number %1 twice").arg(language.Number)));
                languages.append(language);
            }
            continue;
        }
        // A row may be shorter than the header but not longer.
        if (cells.size() > languages.size())
            throw EDictionaryError(lineError(
                sourceName, lineNo,
                QStringLiteral("%1 cells for %2 languages").arg(cells.size()).arg(languages.size())));
        if (!unescapeCell(cells[0], key))
            throw EDictionaryError(
                lineError(sourceName, lineNo, QStringLiteral("a backslash starts no known escape")));
        if (key.isEmpty())
            throw EDictionaryError(lineError(sourceName, lineNo, QStringLiteral("the key is empty")));
        if (rows.contains(key))
            throw EDictionaryError(lineError(sourceName, lineNo, QStringLiteral("the key is listed twice")));
        // Holds one text for each language after the first, so language c is found at c - 1.
        QStringList translations;
        translations.reserve(languages.size() - 1);
        for (int c = 1; c < languages.size(); ++c) {
            if (c < cells.size() && !unescapeCell(cells[c], cellText))
                throw EDictionaryError(
                    lineError(sourceName, lineNo, QStringLiteral("a backslash starts no known escape")));
            // Missing cells are padded with empty texts. With three languages, a row of "Open" and
            // "Ouvrir" is stored under "Open" as "Ouvrir" and "", which keeps the index in
            // Translate within range.
            translations.append(c < cells.size() ? cellText : QString());
        }
        rows.insert(key, translations);
    }
    if (languages.isEmpty())
        throw EDictionaryError(QStringLiteral("%1: no language header").arg(sourceName));

    m_languages = std::move(languages);
    m_rows = std::move(rows);
    // Selects the key language, in which texts are returned unchanged. The signal comes last, so
    // that listeners find the new state complete.
    m_current = 0;
    m_fileName.clear();
    emit LanguageChanged();
}

void TTranslationDictionary::Clear()
{
    m_languages.clear();
    m_rows.clear();
    // -1 stands for no language at all; otherwise m_current is an index into m_languages.
    m_current = -1;
    m_fileName.clear();
    emit LanguageChanged();
}

int TTranslationDictionary::IndexOfLanguage(int number) const
{
    for (int i = 0; i < m_languages.size(); ++i)
        if (m_languages[i].Number == number)
            return i;
    return -1;
}

bool TTranslationDictionary::IsDisplayable(int index) const
{
    if (index < 0 || index >= m_languages.size())
        return false;
    // A check set in m_displayable replaces the font check entirely.
    return m_displayable ? m_displayable(m_languages[index]) : fontsCanShow(m_languages[index]);
}

int TTranslationDictionary::CurrentLanguage() const
{
    return m_current < 0 ? -1 : m_languages[m_current].Number;
}

const TDictionaryLanguage *TTranslationDictionary::CurrentLanguageInfo() const
{
    // Points into m_languages, so it must not be kept across a load or Clear.
    return m_current < 0 ? nullptr : &m_languages[m_current];
}

bool TTranslationDictionary::SetCurrentLanguage(int number)
{
    const int index = IndexOfLanguage(number);
    if (index < 0)
        return false;
    // Choosing the current language again succeeds without a signal, which spares the forms a
    // needless translation.
    if (index != m_current) {
        m_current = index;
        emit LanguageChanged();
    }
    return true;
}

QString TTranslationDictionary::Translate(const QString &key) const
{
    // Index 0 is the key language and -1 means nothing is loaded; both leave the key as it is.
    if (m_current <= 0)
        return key;
    const auto row = m_rows.constFind(key);
    if (row == m_rows.cend())
        return key;
    const QString &text = row->at(m_current - 1);
    // An untranslated cell shows the key rather than a blank.
    return text.isEmpty() ? key : text;
}

QString TTranslationDictionary::TranslateInto(const QString &key, int languageNumber) const
{
    const int index = IndexOfLanguage(languageNumber);
    // Works independently of the current language. An unknown number (-1) and the key language (0)
    // both return the key; the third language has index 2 and reads element 1 of the row.
    if (index <= 0)
        return key;
    const auto row = m_rows.constFind(key);
    if (row == m_rows.cend() || row->at(index - 1).isEmpty())
        return key;
    return row->at(index - 1);
}

TTranslationDictionary &Dictionary()
{
    static TTranslationDictionary dictionary;
    return dictionary;
}

TTranslationDictionary &DataDictionary()
{
    static TTranslationDictionary dictionary;
    return dictionary;
}

QString DictionaryFileName()
{
    // Relative to the executable's folder, not the working directory, so the application object
    // must exist first.
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("QVNMulti.mld"));
}

QString TTranslationStrings::Translate(const QString &key, const QString &defaultText) const
{
    const auto it = m_texts.constFind(key);
    // The stored text is itself a key of the interface dictionary. The default text is returned
    // untranslated.
    return it == m_texts.constEnd() ? defaultText : TranslateText(*it);
}

QString TranslateText(const QString &key)
{
    return Dictionary().Translate(key);
}

QString TranslateDataValue(const QString &value)
{
    const TTranslationDictionary &data = DataDictionary();
    if (!data.IsLoaded())
        return value;
    // Goes by language number, not position, so the two dictionaries may list their languages in
    // different orders. A number the data dictionary lacks leaves the value unchanged.
    return data.TranslateInto(value, Dictionary().CurrentLanguage());
}

// ---------------------------------------------------------------------------------------------------

TTranslator::TTranslator(QWidget *form, TTranslationDictionary *dictionary)
    : QObject(form), m_form(form), m_dictionary(dictionary ? dictionary : &Dictionary())
{
    // Only records the texts on the form; they are first translated when Translate is called or
    // the dictionary signals a change.
    Rescan();
    connect(m_dictionary, &TTranslationDictionary::LanguageChanged, this, &TTranslator::Translate);
}

void TTranslator::add(QObject *object, const QByteArray &property, int tab, bool tabTip)
{
    Entry e{object, property, tab, tabTip, {}, {}};
    e.key = read(e);
    // An empty text has no key. Rescan does not return to an object it has seen, so a text set
    // later needs AddProperty.
    if (e.key.isEmpty())
        return;
    // Marks the text as unchanged by the form, which Translate checks before it looks up the key.
    e.applied = e.key;
    m_entries.push_back(std::move(e));
}

void TTranslator::scanObject(QObject *object)
{
    if (auto *w = qobject_cast<QWidget *>(object)) {
        // Only the form's own title is recorded, not those of child widgets.
        if (w == m_form)
            add(w, "windowTitle");
        add(w, "toolTip");
        add(w, "statusTip");
    }
    if (qobject_cast<QLabel *>(object) || qobject_cast<QAbstractButton *>(object))
        add(object, "text");
    else if (qobject_cast<QGroupBox *>(object) || qobject_cast<QMenu *>(object))
        add(object, "title");
    else if (qobject_cast<QLineEdit *>(object))
        add(object, "placeholderText");
    else if (qobject_cast<QAction *>(object)) {
        add(object, "text");
        add(object, "toolTip");
        add(object, "statusTip");
    } else if (auto *tabs = qobject_cast<QTabWidget *>(object)) {
        // Tab captions and tips are reached by index through methods, not by property name, so
        // each tab gets two entries with an empty property.
        for (int i = 0; i < tabs->count(); ++i) {
            add(tabs, {}, i, false);
            add(tabs, {}, i, true);
        }
    }
}

void TTranslator::Rescan()
{
    std::erase_if(m_entries, [](const Entry &e) { return e.object.isNull(); });
    // The table is keyed by address. A new object may reuse the address of a destroyed one and
    // would be taken for seen if the stale record stayed.
    m_seen.removeIf([](const QHash<QObject *, Seen>::iterator it) { return it->object.isNull(); });
    QList<QObject *> objects{m_form};
    objects += m_form->findChildren<QObject *>();
    for (QObject *o : objects) {
        // The translator is itself a child of the form.
        if (o == this)
            continue;
        const auto it = m_seen.constFind(o);
        // Scanning a known object again would record its translated text as a key and add its
        // entries twice. Excluded objects are skipped here too.
        if (it != m_seen.cend() && !it->object.isNull())
            continue;
        m_seen.insert(o, {o, false});
        scanObject(o);
    }
}

void TTranslator::AddProperty(QObject *object, const char *property)
{
    add(object, QByteArray(property));
}

void TTranslator::Exclude(QObject *object)
{
    std::erase_if(m_entries, [object](const Entry &e) { return e.object == object; });
    // Marking the object as seen keeps later rescans from recording it again. Its present text
    // stays as it is.
    m_seen.insert(object, {object, true});
}

QString TTranslator::read(const Entry &e) const
{
    if (e.tab >= 0) {
        auto *tabs = qobject_cast<QTabWidget *>(e.object.data());
        // The tab may have been removed since the scan; it then reads as empty, and write leaves
        // it alone.
        if (!tabs || e.tab >= tabs->count())
            return {};
        return e.tabTip ? tabs->tabToolTip(e.tab) : tabs->tabText(e.tab);
    }
    // The object must still exist; Translate skips entries whose object is gone before it reads or
    // writes.
    return e.object->property(e.property.constData()).toString();
}

void TTranslator::write(const Entry &e, const QString &text) const
{
    if (e.tab >= 0) {
        auto *tabs = qobject_cast<QTabWidget *>(e.object.data());
        if (!tabs || e.tab >= tabs->count())
            return;
        if (e.tabTip)
            tabs->setTabToolTip(e.tab, text);
        else
            tabs->setTabText(e.tab, text);
        return;
    }
    e.object->setProperty(e.property.constData(), text);
}

void TTranslator::Translate()
{
    if (!m_dictionary)
        return;
    for (Entry &e : m_entries) {
        if (e.object.isNull())
            continue;
        // A text the form changed itself since the last translation becomes the new key.
        const QString now = read(e);
        if (now != e.applied)
            e.key = now;
        // Looks up the key, not the text on show, so languages can be switched in any order. With
        // key "Open" and "Ouvrir" on show, a change to German still looks up "Open"; had the form
        // set "Save" meanwhile, that would be the key now.
        e.applied = m_dictionary->Translate(e.key);
        write(e, e.applied);
    }
    const TDictionaryLanguage *language = m_dictionary->CurrentLanguageInfo();
    // With no language loaded the form runs left to right.
    applyDirection(language && language->RightToLeft());
    // Runs after texts and direction are set, so the handler can adjust the finished form.
    if (OnAfterTranslate)
        OnAfterTranslate(*this);
}

void TTranslator::applyDirection(bool rightToLeft)
{
    // The direction is touched only when it changes, not at every switch between languages of the
    // same direction.
    if (rightToLeft == m_mirrored)
        return;
    m_mirrored = rightToLeft;
    m_form->setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    // On the way back only the layout direction is reset; Mirror is not called.
    if (!rightToLeft)
        return;
    // Finds the controls that implement the interface, whatever their widget class. The IsMirrored
    // check keeps one from being mirrored twice when a right-to-left language is chosen again.
    for (QObject *o : m_form->findChildren<QObject *>())
        if (auto *m = dynamic_cast<IMirrorableControl *>(o); m && !m->IsMirrored())
            m->Mirror();
}
