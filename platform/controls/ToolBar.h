// The tool bar of the host: buttons and other controls side by side from a left indent, a border
// with inner and outer edges, a colour, and a height that follows its controls.
#pragma once

#include <QColor>
#include <QPointer>
#include <QToolButton>
#include <vector>

class TToolBar;

// A button of a tool bar; Tag is free for the program's use.
class TToolButton : public QToolButton
{
    Q_OBJECT
public:
    explicit TToolButton(TToolBar *bar = nullptr);
    qintptr Tag = 0;
};

enum TEdgeStyle : quint8 { esNone, esRaised, esLowered };

class TToolBar : public QWidget
{
    Q_OBJECT
public:
    explicit TToolBar(QWidget *parent = nullptr);
    ~TToolBar() override;

    // Puts a control (a button or any other) on the bar after the others; the bar becomes its parent.
    void AddControl(QWidget *control);
    TToolButton *AddButton(const QString &caption = {});
    // The controls on the bar, left to right.
    QList<QWidget *> Controls() const;
    int ButtonCount() const;
    TToolButton *Buttons(int index) const;
    // Takes every control off the bar (they stay children until freed).
    void UndockAll();

    // Where the first control starts.
    int Indent() const { return m_indent; }
    void SetIndent(int indent);
    // Puts the controls in this order, left to right; controls not named keep their order after them.
    void SetControlOrder(const QList<QWidget *> &order);

    int BorderWidth() const { return m_borderWidth; }
    void SetBorderWidth(int width);
    TEdgeStyle EdgeInner = esRaised;
    TEdgeStyle EdgeOuter = esLowered;

    QColor Color() const { return m_color; }
    void SetColor(const QColor &color);
    bool Transparent() const { return m_transparent; }
    void SetTransparent(bool transparent);

    bool AutoSize() const { return m_autoSize; }
    void SetAutoSize(bool autoSize);

    QSize sizeHint() const override;

    // Lays the controls out from the indent.
    void Arrange();

protected:
    // Runs before each layout of the controls.
    virtual void BeforeArrange() {}
    void resizeEvent(QResizeEvent *event) override;
    void childEvent(QChildEvent *event) override;

private:
    std::vector<QPointer<QWidget>> m_controls;
    int m_indent = 0;
    int m_borderWidth = 0;
    QColor m_color;
    bool m_transparent = false;
    bool m_autoSize = false;
    bool m_arranging = false;
};
