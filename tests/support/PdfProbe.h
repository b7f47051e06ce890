// Reads a PDF file back through poppler's command-line tools: page count, text per page and the
// boxes of its words.
#pragma once

#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <vector>

namespace testsupport
{

struct PdfWord {
    int Page = 0; // from 0
    double XMin = 0, YMin = 0, XMax = 0, YMax = 0;
    QString Text;
};

// Construction does all the work: two tool runs fill the fields, and Find and WordsOutsideWidth
// then only search Words. A failed run doesn't throw, so check Error before trusting a zero count.
struct PdfProbe {
    int Pages = 0;
    double PageWidth = 0, PageHeight = 0;
    std::vector<PdfWord> Words;
    QString Error;

    // Returns the program's standard output, or an empty string with *error set when it can't
    // start, exits non-zero or takes over 60 seconds. Success leaves *error alone, so a failure of
    // the first run survives a good second one.
    static QString run(const QString &program, const QStringList &args, QString *error)
    {
        QProcess p;
        p.start(program, args);
        if (!p.waitForFinished(60000) || p.exitCode() != 0) {
            *error = program + QStringLiteral(" failed: ") + QString::fromLocal8Bit(p.readAllStandardError());
            return {};
        }
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    explicit PdfProbe(const QString &file)
    {
        const QString info = run(QStringLiteral("pdfinfo"), {file}, &Error);
        const auto pages = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
        Pages = pages.hasMatch() ? pages.captured(1).toInt() : 0;
        // The final "-" sends the result to standard output, where run collects it, instead of to
        // a file.
        const QString html =
            run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), file, QStringLiteral("-")}, &Error);
        const QRegularExpression pageRe(QStringLiteral("<page width=\"([\\d.]+)\" height=\"([\\d.]+)\">"));
        // Coordinates may carry a minus sign, so a word that starts left of the page is still
        // captured for WordsOutsideWidth.
        const QRegularExpression wordRe(
            QStringLiteral("<word xMin=\"([\\d.-]+)\" yMin=\"([\\d.-]+)\" xMax=\"([\\d.-]+)\" "
                           "yMax=\"([\\d.-]+)\">([^<]*)</word>"));
        // Each page line raises the number before its words are read, so words of the first page
        // get 0.
        int page = -1;
        for (const QString &line : html.split(QLatin1Char('\n'))) {
            if (auto m = pageRe.match(line); m.hasMatch()) {
                ++page;
                PageWidth = m.captured(1).toDouble();
                PageHeight = m.captured(2).toDouble();
            } else if (auto w = wordRe.match(line); w.hasMatch()) {
                Words.push_back({page, w.captured(1).toDouble(), w.captured(2).toDouble(),
                                 w.captured(3).toDouble(), w.captured(4).toDouble(), w.captured(5)});
            }
        }
    }

    // The words equal to text.
    std::vector<PdfWord> Find(const QString &text) const
    {
        std::vector<PdfWord> found;
        for (const PdfWord &w : Words)
            if (w.Text == text)
                found.push_back(w);
        return found;
    }
    // Words outside the page's width.
    int WordsOutsideWidth() const
    {
        int n = 0;
        for (const PdfWord &w : Words)
            if (w.XMin < 0 || w.XMax > PageWidth + 0.5)
                ++n;
        return n;
    }
};

} // namespace testsupport
