// The keyed numeric edit: shows Value divided by ConvertBy in its display format (thousands
// separators and two decimals), so a control can show thousands while its value stays in units.
#pragma once

#include "platform/edits/RzEdit.h"
#include "ui/controls/QelControlsUnit.h"

class TQelNumericEdit : public TRzEdit,
                        public TQelKeyedDataControl,
                        public TQelHelpProperties,
                        public TQelDisabledOnCheckOut,
                        public TQelSecureBytes8,
                        public TQelDragOverAdapter,
                        public IFrameControl
{
    Q_OBJECT
public:
    explicit TQelNumericEdit(QWidget *parent = nullptr);

    double Min = 0;
    double Max = 1e18;
    bool CheckRange = false;
    bool IntegersOnly = false;
    // ",0.00": thousands separators and two decimals; "0.00" without separators.
    QString DisplayFormat = QStringLiteral(",0.00");
    TFormatSettings FormatSettings = SystemFormatSettings();
    // Set while a form reads the control.
    bool Reading = false;

    // 0 for an empty text; a text that does not convert counts as 0. While the text is the one
    // the last write showed, the value written is given back exactly.
    double Value() const;
    void SetValue(double X);
    double ConvertBy() const { return m_convertBy; }
    // Magnitudes below 0.001 become 0.001; at run time the text stays and Value follows the factor.
    void SetConvertBy(double Y);
    // The number the text shows (before ConvertBy); False when it is no number.
    bool TextValue(double &value) const;

    void SetFrameSettings(const TFrameSettings &settings) override { m_frame = settings; }

protected:
    void KeyPress(QChar &key) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QString formatted(double y) const;

    double m_convertBy = 1.0;
    double m_exact = 0;
    QString m_exactText;
    bool m_selectOnClick = false;
    TFrameSettings m_frame;
};
