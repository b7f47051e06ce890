/*
 * Builds a text description of a control and saves it in the data folder. ExportDesignInfo finds a
 * describer by kind number, lets it fill a TQelDesignInfoWriter, saves the result and then offers
 * to open it; ExportSecurityInfo does the same through the DescribeSecurity hook. Inside the
 * writer, nested elements pass through a QXmlStreamWriter into m_xml, while whole lines go to
 * m_done. flushXml moves the first into the second before each whole line, so lines keep the order
 * of the calls. Errors gather in m_failed, and Save refuses to write once it is set.
 */
#include "core/designinfo/QelDesignInfo.h"

#include "core/QelApplicationForm.h"
#include "core/QelMessageBoxHook.h"
#include "core/designinfo/QelLayoutDesignInfo.h"
#include "platform/base/SafeFileSave.h"
#include "platform/base/SysUtils.h"
#include "platform/edits/RzLinks.h"

#include <QDir>
#include <QObject>
#include <map>

// Reads the source once and appends to a separate result, so the ampersand of an entity just
// written is not escaped again.
QString XmlEscape(const QString &text)
{
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&':
            result += QLatin1String("&amp;");
            break;
        case '<':
            result += QLatin1String("&lt;");
            break;
        case '>':
            result += QLatin1String("&gt;");
            break;
        case '"':
            result += QLatin1String("&quot;");
            break;
        case '\'':
            result += QLatin1String("&apos;");
            break;
        default:
            result += c;
        }
    }
    return result;
}

QString XmlCharactersOnly(const QString &text)
{
    QString result = text;
    const qsizetype n = result.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = result.at(i).unicode();
        // A valid pair is skipped as a unit. A high surrogate at the very end has no partner,
        // falls through to the check below and is replaced.
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(result.at(i + 1).unicode())) {
            ++i;
            continue;
        }
        const bool allowed = c == u'\t' || c == u'\n' || c == u'\r' ||
                             (c >= 0x20 && !QChar::isSurrogate(c) && c != 0xFFFE && c != 0xFFFF);
        // Replacing one code unit by one keeps the length, so n and i stay valid.
        if (!allowed)
            result[i] = QChar::ReplacementCharacter;
    }
    return result;
}

int BitToIndex(quint32 mask)
{
    // mask & (mask - 1) clears the lowest set bit, so a remainder means several bits: 6 & 5 = 4
    // gives 31, while 8 & 7 = 0 goes on to the loop and gives 3. The top bit alone also gives 31,
    // so that result does not tell it from a bad mask.
    if (mask == 0 || (mask & (mask - 1)) != 0)
        return 31;
    int index = 0;
    while (!(mask & 1u)) {
        mask >>= 1;
        ++index;
    }
    return index;
}

// ---------------------------------------------------------------- writer

TQelDesignInfoWriter::TQelDesignInfoWriter() = default;

// Ends the current run of nested elements. Dropping the writer also drops its nesting, so the next
// StartElement begins at the top level; elements still open are not closed here.
void TQelDesignInfoWriter::flushXml()
{
    if (!m_writer)
        return;
    // The error state must be read before the reset, because it goes with the writer.
    m_failed = m_failed || m_writer->hasError();
    m_writer.reset();
    // The stream writer breaks lines with LF only and escapes every line break inside values.
    QByteArray text = m_xml.trimmed();
    text.replace("\n", "\r\n");
    if (!text.isEmpty())
        m_done += text + "\r\n";
    m_xml.clear();
}

void TQelDesignInfoWriter::StartElement(const QString &name)
{
    if (!m_writer) {
        m_writer = std::make_unique<QXmlStreamWriter>(&m_xml);
        m_writer->setAutoFormatting(true);
        m_writer->setAutoFormattingIndent(0);
    }
    m_writer->writeStartElement(name);
}

void TQelDesignInfoWriter::EmptyElement(const QString &name)
{
    if (!m_writer)
        StartElement(name), m_writer->writeEndElement();
    else
        m_writer->writeEmptyElement(name);
}

void TQelDesignInfoWriter::Attribute(const QString &name, const QString &value)
{
    // Without a running writer there is no tag to put the attribute in, so the call does nothing;
    // after a PlainLine or a tag line it needs a new element first.
    if (m_writer)
        m_writer->writeAttribute(name, XmlCharactersOnly(value));
}

void TQelDesignInfoWriter::EndElement()
{
    if (m_writer)
        m_writer->writeEndElement();
}

void TQelDesignInfoWriter::PlainLine(const QString &text)
{
    flushXml();
    m_done += text.toUtf8() + "\r\n";
}

void TQelDesignInfoWriter::tagLine(const QString &name, const TAttributes &attributes, bool empty)
{
    flushXml();
    QByteArray line;
    // A writer of its own lets an opening tag stand without its closing tag and leaves the nesting
    // of m_writer out of it. Auto formatting stays off, and trimmed() removes the line break that
    // writeEndDocument adds.
    QXmlStreamWriter w(&line);
    if (empty)
        w.writeEmptyElement(name);
    else
        w.writeStartElement(name);
    for (const auto &[key, value] : attributes)
        w.writeAttribute(key, XmlCharactersOnly(value));
    if (empty)
        w.writeEndDocument();
    else
        w.writeCharacters(QString()); // ends the start tag
    m_failed = m_failed || w.hasError();
    m_done += line.trimmed() + "\r\n";
}

void TQelDesignInfoWriter::OpenTagLine(const QString &name, const TAttributes &attributes)
{
    tagLine(name, attributes, false);
}

void TQelDesignInfoWriter::EmptyTagLine(const QString &name, const TAttributes &attributes)
{
    tagLine(name, attributes, true);
}

void TQelDesignInfoWriter::CloseTagLine(const QString &name)
{
    flushXml();
    // The name is written here without a QXmlStreamWriter, so characters XML cannot hold are
    // looked for by hand. Nothing compares the name with the tags opened before.
    m_failed = m_failed || XmlCharactersOnly(name) != name;
    m_done += "</" + name.toUtf8() + ">\r\n";
}

// Reading ends the current run as well: call it after the last EndElement, since an element
// started later begins at the top level again.
QByteArray TQelDesignInfoWriter::Data() const
{
    const_cast<TQelDesignInfoWriter *>(this)->flushXml();
    return m_done;
}

bool TQelDesignInfoWriter::Ok() const
{
    const_cast<TQelDesignInfoWriter *>(this)->flushXml();
    return !m_failed;
}

void TQelDesignInfoWriter::Save(const QString &fileName) const
{
    const QByteArray data = Data();
    if (!Ok())
        throw EInOutError(
            QStringLiteral("Cannot create file \"%1\". The design information could not be written as XML.")
                .arg(fileName));
    // SaveFileSafely reports failure as a text and success as an empty one; the text becomes the
    // exception's message.
    if (const QString error = SaveFileSafely(fileName, data); !error.isEmpty())
        throw EInOutError(error);
}

// ---------------------------------------------------------------- registry and export

namespace
{
// The table is a local static, so it exists by the first call even if a describer is registered
// while other static objects are still being set up.
std::map<int, TQelDesignDescriber> &describers()
{
    // The layout control is described here; the other kinds by the layers that hold them.
    static std::map<int, TQelDesignDescriber> table{{int(dckLayoutControl), &DescribeLayoutControl}};
    return table;
}

void askAndOpen(const QString &fileName)
{
    const QString question =
        QStringLiteral("Do you want to open file (") + fileName + QStringLiteral(") and show results now?");
    // The question comes before the test of the hook, so with an empty Open hook a Yes simply does
    // nothing.
    if (CallAppMessageBox(question, QString(), MB_YESNO | MB_ICONQUESTION) == IDYES && DesignInfoHooks().Open)
        DesignInfoHooks().Open(fileName);
}
} // namespace

// A later registration for the same kind replaces the earlier one, including the built-in one for
// layout controls. An empty describer leaves an entry that counts as none, which is why lookups
// test the function too.
void RegisterDesignDescriber(TQelDesignControlKind kind, TQelDesignDescriber describer)
{
    describers()[int(kind)] = std::move(describer);
}

bool HasDesignDescriber(TQelDesignControlKind kind)
{
    const auto it = describers().find(int(kind));
    return it != describers().end() && it->second;
}

TQelDesignInfoHooks TQelDesignInfoHooks::Defaults()
{
    TQelDesignInfoHooks hooks;
    // The launcher opens the file with the desktop's opener; a missing opener, or one that ends
    // without opening it, is told with the place of the file.
    hooks.Open = [](const QString &fileName) {
        auto *launcher = new TRzLauncher;
        launcher->FileName = fileName;
        // The name is captured by value, so the message can still show it if OnError runs after
        // this hook has returned.
        launcher->OnError = [fileName](QObject *) {
            CallAppMessageBox(QStringLiteral("The design information could not be opened. It is saved as\n") +
                                  QDir::toNativeSeparators(fileName),
                              QString(), MB_OK | MB_ICONWARNING);
        };
        launcher->Launch();
        launcher->Release();
    };
    return hooks;
}

// An unregistered kind and a describer that refuses the control end the same way: kind 3 with an
// object that is no layout control gets the two "Unknown Sender" lines, and so does a kind 7 with
// no entry.
void ExportDesignInfo(QObject *control, int columnIndex, int kindOfControl, int hitKind, int x, int y)
{
    if (!control)
        return;
    const QString fileName = AppFormX.DataDir + QString::fromUtf16(QelInfoFileName);
    TQelDesignInfoWriter writer;
    const auto it = describers().find(kindOfControl);
    const bool described =
        it != describers().end() && it->second && it->second(control, columnIndex, hitKind, x, y, writer);
    if (!described) {
        if (kindOfControl == dckTreeList)
            return;
        // A fresh writer keeps anything the refusing describer may have written out of the file.
        TQelDesignInfoWriter unknown;
        unknown.PlainLine(QStringLiteral("Unknown Sender type!"));
        unknown.PlainLine(QStringLiteral("Unknown Sender class  name is: ") +
                          QString::fromLatin1(control->metaObject()->className()));
        unknown.Save(fileName);
        return;
    }
    writer.Save(fileName);
    askAndOpen(fileName);
}

void ExportSecurityInfo(QObject *control)
{
    const auto &describeSecurity = DesignInfoHooks().DescribeSecurity;
    if (!control || !describeSecurity)
        return;
    TQelDesignInfoWriter writer;
    // A refusal returns before any file is touched, so an earlier export stays as it was.
    if (!describeSecurity(control, writer))
        return;
    const QString fileName = AppFormX.DataDir + QString::fromUtf16(QelSecurityInfoFileName);
    writer.Save(fileName);
    askAndOpen(fileName);
}
