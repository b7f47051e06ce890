// TQelAnimForm: the always-on-top busy-indicator window with its picture, six progress pictures that
// are shown one at a time, a Cancel button and a trigger timer.
#pragma once

#include <QDialog>
#include <array>

class QLabel;
class QPushButton;
class QTimer;

class TQelAnimForm : public QDialog
{
    Q_OBJECT
public:
    explicit TQelAnimForm(QWidget *owner = nullptr);

    QLabel *ImgQelvane;
    QLabel *imgBar0;
    QLabel *imgBar25;
    QLabel *imgBar50;
    QLabel *imgBar75;
    QLabel *imgBar90;
    QLabel *ImgProgressBar;
    QPushButton *btnCancel;
    QTimer *AnimTrigger;
    qint32 AnimationLockCount = 0;

    // The progress pictures in the order they are shown.
    std::array<QLabel *, 6> progressPictures() const;

    // Timer: shows the window while nothing locks it, and steps the progress once it shows.
    void AnimTriggerTimer();
    void btnCancelClick();

protected:
    // Escape works as the Cancel button, and only while that is enabled.
    void reject() override;

private:
    void FormCreate();
};
