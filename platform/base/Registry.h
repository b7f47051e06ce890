// Read-only stand-in for the host registry: two hives of keys and text values, each kept in a small
// INI file (one section per key path, one line per value) or, for tests, in memory.
#pragma once

#include <QHash>
#include <QString>
#include <memory>
#include <optional>

enum class RegistryHive { HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER };

// Where the values of one hive come from. Key paths and value names match without regard to case;
// a key exists when it holds values or when any key below it does.
class RegistryStore
{
public:
    using Values = QHash<QString, QString>; // lower-cased value name -> text; "" is the default value

    virtual ~RegistryStore();
    // The values of a key, or nothing when the key does not exist.
    virtual std::optional<Values> readKey(const QString &keyPath) const = 0;

    // "\Software\A\" and "software/a" both become "software\a".
    static QString normalizeKey(const QString &keyPath);
};

// Keys and values held in memory.
class MemoryRegistryStore : public RegistryStore
{
public:
    void addKey(const QString &keyPath);
    void setValue(const QString &keyPath, const QString &name, const QString &value);
    std::optional<Values> readKey(const QString &keyPath) const override;

    // Parses the INI text of a hive. Blank lines and lines starting with ';' or '#' are skipped;
    // "@" names the default value; a value in matching double quotes loses them.
    // Returns false with error set (and the store left empty) when a line is neither.
    bool parse(const QString &text, QString *error);

private:
    QHash<QString, Values> m_keys; // normalised key path -> values
};

// A hive in an INI file, read afresh on every key opened. A missing file is an empty hive; a file
// that cannot be read or parsed is an empty hive too, and the reason goes to the warning log.
class IniRegistryStore : public RegistryStore
{
public:
    explicit IniRegistryStore(QString fileName) : m_fileName(std::move(fileName)) {}
    const QString &fileName() const { return m_fileName; }
    std::optional<Values> readKey(const QString &keyPath) const override;

private:
    QString m_fileName;
};

// The file of a hive: the per-user configuration folder + "/Varkon/Quorvane/registry-<hive>.ini".
QString DefaultRegistryFile(RegistryHive hive);

// The store a hive reads from (by default its INI file). Returns the store it replaces;
// nullptr goes back to the default file.
std::unique_ptr<RegistryStore> SetRegistryStore(RegistryHive hive, std::unique_ptr<RegistryStore> store);

// The host's registry object, as far as read-only access goes.
class TRegistry
{
public:
    explicit TRegistry(RegistryHive root = RegistryHive::HKEY_CURRENT_USER) : RootKey(root) {}

    RegistryHive RootKey;

    // Opens a key for reading; false (and no key open) when it does not exist.
    bool OpenKeyReadOnly(const QString &key);
    bool KeyExists(const QString &key) const;
    void CloseKey();
    // On the open key; false or "" when no key is open or the value is absent.
    bool ValueExists(const QString &name) const;
    QString ReadString(const QString &name) const;
    const QString &CurrentPath() const { return m_path; }

private:
    std::optional<RegistryStore::Values> m_values;
    QString m_path;
};
