// The keyboard's habits through the real window: Enter presses a focused button and decides in
// the panels' boxes and lists, a double-click on a file opens it, Escape cancels a receive, and
// a click still does only what it did. The keys go to the window as the window system gives them,
// to the control that has the keyboard.

#include "dirlist.h"
#include "fakeloggerrun.h"
#include "form1.h"
#include "modaluser.h"
#include "openfiles.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A metric track of three points with its origin and end.
const QByteArray THREE_POINTS = "3 1 1 0\r\n1 2 3\r\n0 0 0\r\n100 0 0\r\n100 50 0\r\n4 5 6\r\n";
// The header's first number counts the points, here 1, and a single point line follows with no
// origin or end lines. No row opens this file: "in sub" only looks for its name in the list.
const QByteArray ONE_POINT = "1 9 0 0\r\n135 35 10\r\n";

// seen() returns names in this order and the tests compare whole lists, so a new name here changes
// what every comparison may find. A widget left out goes unnoticed; Frame4, for instance, is
// checked by reach() alone.
const QStringList SCREENS_SEEN { "start", "Frame2", "Frame3", "frame1", "graph_disp", "Picture1" };

// isVisibleTo() ignores whether the window itself is shown, so a closed window can still report a
// screen. The "closed" outcome therefore asks window.isVisible() instead. Each name must belong to
// a child of the window.
QStringList seen(const QWidget &window)
{
    QStringList names;
    for (const QString &name : SCREENS_SEEN) {
        if (window.findChild<QWidget *>(name)->isVisibleTo(&window))
            names.append(name);
    }
    return names;
}

// Returns the first item whose data under the role equals the value as text, or nullptr if none
// does. Paths are compared as plain strings, so the value must be spelled just as the list stored
// it.
QListWidgetItem *itemOf(QListWidget *list, int role, const QString &value)
{
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->data(role).toString() == value)
            return list->item(i);
    }
    return nullptr;
}

} // namespace

// Each data row runs between its own init() and cleanup() and builds its own window. The helpers
// check with QVERIFY and QCOMPARE, which on failure return from the helper only, so a caller that
// must stop asks QTest::currentTestFailed() afterwards.
class TestKeys : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void keys_data();
    void keys();
    void escapeCancelsTheReceive_data();
    void escapeCancelsTheReceive();
    void keyboardFollowsTheWorkflow_data();
    void keyboardFollowsTheWorkflow();

private:
    // Takes the window to a screen: "choice", "open panel", "save panel" or "plot".
    void reach(Form1 &window, const QString &screen);
    void click(Form1 &window, const char *name);
    // Does what a row asks before its key: chooses a file, selects a folder, types a field.
    void prepare(Form1 &window, const QString &step);
    void press(Form1 &window, QWidget *control, const QString &input);

    // One folder serves all rows: init() empties and refills it, and its removal waits for the end
    // of the test object.
    QTemporaryDir m_dir;
    QString m_previousDir;
    std::unique_ptr<FakeLoggerRun> m_logger;
};

// Rebuilds the folder from nothing, because a file saved by an earlier row would satisfy the
// QFile::exists() check of a later one.
void TestKeys::init()
{
    QVERIFY(m_dir.isValid());
    QDir(m_dir.path()).removeRecursively();
    // removeRecursively() deleted the folder itself too, so this creates both it and "sub". It has
    // to come before the files are written, since QFile creates no folders for "sub/one.trk".
    QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("sub"))));
    for (const auto &[name, bytes] :
        { std::pair { "three.trk", THREE_POINTS }, std::pair { "sub/one.trk", ONE_POINT } }) {
        QFile file(m_dir.filePath(QLatin1String(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // The old path must be read before the change, or cleanup() would have nothing to go back to.
    // The rows rely on the new current folder: Dir2 is expected to show it, and bare names such as
    // "saved.trk" to land in it.
    m_previousDir = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_dir.path()));
    m_logger = std::make_unique<FakeLoggerRun>();
}

// Runs after failed rows as well. The window is a local of the test function, so it is already
// gone when the logger is released here.
void TestKeys::cleanup()
{
    QDir::setCurrent(m_previousDir);
    m_logger.reset();
}

// Insists that the button could really be clicked by a user: present, on the current screen and
// enabled. The name doubles as the failure message.
void TestKeys::click(Form1 &window, const char *name)
{
    auto *button = window.findChild<QPushButton *>(QLatin1String(name));
    QVERIFY2(button && button->isVisibleTo(&window) && button->isEnabled(), name);
    QTest::mouseClick(button, Qt::LeftButton);
}

// Walks the user's own path by mouse and stops at the screen asked for: "start" opens the choice,
// then Command3 leads on. With the default option that is the receive and then the save panel;
// with Option2 it is the open panel. Any name not tested for on the way ends at the plot.
void TestKeys::reach(Form1 &window, const QString &screen)
{
    window.show();
    // Keys reach a control only in the active window, so press() depends on this wait.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    if (screen == QLatin1String("start"))
        return;
    click(window, "start");
    if (screen == QLatin1String("choice"))
        return;
    // The caller must have started the logger and built the window with its device path before
    // coming here, since the receive runs inside this branch.
    if (screen == QLatin1String("save panel")) {
        click(window, "Command3");
        click(window, "rs_start");
        QVERIFY(m_logger->finish());
        QVERIFY(window.findChild<QWidget *>("frame1")->isVisibleTo(&window));
        // The waiting window gave the keyboard back.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        return;
    }
    // Without this option Command3 would lead to the receive, not to the open panel.
    QTest::mouseClick(window.findChild<QRadioButton *>("Option2"), Qt::LeftButton);
    click(window, "Command3");
    if (screen == QLatin1String("open panel"))
        return;
    // The plot needs a track first: choose the file, open it with Command4, then press graph_disp,
    // which appears once a track is held.
    prepare(window, QStringLiteral("choose three.trk"));
    click(window, "Command4");
    click(window, "graph_disp");
    QVERIFY(window.findChild<QWidget *>("Frame4")->isVisibleTo(&window));
}

void TestKeys::prepare(Form1 &window, const QString &step)
{
    if (step.isEmpty())
        return;
    if (step == QLatin1String("option2")) {
        QTest::mouseClick(window.findChild<QRadioButton *>("Option2"), Qt::LeftButton);
    } else if (step.startsWith(QLatin1String("choose "))) {
        auto *files = window.findChild<QListWidget *>("File2");
        // "choose " has seven characters, so mid(7) turns "choose three.trk" into "three.trk".
        const QList<QListWidgetItem *> items = files->findItems(step.mid(7), Qt::MatchExactly);
        // Demands exactly one match, which also keeps items.first() below from being called on an
        // empty list.
        QCOMPARE(items.size(), 1);
        // Item views take mouse events on their viewport, and visualItemRect() is given in the
        // viewport's coordinates.
        QTest::mouseClick(
            files->viewport(), Qt::LeftButton, {}, files->visualItemRect(items.first()).center());
    } else if (step == QLatin1String("select sub")) {
        auto *dirs = window.findChild<DirList *>("Dir2");
        QListWidgetItem *sub = itemOf(dirs, Qt::UserRole, m_dir.filePath(QStringLiteral("sub")));
        QVERIFY(sub);
        // Only makes the folder current, with no click or key, so that entering it is left to the
        // Return under test.
        dirs->setCurrentItem(sub);
    } else if (step.startsWith(QLatin1String("type "))) {
        // "type Text1 saved.trk" splits into "type", "Text1" and "saved.trk". The text itself can
        // hold no space, as anything after it would fall into a fourth part that is not used.
        const QStringList parts = step.split(QLatin1Char(' '));
        window.findChild<QLineEdit *>(parts[1])->setText(parts[2]);
    } else {
        // A misspelt step fails its row rather than leaving the window unprepared and the result
        // misleading.
        QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
    }
}

// Gives control the keyboard as a click or Tab would and sends the input to the window that has
// it, or double-clicks the file named after "double-click ".
void TestKeys::press(Form1 &window, QWidget *control, const QString &input)
{
    // Mouse inputs need control to be the file list. The prefixes are matched at the start, so
    // "double-click three.trk" is not taken for a "click ".
    if (input.startsWith(QLatin1String("double-click "))
        || input.startsWith(QLatin1String("click "))) {
        auto *files = qobject_cast<QListWidget *>(control);
        // Everything after the first space is the file name: "double-click three.trk" gives
        // "three.trk".
        const QList<QListWidgetItem *> items
            = files->findItems(input.section(QLatin1Char(' '), 1), Qt::MatchExactly);
        QCOMPARE(items.size(), 1);
        // Worked out once, before the first click, so both presses land on the same spot.
        const QPoint at = files->visualItemRect(items.first()).center();
        // A double-click is a click and then the second press.
        QTest::mouseClick(files->viewport(), Qt::LeftButton, {}, at);
        if (input.startsWith(QLatin1String("double-click ")))
            QTest::mouseDClick(files->viewport(), Qt::LeftButton, {}, at);
        return;
    }
    control->setFocus(Qt::TabFocusReason);
    // Fails here if the control refused the focus, since the key would otherwise go to some other
    // control and the row would test the wrong thing.
    QCOMPARE(QApplication::focusWidget(), control);
    QWindow *target = QGuiApplication::focusWindow();
    QCOMPARE(target, window.windowHandle());
    // The key is sent to the window, not to the control, so Qt's own routing to the focused
    // control is part of the test. "Enter" becomes the keypad key with its modifier; any other
    // input is sent as the main Return.
    QTest::keyClick(target, input == QLatin1String("Enter") ? Qt::Key_Enter : Qt::Key_Return,
        input == QLatin1String("Enter") ? Qt::KeypadModifier : Qt::NoModifier);
}

// The columns follow the order of work in keys(): screen goes to reach(), before to prepare(),
// input and control to press(), and follows selects the block of checks. A new value of follows
// needs its own branch there.
void TestKeys::keys_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("follows");

    // Buttons with the keyboard.
    QTest::newRow("Return on 開始") << "start"
                                    << ""
                                    << "Return"
                                    << "start"
                                    << "choice";
    QTest::newRow("keypad Enter on 開始") << "start"
                                          << ""
                                          << "Enter"
                                          << "start"
                                          << "choice";
    // Option2 is set first, so the Return on Command3 must honour the choice and lead to the open
    // panel.
    QTest::newRow("Return on 決定 of the choice") << "choice"
                                                  << "option2"
                                                  << "Return"
                                                  << "Command3"
                                                  << "open panel";
    QTest::newRow("Return on 取消 of the open panel") << "open panel"
                                                      << ""
                                                      << "Return"
                                                      << "Command5"
                                                      << "dead end";
    QTest::newRow("Return on 決定 of the open panel") << "open panel"
                                                      << "choose three.trk"
                                                      << "Return"
                                                      << "Command4"
                                                      << "opened three.trk";
    QTest::newRow("Return on 決定 of the save panel") << "save panel"
                                                      << "type Text1 saved.trk"
                                                      << "Return"
                                                      << "Command1"
                                                      << "saved saved.trk";
    QTest::newRow("Return on 終了") << "choice"
                                    << ""
                                    << "Return"
                                    << "end1"
                                    << "closed";

    // Boxes and lists decide as their panel's 決定 does.
    QTest::newRow("Return in the save panel's name box") << "save panel"
                                                         << "type Text1 typed.trk"
                                                         << "Return"
                                                         << "Text1"
                                                         << "saved typed.trk";
    QTest::newRow("Return in Text3") << "open panel"
                                     << "choose three.trk"
                                     << "Return"
                                     << "Text3"
                                     << "opened three.trk";
    QTest::newRow("Return on the chosen file") << "open panel"
                                               << "choose three.trk"
                                               << "Return"
                                               << "File2"
                                               << "opened three.trk";
    QTest::newRow("keypad Enter on the chosen file") << "open panel"
                                                     << "choose three.trk"
                                                     << "Enter"
                                                     << "File2"
                                                     << "opened three.trk";
    // With nothing chosen there is nothing to open: the panel, its folder and the track held must
    // stay as they were.
    QTest::newRow("Return in File2 with no file chosen") << "open panel"
                                                         << ""
                                                         << "Return"
                                                         << "File2"
                                                         << "open panel";
    QTest::newRow("Return in Dir2 enters the folder") << "open panel"
                                                      << "select sub"
                                                      << "Return"
                                                      << "Dir2"
                                                      << "in sub";
    QTest::newRow("double-click on a file") << "open panel"
                                            << ""
                                            << "double-click three.trk"
                                            << "File2"
                                            << "opened three.trk";
    QTest::newRow("a click on a file only chooses it") << "open panel"
                                                       << ""
                                                       << "click three.trk"
                                                       << "File2"
                                                       << "chose three.trk";
    QTest::newRow("Return in the width field") << "plot"
                                               << "type Text21 1000"
                                               << "Return"
                                               << "Text21"
                                               << "redrawn";
    // The new width sits in Text21 while the key goes to Text19, so Return must apply the whole
    // panel and not just the field that has the keyboard. The latitude row does the same from
    // Text20.
    QTest::newRow("Return in the longitude field") << "plot"
                                                   << "type Text21 1000"
                                                   << "Return"
                                                   << "Text19"
                                                   << "redrawn";
    QTest::newRow("Return in the latitude field") << "plot"
                                                  << "type Text21 1000"
                                                  << "Return"
                                                  << "Text20"
                                                  << "redrawn";
    QTest::newRow("Return on 決定 of the graph panel") << "plot"
                                                       << "type Text21 1000"
                                                       << "Return"
                                                       << "Command7"
                                                       << "redrawn";
}

void TestKeys::keys()
{
    QFETCH(QString, screen);
    QFETCH(QString, before);
    QFETCH(QString, input);
    QFETCH(QString, control);
    QFETCH(QString, follows);

    // Rows that receive nothing get a device that delivers nothing; only the way to the save panel
    // needs a running logger.
    QString device = QStringLiteral("/dev/null");
    if (screen == QLatin1String("save panel")) {
        device = m_logger->start({ "--lockstep", "--generate", "4", "--mode", "0" });
        QVERIFY(!device.isEmpty());
    }
    ModalUser user;
    Form1 window(device);
    reach(window, screen);
    // A failure inside reach() has only left reach(), so the row must be ended here by hand.
    if (QTest::currentTestFailed())
        return;
    prepare(window, before);
    if (QTest::currentTestFailed())
        return;
    // The state before the key, taken by value, so the checks below can tell a change from what
    // was there already.
    const TrackRecord held = window.track();
    const QImage picture = window.findChild<QWidget *>("Picture1")->grab().toImage();
    const QString scale = window.findChild<QLineEdit *>("Text8")->text();
    const QString text3 = window.findChild<QLineEdit *>("Text3")->text();
    auto *target = window.findChild<QWidget *>(control);
    // isVisible() is stricter than isVisibleTo(): the window has to be on the screen too, as it
    // must be to receive keys.
    QVERIFY(target && target->isVisible());
    press(window, target, input);
    if (QTest::currentTestFailed())
        return;

    // No outcome in this table includes a message, so one that appeared fails the row whatever
    // screen follows.
    QCOMPARE(user.messages(), QStringList());
    const QStringList shown = seen(window);
    const QString dir2 = window.findChild<DirList *>("Dir2")->directory();
    if (follows == QLatin1String("choice")) {
        QCOMPARE(shown, QStringList({ "Frame2" }));
    } else if (follows == QLatin1String("open panel")) {
        QCOMPARE(shown, QStringList({ "Frame3" }));
        QCOMPARE(window.track().pointCount, held.pointCount);
        QCOMPARE(dir2, m_dir.path());
    } else if (follows == QLatin1String("dead end")) {
        // None of the screens is left, yet the window stays open; this is what tells the outcome
        // from "closed".
        QCOMPARE(shown, QStringList());
        QVERIFY(window.isVisible());
    } else if (follows == QLatin1String("closed")) {
        QVERIFY(!window.isVisible());
    } else if (follows.startsWith(QLatin1String("opened "))) {
        QCOMPARE(shown, QStringList({ "graph_disp" }));
        QCOMPARE(window.track().pointCount, 3);
        // "opened " is seven characters long, while "saved " and "chose " below are six, hence
        // mid(7) here and mid(6) there.
        QCOMPARE(window.findChild<QLineEdit *>("Text3")->text(), follows.mid(7));
    } else if (follows.startsWith(QLatin1String("saved "))) {
        QCOMPARE(shown, QStringList({ "graph_disp" }));
        QVERIFY(QFile::exists(m_dir.filePath(follows.mid(6))));
        QCOMPARE(window.findChild<QLineEdit *>("Text3")->text(), follows.mid(6));
    } else if (follows == QLatin1String("in sub")) {
        QCOMPARE(shown, QStringList({ "Frame3" }));
        QCOMPARE(dir2, m_dir.filePath(QStringLiteral("sub")));
        const auto *files = window.findChild<QListWidget *>("File2");
        QCOMPARE(files->count(), 1);
        QCOMPARE(files->item(0)->text(), QStringLiteral("one.trk"));
        // Entering a folder must not open the file it lists, so the track is still the one held
        // before.
        QCOMPARE(window.track().pointCount, held.pointCount);
    } else if (follows.startsWith(QLatin1String("chose "))) {
        QCOMPARE(shown, QStringList({ "Frame3" }));
        QCOMPARE(window.findChild<QLineEdit *>("Text3")->text(), follows.mid(6));
        // Shows that the click wrote the name, because the box did not hold it beforehand.
        QVERIFY(text3 != follows.mid(6));
        QCOMPARE(window.track().pointCount, held.pointCount);
    } else if (follows == QLatin1String("redrawn")) {
        QCOMPARE(shown, QStringList({ "Picture1" }));
        // The scale text and the picture must both differ from before the key, so a new number
        // without a new drawing is not enough.
        QVERIFY(window.findChild<QLineEdit *>("Text8")->text() != scale);
        QVERIFY(window.findChild<QWidget *>("Picture1")->grab().toImage() != picture);
    } else {
        QFAIL(qPrintable(QStringLiteral("unknown outcome ") + follows));
    }
}

// Escape in the waiting window is its "中止": the receive ends as after the button, the message
// says so, and the window is back where it was, ready for another try. The receive began with
// Return on its button: the Returns that may follow at once (a double tap, the key's repeat) go to
// the waiting window and press nothing there.
void TestKeys::escapeCancelsTheReceive_data()
{
    QTest::addColumn<int>("returns"); // before Escape, every second one a repeat
    QTest::newRow("a click on the receive button, Escape") << 0;
    QTest::newRow("Return on the receive button, twenty Returns, Escape") << 20;
}

// The receive runs inside the press on rs_start, so everything done in the waiting window is
// arranged beforehand as a callback, and the checks come after the press returns.
void TestKeys::escapeCancelsTheReceive()
{
    QFETCH(int, returns);
    const QString device
        = m_logger->start({ "--lockstep", "--generate", "4", "--stall-after", "0" });
    QVERIFY(!device.isEmpty());
    ModalUser user(std::chrono::seconds(15));
    Form1 window(device);
    reach(window, QStringLiteral("choice"));
    click(window, "Command3");
    // Set by the callback and checked once the receive is over, because a QVERIFY inside the
    // lambda would leave only the lambda.
    QString problem;
    user.expect(QStringLiteral("receiveProgress"), [&](QWidget *dialog) {
        QWindow *target = QGuiApplication::focusWindow();
        if (!target || target != dialog->windowHandle()) {
            problem = QStringLiteral("the waiting window does not have the keyboard");
            // Ends the receive even though the test has failed; otherwise it would go on waiting
            // for an Escape that is never sent.
            static_cast<QProgressDialog *>(dialog)->cancel();
            return;
        }
        QWidget *focus = QApplication::focusWidget() ? QApplication::focusWidget() : dialog;
        for (int i = 0; i < returns; ++i) {
            // Twenty returns make ten full key clicks (i = 0, 2, ... 18) and ten repeats (i = 1,
            // 3, ... 19).
            if (i % 2 == 0) {
                QTest::keyClick(target, Qt::Key_Return);
            } else {
                // keyClick() cannot mark a key as a repeat, so the event is built by hand with its
                // last argument true and sent straight to the focused widget, or to the dialog if
                // none has the focus.
                QKeyEvent repeated(
                    QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), true);
                QApplication::sendEvent(focus, &repeated);
            }
        }
        // Lets whatever the Returns queued take effect before the dialog is checked. If one of
        // them had ended it, Escape would prove nothing.
        QCoreApplication::processEvents();
        if (!dialog->isVisible() || static_cast<QProgressDialog *>(dialog)->wasCanceled()) {
            problem = QStringLiteral("Return cancelled the receive");
            return;
        }
        QTest::keyClick(target, Qt::Key_Escape);
    });
    if (returns == 0)
        click(window, "rs_start");
    else
        press(window, window.findChild<QWidget *>("rs_start"), QStringLiteral("Return"));
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QVERIFY(user.allAnswered());
    QVERIFY(!user.gaveUp());
    QCOMPARE(user.messages().size(), 1);
    QVERIFY2(user.messages().first().contains(QStringLiteral("受信を中止しました")),
        qPrintable(user.messages().first()));
    // The dialog must be gone from the window's children, not merely hidden.
    QVERIFY(!window.findChild<QProgressDialog *>(QStringLiteral("receiveProgress")));
    QVERIFY(window.findChild<QWidget *>("rs_start")->isEnabled());
    QVERIFY(!window.findChild<QWidget *>("frame1")->isVisibleTo(&window));
    QVERIFY(m_logger->finish());
    // Checked while the window still exists, so its destructor cannot be what closed the device.
    QVERIFY(deviceClosedHere(device));
}

void TestKeys::keyboardFollowsTheWorkflow_data()
{
    QTest::addColumn<bool>("fromLogger");
    QTest::newRow("a track from the logger") << true;
    QTest::newRow("a track from a file") << false;
}

// Each step hands the keyboard to the control the user acts on next, so Return alone leads from
// the start to the plot, and a second Return after "開始" never lands on "終了".
void TestKeys::keyboardFollowsTheWorkflow()
{
    QFETCH(bool, fromLogger);
    QString device = QStringLiteral("/dev/null");
    if (fromLogger) {
        device = m_logger->start({ "--lockstep", "--generate", "5", "--mode", "1" });
        QVERIFY(!device.isEmpty());
    }
    ModalUser user;
    Form1 window(device);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // Gives an empty name when no control has the keyboard, so the comparison fails readably
    // without touching a null pointer.
    const auto focused = [] {
        QWidget *widget = QApplication::focusWidget();
        return widget ? widget->objectName() : QString();
    };
    // Names no control: the key goes wherever the workflow left the keyboard. The wait is needed
    // after the receive, when the waiting window has to hand activation back.
    const auto returnKey = [&] {
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_Return);
    };

    QCOMPARE(focused(), QStringLiteral("start"));
    returnKey();
    QCOMPARE(seen(window), QStringList { "Frame2" });
    // This is the guard for the double tap: a second Return would press Command3, not end1.
    QCOMPARE(focused(), QStringLiteral("Command3"));
    if (fromLogger) {
        returnKey();
        QCOMPARE(focused(), QStringLiteral("rs_start"));
        returnKey();
        QVERIFY(m_logger->finish());
        // The only comparison that retries, since the save panel may appear a little after the
        // logger has finished.
        QTRY_COMPARE(seen(window), QStringList { "frame1" });
        QCOMPARE(focused(), QStringLiteral("Text1"));
        // setText() leaves the focus where it is, so the next Return still acts in Text1 and saves
        // under this name.
        window.findChild<QLineEdit *>("Text1")->setText(QStringLiteral("keyed.trk"));
        returnKey();
        QVERIFY(QFile::exists(m_dir.filePath(QStringLiteral("keyed.trk"))));
    } else {
        prepare(window, QStringLiteral("option2"));
        // The click is expected to put the keyboard on Option2, from which one Tab must reach
        // Command3. Had it stayed on Command3, Tab would move past it and the next check fail.
        QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_Tab);
        QCOMPARE(focused(), QStringLiteral("Command3"));
        returnKey();
        QCOMPARE(focused(), QStringLiteral("File2"));
        prepare(window, QStringLiteral("choose three.trk"));
        returnKey();
    }
    // Both ways meet here, and from now on the same Return must lead to the plot.
    QCOMPARE(seen(window), QStringList { "graph_disp" });
    QCOMPARE(focused(), QStringLiteral("graph_disp"));
    returnKey();
    QVERIFY(window.findChild<QWidget *>("Picture1")->isVisibleTo(&window));
    QCOMPARE(focused(), QStringLiteral("Text13"));
    // Still open after all the Returns, so none of them closed the window.
    QVERIFY(window.isVisible());
    QCOMPARE(user.messages(), QStringList());
}

// Supplies main() with a QApplication, which the widgets need. The moc file is included below
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestKeys)
#include "tst_keys.moc"
