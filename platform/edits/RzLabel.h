// The label of the edit-control family: text alignment and a size that follows the text.
#pragma once

#include <QLabel>

enum TAlignment : quint8 { taLeftJustify, taRightJustify, taCenter };

class TRzLabel : public QLabel
{
    Q_OBJECT
public:
    explicit TRzLabel(QWidget *parent = nullptr) : QLabel(parent) { applyAlignment(); }

    TAlignment Alignment() const { return m_alignment; }
    void SetAlignment(TAlignment alignment)
    {
        m_alignment = alignment;
        applyAlignment();
    }
    // The label's size follows its text.
    bool AutoSize() const { return m_autoSize; }
    void SetAutoSize(bool autoSize)
    {
        m_autoSize = autoSize;
        if (autoSize)
            adjustSize();
    }
    void SetCaption(const QString &caption)
    {
        setText(caption);
        if (m_autoSize)
            adjustSize();
    }

private:
    void applyAlignment()
    {
        static const Qt::Alignment map[] = {Qt::AlignLeft, Qt::AlignRight, Qt::AlignHCenter};
        setAlignment(map[m_alignment] | Qt::AlignVCenter);
    }
    TAlignment m_alignment = taLeftJustify;
    bool m_autoSize = true;
};
