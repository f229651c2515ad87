// The ports offered when serial port 1 is not there, and every port listened on with --port auto:
// the box of ports by keyboard and mouse, and the window's receive in a /dev of the test's own
// with the fake logger and other devices on pseudo-terminals bound over the device names.

#include "endstatement.h"
#include "fakeloggerwire.h"
#include "form1.h"
#include "modaluser.h"
#include "pluggeddevices.h"
#include "portchoicebox.h"
#include "trackcompare.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <memory>

namespace {

// Plays the user at the program's modal windows: does inBox to the box of ports (rejects it without
// inBox), cancels the waiting window when told to, and closes each message. Records what the box
// and the waiting window showed. Gives up after a while, cancelling whatever is up, so a window
// that never goes fails the test.
class User : public ModalUser
{
public:
    explicit User(std::function<void(QDialog *)> inBox = {}, bool cancelWaiting = false)
        : ModalUser(std::chrono::seconds(30))
    {
        whenever(QStringLiteral("portChoice"), [this, inBox](QWidget *modal) {
            auto *dialog = static_cast<QDialog *>(modal);
            boxTexts.append(dialog->findChild<QLabel *>(QStringLiteral("portChoiceText"))->text());
            const auto *list = dialog->findChild<QListWidget *>(QStringLiteral("portList"));
            QStringList items;
            for (int row = 0; row < list->count(); ++row) {
                const QListWidgetItem *item = list->item(row);
                items.append((item->flags() & Qt::ItemIsEnabled ? QString() : QStringLiteral("(x)"))
                    + item->text());
            }
            boxItems.append(items);
            if (inBox)
                inBox(dialog);
            else
                dialog->reject();
        });
        watch(QStringLiteral("receiveProgress"), [this](QWidget *modal) {
            const QString text = static_cast<QProgressDialog *>(modal)->labelText();
            if (waitingTexts.isEmpty() || waitingTexts.last() != text)
                waitingTexts.append(text);
        });
        if (cancelWaiting) {
            whenever(QStringLiteral("receiveProgress"), [](QWidget *modal) {
                modal->findChild<QPushButton *>(QStringLiteral("receiveCancel"))->click();
            });
        }
    }

    QStringList boxTexts;
    QList<QStringList> boxItems; // each item's text, "(x)" before those that cannot be chosen
    QStringList waitingTexts;
};

// Return counts once the box has been up for its moment (portchoicebox.h), as it has for a user
// who reads the list first.
void press(QDialog *box, Qt::Key key)
{
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        QTRY_VERIFY(box->property("takesReturn").toBool());
    QTest::keyClick(box->findChild<QListWidget *>(QStringLiteral("portList")), key);
}

// Returns once the receive started by the click is over, so callers read the track and the User's
// records straight after it. The QVERIFY leaves only this helper: on failure no click is sent, and
// the calling test goes on with its failure recorded.
void pressReceive(Form1 &window)
{
    auto *button = window.findChild<QPushButton *>(QStringLiteral("rs_start"));
    QVERIFY(button && button->isVisible() && button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
}

// Walks the window from its first screen to the one with the receive button, which pressReceive
// expects to be visible and enabled. Must come before pressReceive on each new Form1.
void toReceiveButton(Form1 &window)
{
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTest::mouseClick(window.findChild<QPushButton *>(QStringLiteral("start")), Qt::LeftButton);
    QTest::mouseClick(window.findChild<QPushButton *>(QStringLiteral("Command3")), Qt::LeftButton);
}

// Builds a port without any device behind it, for the tests of the box alone. A holder of 0 leaves
// the port free; a positive one is the process number of a "minicom" that has it open.
SerialPortEntry entry(const QString &device, const QString &product, qint64 holder = 0)
{
    SerialPortEntry port;
    port.device = device;
    port.kind = SerialPortEntry::Kind::UsbAdapter;
    port.product = product;
    if (holder > 0)
        port.holders.append({ holder, QStringLiteral("minicom") });
    return port;
}

// The tests that receive this track expect a pointCount of 10, two fewer than the 12 generated.
const QStringList LOGGER_ARGUMENTS { "--lockstep", "--generate", "12", "--mode", "1" };

} // namespace

class TestPortChoice : public QObject
{
    Q_OBJECT
private slots:
    void theBox_data();
    void theBox();
    void returnWaitsForTheBoxToBeSeen_data();
    void outsideTextsAreShownInTheBox();
    void returnWaitsForTheBoxToBeSeen();
    void port1PresentIsUsedAsBefore();
    void noPortAtAll();
    void choiceAfterAMissingPort1();
    void choiceAfterAHeldPort1();
    void port1ThatMayNotBeUsed();
    void everyPortAtOnce();
    void cleanup();

private:
    // Returns an empty string on success, otherwise the problem, which the tests hand to QSKIP.
    // The devices stay in place until cleanup.
    QString setUpDevices()
    {
        m_devices = std::make_unique<PluggedDevices>();
        return m_devices->setUp();
    }

    // Null in theBox, which needs no devices; otherwise owned from setUpDevices to cleanup.
    std::unique_ptr<PluggedDevices> m_devices;
};

// Qt Test calls this after every test function and every data row, failed and skipped ones
// included, so no test starts with the devices of the one before.
void TestPortChoice::cleanup()
{
    m_devices.reset();
}

void TestPortChoice::theBox_data()
{
    QTest::addColumn<QList<Qt::Key>>("keys"); // pressed in the list; none: a double-click on row 2
    QTest::addColumn<bool>("everyPortHeld");
    QTest::addColumn<QString>("chosen");
    QTest::newRow("Enter: the first free port")
        << QList<Qt::Key> { Qt::Key_Return } << false << "/dev/ttyUSB1";
    QTest::newRow("the keypad's Enter")
        << QList<Qt::Key> { Qt::Key_Enter } << false << "/dev/ttyUSB1";
    // The choice starts on row 1, the first free port. Row 2 is held, so one Down lands on row 3,
    // /dev/ttyACM0.
    QTest::newRow("Down passes over a held port")
        << QList<Qt::Key> { Qt::Key_Down, Qt::Key_Return } << false << "/dev/ttyACM0";
    QTest::newRow("Escape") << QList<Qt::Key> { Qt::Key_Escape } << false << "";
    QTest::newRow("a double-click") << QList<Qt::Key>() << false << "/dev/ttyACM0";
    // Needs two ticks of the User: Enter leaves the box open, so the next tick finds it again and
    // sends Escape.
    QTest::newRow("every port held: Enter does nothing, Escape cancels")
        << QList<Qt::Key> { Qt::Key_Return, Qt::Key_Escape } << true << "";
}

void TestPortChoice::theBox()
{
    QFETCH(QList<Qt::Key>, keys);
    QFETCH(bool, everyPortHeld);
    QFETCH(QString, chosen);
    const QList<SerialPortEntry> ports { entry("/dev/ttyUSB0", "FT232R USB UART", 4321),
        entry("/dev/ttyUSB1", "CP2102 USB to UART", everyPortHeld ? 99 : 0),
        entry("/dev/ttyUSB2", "FT232R USB UART", 4322),
        entry("/dev/ttyACM0", "Uno", everyPortHeld ? 98 : 0) };
    QWidget parent;
    parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&parent));
    bool receiveEnabled = true;
    int keysLeft = int(keys.size());
    User user([&](QDialog *box) {
        receiveEnabled
            = box->findChild<QPushButton *>(QStringLiteral("portChoiceReceive"))->isEnabled();
        QCOMPARE(box->focusWidget(), box->findChild<QListWidget *>(QStringLiteral("portList")));
        if (keys.isEmpty()) {
            auto *list = box->findChild<QListWidget *>(QStringLiteral("portList"));
            const QRect row = list->visualItemRect(list->item(3));
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, row.center());
            return;
        }
        if (keysLeft > 0)
            press(box, keys[keys.size() - keysLeft--]);
    });
    const QString answer = choosePort(&parent, QStringLiteral("ポート 1 を開けません。"), ports);
    QCOMPARE(answer, chosen);
    QVERIFY(!user.gaveUp());
    QCOMPARE(receiveEnabled, !everyPortHeld);
    QVERIFY(user.boxTexts.value(0).startsWith(QStringLiteral("ポート 1 を開けません。")));
    QCOMPARE(user.boxItems.value(0).value(0),
        QStringLiteral("(x)/dev/ttyUSB0　FT232R USB UART　使用中: 「minicom」（プロセス番号 4321）"
                       "が開いています"));
    QCOMPARE(user.boxItems.value(0).value(1).startsWith(QLatin1String("(x)")), everyPortHeld);
    QVERIFY(user.boxItems.value(0).value(1).contains(
        QStringLiteral("/dev/ttyUSB1　CP2102 USB to UART")));
}

// A Return that comes before the box has been up for its moment (the second of a double tap on the
// receive button), or that the key's repeat sends, receives from no port; a click on "受信" still
// does.
void TestPortChoice::returnWaitsForTheBoxToBeSeen_data()
{
    QTest::addColumn<int>("momentMs");
    QTest::addColumn<bool>("repeated");
    QTest::newRow("Return within the moment") << 3600 * 1000 << false;
    QTest::newRow("the key's repeat, after the moment") << 0 << true;
}

void TestPortChoice::returnWaitsForTheBoxToBeSeen()
{
    QFETCH(int, momentMs);
    QFETCH(bool, repeated);
    const QList<SerialPortEntry> ports { entry("/dev/ttyUSB0", "FT232R USB UART", 0),
        entry("/dev/ttyUSB1", "CP2102 USB to UART", 0) };
    QWidget parent;
    parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&parent));
    bool stayed = false;
    User user([&](QDialog *box) {
        auto *list = box->findChild<QListWidget *>(QStringLiteral("portList"));
        if (momentMs == 0)
            QTRY_VERIFY(box->property("takesReturn").toBool());
        QCOMPARE(box->property("takesReturn").toBool(), momentMs == 0);
        for (int i = 0; i < 20; ++i) {
            QKeyEvent press(
                QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), repeated);
            QApplication::sendEvent(list, &press);
            QKeyEvent release(
                QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), repeated);
            QApplication::sendEvent(list, &release);
        }
        stayed = box->isVisible();
        QTest::keyClick(list, Qt::Key_Down);
        QTest::mouseClick(
            box->findChild<QPushButton *>(QStringLiteral("portChoiceReceive")), Qt::LeftButton);
    });
    const QString answer = choosePort(&parent, QStringLiteral("ポート 1 を開けません。"), ports,
        std::chrono::milliseconds(momentMs));
    QVERIFY(!user.gaveUp());
    QVERIFY(stayed);
    QCOMPARE(answer, QStringLiteral("/dev/ttyUSB1"));
}

// What an adapter and a holding process call themselves stands in the box as escapes: each port
// keeps one line, and no control character reaches the screen.
void TestPortChoice::outsideTextsAreShownInTheBox()
{
    SerialPortEntry held = entry("/dev/ttyUSB0", "FT232R", 4321);
    held.holders.first().program = QStringLiteral("\x1b[31mRED\ttab\nnl");
    SerialPortEntry free = entry("/dev/ttyUSB1", QStringLiteral("\x1b]0;pwned\a\x1b[2J"));
    free.serialNumber = QStringLiteral("A6") + QChar(0) + QStringLiteral("008");
    QWidget parent;
    parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&parent));
    User user;
    choosePort(&parent, QStringLiteral("ポート 1 を開けません。"), { held, free });
    QVERIFY(!user.gaveUp());
    const QStringList items = user.boxItems.value(0);
    QCOMPARE(items.size(), 2);
    for (const QString &item : items) {
        for (QChar c : item)
            QVERIFY2(c.unicode() >= 0x20 && (c.unicode() < 0x7F || c.unicode() > 0x9F),
                qPrintable(item));
    }
    QVERIFY2(
        items[0].contains(QStringLiteral("「\\x1B[31mRED\\x09tab\\x0Anl」（プロセス番号 4321）")),
        qPrintable(items[0]));
    QVERIFY2(
        items[1].contains(QStringLiteral("\\x1B]0;pwned\\x07\\x1B[2J（シリアル番号 A6\\x00008）")),
        qPrintable(items[1]));
}

// Serial port 1 there: it is received from, as ever, and nothing is offered.
void TestPortChoice::port1PresentIsUsedAsBefore()
{
    if (const QString problem = setUpDevices(); !problem.isEmpty())
        QSKIP(qPrintable(problem));
    QVERIFY(!m_devices->plug(QStringLiteral("ttyUSB0"), FakeLoggerRun::program(), LOGGER_ARGUMENTS)
                 .isEmpty());
    QVERIFY(!m_devices->plug(QStringLiteral("ttyUSB1"), FakeLoggerRun::fakeDevice(), { "--silent" })
                 .isEmpty());
    Form1 window;
    toReceiveButton(window);
    User user;
    pressReceive(window);
    QCOMPARE(user.boxTexts, QStringList());
    QCOMPARE(user.messages(), QStringList());
    QVERIFY(user.waitingTexts.value(0).contains(QStringLiteral("/dev/ttyUSB0")));
    QCOMPARE(window.track().pointCount, 10);
}

void TestPortChoice::noPortAtAll()
{
    if (const QString problem = setUpDevices(); !problem.isEmpty())
        QSKIP(qPrintable(problem));
    Form1 window;
    toReceiveButton(window);
    User user;
    pressReceive(window);
    QCOMPARE(user.boxTexts, QStringList());
    QCOMPARE(user.messages().size(), 1);
    QVERIFY2(user.messages()[0].startsWith(
                 QStringLiteral("シリアルポート /dev/ttyS0 を開けません。この装置はありません。")),
        qPrintable(user.messages()[0]));
    QVERIFY(user.messages()[0].endsWith(noSerialPortMessage()));
    QVERIFY(window.findChild<QWidget *>(QStringLiteral("rs_start"))->isEnabled());
}

// Serial port 1 is not there: the ports that are there are offered; the one chosen is received
// from at the next presses too, until it cannot be opened, when the ports are offered again.
void TestPortChoice::choiceAfterAMissingPort1()
{
    if (const QString problem = setUpDevices(); !problem.isEmpty())
        QSKIP(qPrintable(problem));
    // The adapter chosen first stays plugged in across two receives that are cancelled: a silent
    // device, as a logger that has not begun to send. The fake logger would not do: it ends once
    // the receive has closed the device, and its pseudo-terminal goes with it, unplugging the
    // adapter before the second receive opens it whenever that comes a moment late.
    QVERIFY(!m_devices->plug(QStringLiteral("ttyUSB1"), FakeLoggerRun::fakeDevice(), { "--silent" })
                 .isEmpty());
    QVERIFY(!m_devices->plug(QStringLiteral("ttyUSB3"), FakeLoggerRun::fakeDevice(), { "--silent" })
                 .isEmpty());
    QProcess holder;
    holder.setStandardInputFile(QStringLiteral("/dev/ttyUSB3"));
    holder.start(QStringLiteral("sleep"), { QStringLiteral("600") });
    QVERIFY(holder.waitForStarted(5000));
    QTRY_VERIFY(!deviceHolders(QStringLiteral("/dev/ttyUSB3")).isEmpty());
    const auto stop = qScopeGuard([&] {
        holder.kill();
        holder.waitForFinished(5000);
    });
    Form1 window;
    toReceiveButton(window);
    const QString missing
        = QStringLiteral("シリアルポート /dev/ttyS0 を開けません。この装置はありません。");
    {
        User user([](QDialog *box) { press(box, Qt::Key_Return); }, true);
        pressReceive(window);
        QVERIFY(!user.gaveUp());
        QCOMPARE(user.boxTexts.size(), 1);
        QVERIFY2(user.boxTexts[0].startsWith(missing), qPrintable(user.boxTexts[0]));
        QCOMPARE(user.boxItems[0],
            QStringList({ "/dev/ttyUSB1　USB シリアル変換器",
                QStringLiteral(
                    "(x)/dev/ttyUSB3　USB シリアル変換器　使用中: 「sleep」（プロセス番号 "
                    "%1）が開いています")
                    .arg(holder.processId()) }));
        QVERIFY(user.waitingTexts.value(0).contains(QStringLiteral("/dev/ttyUSB1")));
        QCOMPARE(user.messages().size(), 1);
        QVERIFY(user.messages()[0].contains(QStringLiteral("受信を中止しました")));
    }
    {
        // Chosen before and still there: received from without a question.
        User user({}, true);
        pressReceive(window);
        QCOMPARE(user.boxTexts, QStringList());
        QVERIFY(user.waitingTexts.value(0).contains(QStringLiteral("/dev/ttyUSB1")));
    }
    // The adapter is unplugged and comes back under another name, now with the logger sending.
    QCOMPARE(m_devices->remove(QStringLiteral("ttyUSB1")), QString());
    QVERIFY(!m_devices->plug(QStringLiteral("ttyUSB2"), FakeLoggerRun::program(), LOGGER_ARGUMENTS)
                 .isEmpty());
    {
        User user([](QDialog *box) { press(box, Qt::Key_Return); });
        pressReceive(window);
        QVERIFY(!user.gaveUp());
        QCOMPARE(user.boxTexts.size(), 1);
        QVERIFY2(user.boxTexts[0].startsWith(QStringLiteral(
                     "シリアルポート /dev/ttyUSB1 を開けません。この装置はありません。")),
            qPrintable(user.boxTexts[0]));
        QVERIFY2(user.boxTexts[0].contains(missing), qPrintable(user.boxTexts[0]));
        QCOMPARE(user.boxItems[0].value(0), QStringLiteral("/dev/ttyUSB2　USB シリアル変換器"));
        QCOMPARE(user.messages(), QStringList());
    }
    const TrackRecord expected = trackAsReceived(generateLoggerTrack(12, 1), TrackRecord());
    QCOMPARE(trackDifference(window.track(), expected), QString());
    QVERIFY(window.findChild<QWidget *>(QStringLiteral("recieve_end"))->isVisible());
}

// Serial port 1 held by another program: the message says so and offers the ports there.
void TestPortChoice::choiceAfterAHeldPort1()
{
    if (const QString problem = setUpDevices(); !problem.isEmpty())
        QSKIP(qPrintable(problem));
    QVERIFY(!m_devices->plug(QStringLiteral("ttyUSB0"), FakeLoggerRun::fakeDevice(), { "--silent" })
                 .isEmpty());
    QVERIFY(!m_devices->plug(QStringLiteral("ttyUSB1"), FakeLoggerRun::program(), LOGGER_ARGUMENTS)
                 .isEmpty());
    QProcess holder;
    holder.setStandardInputFile(QStringLiteral("/dev/ttyUSB0"));
    holder.start(QStringLiteral("sleep"), { QStringLiteral("600") });
    QVERIFY(holder.waitForStarted(5000));
    QTRY_VERIFY(!deviceHolders(QStringLiteral("/dev/ttyUSB0")).isEmpty());
    const auto stop = qScopeGuard([&] {
        holder.kill();
        holder.waitForFinished(5000);
    });
    Form1 window;
    toReceiveButton(window);
    User user([](QDialog *box) { press(box, Qt::Key_Return); });
    pressReceive(window);
    QVERIFY(!user.gaveUp());
    QCOMPARE(user.boxTexts.size(), 1);
    QVERIFY2(
        user.boxTexts[0].startsWith(QStringLiteral(
            "シリアルポート /dev/ttyUSB0 を開けません。ほかのプログラムがこの装置を開いていて")),
        qPrintable(user.boxTexts[0]));
    QCOMPARE(user.boxItems[0].size(), 2);
    QVERIFY(user.boxItems[0][0].startsWith(QStringLiteral("(x)/dev/ttyUSB0")));
    QVERIFY(user.waitingTexts.value(0).contains(QStringLiteral("/dev/ttyUSB1")));
    QCOMPARE(user.messages(), QStringList());
    QCOMPARE(window.track().pointCount, 10);
}

// Serial port 1 that the user may not use: the message with its advice alone, as ever, though
// another port is there.
void TestPortChoice::port1ThatMayNotBeUsed()
{
    if (const QString problem = setUpDevices(); !problem.isEmpty())
        QSKIP(qPrintable(problem));
    QVERIFY(!m_devices->plug(QStringLiteral("ttyUSB0"), FakeLoggerRun::fakeDevice(), { "--silent" })
                 .isEmpty());
    QVERIFY(!m_devices->plug(QStringLiteral("ttyUSB1"), FakeLoggerRun::fakeDevice(), { "--silent" })
                 .isEmpty());
    QCOMPARE(PrivateDevices::forbid(QStringLiteral("ttyUSB0")), QString());
    Form1 window;
    toReceiveButton(window);
    User user;
    pressReceive(window);
    QCOMPARE(user.boxTexts, QStringList());
    QCOMPARE(user.waitingTexts, QStringList());
    QCOMPARE(user.messages().size(), 1);
    QVERIFY2(user.messages()[0].startsWith(QStringLiteral(
                 "シリアルポート /dev/ttyUSB0 を開けません。この装置を使う権限がありません。")),
        qPrintable(user.messages()[0]));
}

// --port auto: the waiting window names every port listened on, then the one taken; the track
// comes whole.
void TestPortChoice::everyPortAtOnce()
{
    if (const QString problem = setUpDevices(); !problem.isEmpty())
        QSKIP(qPrintable(problem));
    QVERIFY(!m_devices->plug(QStringLiteral("ttyUSB0"), FakeLoggerRun::fakeDevice(), {}).isEmpty());
    QVERIFY(!m_devices->plug(QStringLiteral("ttyUSB1"), FakeLoggerRun::fakeDevice(), { "--silent" })
                 .isEmpty());
    QVERIFY(!m_devices
                 ->plug(QStringLiteral("ttyUSB2"), FakeLoggerRun::program(),
                     { "--generate", "30", "--mode", "1", "--pause", "0", "--start-delay", "1000" })
                 .isEmpty());
    Form1 window(QStringLiteral("auto"));
    toReceiveButton(window);
    User user;
    pressReceive(window);
    QVERIFY(!user.gaveUp());
    QCOMPARE(user.messages(), QStringList());
    QVERIFY2(user.waitingTexts.size() >= 2, qPrintable(user.waitingTexts.join(QLatin1Char('|'))));
    QVERIFY2(user.waitingTexts[0].contains(
                 QStringLiteral("/dev/ttyUSB0、/dev/ttyUSB1、/dev/ttyUSB2 で待っています")),
        qPrintable(user.waitingTexts[0]));
    QCOMPARE(user.waitingTexts.last(),
        QStringLiteral("ＱＥＬＶＯからデータを受信しています（/dev/ttyUSB2）。"));
    const TrackRecord expected = trackAsReceived(generateLoggerTrack(30, 1), TrackRecord());
    QCOMPARE(trackDifference(window.track(), expected), QString());
}

// Supplies main with a QApplication, which the widgets need. The moc file is included below
// because the class with Q_OBJECT is defined in this source file.
QTEST_MAIN(TestPortChoice)
#include "tst_portchoice.moc"
