/*
 * Shows the settings of a printing-controller report link and writes each change straight back to
 * it, with no separate confirm step. The signals of the check boxes and colour boxes all lead to
 * changed(), which stores the whole page in the link; LoadFromLink() carries values the other way,
 * with m_loading holding changed() off meanwhile. Both end in updateEnabled(), which greys out
 * settings that have no effect in the present combination. The link is used without a null check
 * and must outlive the window's use of it.
 */
#include "ui/printing/QelPCReportLinkDesignWindow.h"

#include "platform/window/Translation.h"
#include "ui/printing/QelPSPCLnk.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

namespace
{
struct TNamedColor {
    const char *Name;
    // Written as 0xRRGGBB with no alpha; QColor::fromRgb ignores the alpha byte and makes the
    // colour opaque.
    QRgb Value;
};
constexpr TNamedColor PureColors[] = {
    {"Black", 0x000000},  {"Maroon", 0x800000},  {"Green", 0x008000}, {"Olive", 0x808000},
    {"Navy", 0x000080},   {"Purple", 0x800080},  {"Teal", 0x008080},  {"Gray", 0x808080},
    {"Silver", 0xC0C0C0}, {"Red", 0xFF0000},     {"Lime", 0x00FF00},  {"Yellow", 0xFFFF00},
    {"Blue", 0x0000FF},   {"Fuchsia", 0xFF00FF}, {"Aqua", 0x00FFFF},  {"White", 0xFFFFFF},
};
} // namespace

TdxColorComboBox::TdxColorComboBox(const QColor &automatic, QWidget *parent) : QComboBox(parent)
{
    // The automatic entry has to stay at index 0, because SetColorValue starts its search at 1 and
    // falls back to 0.
    addItem(TranslateText(QStringLiteral("Automatic")), automatic);
    for (const TNamedColor &c : PureColors)
        addItem(TranslateText(QString::fromLatin1(c.Name)), QColor::fromRgb(c.Value));
    // The swatches are painted from the item data, so the icon and the value returned by
    // ColorValue cannot differ; the automatic entry gets one too.
    for (int i = 0; i < count(); ++i) {
        QPixmap swatch(12, 12);
        swatch.fill(itemData(i).value<QColor>());
        setItemIcon(i, QIcon(swatch));
    }
}

QColor TdxColorComboBox::ColorValue() const
{
    return currentData().value<QColor>();
}

// Picks the named entry with the same RGB value; rgb() leaves alpha out of the comparison. Named
// entries win over the automatic one: with white as the automatic colour, 0xFFFFFF selects "White"
// at index 16, not index 0. A colour that is not in the list selects index 0.
void TdxColorComboBox::SetColorValue(const QColor &colour)
{
    for (int i = 1; i < count(); ++i)
        if (itemData(i).value<QColor>().rgb() == colour.rgb()) {
            setCurrentIndex(i);
            return;
        }
    setCurrentIndex(0);
}

TQelPCReportLinkDesignWindow::TQelPCReportLinkDesignWindow(TQelPrintingControllerReportLink *link,
                                                           QWidget *parent)
    : QDialog(parent), m_link(link)
{
    setObjectName(QStringLiteral("QelPCReportLinkDesignWindow"));
    setWindowTitle(TranslateText(QStringLiteral("Report Designer")));
    setFixedSize(554, 294);
    auto *pages = new QTabWidget(this);
    pages->setObjectName(QStringLiteral("PageControl"));
    if (QApplication::layoutDirection() == Qt::RightToLeft)
        pages->setLayoutDirection(Qt::RightToLeft);
    auto *options = new QWidget;
    pages->addTab(options, TranslateText(QStringLiteral("&Options")));

    // Makes a check box on the options page and connects it at once, so a setChecked from code
    // that alters the state reaches changed() just as a click does.
    auto box = [&](const char *name, const QString &text) {
        auto *c = new QCheckBox(TranslateText(text), options);
        c->setObjectName(QString::fromLatin1(name));
        connect(c, &QCheckBox::toggled, this, &TQelPCReportLinkDesignWindow::changed);
        return c;
    };
    chbxWrapCells = box("chbxWrapCells", QStringLiteral("&Wrap bands at page width"));
    chbxScaleBands = box("chbxScaleBands", QStringLiteral("&Expand bands to page width"));
    chbxScaleLastBand = box("chbxScaleLastBand", QStringLiteral("Expand &last band"));
    chbxTransparent = box("chbxTransparent", QStringLiteral("T&ransparent"));
    chbxDrawBorder = box("chbxDrawBorder", QStringLiteral("&Draw external border"));
    ccbxColor = new TdxColorComboBox(Qt::white, options);
    ccbxColor->setObjectName(QStringLiteral("ccbxColor"));
    ccbxBorderColor = new TdxColorComboBox(Qt::black, options);
    ccbxBorderColor->setObjectName(QStringLiteral("ccbxBorderColor"));
    // currentIndexChanged also fires when SetColorValue moves the index, which is another reason
    // for the m_loading guard.
    connect(ccbxColor, &QComboBox::currentIndexChanged, this, &TQelPCReportLinkDesignWindow::changed);
    connect(ccbxBorderColor, &QComboBox::currentIndexChanged, this, &TQelPCReportLinkDesignWindow::changed);
    lblColor = new QLabel(TranslateText(QStringLiteral("Co&lor :")), options);
    // The buddy lets the label's mnemonic key move the focus to the colour box.
    lblColor->setBuddy(ccbxColor);
    lblBorderColor = new QLabel(TranslateText(QStringLiteral("&Border Color:")), options);
    lblBorderColor->setBuddy(ccbxBorderColor);

    auto *grid = new QGridLayout(options);
    grid->addWidget(chbxWrapCells, 0, 0, 1, 2);
    grid->addWidget(chbxScaleBands, 1, 0, 1, 2);
    grid->addWidget(chbxScaleLastBand, 2, 0, 1, 2);
    grid->addWidget(chbxTransparent, 3, 0, 1, 2);
    grid->addWidget(lblColor, 4, 0);
    grid->addWidget(ccbxColor, 4, 1);
    grid->addWidget(chbxDrawBorder, 5, 0, 1, 2);
    grid->addWidget(lblBorderColor, 6, 0);
    grid->addWidget(ccbxBorderColor, 6, 1);

    auto *preview = new QGroupBox(TranslateText(QStringLiteral("Preview")), options);
    auto *previewLayout = new QVBoxLayout(preview);
    auto *notAvailable = new QLabel(TranslateText(QStringLiteral("Not Available")), preview);
    notAvailable->setAlignment(Qt::AlignCenter);
    previewLayout->addWidget(notAvailable);
    // Spans the seven rows of settings in a third column.
    grid->addWidget(preview, 0, 2, 7, 1);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pages);
    // Has to come last, since it fills all the controls created above.
    LoadFromLink();
}

void TQelPCReportLinkDesignWindow::LoadFromLink()
{
    // Without this flag the first box to change would run changed(), which would write the
    // controls not yet filled over the link's settings.
    m_loading = true;
    // The link stores the first two settings as negatives, so they are inverted here and again in
    // changed().
    chbxWrapCells->setChecked(!m_link->DontWrapCells());
    chbxScaleBands->setChecked(!m_link->DontScaleBands());
    chbxScaleLastBand->setChecked(m_link->ScaleLastBand());
    chbxTransparent->setChecked(m_link->Transparent());
    ccbxColor->SetColorValue(m_link->Color());
    chbxDrawBorder->setChecked(m_link->DrawBorder());
    ccbxBorderColor->SetColorValue(m_link->BorderColor());
    m_loading = false;
    // Needed here because changed() returned early during the load and did not refresh the enabled
    // states.
    updateEnabled();
}

// Writes the whole page whichever control sent the signal. For the flags and the border colour
// this costs nothing extra, as their setters ask for a rebuild only when the value differs.
void TQelPCReportLinkDesignWindow::changed()
{
    if (m_loading)
        return;
    m_link->SetDontWrapCells(!chbxWrapCells->isChecked());
    m_link->SetDontScaleBands(!chbxScaleBands->isChecked());
    m_link->SetScaleLastBand(chbxScaleLastBand->isChecked());
    m_link->SetTransparent(chbxTransparent->isChecked());
    m_link->SetColor(ccbxColor->ColorValue());
    m_link->SetDrawBorder(chbxDrawBorder->isChecked());
    m_link->SetBorderColor(ccbxBorderColor->ColorValue());
    Modified = true;
    updateEnabled();
}

void TQelPCReportLinkDesignWindow::updateEnabled()
{
    // Stretching the last band matters only when the report is cut into strips and the strips are
    // stretched, the same conditions under which CopyAsStrips looks at it. Disabling the box
    // leaves its check mark as it was.
    chbxScaleLastBand->setEnabled(chbxWrapCells->isChecked() && chbxScaleBands->isChecked());
    const bool colour = !chbxTransparent->isChecked();
    ccbxColor->setEnabled(colour);
    lblColor->setEnabled(colour);
}
