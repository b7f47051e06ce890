// A seeded random-input run over one page of the program: a fresh demo store, the log-on through the
// real dialog, then random mouse and key events (clicks, double clicks, right clicks and menu picks,
// drags between visible rows, typing, Return, Escape, Delete) over the page and every dialog it opens;
// the dialog script answers the dialogs, driving the forms with more random events. At the end the
// store must pass its integrity check. Built with the sanitizers by scripts/soak.sh.
//
// Usage: sorvath-soak --page employees|addressbook|xml|complexwbs [--events N] [--seed S]
// (SORVATH_SOAK_EVENTS and SORVATH_SOAK_SEED give the defaults; 5000 events, seed 1).
#include "TestPaths.h"
#include "app/GlobalFunctions.h"
#include "app/MainFrame.h"
#include "app/dmMains.h"
#include "app/startup/LoginFrm.h"
#include "app/startup/ProfileFiles.h"
#include "app/startup/SavedPasswords.h"
#include "app/startup/SplashFrm.h"
#include "app/tabControlMainForm.h"
#include "broker/BrokerDataFolder.h"
#include "broker/EmbeddedStore.h"
#include "broker/StoreSeed.h"
#include "broker/include/CoQelBroker.h"
#include "broker/testhooks/BrokerTestHooks.h"
#include "broker/testhooks/HostedStoreOwners.h"
#include "core/QelApplicationForm.h"
#include "platform/treelistbase/TdxTreeListNode.h"
#include "platform/treelistbase/TdxTreeListView.h"
#include "platform/window/Application.h"
#include "platform/window/DialogScript.h"
#include "platform/window/DragManager.h"
#include "platform/window/Translation.h"
#include "tests/support/ThrowAwayHome.h"
#include "treelist/QelTreeList.h"
#include "treelist/toolbar/QelDDMenuToolbar.h"
#include "treelist/toolbar/QelQuickEditView.h"
#include "ui/controls/QelDataFieldLists.h"
#include "ui/controls/QelEdits.h"
#include "ui/dialogs/QVNDialogs.h"
#include "ui/panels/QelPageControls.h"

#include <QAbstractButton>
#include <QContextMenuEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <random>
#include <sqlite3.h>

namespace
{

// Used both to seed the demo account and to type the log-on, so the two always match.
constexpr const char *AdminPassword = "So4kSecret";

struct TOptions {
    // Has no default: parse refuses the command line while it is empty.
    QString page;
    int events = 5000;
    quint32 seed = 1;
};

// An unset variable and one that is not a whole number both give the fallback, because toInt
// reports failure for an empty string too.
int envInt(const char *name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariable(name).toInt(&ok);
    return ok ? value : fallback;
}

// The release of a press: to the pressed widget, or when the press freed it to the widget now under
// the mouse, as the window system would send it.
void release(const QPointer<QWidget> &pressed, const QPoint &global, Qt::MouseButton button,
             Qt::KeyboardModifiers keys)
{
    QWidget *to = pressed ? pressed.data() : QApplication::widgetAt(global);
    // No widget of the program may lie under the point; the active window then takes the release,
    // and with no active window none is sent.
    if (!to)
        to = QApplication::activeWindow();
    if (to)
        QTest::mouseRelease(to, button, keys, to->mapFromGlobal(global));
}

// A press and its release, as a user's click.
void click(QWidget *widget, Qt::MouseButton button, Qt::KeyboardModifiers keys, const QPoint &at)
{
    QPointer<QWidget> guard(widget);
    // Worked out before the press, since the press may free the widget and its coordinates could
    // not be mapped afterwards.
    const QPoint global = widget->mapToGlobal(at);
    QTest::mousePress(widget, button, keys, at);
    release(guard, global, button, keys);
}

void doubleClick(QWidget *widget, const QPoint &at)
{
    QPointer<QWidget> guard(widget);
    click(widget, Qt::LeftButton, {}, at);
    if (!guard)
        return;
    // Mapped again because the first click may have moved the widget. The sequence is press,
    // release, double click, release, as Qt delivers it to a widget.
    const QPoint global = guard->mapToGlobal(at);
    QMouseEvent twice(QEvent::MouseButtonDblClick, at, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(guard, &twice);
    release(guard, global, Qt::LeftButton, {});
}

// A key press and its release; a widget the press frees gets no release.
void keyStroke(QWidget *widget, Qt::Key key, Qt::KeyboardModifiers keys = {})
{
    QPointer<QWidget> guard(widget);
    QTest::keyPress(widget, key, keys);
    if (guard)
        QTest::keyRelease(guard, key, keys);
}

void keyStroke(QWidget *widget, char key)
{
    QPointer<QWidget> guard(widget);
    QTest::keyPress(widget, key);
    if (guard)
        QTest::keyRelease(guard, key);
}

// processEvents alone can leave deleteLater objects waiting for an outer event loop, so the
// deferred deletes are sent explicitly. Widgets may therefore vanish in here, and a caller that
// needs one afterwards has to hold it in a QPointer.
void settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// SQLite answers a sound database with the single row "ok"; several findings are joined by spaces.
// A statement that cannot be prepared leaves the list empty, and the resulting empty string is not
// "ok" either, so main counts it as a failure.
QString integrityOf(const QString &file)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        // SQLite usually hands out a handle even when opening fails, and it has to be closed all
        // the same.
        sqlite3_close(db);
        return QStringLiteral("cannot open");
    }
    QStringList lines;
    sqlite3_stmt *s = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &s, nullptr) == SQLITE_OK)
        while (sqlite3_step(s) == SQLITE_ROW)
            lines << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, 0)));
    sqlite3_finalize(s);
    sqlite3_close(db);
    return lines.join(u' ');
}

// The random input: one event per Step, aimed at the open popup, else the dialog on top, else the page.
class TSoakDriver
{
public:
    TSoakDriver(QWidget *page, int events, quint32 seed) : m_page(page), m_left(events), m_rng(seed) {}

    int Events() const { return m_done; }
    int DialogsAnswered() const { return m_dialogs; }
    int Remaining() const { return m_left; }
    qint64 Progress() const { return m_done; }

    void Run()
    {
        // Steps made inside dialogs and by the watchdog in main draw on the same m_left, so the
        // limit covers the whole run and not just the steps started here.
        while (m_left > 0)
            Step();
        closeEverything();
    }

    // The script's answer to a dialog nobody queued one for.
    std::optional<TDialogScript::TAnswer> Answer(const TDialogRequest &request)
    {
        // The count also numbers the file names below, so each file dialog that gets a name gets a
        // new one.
        ++m_dialogs;
        if (request.IsInput) {
            if (chance(20))
                return TDialogScript::TAnswer{TDialogScript::TAnswer::Press, QStringLiteral("Cancel"), {}};
            // A file dialog names its filter; an input box takes any text.
            const QString text = request.Message.contains(u'|')
                                     ? m_files.filePath(QStringLiteral("soak-%1").arg(m_dialogs))
                                     : randomText();
            return TDialogScript::TAnswer{TDialogScript::TAnswer::Enter, text, {}};
        }
        // A message with buttons is a message box: one of the buttons it offers is pressed at
        // random.
        if (!request.Message.isEmpty() && !request.Buttons.isEmpty())
            return TDialogScript::TAnswer{TDialogScript::TAnswer::Press, pick(request.Buttons), {}};
        // What remains is a form. The script calls back with the dialog, and driveDialog then runs
        // further steps inside the step that opened it. The callback holds this driver, so it must
        // not be used after the driver is gone.
        return TDialogScript::TAnswer{
            TDialogScript::TAnswer::Interact, {}, [this](QDialog &dialog) { driveDialog(dialog); }};
    }

    void Step()
    {
        // Counted before the event is sent, because the event may open a dialog whose own steps
        // run before this call returns. With one event left, m_left is already 0 inside that
        // dialog and its loop stops at once.
        --m_left;
        ++m_done;
        // An open popup comes first because Qt gives it the mouse and the keyboard ahead of the
        // windows beneath it.
        if (QWidget *popup = QApplication::activePopupWidget()) {
            popupStep(popup);
        } else {
            QWidget *scope = QApplication::activeModalWidget();
            // The page may have been freed by then; scopeStep accepts null, and the step is spent
            // without an event.
            scopeStep(scope ? scope : m_page.data());
        }
        settle();
    }

private:
    // Gives 0 to n - 1. For n of 1 or less it returns 0 without drawing a number, so an empty
    // width is no error. The driver's random choices all go through here, so an added or removed
    // call shifts the later choices of the same seed.
    int below(int n) { return n <= 1 ? 0 : int(std::uniform_int_distribution<int>(0, n - 1)(m_rng)); }
    bool chance(int percent) { return below(100) < percent; }
    // The list must not be empty: below(0) is 0, and there would be no element at that index.
    template <class T> T pick(const QList<T> &items) { return items.at(below(int(items.size()))); }

    QString randomText()
    {
        // Quotes, percent and ampersand, angle brackets and letters beyond ASCII exercise quoting,
        // escaping and encoding in the fields they reach.
        static const QString letters = QStringLiteral("abcXYZ 019.,-_;'\"%&<>\u00e9\u00df\u20ac\u4e2d");
        QString text;
        const int length = 1 + below(12);
        for (int i = 0; i < length; ++i)
            text += letters.at(below(int(letters.size())));
        return text;
    }

    // Lists the widgets worth aiming at. The window comparison drops children that are windows of
    // their own, such as a dialog parented to the page, and menus are left to popupStep. If
    // nothing qualifies the scope itself is returned, so the list is empty only for a null scope.
    QList<QWidget *> targets(QWidget *scope) const
    {
        QList<QWidget *> out;
        if (!scope)
            return out;
        for (QWidget *w : scope->findChildren<QWidget *>())
            if (w->isVisible() && w->isEnabled() && w->width() > 2 && w->height() > 2 &&
                w->window() == scope->window() && !qobject_cast<QMenu *>(w))
                out << w;
        if (out.isEmpty())
            out << scope;
        return out;
    }

    QList<TQelTreeList *> trees(QWidget *scope) const
    {
        QList<TQelTreeList *> out;
        if (scope)
            for (TQelTreeList *t : scope->findChildren<TQelTreeList *>())
                if (t->isVisible() && t->isEnabled() && t->window() == scope->window())
                    out << t;
        return out;
    }

    // Visible rows of a tree whose first cell lies in its viewport, as viewport points.
    static QList<QPoint> rowPoints(TQelTreeList *tree)
    {
        QList<QPoint> out;
        QWidget *viewport = tree->View()->viewport();
        // The first column in display order, which need not be column 0 when columns are hidden or
        // moved.
        const int first = tree->VisibleColumnOrder().empty() ? 0 : tree->VisibleColumnOrder().front();
        // Stops at 200 points, which bounds the list for a tree with very many rows on view.
        for (int row = 0; row < tree->RowCount() && out.size() < 200; ++row) {
            TdxTreeListNode *node = tree->VisibleRow(row);
            if (!node)
                continue;
            // CellRect is taken in the tree's coordinates while events go to the viewport, so the
            // centre is mapped across. Rows scrolled out of sight then fail the test below.
            const QPoint at = viewport->mapFrom(tree, tree->CellRect(node, first).center());
            if (viewport->rect().contains(at))
                out << at;
        }
        return out;
    }

    // A target and a point on it: a tree row half the time when the scope has trees.
    std::pair<QWidget *, QPoint> aim(QWidget *scope)
    {
        const QList<TQelTreeList *> shown = trees(scope);
        if (!shown.isEmpty() && chance(50)) {
            TQelTreeList *tree = pick(shown);
            const QList<QPoint> rows = rowPoints(tree);
            QWidget *viewport = tree->View()->viewport();
            if (!rows.isEmpty())
                return {viewport, pick(rows) + QPoint(below(40) - 20, 0)};
            return {viewport, QPoint(below(viewport->width()), below(viewport->height()))};
        }
        QWidget *w = pick(targets(scope));
        return {w, QPoint(below(w->width()), below(w->height()))};
    }

    void scopeStep(QWidget *scope)
    {
        if (!scope || !scope->isVisible())
            return;
        // One roll picks the event through rising limits, each share being the gap to the limit
        // before: 28 percent clicks, 8 double clicks, 10 right clicks, 9 drags, 15 typing, 7
        // Return, 6 Escape, 6 Delete, 5 other keys and 6 mouse moves. A roll of 50 passes 46 but
        // not 55 and so drags. Changing one limit changes the share on both sides of it.
        const int roll = below(100);
        if (roll < 28) {
            auto [w, at] = aim(scope);
            click(w, Qt::LeftButton, modifiers(), at);
        } else if (roll < 36) {
            auto [w, at] = aim(scope);
            doubleClick(w, at);
        } else if (roll < 46) {
            rightClick(scope);
        } else if (roll < 55) {
            drag(scope);
        } else if (roll < 70) {
            type(scope);
        } else if (roll < 77) {
            key(scope, Qt::Key_Return);
        } else if (roll < 83) {
            key(scope, Qt::Key_Escape);
        } else if (roll < 89) {
            key(scope, Qt::Key_Delete);
        } else if (roll < 94) {
            key(scope, pick(QList<int>{Qt::Key_Tab, Qt::Key_Up, Qt::Key_Down, Qt::Key_Left, Qt::Key_Right,
                                       Qt::Key_F2, Qt::Key_Space, Qt::Key_Home, Qt::Key_End}));
        } else {
            auto [w, at] = aim(scope);
            QTest::mouseMove(w, at);
        }
    }

    Qt::KeyboardModifiers modifiers()
    {
        const int roll = below(100);
        // 85 percent plain, 8 percent with Control, 7 percent with Shift.
        return roll < 85 ? Qt::NoModifier : roll < 93 ? Qt::ControlModifier : Qt::ShiftModifier;
    }

    void rightClick(QWidget *scope)
    {
        auto [w, at] = aim(scope);
        QPointer<QWidget> guard(w);
        click(w, Qt::RightButton, {}, at);
        if (!guard)
            return;
        // QTest hands the mouse events straight to the widget, so the context menu event that the
        // platform would add has to be sent by hand.
        QContextMenuEvent menu(QContextMenuEvent::Mouse, at, guard->mapToGlobal(at));
        QApplication::sendEvent(guard, &menu);
    }

    void popupStep(QWidget *popup)
    {
        auto *menu = qobject_cast<QMenu *>(popup);
        QList<QAction *> offered;
        if (menu)
            for (QAction *a : menu->actions())
                if (a->isVisible() && a->isEnabled() && !a->isSeparator() &&
                    !menu->actionGeometry(a).isEmpty())
                    offered << a;
        // With actions on offer, 75 percent of rolls choose one, 15 percent press Escape and 10
        // percent click somewhere in the popup. With none, the first branch is skipped and its
        // rolls fall to Escape, which then gets 90 percent.
        const int roll = below(100);
        if (!offered.isEmpty() && roll < 75) {
            QAction *chosen = pick(offered);
            click(menu, Qt::LeftButton, {}, menu->actionGeometry(chosen).center());
        } else if (roll < 90) {
            keyStroke(popup, Qt::Key_Escape);
        } else {
            click(popup, Qt::LeftButton, {}, QPoint(below(popup->width()), below(popup->height())));
        }
    }

    // A press on a row or a toolbar button, a move away, and the release over a row of a tree.
    void drag(QWidget *scope)
    {
        const QList<TQelTreeList *> shown = trees(scope);
        // The drop needs a tree row or viewport to land on, so a scope without trees gives no
        // drag, not even from a toolbar button.
        if (shown.isEmpty())
            return;
        QWidget *from = nullptr;
        QPoint start;
        QList<TQelBarButton *> buttons;
        for (TQelBarButton *b : scope->findChildren<TQelBarButton *>())
            if (b->isVisible() && b->isEnabled())
                buttons << b;
        if (!buttons.isEmpty() && chance(25)) {
            from = pick(buttons);
            start = QPoint(3, 3);
        } else {
            TQelTreeList *tree = pick(shown);
            const QList<QPoint> rows = rowPoints(tree);
            if (rows.isEmpty())
                return;
            from = tree->View()->viewport();
            start = pick(rows);
        }
        QPointer<QWidget> source(from);
        // The move goes 12 right and 4 down, 16 pixels in Manhattan length and so beyond Qt's
        // default drag distance of 10. The global point is worked out before the press because the
        // press may free the widget.
        const QPoint moved = from->mapToGlobal(start + QPoint(12, 4));
        QTest::mousePress(from, Qt::LeftButton, modifiers(), start);
        if (source)
            QTest::mouseMove(source, start + QPoint(12, 4));
        settle();
        TQelTreeList *target = pick(shown);
        const QList<QPoint> rows = rowPoints(target);
        QWidget *viewport = target->View()->viewport();
        const QPoint at = rows.isEmpty() ? QPoint(viewport->width() / 2, viewport->height() / 2) : pick(rows);
        TDragManager &drags = TDragManager::Instance();
        // The press and move may or may not have started a drag. If one runs, the manager is
        // driven directly; otherwise the button is just released where the mouse now is.
        if (drags.Dragging()) {
            // The move and the drop as the mouse events that carry them would run them, exceptions caught
            // as the application object catches them.
            const QPoint global = viewport->mapToGlobal(at);
            QPointer<QWidget> over(viewport);
            DeliverGuarded(
                [&] {
                    drags.DragMoveOver(viewport, global);
                    return true;
                },
                ShowApplicationException);
            settle();
            // Handling the move may already have ended the drag or freed the viewport, so both are
            // checked again before the drop.
            if (drags.Dragging() && over)
                DeliverGuarded(
                    [&] {
                        drags.DropOn(over, global);
                        return true;
                    },
                    ShowApplicationException);
            // Whatever the drop did, no drag may outlast this step, or the following events would
            // run in the middle of it.
            if (drags.Dragging())
                drags.Cancel();
            release(source, global, Qt::LeftButton, {});
        } else {
            release(source, moved, Qt::LeftButton, {});
        }
    }

    void type(QWidget *scope)
    {
        QWidget *focus = QApplication::focusWidget();
        // Typing goes to the focus widget only when it belongs to the scope's window; otherwise a
        // click tries to bring the focus there first.
        if (!focus || focus->window() != scope->window()) {
            auto [w, at] = aim(scope);
            click(w, Qt::LeftButton, {}, at);
            focus = QApplication::focusWidget();
        }
        // The click may have hit something that takes no focus, or moved the focus to another
        // window; the step then ends without typing.
        if (!focus || focus->window() != scope->window())
            return;
        QPointer<QWidget> guard(focus);
        for (QChar c : randomText()) {
            // Any key can free the focus widget, for instance by closing an editor, so the pointer
            // is tested before each character.
            if (!guard)
                return;
            if (c.unicode() < 128) {
                keyStroke(guard, char(c.unicode()));
            } else {
                // Characters from 128 up have no fitting key for QTest, so they travel as the text
                // of an event with an unknown key code.
                QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
                QApplication::sendEvent(guard, &press);
            }
        }
    }

    void key(QWidget *scope, int code)
    {
        QWidget *focus = QApplication::focusWidget();
        if (!focus || focus->window() != scope->window())
            focus = scope;
        keyStroke(focus, Qt::Key(code), modifiers());
    }

    // A form the script hands over: random events into it for a while, then it is ended.
    void driveDialog(QDialog &dialog)
    {
        QPointer<QDialog> guard(&dialog);
        // Between 5 and 44 steps. The loop stops earlier when the run's events are used up or the
        // dialog is hidden or freed. Step aims at the topmost modal window, so a dialog opened
        // from this one is driven in turn.
        const int budget = 5 + below(40);
        for (int i = 0; i < budget && m_left > 0 && guard && guard->isVisible(); ++i)
            Step();
        if (!guard || !guard->isVisible())
            return;
        // Ends the form in varied ways: 40 percent Escape, 30 percent a random button, 30 percent
        // a close. If no button can be pressed, nothing happens here and the reject below ends it.
        const int roll = below(100);
        if (roll < 40) {
            keyStroke(guard, Qt::Key_Escape);
        } else if (roll < 70) {
            QList<QAbstractButton *> buttons;
            for (QAbstractButton *b : guard->findChildren<QAbstractButton *>())
                if (b->isVisible() && b->isEnabled() && b->window() == guard)
                    buttons << b;
            if (!buttons.isEmpty())
                pick(buttons)->click();
        } else {
            guard->close();
        }
        settle();
        // A form may stay open after Escape, a button or a close; the reject makes sure its modal
        // loop gets an end from here.
        if (guard && guard->isVisible())
            guard->reject();
    }

    void closeEverything()
    {
        // Popups can be stacked, and closing one uncovers the next. The limit of 20 keeps a popup
        // that refuses to close from looping forever.
        for (int i = 0; i < 20; ++i) {
            if (QWidget *popup = QApplication::activePopupWidget())
                popup->close();
            else
                break;
        }
        if (TDragManager::Instance().Dragging())
            TDragManager::Instance().Cancel();
        settle();
    }

    // Guarded because the random events can make the program free the page during the run.
    QPointer<QWidget> m_page;
    int m_left;
    int m_done = 0;
    int m_dialogs = 0;
    std::mt19937 m_rng;
    // Removed with its contents when the driver is destroyed, so files saved under the names
    // handed to file dialogs vanish with it.
    QTemporaryDir m_files;
};

bool parse(int argc, char **argv, TOptions &o)
{
    // Read first, so that options on the command line override the environment.
    o.events = envInt("SORVATH_SOAK_EVENTS", o.events);
    o.seed = quint32(envInt("SORVATH_SOAK_SEED", int(o.seed)));
    for (int i = 1; i + 1 < argc; i += 2) {
        const QByteArray name = argv[i];
        const QString value = QString::fromLocal8Bit(argv[i + 1]);
        if (name == "--page")
            o.page = value;
        else if (name == "--events")
            o.events = value.toInt();
        else if (name == "--seed")
            o.seed = value.toUInt();
        else
            return false;
    }
    // Options come in pairs after the program name, so a complete line has an odd argc. For
    // "--page xml --seed" argc is 4 and the line is refused because the last value is absent. Zero
    // events are allowed: the log-on and the integrity check still run.
    return (argc % 2) == 1 && !o.page.isEmpty() && o.events >= 0;
}

} // namespace

// Prepares the throw-away home and demo store, logs on, runs the driver, takes the program down
// and checks the store files. It returns 2 when the setup or the arguments fail, 1 when the
// log-on, the page or the final check fails, and 0 otherwise.
int main(int argc, char **argv)
{
    // Declared first and so destroyed last, after the application object and the other locals of
    // main that may still use files in it.
    QTemporaryDir home;
    if (!home.isValid())
        return 2;
    testsupport::UseThrowAwayHome(home);
    // Qt reads the variable when the application object is built, so it has to be set before that.
    // A platform chosen by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    Application app(argc, argv);
    Application::setApplicationName(QStringLiteral("Sorvath"));
    TOptions options;
    if (!parse(argc, argv, options)) {
        std::fprintf(stderr, "usage: sorvath-soak --page employees|addressbook|xml|complexwbs [--events N] "
                             "[--seed S]\n");
        return 2;
    }
    const QHash<QString, TtabControlMain::TPage> pages{{"employees", TtabControlMain::EmployeesFiltering},
                                                       {"addressbook", TtabControlMain::CorvexAddressBook},
                                                       {"xml", TtabControlMain::XMLMessageHandler},
                                                       {"complexwbs", TtabControlMain::ComplexWBS}};
    if (!pages.contains(options.page)) {
        std::fprintf(stderr, "unknown page %s\n", qPrintable(options.page));
        return 2;
    }
    QVNDialogs::InstallAsAppMessageBox();
    app.OnException = ShowApplicationException;

    // The demo store and the program's folders.
    QDir(home.path()).mkpath(QStringLiteral("program"));
    const TBrokerDataFolderScope dataFolder(home.path() + QStringLiteral("/program"));
    BrokerTestHooks::AllowWeakHashIterations(true);
    const QString storeFile = StorePathForServer(QStringLiteral("demo"));
    {
        // The base and demo data go in as one transaction, and the block lets go of the store
        // before the program logs on to it.
        auto store = EmbeddedStore::create(storeFile, 1000);
        store->begin();
        SeedBaseData(*store);
        SeedDemoData(*store, QStringLiteral("admin"), QString::fromLatin1(AdminPassword));
        store->commitTransaction();
    }
    AppFormX.ExeDir = QStringLiteral(SORVATH_ASSETS_DIR) + u'/';
    AppFormX.DataDir = home.path() + QStringLiteral("/program/");
    {
        QFile profiles(AppFormX.DataDir + QStringLiteral("user.qld"));
        if (!profiles.open(QIODevice::WriteOnly))
            return 2;
        // The names have to agree with the rest of the setup: the soak section with the user name
        // returned by the hook below, and MOSTRECENT with the Demo entry. The block closes the
        // file, which writes it out before the log-on form is made.
        profiles.write("[Server_Settings]\r\nDemo=demo,http,VARKONQVN71,,,\r\n[soak]\r\nMOSTRECENT=Demo\r\n");
    }
    // Starts from the hooks in force and replaces just the user name, so the others keep working
    // as before.
    TProfileFileHooks userHooks = ProfileFileHooks();
    userHooks.WindowsUserName = [] { return QStringLiteral("soak"); };
    const TProfileFileHooksScope user(std::move(userHooks));
    const TSavedPasswordStoreScope passwords(std::make_unique<TNoKeyringPasswordStore>());

    int failures = 0;
    // Lives outside the block of the main window and the driver, so it outlasts both; its callback
    // to the driver is cleared before the block ends.
    TDialogScript script;
    QStringList problems;
    script.OnProblem = [&](const QString &problem) { problems << problem; };
    {
        TMain main;
        Main = &main;
        main.resize(1100, 760);

        // The log-on through the real dialog, typed, and Return in the password field.
        auto login = std::make_unique<TLoginForm>();
        login->show();
        settle();
        login->userName->clear();
        QTest::keyClicks(login->userName, QStringLiteral("admin"));
        login->password->clear();
        QTest::keyClicks(login->password, QString::fromLatin1(AdminPassword));
        QTest::keyClick(login->password, Qt::Key_Return);
        settle();
        TtabControlMain *host = login->PageHost();
        if (login->result() != QDialog::Accepted || !host) {
            std::fprintf(stderr, "the log-on to the demo store failed\n");
            return 1;
        }
        const TtabControlMain::TPage page = pages.value(options.page);
        QTabBar *bar = host->tabControl->tabBar();
        // The page's enum value serves as its tab index, and the page is opened with a real click.
        // Should the tabs be in another order, the ActivePage check below ends the run.
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(int(page)).center());
        settle();
        if (host->ActivePage() != page) {
            std::fprintf(stderr, "the page %s did not open\n", qPrintable(options.page));
            return 1;
        }

        // Mixing in the page gives each page its own sequence for the same seed. With seed 1 and a
        // page value of 2, 2 << 16 is 131072 and the driver gets 131073. The summary prints the
        // plain seed, which is the one to pass for a repeat.
        TSoakDriver driver(host->Frame(page), options.events, options.seed ^ (quint32(page) << 16));
        script.OnUnscripted = [&driver](const TDialogRequest &request) { return driver.Answer(request); };
        // A modal loop that the script does not know (and so no event of the run reaches) is ended.
        QTimer watchdog;
        // Lower than any event count, so the first tick counts as progress and starts the clock
        // afresh.
        qint64 lastProgress = -1;
        QElapsedTimer still;
        still.start();
        // Ticks once a second, also inside nested modal loops, where Run itself is stuck in a
        // step. A changed event count restarts the clock; a popup is dealt with after 2 seconds
        // without progress, a modal window after 20.
        QObject::connect(&watchdog, &QTimer::timeout, [&] {
            if (driver.Progress() != lastProgress) {
                lastProgress = driver.Progress();
                still.restart();
                return;
            }
            // A popup with a loop of its own (a scroll bar's menu) is answered like any other popup.
            if (QWidget *popup = QApplication::activePopupWidget(); popup && still.elapsed() >= 2000) {
                // This step runs inside the loop of the step that is still waiting. Once the
                // events are used up the popup is just closed, so the budget is not exceeded.
                if (driver.Remaining() > 0)
                    driver.Step();
                else
                    popup->close();
                return;
            }
            if (still.elapsed() < 20000)
                return;
            if (QWidget *modal = QApplication::activeModalWidget()) {
                problems << QStringLiteral("a modal window outside the script: %1").arg(modal->windowTitle());
                modal->close();
                // A dialog may ignore the close, so it is rejected as well to end its loop.
                if (auto *dialog = qobject_cast<QDialog *>(modal))
                    dialog->reject();
            }
            still.restart();
        });
        watchdog.start(1000);
        QElapsedTimer took;
        took.start();
        driver.Run();
        watchdog.stop();
        // The callback refers to the driver, which dies at the end of this block while the script
        // lives on.
        script.OnUnscripted = {};
        std::printf("soak %s seed %u: %d events, %d dialogs answered, %.1f s\n", qPrintable(options.page),
                    options.seed, driver.Events(), driver.DialogsAnswered(), double(took.elapsed()) / 1000.0);
        // Problems are printed for the reader; they do not change the exit code, which counts only
        // the store checks below.
        for (const QString &p : std::as_const(problems))
            std::printf("  script: %s\n", qPrintable(p));

        // The page host was reached through the log-on form, so the frame is detached from it
        // before that form is destroyed.
        if (Main)
            Main->SetPageHost(nullptr);
        login.reset();
        settle();
    }
    settle(); // what was left to be freed later is freed before the leak check at exit
    // These objects and caches belong to the process and not to the block above, so each has to be
    // dropped explicitly before the program ends.
    FreeSplash();
    FreeDataModule();
    FreeLookupLists();
    ClearSessionValues();
    Dictionary().Clear();
    CoQelBroker::ResetComponent();
    // The files are checked as they are left once no owner serves them any more.
    if (!HostedStoreOwners::waitForEnd(storeFile)) {
        std::printf("integrity of %s: still served\n", qPrintable(QFileInfo(storeFile).fileName()));
        ++failures;
    }
    for (const QString &file : {storeFile, storeFile + QStringLiteral(".sessions")}) {
        // A file that does not exist is passed over, as the sessions file beside the store may be.
        if (!QFile::exists(file))
            continue;
        const QString result = integrityOf(file);
        std::printf("integrity of %s: %s\n", qPrintable(QFileInfo(file).fileName()), qPrintable(result));
        // Only the exact answer "ok" passes; "cannot open", an empty result and a list of findings
        // all count as failures.
        if (result != u"ok")
            ++failures;
    }
    settle();
    return failures == 0 ? 0 : 1;
}
