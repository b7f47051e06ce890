// The design window of the printing-controller report link: wrap, expand, last-band, transparency,
// colour, border and border-colour settings on one "&Options" page.
#pragma once

#include <QComboBox>
#include <QDialog>

class QCheckBox;
class QLabel;
class TQelPrintingControllerReportLink;

// A colour box of pure colours with their names and an automatic entry of a fixed colour.
class TdxColorComboBox : public QComboBox
{
    Q_OBJECT
public:
    TdxColorComboBox(const QColor &automatic, QWidget *parent = nullptr);
    QColor ColorValue() const;
    void SetColorValue(const QColor &colour);
};

class TQelPCReportLinkDesignWindow : public QDialog
{
    Q_OBJECT
public:
    explicit TQelPCReportLinkDesignWindow(TQelPrintingControllerReportLink *link, QWidget *parent = nullptr);
    TQelPrintingControllerReportLink *ReportLink() const { return m_link; }
    // Set by every user change.
    bool Modified = false;

    QCheckBox *chbxWrapCells = nullptr;
    QCheckBox *chbxScaleBands = nullptr;
    QCheckBox *chbxScaleLastBand = nullptr;
    QCheckBox *chbxTransparent = nullptr;
    QLabel *lblColor = nullptr;
    TdxColorComboBox *ccbxColor = nullptr;
    QCheckBox *chbxDrawBorder = nullptr;
    QLabel *lblBorderColor = nullptr;
    TdxColorComboBox *ccbxBorderColor = nullptr;

    // Fills the controls from the link (changes meanwhile are ignored).
    void LoadFromLink();

private:
    void changed();
    void updateEnabled();
    TQelPrintingControllerReportLink *m_link;
    bool m_loading = false;
};
