// Dialogs on a real X server with a window manager, whose title bar and border make the frame larger
// than the dialog: however a dialog is placed (centred on a point, over its owner, by the main window,
// moved or resized by the program after it shows), its whole frame ends inside the screen's available
// area, its rows shrunk or its content scrolled when it is taller.
#include <QDialog>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <functional>
#include <memory>
#include <optional>

#include "app/MainFrame.h"
#include "tests/app/AppFixture.h"
#include "tests/xcb/ScreenRoom.h"

namespace
{

class DialogsOnScreen : public AppFormsTest
{
protected:
    void SetUp() override
    {
        AppFormsTest::SetUp();
        screenRoom.emplace(500);
        room = screenRoom->Room();
        ASSERT_EQ(room.height(), 500) << "the window manager keeps the reserved part of the screen";
    }
    void TearDown() override
    {
        screenRoom.reset();
        AppFormsTest::TearDown();
    }

    // Returns once the window manager has dealt with every request made before: it maps a window
    // only after them, and the program hears of them in that order.
    static bool windowSystemDone()
    {
        QWidget probe(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
        probe.setAttribute(Qt::WA_ShowWithoutActivating);
        probe.setGeometry(0, 0, 1, 1);
        probe.show();
        return QTest::qWaitForWindowExposed(&probe);
    }

    std::optional<TScreenRoom> screenRoom;
    QRect room;
};

enum class TKind { RowsShrink, ContentScrolls, FixedSize, Fits };

// Taller than the room: a text field whose rows may take less room, a part that needs 700 pixels, or
// a dialog of a fixed size with its button placed by hand; or a dialog that fits. OK below.
std::unique_ptr<QDialog> makeDialog(TKind kind, QWidget *owner)
{
    auto dialog = std::make_unique<QDialog>(owner);
    if (kind == TKind::FixedSize) {
        dialog->setFixedSize(400, 700);
        (new QPushButton(QStringLiteral("OK"), dialog.get()))->setGeometry(10, 650, 80, 30);
        return dialog;
    }
    auto *layout = new QVBoxLayout(dialog.get());
    if (kind == TKind::ContentScrolls) {
        auto *tall = new QWidget(dialog.get());
        tall->setMinimumHeight(700);
        layout->addWidget(tall);
    } else {
        layout->addWidget(new QPlainTextEdit(dialog.get()), 1);
    }
    layout->addWidget(new QPushButton(QStringLiteral("OK"), dialog.get()));
    dialog->resize(kind == TKind::Fits ? QSize(300, 200) : QSize(400, 800));
    return dialog;
}

// As the program centres a dialog on a point: its frame's centre there.
void centreOn(QDialog &dialog, QPoint centre)
{
    QRect frame = dialog.frameGeometry();
    frame.moveCenter(centre);
    dialog.move(frame.topLeft());
}

const char *kindName(TKind kind)
{
    switch (kind) {
    case TKind::RowsShrink:
        return "its rows shrink";
    case TKind::ContentScrolls:
        return "its content scrolls";
    case TKind::FixedSize:
        return "of a fixed size";
    case TKind::Fits:
        return "it fits";
    }
    return "";
}

} // namespace

TEST_F(DialogsOnScreen, EveryRouteOfPlacingADialogEndsWithItsWholeFrameInsideTheAvailableArea)
{
    enum class TOwner { None, WindowNearTheTop, MainWindow, NoneWhileTheMainWindowShows };
    const QPoint nearTheTop(800, 60);
    const struct {
        const char *route;
        TOwner owner;
        std::function<void(QDialog &)> beforeShow;
        std::function<void(QDialog &)> afterShow;
    } routes[] = {
        {"centred on a point near the top, without owner",
         TOwner::None,
         [&](QDialog &d) { centreOn(d, nearTheTop); },
         {}},
        {"centred over its owner near the top", TOwner::WindowNearTheTop, {}, {}},
        {"centred on a point near the top, with its owner there",
         TOwner::WindowNearTheTop,
         [&](QDialog &d) { centreOn(d, nearTheTop); },
         {}},
        {"centred by the program over its main window", TOwner::MainWindow, {}, {}},
        {"without owner, centred by the program over the main window",
         TOwner::NoneWhileTheMainWindowShows,
         {},
         {}},
        {"moved by the program after show, its centre near the top",
         TOwner::WindowNearTheTop,
         {},
         [&](QDialog &d) { centreOn(d, nearTheTop); }},
        {"moved by the program above the screen after show",
         TOwner::WindowNearTheTop,
         {},
         [](QDialog &d) { d.move(d.x(), -200); }},
        {"resized by the program past the room after show",
         TOwner::WindowNearTheTop,
         {},
         [](QDialog &d) { d.resize(d.width(), 900); }},
    };
    for (const TKind kind : {TKind::RowsShrink, TKind::ContentScrolls, TKind::FixedSize, TKind::Fits})
        for (const auto &r : routes) {
            SCOPED_TRACE(std::string(kindName(kind)) + ", " + r.route);
            std::optional<QWidget> window;
            std::optional<TMain> main;
            QWidget *owner = nullptr;
            if (r.owner == TOwner::WindowNearTheTop) {
                window.emplace();
                window->setGeometry(500, 30, 600, 100);
                owner = &*window;
            } else if (r.owner != TOwner::None) {
                main.emplace();
                main->move(400, 0);
                if (r.owner == TOwner::MainWindow)
                    owner = &*main;
            }
            if (owner) {
                owner->show();
                ASSERT_TRUE(QTest::qWaitForWindowExposed(owner));
                ASSERT_TRUE(windowSystemDone());
            }
            const std::unique_ptr<QDialog> dialog = makeDialog(kind, owner);
            const QSize designed = dialog->size();
            if (r.beforeShow)
                r.beforeShow(*dialog);
            dialog->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
            ASSERT_TRUE(windowSystemDone());
            if (r.afterShow) {
                r.afterShow(*dialog);
                ASSERT_TRUE(windowSystemDone());
            }
            // The frame as the X server has it, title bar and border included.
            const auto inside = [&] {
                const QRect frame = xserver::frameOf(*dialog);
                return frame.isValid() && room.contains(frame);
            };
            const auto where = [&] {
                const QRect f = xserver::frameOf(*dialog);
                return QStringLiteral("frame %1,%2 %3 x %4 in the room %5..%6")
                    .arg(f.x())
                    .arg(f.y())
                    .arg(f.width())
                    .arg(f.height())
                    .arg(room.top())
                    .arg(room.bottom())
                    .toStdString();
            };
            EXPECT_TRUE(QTest::qWaitFor(inside)) << where();
            ASSERT_TRUE(windowSystemDone());
            EXPECT_TRUE(inside()) << "and stays there: " << where();
            EXPECT_GT(xserver::frameOf(*dialog).height(), dialog->height()) << "with its title bar";
            const bool scrolls = dialog->findChild<QScrollArea *>() != nullptr;
            EXPECT_EQ(scrolls, kind == TKind::ContentScrolls || kind == TKind::FixedSize);
            if (kind == TKind::FixedSize) {
                EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize()) << "still not resized by the user";
            }
            if (kind == TKind::Fits && !r.afterShow) {
                EXPECT_EQ(dialog->size(), designed) << "a dialog that fits keeps its size";
            }
        }
}
