// The window's workflow, screen by screen, on both paths: which controls are seen and enabled
// after each step, and that the controls without an action change nothing.

#include "form1.h"
#include "modaluser.h"

#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "designfonts.h"
#include "dirlist.h"
#include "fakeloggerrun.h"
#include "testlocale.h"
#include "twips.h"
#include "wrapbutton.h"

#include <QScrollBar>
#include <QStyleOption>
#include <QTextBlock>
#include <QTextCursor>

namespace {

// The controls that make up the screens; everything else lies inside one of them.
const QStringList WATCHED { "Label1", "start", "end1", "Frame2", "Text2", "rs_start", "recieve_end",
    "frame1", "Frame3", "graph_disp", "Picture1", "Frame4", "Command6", "Text13" };

// Lists the watched controls in the order of WATCHED, which startState() relies on and screens()
// evens out by sorting. isVisibleTo() looks at the hidden flags of a control and its containers up
// to the window, not at overlap, so Text2 still counts as seen when Picture1 lies over it.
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

// Each row builds its own Form1 and drives it by mouse clicks. A row that takes steps calls
// loggerFor() first, because Form1 needs the device when it is made, and then walk(), which runs
// act() for each step. The steps "open" and "save" work in m_dir, so "open" depends on the file
// that initTestCase() wrote there.
class TestWorkflow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void startState();
    void controls_data();
    void controls();
    void textsFit_data();
    void textsFit();
    void screens_data();
    void screens();
    void noActionControlsChangeNothing_data();
    void noActionControlsChangeNothing();

private:
    // Shows the window and takes the steps, each checked as it goes.
    void walk(Form1 &window, const QStringList &steps);
    // A failed QVERIFY or QCOMPARE in a helper leaves only that helper, so callers ask
    // QTest::currentTestFailed() before they go on.
    void act(Form1 &window, const QString &step);
    void click(Form1 &window, const QString &name);

    // Starts the fake logger when the steps include a transfer; returns the device to receive
    // from (or a harmless one).
    QString loggerFor(const QStringList &steps, const QStringList &track);

    // Shared by all rows and removed with the test object. It holds three.trk from the start and
    // received.trk once a row has saved.
    QTemporaryDir m_dir;
    // Replaced by each call of loggerFor(), so a run lasts until the next row that calls it, or
    // until the test object goes. It is null before the first call, so walk() must not come before
    // loggerFor().
    std::unique_ptr<FakeLoggerRun> m_logger;
};

// The result goes straight to Form1's constructor. Callers take an empty string as a failed start
// and stop the row there.
QString TestWorkflow::loggerFor(const QStringList &steps, const QStringList &track)
{
    // Made even for steps without a transfer, because walk() calls finish() on it whatever the
    // steps were.
    m_logger = std::make_unique<FakeLoggerRun>();
    if (!steps.contains(QStringLiteral("rs_start")))
        return QStringLiteral("/dev/null");
    // For screens() the arguments come out as --lockstep --generate 5 --mode 1: the common option
    // first, then the row's track.
    return m_logger->start(QStringList { QStringLiteral("--lockstep") } + track);
}

// Qt Test runs this once before the other tests, and a skip or failure here keeps all of them from
// running.
void TestWorkflow::initTestCase()
{
    if (const QString problem = missingLocale(); !problem.isEmpty())
        QSKIP(qPrintable(problem));
    QVERIFY(m_dir.isValid());
    QFile file(m_dir.filePath(QStringLiteral("three.trk")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(THREE_POINTS);
    // Closing writes out what is still buffered, so a window that opens the file later finds all
    // three points.
    file.close();
}

void TestWorkflow::startState()
{
    Form1 window(QStringLiteral("/dev/null"));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QCOMPARE(window.windowTitle(), QStringLiteral("Form1"));
    // frameGeometry() includes the window manager's frame, so it is read only after the window has
    // been exposed. 13000 / 15 is 866.67, rounded up to 867.
    QCOMPARE(window.frameGeometry().size(), QSize(867, 867)); // 13000 twips at 15 per pixel
    QCOMPARE(seen(window), QStringList({ "Label1", "start" }));

    const TrackRecord &t = window.track();
    QCOMPARE(t.pointCount, 0);
    QCOMPARE(t.sampleInterval, 0);
    QCOMPARE(t.coordMode, 0);
    QCOMPARE(t.auxCode, 0);
    QCOMPARE(t.headerWord, 0);
    // MAX_POINT_INDEX is itself a valid index, so the loop runs up to and including it.
    for (int i = 0; i <= MAX_POINT_INDEX; ++i) {
        QCOMPARE(t.pointX[i], 0.0f);
        QCOMPARE(t.pointY[i], 0.0f);
        QCOMPARE(t.pointZ[i], 0.0f);
    }

    // Positions in twips become pixels at 15 twips each.
    QCOMPARE(window.findChild<QWidget *>("start")->geometry(), QRect(424, 776, 65, 25));
    // Only the place is compared, as in controls(): 10560 / 15 = 704 and 120 / 15 = 8.
    QCOMPARE(window.findChild<QWidget *>("Label1")->pos(), QPoint(704, 8));
    QCOMPARE(window.findChild<QWidget *>("Text2")->geometry(), QRect(176, 16, 321, 153));
    QCOMPARE(window.findChild<QWidget *>("Command1")->geometry(), QRect(8, 16, 41, 33));
    QCOMPARE(window.findChild<QWidget *>("Text8")->geometry(), QRect(640, 352, 49, 18));

    const auto *text2 = window.findChild<QPlainTextEdit *>("Text2");
    // toPlainText() separates lines with a bare line feed, while INSTRUCTION_TEXT holds CR LF
    // pairs. The text ends with a line break, so splitting it leaves an empty last part; skipping
    // empty parts gives 11 rather than 12.
    QCOMPARE(text2->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts).size(), 11);
    QCOMPARE(INSTRUCTION_TEXT.count(QStringLiteral("\r\n")), 11);
    QVERIFY(INSTRUCTION_TEXT.endsWith(QStringLiteral("。完了まで少し待機してください。\r\n")));
    QVERIFY(window.findChild<QRadioButton *>("Option1")->isChecked());
    QVERIFY(!window.findChild<QRadioButton *>("Option2")->isChecked());

    // Stacking: on the plot screen the surface and the note lie over the instruction text. The
    // controls of the window lie side by side on its client area.
    const QWidget *client = window.findChild<QWidget *>("Label1")->parentWidget();
    // Stacking can be compared only between siblings, so the shared parent is proved before the
    // depths below are taken.
    for (const QString &name : WATCHED)
        QCOMPARE(window.findChild<QWidget *>(name)->parentWidget(), client);
    // Qt keeps child widgets in stacking order with the topmost last, so a greater index lies
    // nearer the viewer.
    const QObjectList &children = client->children();
    const auto depth
        = [&](const char *name) { return children.indexOf(window.findChild<QWidget *>(name)); };
    QVERIFY(depth("Frame4") > depth("Command6"));
    QVERIFY(depth("Text13") > depth("Picture1"));
    QVERIFY(depth("Picture1") > depth("Text2"));
    QVERIFY(depth("Text2") > depth("Label1"));
}

// A row's tag is the object name of the control it describes; controls() and textsFit() find the
// control by it. A new row is therefore checked by both tests, and a mistyped tag fails in both as
// a control not found.
void TestWorkflow::controls_data()
{
    // Each control's place and size in twips within its container, its caption or initial text
    // (null where it has none) and whether it is shown at start (within its container).
    QTest::addColumn<QRect>("twips");
    QTest::addColumn<QString>("caption");
    // This is the control's own flag. Option1 is true here although Frame2 around it starts
    // hidden, while Label4 and Text14 are hidden in their own right.
    QTest::addColumn<bool>("shown");

    QTest::newRow("Label1") << QRect(10560, 120, 1665, 435) << QStringLiteral("ＱＥＬＶＯ") << true;
    QTest::newRow("start") << QRect(6360, 11640, 975, 375) << QStringLiteral("開始") << true;
    QTest::newRow("end1") << QRect(10200, 11640, 975, 375) << QStringLiteral("終了") << false;
    QTest::newRow("Frame2") << QRect(1680, 7440, 5535, 1215) << QStringLiteral("処理選択") << false;
    // The caption is null because controls() reads no text from a QPlainTextEdit; startState() and
    // textsFit() check this text.
    QTest::newRow("Text2") << QRect(2640, 240, 4815, 2295) << QString() << false;
    QTest::newRow("rs_start") << QRect(2760, 2760, 2535,
        735) << QStringLiteral("このボタンを押した後、ＱＥＬＶＯからデータを送信してください")
                              << false;
    QTest::newRow("recieve_end") << QRect(5520, 2760, 855, 615) << QStringLiteral("受信完了")
                                 << false;
    QTest::newRow("frame1") << QRect(2880, 3720, 3855, 3735) << QStringLiteral("データ保存")
                            << false;
    QTest::newRow("Frame3") << QRect(5400, 3720, 3735, 3735)
                            << QStringLiteral("ファイルからデータの読み出し") << false;
    QTest::newRow("graph_disp") << QRect(7680, 2760, 975, 615) << QStringLiteral("グラフ処理")
                                << false;
    QTest::newRow("Picture1") << QRect(720, 600, 11415, 10455) << QString() << false;
    QTest::newRow("Frame4") << QRect(1080, 11160, 4815, 1215) << QStringLiteral("グラフ表示変更")
                            << false;
    QTest::newRow("Command6") << QRect(11400, 11640, 1215, 375) << QStringLiteral("グラフ印刷")
                              << false;
    // An empty literal is not a null string, so this row goes through the comparison with the
    // control's text, unlike the rows with QString().
    QTest::newRow("Text13") << QRect(3720, 120, 5295, 375) << QStringLiteral("") << false;
    QTest::newRow("Option1") << QRect(240, 240, 3135, 495)
                             << QStringLiteral("ＱＥＬＶＯからデータを読み出す") << true;
    QTest::newRow("Option2") << QRect(240, 720, 3495, 375)
                             << QStringLiteral("保存データファイルからデータを読み出す") << true;
    QTest::newRow("Command3") << QRect(3960, 480, 1215, 375) << QStringLiteral("決定") << true;
    QTest::newRow("Command1") << QRect(120, 240, 615, 495) << QStringLiteral("決定") << true;
    QTest::newRow("Command2") << QRect(960, 240, 615, 495) << QStringLiteral("取消") << true;
    QTest::newRow("Text1") << QRect(1800, 240, 1935, 375) << QStringLiteral("Text1") << true;
    QTest::newRow("File1") << QRect(1800, 720, 1935, 2790) << QString() << true;
    QTest::newRow("Dir1") << QRect(120, 840, 1575, 2190) << QString() << true;
    QTest::newRow("Drive1") << QRect(120, 3240, 1575, 300) << QString() << true;
    QTest::newRow("Command4") << QRect(120, 240, 615, 495) << QStringLiteral("決定") << true;
    QTest::newRow("Command5") << QRect(960, 240, 615, 495) << QStringLiteral("取消") << true;
    QTest::newRow("Text3") << QRect(1800, 240, 1815, 375) << QStringLiteral("Text3") << true;
    QTest::newRow("File2") << QRect(1800, 720, 1815, 2790) << QString() << true;
    QTest::newRow("Dir2") << QRect(120, 840, 1575, 2400) << QString() << true;
    QTest::newRow("Drive2") << QRect(120, 3360, 1575, 300) << QString() << true;
    QTest::newRow("Label7") << QRect(360, 240, 375, 255) << QStringLiteral("原点") << true;
    QTest::newRow("Text19") << QRect(840, 240, 1335, 270) << QStringLiteral("Text19") << true;
    QTest::newRow("Text20") << QRect(2280, 240, 1335, 270) << QStringLiteral("Text20") << true;
    QTest::newRow("Label8") << QRect(360, 720, 255, 255) << QStringLiteral("幅") << true;
    QTest::newRow("Text21") << QRect(840, 720, 1095, 270) << QStringLiteral("Text21") << true;
    QTest::newRow("Command7") << QRect(2280, 600, 1095, 375) << QStringLiteral("決定") << true;
    QTest::newRow("Command8") << QRect(3480, 600, 1095, 375) << QStringLiteral("取消") << true;
    QTest::newRow("Label2") << QRect(3240, 0, 735, 255) << QStringLiteral("測定点数") << true;
    // The comparison is case-sensitive, and the initial texts of Text9, Text10, Text11, Text12 and
    // Text18 begin with a small letter.
    QTest::newRow("Text9") << QRect(3360, 240, 735, 255) << QStringLiteral("text9") << true;
    QTest::newRow("Label6") << QRect(3240, 480, 1455, 255) << QStringLiteral("サンプリング時間")
                            << true;
    QTest::newRow("Text18") << QRect(3360, 720, 1095, 270) << QStringLiteral("text18") << true;
    QTest::newRow("Label3") << QRect(5880, 120, 615, 255) << QStringLiteral("原点") << true;
    QTest::newRow("Text10") << QRect(6360, 120, 1575, 270) << QStringLiteral("text10") << true;
    QTest::newRow("Text11") << QRect(6360, 360, 1455, 270) << QStringLiteral("text11") << true;
    QTest::newRow("Text12") << QRect(6360, 600, 1455, 270) << QStringLiteral("text12") << true;
    QTest::newRow("Label5") << QRect(8160, 120, 375, 255) << QStringLiteral("終点") << true;
    QTest::newRow("Text15") << QRect(8640, 120, 1575, 270) << QStringLiteral("Text15") << true;
    QTest::newRow("Text16") << QRect(8640, 360, 1575, 270) << QStringLiteral("Text16") << true;
    QTest::newRow("Text17") << QRect(8640, 600, 1695, 270) << QStringLiteral("Text17") << true;
    QTest::newRow("Label4") << QRect(600, 240, 1575, 255) << QStringLiteral("データファイル名")
                            << false;
    QTest::newRow("Text14") << QRect(720, 480, 1695, 270) << QStringLiteral("Text14") << false;
    QTest::newRow("Text6") << QRect(5400, 600, 375, 270) << QStringLiteral("北") << true;
    QTest::newRow("Text7") << QRect(5400, 9600, 255, 270) << QStringLiteral("南") << true;
    QTest::newRow("Text4") << QRect(720, 4920, 255, 270) << QStringLiteral("西") << true;
    QTest::newRow("Text5") << QRect(9480, 4920, 255, 255) << QStringLiteral("東") << true;
    QTest::newRow("Text8") << QRect(9600, 5280, 735, 270) << QStringLiteral("Text8") << true;
}

void TestWorkflow::controls()
{
    QFETCH(QRect, twips);
    QFETCH(QString, caption);
    QFETCH(bool, shown);

    // The window is not shown: geometry and hidden flags are already set by the constructor, and
    // isVisible() would be false for every control.
    Form1 window(QStringLiteral("/dev/null"));
    const auto *control = window.findChild<QWidget *>(QLatin1String(QTest::currentDataTag()));
    QVERIFY(control);
    const QRect pixels = twipsRect(twips.x(), twips.y(), twips.width(), twips.height());
    if (control->objectName() == QLatin1String("Label1"))
        QCOMPARE(control->pos(), pixels.topLeft()); // sizes itself to its caption
    else
        QCOMPARE(control->geometry(), pixels);
    // isHidden() does not depend on the containers, which lets the contents of a hidden frame be
    // checked.
    QCOMPARE(!control->isHidden(), shown);

    // Stays empty for a control that matches none of the casts below, such as a list, and that is
    // what a null caption expects.
    QString text;
    if (const auto *button = qobject_cast<const QAbstractButton *>(control))
        text = button->text();
    else if (const auto *frame = qobject_cast<const QGroupBox *>(control))
        text = frame->title();
    else if (const auto *edit = qobject_cast<const QLineEdit *>(control))
        text = edit->text();
    else if (const auto *label = qobject_cast<const QLabel *>(control))
        text = label->text();
    if (caption.isNull())
        QVERIFY(text.isEmpty());
    else
        QCOMPARE(text, caption);
}

namespace {

// The style options of a control, as it paints itself.
template <typename Widget, typename Option> Option styleOption(const Widget *widget)
{
    // initStyleOption() is protected in Qt's widgets. The using-declaration makes its name public
    // here, yet the member pointer still has the type of a Widget member, so it can be called on a
    // plain Widget that is no Access.
    struct Access : Widget
    {
        using Widget::initStyleOption;
    };
    Option option;
    (widget->*(&Access::initStyleOption))(&option);
    return option;
}

// Where a control draws its caption or text, in its own coordinates.
QRect textArea(const QWidget *control)
{
    const QStyle *style = control->style();
    // Asked before the general push button, because a WrapButton gives its caption's rectangle
    // itself and textsFit() measures that caption with the button's own flags.
    if (const auto *wrap = qobject_cast<const WrapButton *>(control))
        return wrap->captionRect();
    if (const auto *button = qobject_cast<const QPushButton *>(control)) {
        const auto option = styleOption<QPushButton, QStyleOptionButton>(button);
        return style->subElementRect(QStyle::SE_PushButtonContents, &option, button);
    }
    if (const auto *option = qobject_cast<const QRadioButton *>(control)) {
        const auto o = styleOption<QRadioButton, QStyleOptionButton>(option);
        return style->subElementRect(QStyle::SE_RadioButtonContents, &o, option);
    }
    if (const auto *frame = qobject_cast<const QGroupBox *>(control)) {
        // The title sits on the frame's top edge; it may reach across the frame, not past it.
        const auto o = styleOption<QGroupBox, QStyleOptionGroupBox>(frame);
        const QRect label
            = style->subControlRect(QStyle::CC_GroupBox, &o, QStyle::SC_GroupBoxLabel, frame);
        // The style's label rectangle is cut to the title, so measuring against it would prove
        // little. The width is therefore taken from the label's left edge to the frame's right
        // edge: with a label starting at 8 in a frame 369 wide, 361 pixels are free.
        return QRect(label.left(), label.top(), frame->width() - label.left(), label.height());
    }
    if (const auto *edit = qobject_cast<const QLineEdit *>(control)) {
        const auto o = styleOption<QLineEdit, QStyleOptionFrame>(edit);
        // Inside its frame a line edit keeps 2 pixels left and right and 1 above and below.
        return style->subElementRect(QStyle::SE_LineEditContents, &o, edit)
            .marginsRemoved(edit->textMargins())
            .adjusted(2, 1, -2, -1);
    }
    // Labels and any other kind of control have the whole area inside their frame and margins.
    return control->contentsRect();
}

} // namespace

void TestWorkflow::textsFit_data()
{
    // The same rows serve here; textsFit() uses only the tag and the caption and ignores the place
    // and the shown flag.
    controls_data();
}

// Every control is set in the design's face, at 9 pt but for the title, and its caption or text
// lies whole inside where the control draws it, at that size. The face goes by another name in
// some locales.
void TestWorkflow::textsFit()
{
    QFETCH(QString, caption);
    // Static, so the names are looked up once for all rows.
    static const QStringList designFace = designFaceNames();
    if (designFace.isEmpty())
        QSKIP("fc-list (fontconfig) does not know IPAPGothic (fonts-ipafont-gothic)");
    Form1 window(QStringLiteral("/dev/null"));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *control = window.findChild<QWidget *>(QLatin1String(QTest::currentDataTag()));
    QVERIFY(control);

    const bool title = control->objectName() == QLatin1String("Label1");
    if (title)
        QCOMPARE(control->font().family(), DESIGN_TITLE_FAMILY);
    // QFont holds what was asked for, QFontInfo what the system really chose. A missing face is
    // replaced without an error, so only the latter shows that the design's face is in use.
    const QFontInfo info(control->font());
    QVERIFY2(designFace.contains(info.family()), qPrintable(info.family()));
    QCOMPARE(info.pointSizeF(), title ? TITLE_FONT_POINTS : UI_FONT_POINTS);

    if (auto *text2 = qobject_cast<QPlainTextEdit *>(control)) {
        // The eleven lines of the instruction, each on one line of its own, all in sight.
        text2->show();
        // Lets pending layout and scroll bar updates run before they are read. Text2 starts
        // hidden, hence the show() before it.
        QCoreApplication::processEvents();
        QVERIFY(!text2->verticalScrollBar()->isVisible());
        QVERIFY(!text2->horizontalScrollBar()->isVisible());
        QCOMPARE(text2->verticalScrollBar()->value(), 0);
        int lines = 0;
        for (QTextBlock block = text2->document()->begin(); block.isValid(); block = block.next()) {
            // The line break at the end of the text leaves an empty last block, which is not one
            // of the eleven lines.
            if (block.text().isEmpty())
                continue;
            ++lines;
            // A block is one line of the source text; a line count above 1 would mean that it was
            // wrapped.
            QCOMPARE(block.lineCount(), 1);
            QTextCursor end(block);
            end.movePosition(QTextCursor::EndOfBlock);
            // The cursor rectangles at the start and the end of the block, joined, span the whole
            // line in viewport coordinates, ready to be compared with the viewport's own
            // rectangle.
            const QRect place = text2->cursorRect(QTextCursor(block)) | text2->cursorRect(end);
            QVERIFY2(text2->viewport()->rect().contains(place),
                qPrintable(QStringLiteral("line %1 \"%2\" at %3,%4 to %5,%6 of %7 x %8")
                               .arg(lines)
                               .arg(block.text())
                               .arg(place.left())
                               .arg(place.top())
                               .arg(place.right())
                               .arg(place.bottom())
                               .arg(text2->viewport()->width())
                               .arg(text2->viewport()->height())));
        }
        // Guards the loop itself: with an empty document it would check nothing and still pass.
        QCOMPARE(lines, 11);
        return;
    }
    // Controls without a caption, such as Picture1, the lists and Text13, are done once their font
    // has been checked.
    if (caption.isEmpty())
        return;

    const QFontMetrics metrics(control->font());
    const QRect area = textArea(control);
    QRect box;
    // A wrapped caption is laid out within the area's width, so too long a text shows as too great
    // a height. Other captions take one line, and the wider of advance and ink is used because
    // glyphs can reach past their advance.
    if (qobject_cast<const WrapButton *>(control))
        box = metrics.boundingRect(area, WrapButton::CAPTION_FLAGS, caption);
    else
        box = QRect(area.topLeft(),
            QSize(
                std::max(metrics.horizontalAdvance(caption), metrics.boundingRect(caption).width()),
                metrics.height()));
    // Only sizes are compared, since the alignment in the flags may place the box anywhere in the
    // area.
    QVERIFY2(box.width() <= area.width() && box.height() <= area.height(),
        qPrintable(QStringLiteral("\"%1\" needs %2 x %3 px, has %4 x %5")
                       .arg(caption)
                       .arg(box.width())
                       .arg(box.height())
                       .arg(area.width())
                       .arg(area.height())));
}

// A step is "option2", "open" or "save", which act() handles itself, or else the object name of a
// button to click. The expected names may stand in any order.
void TestWorkflow::screens_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("expected");
    // Whether rs_start is enabled at the end, checked even where it is hidden. In these rows it is
    // false exactly when a transfer has been made, and it stays so through saving and plotting.
    QTest::addColumn<bool>("receiveEnabled");

    QTest::newRow("process choice")
        << QStringList { "start" } << QStringList { "Label1", "end1", "Frame2" } << true;
    // Option1 is checked at the start, so Command3 alone leads to the logger; the file path needs
    // "option2" before it.
    QTest::newRow("logger path waiting")
        << QStringList { "start", "Command3" }
        << QStringList { "Label1", "end1", "Text2", "rs_start" } << true;
    QTest::newRow("file path") << QStringList { "start", "option2", "Command3" }
                               << QStringList { "Label1", "end1", "Frame3" } << true;
    // Cancelling hides Frame3 and brings nothing in its place, so end1 is the only button left on
    // the screen.
    QTest::newRow("dead end after cancel")
        << QStringList { "start", "option2", "Command3", "Command5" }
        << QStringList { "Label1", "end1" } << true;
    QTest::newRow("ready to plot after open")
        << QStringList { "start", "option2", "Command3", "open" }
        << QStringList { "Label1", "end1", "graph_disp" } << true;
    QTest::newRow("plot on the file path")
        << QStringList { "start", "option2", "Command3", "open", "graph_disp" }
        << QStringList { "Label1", "end1", "Picture1", "Frame4", "Command6", "Text13" } << true;
    QTest::newRow("save after a transfer")
        << QStringList { "start", "Command3", "rs_start" }
        << QStringList { "Label1", "end1", "Text2", "rs_start", "recieve_end", "frame1" } << false;
    QTest::newRow("ready to plot after save")
        << QStringList { "start", "Command3", "rs_start", "save" }
        << QStringList { "Label1", "end1", "Text2", "rs_start", "recieve_end", "graph_disp" }
        << false;
    // Text2 is in this list and not in that of the file path, because only the logger path ever
    // shows it. The plot covers it without hiding it.
    QTest::newRow("plot on the logger path")
        << QStringList { "start", "Command3", "rs_start", "save", "graph_disp" }
        << QStringList { "Label1", "end1", "Text2", "Picture1", "Frame4", "Command6", "Text13" }
        << false;
}

void TestWorkflow::screens()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, expected);
    QFETCH(bool, receiveEnabled);

    const QString device = loggerFor(steps, { "--generate", "5", "--mode", "1" });
    QVERIFY(!device.isEmpty());
    ModalUser user;
    Form1 window(device);
    walk(window, steps);
    if (QTest::currentTestFailed())
        return;

    // Checked before the screen is compared, so that a message raised along the way is reported as
    // itself.
    QCOMPARE(user.messages(), QStringList());
    QStringList expectedSorted = expected;
    expectedSorted.sort();
    QStringList actual = seen(window);
    actual.sort();
    QCOMPARE(actual, expectedSorted);
    QCOMPARE(window.findChild<QWidget *>("rs_start")->isEnabled(), receiveEnabled);

    // "終了" ends the program from every screen, without a question.
    click(window, QStringLiteral("end1"));
    QVERIFY(!window.isVisible());
    // Asked a second time to cover the closing as well; the first check came before the click.
    QCOMPARE(user.messages(), QStringList());
}

// Stops at the first step that fails, so later steps do not act on a screen they were not meant
// for.
void TestWorkflow::walk(Form1 &window, const QStringList &steps)
{
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    for (const QString &step : steps) {
        act(window, step);
        if (QTest::currentTestFailed())
            return;
    }
    // Reached only when all steps have passed. On the file path the logger was never started, so
    // finish() has to return true for that case too.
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
        // The directory is set first because File2 is expected to list what Dir2 points to.
        QVERIFY(dirs->setDirectory(m_dir.path()));
        auto *files = window.findChild<QListWidget *>("File2");
        const QList<QListWidgetItem *> items
            = files->findItems(QStringLiteral("three.trk"), Qt::MatchExactly);
        QCOMPARE(items.size(), 1);
        // Item views take mouse events on their viewport, and visualItemRect() gives its rectangle
        // in the viewport's coordinates.
        QTest::mouseClick(
            files->viewport(), Qt::LeftButton, {}, files->visualItemRect(items.first()).center());
        // The click on the item must have filled Text3 before Command4 is pressed to open the
        // file.
        QCOMPARE(window.findChild<QLineEdit *>("Text3")->text(), QStringLiteral("three.trk"));
        click(window, QStringLiteral("Command4"));
        QCOMPARE(window.track().pointCount, 3);
    } else if (step == QLatin1String("save")) {
        QVERIFY(window.findChild<DirList *>("Dir1")->setDirectory(m_dir.path()));
        window.findChild<QLineEdit *>("Text1")->setText(QStringLiteral("received.trk"));
        click(window, QStringLiteral("Command1"));
        QVERIFY(QFile::exists(m_dir.filePath(QStringLiteral("received.trk"))));
        // After saving, the name also stands in Text3, the name box of the reading frame.
        QCOMPARE(window.findChild<QLineEdit *>("Text3")->text(), QStringLiteral("received.trk"));
    } else {
        click(window, step);
    }
}

// The checks come before the click because a disabled button ignores it, and the fault would then
// show only later as a wrong screen. isVisibleTo() is false when a container such as Frame2 is
// hidden.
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
    // The children come in the order of the object tree, so two snapshots of an unchanged window
    // are equal line by line, and a changed stacking order shows up too.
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
    QTest::newRow("transfer complete")
        << QStringList { "start", "Command3", "rs_start" } << QStringLiteral("recieve_end");
    // These three rows read the track from three.trk, so they reach the plot without a logger.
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
    ModalUser user;
    Form1 window(device);
    walk(window, steps);
    if (QTest::currentTestFailed())
        return;

    const QStringList before = snapshot(window);
    // A copy, not a reference: the count from before the click must outlast any change to the
    // window's own record.
    const TrackRecord track = window.track();
    auto *target = window.findChild<QWidget *>(control);
    QVERIFY(target->isVisibleTo(&window));
    // The click falls halfway across and 2 pixels below the top edge. For Frame4, 4815 twips or
    // 321 pixels wide, that is (160, 2), on the frame's rim and not in its middle. The target is a
    // plain QWidget because Frame4 is no button.
    QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(target->width() / 2, 2));
    QCOMPARE(snapshot(window), before);
    QCOMPARE(window.track().pointCount, track.pointCount);
    QCOMPARE(user.messages(), QStringList());
}

// Creates the QApplication that the widgets need before any test runs.
QTEST_MAIN(TestWorkflow)
#include "tst_workflow.moc"
