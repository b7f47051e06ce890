/*
 * Gives read access to settings laid out like the Windows registry, held in INI-style text files
 * or in memory. Opening a key in TRegistry asks the store of its hive for the key's values, and
 * later value reads use that result alone. Each hive has one process-wide slot, filled with a file
 * store on first use unless SetRegistryStore has put another there. Key paths are normalized and
 * value names lowercased both on storing and on lookup, so letter case does not matter.
 */
#include "platform/base/Registry.h"

#include <QFile>
#include <QStandardPaths>
#include <QStringDecoder>
#include <array>

RegistryStore::~RegistryStore() = default;

QString RegistryStore::normalizeKey(const QString &keyPath)
{
    // Gives a key one spelling for storing and lookup: " /Software/Foo/ " becomes "software\foo".
    // Doubled separators inside the path stay.
    QString k = keyPath.trimmed();
    k.replace(u'/', u'\\');
    while (k.startsWith(u'\\'))
        k.remove(0, 1);
    while (k.endsWith(u'\\'))
        k.chop(1);
    return k.toLower();
}

void MemoryRegistryStore::addKey(const QString &keyPath)
{
    // Indexing inserts an empty value set for a new key and leaves the values of an existing one
    // alone.
    m_keys[normalizeKey(keyPath)];
}

void MemoryRegistryStore::setValue(const QString &keyPath, const QString &name, const QString &value)
{
    m_keys[normalizeKey(keyPath)].insert(name.toLower(), value);
}

std::optional<RegistryStore::Values> MemoryRegistryStore::readKey(const QString &keyPath) const
{
    const QString key = normalizeKey(keyPath);
    if (key.isEmpty())
        return Values{}; // the hive's root always exists
    const auto it = m_keys.constFind(key);
    if (it != m_keys.constEnd())
        return *it;
    // A key also exists when only a deeper one is stored: "software\foo" makes "software"
    // readable, with no values. The added backslash keeps "soft" from matching.
    const QString prefix = key + u'\\';
    for (auto k = m_keys.constBegin(); k != m_keys.constEnd(); ++k)
        if (k.key().startsWith(prefix))
            return Values{};
    return std::nullopt;
}

bool MemoryRegistryStore::parse(const QString &text, QString *error)
{
    // Lines collect in a local table that replaces m_keys only at the end, so a malformed line
    // leaves the store as it was.
    QHash<QString, Values> keys;
    QString section;
    bool inSection = false;
    int lineNo = 0;
    for (QStringView line : QStringView(text).split(u'\n')) {
        ++lineNo;
        line = line.trimmed();
        if (line.isEmpty() || line.front() == u';' || line.front() == u'#')
            continue;
        if (line.front() == u'[') {
            if (line.back() != u']' || line.size() < 3) {
                if (error)
                    *error = QStringLiteral("line %1: malformed key").arg(lineNo);
                return false;
            }
            section = normalizeKey(line.mid(1, line.size() - 2).toString());
            // Registers the key even if no value follows. A repeated section adds to the earlier
            // one, and the later value of a name wins.
            keys[section];
            inSection = true;
            continue;
        }
        // The first "=" splits the line, so a value may hold more of them. At position 0 there is
        // no name, and the parse fails.
        const qsizetype eq = line.indexOf(u'=');
        if (eq <= 0 || !inSection) {
            if (error)
                *error = QStringLiteral("line %1: a value outside a key or without '='").arg(lineNo);
            return false;
        }
        QString name = line.left(eq).trimmed().toString();
        if (name == u"@")
            name.clear();
        // Blanks are trimmed before the quotes come off, so blanks inside the quotes survive.
        QStringView value = line.mid(eq + 1).trimmed();
        if (value.size() >= 2 && value.front() == u'"' && value.back() == u'"')
            value = value.mid(1, value.size() - 2);
        keys[section].insert(name.toLower(), value.toString());
    }
    m_keys = std::move(keys);
    return true;
}

std::optional<RegistryStore::Values> IniRegistryStore::readKey(const QString &keyPath) const
{
    // The file is read anew on each call, so edits to it show at the next key open. If it cannot
    // be read, decoded or parsed, this store stays empty and the lookup answers as for an empty
    // file.
    MemoryRegistryStore parsed;
    QFile file(m_fileName);
    if (file.exists()) {
        if (!file.open(QIODevice::ReadOnly)) {
            qWarning("registry file %s cannot be read: %s", qPrintable(m_fileName),
                     qPrintable(file.errorString()));
        } else {
            QStringDecoder utf8(QStringDecoder::Utf8);
            const QString text = utf8(file.readAll());
            QString error;
            if (utf8.hasError())
                qWarning("registry file %s is not UTF-8 text; it is ignored", qPrintable(m_fileName));
            else if (!parsed.parse(text, &error))
                qWarning("registry file %s is ignored: %s", qPrintable(m_fileName), qPrintable(error));
        }
    }
    return parsed.readKey(keyPath);
}

QString DefaultRegistryFile(RegistryHive hive)
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return base + QStringLiteral("/Varkon/Quorvane/registry-") +
           (hive == RegistryHive::HKEY_LOCAL_MACHINE ? QStringLiteral("HKEY_LOCAL_MACHINE")
                                                     : QStringLiteral("HKEY_CURRENT_USER")) +
           QStringLiteral(".ini");
}

namespace
{

std::array<std::unique_ptr<RegistryStore>, 2> &stores()
{
    static std::array<std::unique_ptr<RegistryStore>, 2> s;
    return s;
}

const RegistryStore &storeOf(RegistryHive hive)
{
    // The hive's number is the slot index, so it must be 0 or 1.
    auto &slot = stores()[static_cast<size_t>(hive)];
    if (!slot)
        slot = std::make_unique<IniRegistryStore>(DefaultRegistryFile(hive));
    return *slot;
}

} // namespace

std::unique_ptr<RegistryStore> SetRegistryStore(RegistryHive hive, std::unique_ptr<RegistryStore> store)
{
    auto &slot = stores()[static_cast<size_t>(hive)];
    // The swap hands the previous store to the caller, or null if there was none. Passing null
    // empties the slot, and the next read creates the default file store again.
    std::swap(slot, store);
    return store;
}

bool TRegistry::OpenKeyReadOnly(const QString &key)
{
    // Closing first means that a failed open leaves no key open, not the previous one.
    CloseKey();
    m_values = storeOf(RootKey).readKey(key);
    if (m_values)
        m_path = RegistryStore::normalizeKey(key);
    return m_values.has_value();
}

bool TRegistry::KeyExists(const QString &key) const
{
    return storeOf(RootKey).readKey(key).has_value();
}

void TRegistry::CloseKey()
{
    m_values.reset();
    m_path.clear();
}

bool TRegistry::ValueExists(const QString &name) const
{
    return m_values && m_values->contains(name.toLower());
}

QString TRegistry::ReadString(const QString &name) const
{
    // A closed key, a missing value and a stored empty value all read as an empty string;
    // ValueExists tells the last from the other two.
    return m_values ? m_values->value(name.toLower()) : QString();
}
