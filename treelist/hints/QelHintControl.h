// The tree list's own tool-tip window: a text (with the hour-grid captions below it) or a summary
// table of caption and value rows.
#pragma once

#include "core/QelEnums.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <vector>

class TQelTreeList;
class TdxTreeListNode;
class TdxTreeListColumn;
class TImageList;

// A slot is in a TShowState when its bit (1 << slot) is set.
constexpr TShowState ShowSlotBit(TShowSlot slot)
{
    return TShowState(1u << slot);
}

// One row of the summary table; a caption of "-" makes a separator row.
struct THintRow {
    int Height = 16;
    QString Caption;
    QString Value;
    int CaptionImageIndex = 0;
    int ValueImageIndex = 0;
    TImageList *Images = nullptr;
    int CaptionIndent = 0;
    int ValueIndent = 0;
    QColor CaptionColor = Qt::black;
    QColor ValueColor = Qt::black;
};

// What an hour-grid column tells the tool tip: whether it shows one at all and its value captions.
struct THourGridHintCaptions {
    bool DisableHint = false;
    QString FirstValueHintCaption, UnderlineValueHintCaption, SecondValueHintCaption, ThirdValueHintCaption,
        FourthValueHintCaption;
    TShowState ShowState = 0;
    QColor AfterSlashFontColor;
};

class TQelHintControl : public QWidget
{
    Q_OBJECT
public:
    explicit TQelHintControl(QWidget *owner);
    ~TQelHintControl() override;

    void SetTreeList(TQelTreeList *treeList);
    TQelTreeList *TreeList() const { return m_treeList; }
    void SetNode(TdxTreeListNode *node) { Node = node; }
    TdxTreeListNode *Node = nullptr;
    int ColumnIndex = -1;

    bool SummaryMode() const { return m_summaryMode; }
    void SetSummaryMode(bool value);
    bool HourGridMode() const { return m_hourGridMode; }
    void SetHourGridMode(bool value);

    int MaxTextWidth = 450;
    int Margin = 5;
    QString FirstCaption, UnderlineCaption, SecondCaption, ThirdCaption, FourthCaption;
    TShowState ShowState = 0;
    QColor AfterSlashFontColor;
    int CaptionWidth = 0;
    int ValueWidth = 0;
    int LineOffset = 0;

    QString Text() const { return m_text; }
    void SetText(const QString &text) { m_text = text; }
    void LoadHourGridCaptions(const THourGridHintCaptions &captions);
    // The window rectangle the content needs, at the origin.
    void CalcHintSize(QRect &rect);
    bool IsMultiLine() const { return m_text.contains(QLatin1Char('\r')); }
    // The text with the hour-grid caption lines added, as it is measured.
    QString HourGridText() const;
    void ClearRows();
    int RowCount() const { return int(m_rows.size()); }
    THintRow &GetRow(int index) { return m_rows[size_t(index)]; }
    void AddRow(const THintRow &row) { m_rows.push_back(row); }
    // Hides the window; its rows go first.
    void setVisible(bool visible) override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QPointer<TQelTreeList> m_treeList;
    bool m_summaryMode = false;
    bool m_hourGridMode = false;
    QString m_text;
    std::vector<THintRow> m_rows;
    bool m_destroying = false;
};
