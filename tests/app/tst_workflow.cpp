// The window's workflow, screen by screen, on both paths: which controls are seen and enabled
// after each step, and that the controls without an action change nothing.

#include "form1.h"
#include "modalwatcher.h"

#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "../link/fakeloggerrun.h"
#include "dirlist.h"

namespace {

// The controls that make up the screens; everything else lies inside one of them.
const QStringList WATCHED { "Label1",   "start",      "end1",   "Frame2", "Text2",
                            "rs_start", "recieve_end", "frame1", "Frame3", "graph_disp",
                            "Picture1", "Frame4",     "Command6", "Text13" };

QStringList seen(const QWidget &window)
{
    QStringList names;
    for (const QString &name : WATCHED) {
        const auto *w = window.findChild<QWidget *>(name);
        if (w && w->isVisibleTo(&window))
            names.append(name);
    }
    return names;
}

// A track file of three metric points; the reader takes any layout of numbers.
const QByteArray THREE_POINTS = "3 1 1 0\r\n1 2 3\r\n0 0 0\r\n100 0 0\r\n100 50 0\r\n4 5 6\r\n";

} // namespace

class TestWorkflow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void startState();
    void screens_data();
    void screens();
    void noActionControlsChangeNothing_data();
    void noActionControlsChangeNothing();

private:
    // Shows the window and takes the steps, each checked as it goes.
    void walk(Form1 &window, const QStringList &steps);
    void act(Form1 &window, const QString &step);
    void click(Form1 &window, const QString &name);

    // Starts the fake logger when the steps include a transfer; returns the device to receive
    // from (or a harmless one).
    QString loggerFor(const QStringList &steps, const QStringList &track);

    QTemporaryDir m_dir;
    std::unique_ptr<FakeLoggerRun> m_logger;
};

QString TestWorkflow::loggerFor(const QStringList &steps, const QStringList &track)
{
    m_logger = std::make_unique<FakeLoggerRun>();
    if (!steps.contains(QStringLiteral("rs_start")))
        return QStringLiteral("/dev/null");
    return m_logger->start(QStringList { QStringLiteral("--lockstep") } + track);
}

void TestWorkflow::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QFile file(m_dir.filePath(QStringLiteral("three.trk")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(THREE_POINTS);
    file.close();
}

void TestWorkflow::startState()
{
    Form1 window(QStringLiteral("/dev/null"));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QCOMPARE(window.windowTitle(), QStringLiteral("Form1"));
    QCOMPARE(window.frameGeometry().size(), QSize(867, 867)); // 13000 twips at 15 per pixel
    QCOMPARE(seen(window), QStringList({ "Label1", "start" }));

    const TrackRecord &t = window.track();
    QCOMPARE(t.pointCount, 0);
    QCOMPARE(t.sampleInterval, 0);
    QCOMPARE(t.coordMode, 0);
    QCOMPARE(t.auxCode, 0);
    QCOMPARE(t.headerWord, 0);
    for (int i = 0; i <= MAX_POINT_INDEX; ++i) {
        QCOMPARE(t.pointX[i], 0.0f);
        QCOMPARE(t.pointY[i], 0.0f);
        QCOMPARE(t.pointZ[i], 0.0f);
    }

    // Positions in twips become pixels at 15 twips each.
    QCOMPARE(window.findChild<QWidget *>("start")->geometry(), QRect(424, 776, 65, 25));
    QCOMPARE(window.findChild<QWidget *>("Label1")->pos(), QPoint(704, 8));
    QCOMPARE(window.findChild<QWidget *>("Text2")->geometry(), QRect(176, 16, 321, 153));
    QCOMPARE(window.findChild<QWidget *>("Command1")->geometry(), QRect(8, 16, 41, 33));
    QCOMPARE(window.findChild<QWidget *>("Text8")->geometry(), QRect(640, 352, 49, 18));

    const auto *text2 = window.findChild<QPlainTextEdit *>("Text2");
    QCOMPARE(text2->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts).size(), 11);
    QCOMPARE(INSTRUCTION_TEXT.count(QStringLiteral("\r\n")), 11);
    QVERIFY(INSTRUCTION_TEXT.endsWith(QStringLiteral("。完了まで少し待機してください。\r\n")));
    QVERIFY(window.findChild<QRadioButton *>("Option1")->isChecked());
    QVERIFY(!window.findChild<QRadioButton *>("Option2")->isChecked());

    // Stacking: on the plot screen the surface and the note lie over the instruction text.
    const QObjectList &children = window.children();
    const auto depth = [&](const char *name) {
        return children.indexOf(window.findChild<QWidget *>(name));
    };
    QVERIFY(depth("Frame4") > depth("Command6"));
    QVERIFY(depth("Text13") > depth("Picture1"));
    QVERIFY(depth("Picture1") > depth("Text2"));
    QVERIFY(depth("Text2") > depth("Label1"));
}

void TestWorkflow::screens_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<bool>("receiveEnabled");

    QTest::newRow("process choice") << QStringList { "start" }
                                    << QStringList { "Label1", "end1", "Frame2" } << true;
    QTest::newRow("logger path waiting")
            << QStringList { "start", "Command3" }
            << QStringList { "Label1", "end1", "Text2", "rs_start" } << true;
    QTest::newRow("file path") << QStringList { "start", "option2", "Command3" }
                               << QStringList { "Label1", "end1", "Frame3" } << true;
    QTest::newRow("dead end after cancel")
            << QStringList { "start", "option2", "Command3", "Command5" }
            << QStringList { "Label1", "end1" } << true;
    QTest::newRow("ready to plot after open")
            << QStringList { "start", "option2", "Command3", "open" }
            << QStringList { "Label1", "end1", "graph_disp" } << true;
    QTest::newRow("plot on the file path")
            << QStringList { "start", "option2", "Command3", "open", "graph_disp" }
            << QStringList { "Label1", "end1", "Picture1", "Frame4", "Command6", "Text13" }
            << true;
    QTest::newRow("save after a transfer")
            << QStringList { "start", "Command3", "rs_start" }
            << QStringList { "Label1", "end1", "Text2", "rs_start", "recieve_end", "frame1" }
            << false;
    QTest::newRow("ready to plot after save")
            << QStringList { "start", "Command3", "rs_start", "save" }
            << QStringList { "Label1", "end1", "Text2", "rs_start", "recieve_end", "graph_disp" }
            << false;
    QTest::newRow("plot on the logger path")
            << QStringList { "start", "Command3", "rs_start", "save", "graph_disp" }
            << QStringList { "Label1", "end1", "Text2", "Picture1", "Frame4", "Command6",
                             "Text13" }
            << false;
}

void TestWorkflow::screens()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, expected);
    QFETCH(bool, receiveEnabled);

    const QString device = loggerFor(steps, { "--generate", "5", "--mode", "1" });
    QVERIFY(!device.isEmpty());
    ModalWatcher messages;
    Form1 window(device);
    walk(window, steps);
    if (QTest::currentTestFailed())
        return;

    QCOMPARE(messages.texts(), QStringList());
    QStringList expectedSorted = expected;
    expectedSorted.sort();
    QStringList actual = seen(window);
    actual.sort();
    QCOMPARE(actual, expectedSorted);
    QCOMPARE(window.findChild<QWidget *>("rs_start")->isEnabled(), receiveEnabled);

    // "終了" ends the program from every screen, without a question.
    click(window, QStringLiteral("end1"));
    QVERIFY(!window.isVisible());
    QCOMPARE(messages.texts(), QStringList());
}

void TestWorkflow::walk(Form1 &window, const QStringList &steps)
{
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    for (const QString &step : steps) {
        act(window, step);
        if (QTest::currentTestFailed())
            return;
    }
    QVERIFY(m_logger->finish());
}

void TestWorkflow::act(Form1 &window, const QString &step)
{
    if (step == QLatin1String("option2")) {
        auto *option = window.findChild<QRadioButton *>("Option2");
        QVERIFY(option->isVisible());
        QTest::mouseClick(option, Qt::LeftButton);
        QVERIFY(option->isChecked());
        QVERIFY(!window.findChild<QRadioButton *>("Option1")->isChecked());
    } else if (step == QLatin1String("open")) {
        auto *dirs = window.findChild<DirList *>("Dir2");
        QVERIFY(dirs->setDirectory(m_dir.path()));
        auto *files = window.findChild<QListWidget *>("File2");
        const QList<QListWidgetItem *> items =
                files->findItems(QStringLiteral("three.trk"), Qt::MatchExactly);
        QCOMPARE(items.size(), 1);
        QTest::mouseClick(files->viewport(), Qt::LeftButton, {},
                          files->visualItemRect(items.first()).center());
        QCOMPARE(window.findChild<QLineEdit *>("Text3")->text(), QStringLiteral("three.trk"));
        click(window, QStringLiteral("Command4"));
        QCOMPARE(window.track().pointCount, 3);
    } else if (step == QLatin1String("save")) {
        QVERIFY(window.findChild<DirList *>("Dir1")->setDirectory(m_dir.path()));
        window.findChild<QLineEdit *>("Text1")->setText(QStringLiteral("received.trk"));
        click(window, QStringLiteral("Command1"));
        QVERIFY(QFile::exists(m_dir.filePath(QStringLiteral("received.trk"))));
        QCOMPARE(window.findChild<QLineEdit *>("Text3")->text(), QStringLiteral("received.trk"));
    } else {
        click(window, step);
    }
}

void TestWorkflow::click(Form1 &window, const QString &name)
{
    auto *button = window.findChild<QPushButton *>(name);
    QVERIFY2(button, qPrintable(name));
    QVERIFY2(button->isVisibleTo(&window), qPrintable(name + " is not seen"));
    QVERIFY2(button->isEnabled(), qPrintable(name + " is disabled"));
    QTest::mouseClick(button, Qt::LeftButton);
}

namespace {

// Everything a user can see of the window's controls.
QStringList snapshot(const Form1 &window)
{
    QStringList state;
    for (const QWidget *w : window.findChildren<QWidget *>()) {
        if (w->objectName().isEmpty())
            continue;
        QString line = w->objectName() + (w->isVisibleTo(&window) ? " seen" : " hidden")
                + (w->isEnabled() ? " enabled" : " disabled");
        if (const auto *edit = qobject_cast<const QLineEdit *>(w))
            line += " " + edit->text();
        state.append(line);
    }
    return state;
}

} // namespace

void TestWorkflow::noActionControlsChangeNothing_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("control");

    QTest::newRow("save cancel") << QStringList { "start", "Command3", "rs_start" }
                                 << QStringLiteral("Command2");
    QTest::newRow("transfer complete") << QStringList { "start", "Command3", "rs_start" }
                                       << QStringLiteral("recieve_end");
    const QStringList plot { "start", "option2", "Command3", "open", "graph_disp" };
    QTest::newRow("settings decide") << plot << QStringLiteral("Command7");
    QTest::newRow("settings cancel") << plot << QStringLiteral("Command8");
    QTest::newRow("settings background") << plot << QStringLiteral("Frame4");
}

void TestWorkflow::noActionControlsChangeNothing()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, control);

    const QString device = loggerFor(steps, { "--generate", "3", "--mode", "0" });
    QVERIFY(!device.isEmpty());
    ModalWatcher messages;
    Form1 window(device);
    walk(window, steps);
    if (QTest::currentTestFailed())
        return;

    const QStringList before = snapshot(window);
    const TrackRecord track = window.track();
    auto *target = window.findChild<QWidget *>(control);
    QVERIFY(target->isVisibleTo(&window));
    QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(target->width() / 2, 2));
    QCOMPARE(snapshot(window), before);
    QCOMPARE(window.track().pointCount, track.pointCount);
    QCOMPARE(messages.texts(), QStringList());
}

QTEST_MAIN(TestWorkflow)
#include "tst_workflow.moc"
