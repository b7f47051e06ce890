// The host's frame: a container of controls designed as a unit and placed on forms. Its window is
// created on first show (or HandleNeeded) from creation parameters a descendant may adjust; a
// frame without a parent becomes a window owned by the parameters' owner window.
#pragma once

#include <QPointer>
#include <QWidget>

struct TCreateParams {
    QWidget *WndParent = nullptr; // the parent, or for a top-level window its owner window
};

class TFrame : public QWidget
{
    Q_OBJECT
public:
    // A new frame is 320 by 240 pixels at (0, 0).
    explicit TFrame(QWidget *parent = nullptr);

    // Creates the frame's window now when it has none.
    void HandleNeeded();
    bool HandleAllocated() const { return m_handleAllocated; }
    // The window that owns a parentless frame's window; none for a child frame or without owner.
    QWidget *OwnerWindow() const { return m_owner; }

    void setVisible(bool visible) override;

protected:
    virtual void CreateParams(TCreateParams &Params);

private:
    QPointer<QWidget> m_owner;
    bool m_handleAllocated = false;
};
