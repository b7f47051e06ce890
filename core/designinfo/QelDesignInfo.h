// Design-information export: the XML files "InfoFile.xml" and "SecurityInfoFile.xml" in the data
// folder that describe how a grid, tree list, inspector or layout control is set up. Each layer
// registers the describer of its control kind; without one a control of that kind is unknown.
#pragma once

#include "platform/base/HooksScope.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QXmlStreamWriter>
#include <functional>
#include <memory>

class QObject;

// "&", "<", ">", the double quote and the apostrophe as entities; every other character unchanged.
QString XmlEscape(const QString &text);
// The text with every character that XML 1.0 cannot hold replaced by U+FFFD: unpaired surrogates,
// control characters other than tab, line feed and carriage return, U+FFFE and U+FFFF.
QString XmlCharactersOnly(const QString &text);
// The number of the single bit set in mask; 31 for no bit or several.
int BitToIndex(quint32 mask);

// One design-information document: one tag per line, lines ended by CR LF, UTF-8, no declaration,
// every value escaped, and every character of a value that XML cannot hold (a lone surrogate, a
// control character other than tab and line breaks, U+FFFE, U+FFFF) written as U+FFFD. Saved
// atomically by an explicit call.
class TQelDesignInfoWriter
{
public:
    TQelDesignInfoWriter();
    TQelDesignInfoWriter(const TQelDesignInfoWriter &) = delete;
    TQelDesignInfoWriter &operator=(const TQelDesignInfoWriter &) = delete;

    void StartElement(const QString &name);
    void EmptyElement(const QString &name);
    void Attribute(const QString &name, const QString &value);
    void EndElement();
    // A line of text outside any element.
    void PlainLine(const QString &text);
    // Whole tags, one a line, outside the nesting above: an opening tag with its attributes, the same
    // tag ended as empty, and a closing tag. Values follow the rules of Attribute.
    using TAttributes = QList<std::pair<QString, QString>>;
    void OpenTagLine(const QString &name, const TAttributes &attributes);
    void EmptyTagLine(const QString &name, const TAttributes &attributes);
    void CloseTagLine(const QString &name);

    QByteArray Data() const;
    // False once the XML could not be written (a name XML cannot encode).
    bool Ok() const;
    // Replaces the file; raises EInOutError and leaves an existing file as it was on failure,
    // also when the XML could not be written whole.
    void Save(const QString &fileName) const;

private:
    void flushXml();
    void tagLine(const QString &name, const TAttributes &attributes, bool empty);
    bool m_failed = false;
    QByteArray m_done;
    QByteArray m_xml;
    std::unique_ptr<QXmlStreamWriter> m_writer;
};

// Kinds of control of the export.
enum TQelDesignControlKind { dckTreeList = 0, dckPivotGrid = 1, dckInspector = 2, dckLayoutControl = 3 };
// Hit kinds of the grids: all bands, one column, the band at a point.
inline constexpr int QelInfoHitAll = 0;
inline constexpr int QelInfoHitColumn = 1;
inline constexpr int QelInfoHitBand = 12;

// Writes the root element and contents for control; false when control is not of the describer's
// kind (nothing written then).
using TQelDesignDescriber = std::function<bool(QObject *control, int columnIndex, int hitKind, int x, int y,
                                               TQelDesignInfoWriter &writer)>;
void RegisterDesignDescriber(TQelDesignControlKind kind, TQelDesignDescriber describer);
bool HasDesignDescriber(TQelDesignControlKind kind);

// What the export asks of the layers around it.
struct TQelDesignInfoHooks {
    // Writes the rights export of an inspector; false for a control that is not one. None by default:
    // the inspector's layer puts its own in force.
    std::function<bool(QObject *control, TQelDesignInfoWriter &writer)> DescribeSecurity;
    // Opens an exported file for viewing: by default with the desktop's opener, telling where the
    // file is saved when it cannot be opened.
    std::function<void(const QString &fileName)> Open;

    static TQelDesignInfoHooks Defaults();
};

// Puts other hooks in force for its lifetime and then the ones it found.
using TQelDesignInfoHooksScope = THooksScope<TQelDesignInfoHooks>;

// The hooks in force.
inline const TQelDesignInfoHooks &DesignInfoHooks()
{
    return TQelDesignInfoHooksScope::InForce();
}

inline constexpr char16_t QelInfoFileName[] = u"InfoFile.xml";
inline constexpr char16_t QelSecurityInfoFileName[] = u"SecurityInfoFile.xml";

// Writes "InfoFile.xml" for the control, then asks whether to open it. A kind-0 request for a control
// that is no tree list writes nothing; another mismatch writes the two "Unknown Sender" lines and asks
// nothing. File errors raise EInOutError before anything is asked.
void ExportDesignInfo(QObject *control, int columnIndex, int kindOfControl, int hitKind, int x, int y);
// Writes "SecurityInfoFile.xml" for an inspector and asks whether to open it; nothing for another control.
void ExportSecurityInfo(QObject *control);
