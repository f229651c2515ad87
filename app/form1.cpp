#include "form1.h"

#include "clientarea.h"
#include "cutnames.h"
#include "designfonts.h"
#include "dirlist.h"
#include "enterkey.h"
#include "filepanel.h"
#include "joinpath.h"
#include "messagebox.h"
#include "plotsurface.h"
#include "plotviewpanel.h"
#include "report.h"
#include "reportprinting.h"
#include "screenplot.h"
#include "serialports.h"
#include "trackformat.h"
#include "trackopening.h"
#include "twips.h"
#include "windowfit.h"
#include "wrapbutton.h"

#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>
#include <QWindow>

const QString INSTRUCTION_TEXT = QStringLiteral("注意\r\n"
                                                "（１）パソコンとＱＥＬＶＯを専用ケーブル\r\n"
                                                "で結線してください。\r\n"
                                                "（２）ＱＥＬＶＯを動作させ、メニュー画面\r\n"
                                                "からＲＳ－２３２Ｃを選択してください。\r\n"
                                                "（３）画面上でＲＳ－２３２Ｃ受信ボタンをク\r\n"
                                                "リックしてください。\r\n"
                                                "（４）ＱＥＬＶＯのメニューに従って、セン\r\n"
                                                "ターキーを押してください。\r\n"
                                                "（５）処理が正常ならデータの送受信が行われます\r\n"
                                                "。完了まで少し待機してください。\r\n");

namespace {

constexpr double OUTER_WIDTH_TWIPS = 13000;
constexpr double OUTER_HEIGHT_TWIPS = 13000;
// Where the design puts Picture1 before the plot places it.
const QRectF PICTURE1_TWIPS(720, 600, 11415, 10455);

template <typename W>
W *place(W *widget, const char *name, int left, int top, int width, int height)
{
    widget->setObjectName(QLatin1String(name));
    widget->setGeometry(twipsRect(left, top, width, height));
    return widget;
}

QPushButton *button(QWidget *parent, const char *name, const QString &caption, int left, int top,
    int width, int height)
{
    auto *b = place(new QPushButton(caption, parent), name, left, top, width, height);
    // Enter presses a button that has the keyboard, as Space does.
    b->setAutoDefault(true);
    return b;
}

template <typename Box = QLineEdit>
Box *textBox(QWidget *parent, const char *name, const QString &text, int left, int top, int width,
    int height, bool border = true)
{
    auto *box = place(new Box(text, parent), name, left, top, width, height);
    box->setFrame(border);
    box->setCursorPosition(0);
    return box;
}

QLabel *label(QWidget *parent, const char *name, const QString &caption, int left, int top,
    int width, int height)
{
    return place(new QLabel(caption, parent), name, left, top, width, height);
}

QGroupBox *frame(QWidget *parent, const char *name, const QString &caption, int left, int top,
    int width, int height)
{
    return place(new QGroupBox(caption, parent), name, left, top, width, height);
}

} // namespace

Form1::Form1(const QString &portOverride, const QString &fileToOpen, QWidget *parent)
    : QWidget(parent)
    , m_ports(portOverride)
    , m_panelsStartFolder(QDir::currentPath())
    , m_fileToOpen(fileToOpen)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Form1"));
    // Whatever the window's size, the plot is placed as in the design's window: the window offers
    // no maximize where the window manager lets it say so.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
        | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    // Every position and size of the window was laid out for the design's fonts.
    installDesignFonts();
    m_client = new ClientArea(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_client);
    setAcceptDrops(true);
    createControls();
    load();
    m_start.take(m_client->surface());
}

Form1::~Form1() = default;

// The design's tables of controls: each control has the name (tests and tools find it by that
// name), the caption or first text and the place (left, top, width and height in twips, within
// its container) that the design's tables give it. It reads against those tables line by line,
// so it stays one function.
void Form1::createControls()
{
    QWidget *const client = m_client->surface();
    Label1 = label(client, "Label1", QStringLiteral("ＱＥＬＶＯ"), 10560, 120, 1665, 435);
    {
        Label1->setFont(titleFont());
        Label1->setAttribute(Qt::WA_TranslucentBackground);
        Label1->setForegroundRole(QPalette::WindowText);
        Label1->adjustSize();
    }
    start = button(client, "start", QStringLiteral("開始"), 6360, 11640, 975, 375);
    end1 = button(client, "end1", QStringLiteral("終了"), 10200, 11640, 975, 375);

    Frame2 = frame(client, "Frame2", QStringLiteral("処理選択"), 1680, 7440, 5535, 1215);
    Option1 = place(new QRadioButton(QStringLiteral("ＱＥＬＶＯからデータを読み出す"), Frame2),
        "Option1", 240, 240, 3135, 495);
    Option2
        = place(new QRadioButton(QStringLiteral("保存データファイルからデータを読み出す"), Frame2),
            "Option2", 240, 720, 3495, 375);
    Option1->setChecked(true);
    Command3 = button(Frame2, "Command3", QStringLiteral("決定"), 3960, 480, 1215, 375);

    Text2 = place(new QPlainTextEdit(client), "Text2", 2640, 240, 4815, 2295);
    Text2->setPlainText(INSTRUCTION_TEXT);
    // A text box of the design has no scroll bars: the eleven lines fill it, and the empty place
    // behind the last line end lies below its bottom edge.
    Text2->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Text2->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    rs_start = place(
        new WrapButton(
            QStringLiteral("このボタンを押した後、ＱＥＬＶＯからデータを送信してください"), client),
        "rs_start", 2760, 2760, 2535, 735);
    rs_start->setAutoDefault(true);
    recieve_end = button(client, "recieve_end", QStringLiteral("受信完了"), 5520, 2760, 855, 615);

    frame1 = frame(client, "frame1", QStringLiteral("データ保存"), 2880, 3720, 3855, 3735);
    Command1 = button(frame1, "Command1", QStringLiteral("決定"), 120, 240, 615, 495);
    Command2 = button(frame1, "Command2", QStringLiteral("取消"), 960, 240, 615, 495);
    Text1 = textBox<NameBox>(frame1, "Text1", QStringLiteral("Text1"), 1800, 240, 1935, 375);
    File1 = place(new QListWidget(frame1), "File1", 1800, 720, 1935, 2790);
    Dir1 = place(new DirList(frame1), "Dir1", 120, 840, 1575, 2190);
    Drive1 = place(new DriveList(frame1), "Drive1", 120, 3240, 1575, 300);

    Frame3 = frame(
        client, "Frame3", QStringLiteral("ファイルからデータの読み出し"), 5400, 3720, 3735, 3735);
    Command4 = button(Frame3, "Command4", QStringLiteral("決定"), 120, 240, 615, 495);
    Command5 = button(Frame3, "Command5", QStringLiteral("取消"), 960, 240, 615, 495);
    Text3 = textBox<NameBox>(Frame3, "Text3", QStringLiteral("Text3"), 1800, 240, 1815, 375);
    File2 = place(new QListWidget(Frame3), "File2", 1800, 720, 1815, 2790);
    Dir2 = place(new DirList(Frame3), "Dir2", 120, 840, 1575, 2400);
    Drive2 = place(new DriveList(Frame3), "Drive2", 120, 3360, 1575, 300);

    graph_disp = button(client, "graph_disp", QStringLiteral("グラフ処理"), 7680, 2760, 975, 615);

    Picture1 = place(new PlotSurface(client), "Picture1", 720, 600, 11415, 10455);
    m_surfaceTwips = PICTURE1_TWIPS;
    Label2 = label(Picture1, "Label2", QStringLiteral("測定点数"), 3240, 0, 735, 255);
    Text9 = textBox(Picture1, "Text9", QStringLiteral("text9"), 3360, 240, 735, 255, false);
    Label6 = label(Picture1, "Label6", QStringLiteral("サンプリング時間"), 3240, 480, 1455, 255);
    Text18 = textBox(Picture1, "Text18", QStringLiteral("text18"), 3360, 720, 1095, 270, false);
    Label3 = label(Picture1, "Label3", QStringLiteral("原点"), 5880, 120, 615, 255);
    Text10 = textBox(Picture1, "Text10", QStringLiteral("text10"), 6360, 120, 1575, 270, false);
    Text11 = textBox(Picture1, "Text11", QStringLiteral("text11"), 6360, 360, 1455, 270, false);
    Text12 = textBox(Picture1, "Text12", QStringLiteral("text12"), 6360, 600, 1455, 270, false);
    Label5 = label(Picture1, "Label5", QStringLiteral("終点"), 8160, 120, 375, 255);
    Text15 = textBox(Picture1, "Text15", QStringLiteral("Text15"), 8640, 120, 1575, 270, false);
    Text16 = textBox(Picture1, "Text16", QStringLiteral("Text16"), 8640, 360, 1575, 270, false);
    Text17 = textBox(Picture1, "Text17", QStringLiteral("Text17"), 8640, 600, 1695, 270, false);
    Label4 = label(Picture1, "Label4", QStringLiteral("データファイル名"), 600, 240, 1575, 255);
    Text14 = textBox<NameBox>(
        Picture1, "Text14", QStringLiteral("Text14"), 720, 480, 1695, 270, false);
    Text6 = textBox(Picture1, "Text6", QStringLiteral("北"), 5400, 600, 375, 270, false);
    Text7 = textBox(Picture1, "Text7", QStringLiteral("南"), 5400, 9600, 255, 270, false);
    Text4 = textBox(Picture1, "Text4", QStringLiteral("西"), 720, 4920, 255, 270, false);
    Text5 = textBox(Picture1, "Text5", QStringLiteral("東"), 9480, 4920, 255, 255, false);
    Text8 = textBox(Picture1, "Text8", QStringLiteral("Text8"), 9600, 5280, 735, 270, false);
    for (QLabel *l : { Label2, Label6, Label3, Label5, Label4 }) {
        l->setAutoFillBackground(true);
        QPalette pal = l->palette();
        pal.setColor(QPalette::Window, Qt::white);
        l->setPalette(pal);
    }
    Label4->hide();
    Text14->hide();

    Frame4 = frame(client, "Frame4", QStringLiteral("グラフ表示変更"), 1080, 11160, 4815, 1215);
    Label7 = label(Frame4, "Label7", QStringLiteral("原点"), 360, 240, 375, 255);
    Text19 = textBox(Frame4, "Text19", QStringLiteral("Text19"), 840, 240, 1335, 270);
    Text20 = textBox(Frame4, "Text20", QStringLiteral("Text20"), 2280, 240, 1335, 270);
    Label8 = label(Frame4, "Label8", QStringLiteral("幅"), 360, 720, 255, 255);
    Text21 = textBox(Frame4, "Text21", QStringLiteral("Text21"), 840, 720, 1095, 270);
    Command7 = button(Frame4, "Command7", QStringLiteral("決定"), 2280, 600, 1095, 375);
    Command8 = button(Frame4, "Command8", QStringLiteral("取消"), 3480, 600, 1095, 375);

    Command6 = button(client, "Command6", QStringLiteral("グラフ印刷"), 11400, 11640, 1215, 375);
    Text13 = textBox(client, "Text13", QString(), 3720, 120, 5295, 375);
    for (QAbstractItemView *list :
        std::initializer_list<QAbstractItemView *> { File1, Dir1, File2, Dir2 })
        showCutNamesInTips(list);

    // Not in the design: where "開始" stands at the start, free on the plot screen and at the
    // open panel's dead end.
    m_backToChoice
        = button(client, "backToChoice", QStringLiteral("処理選択に戻る"), 6360, 11640, 1575, 375);

    // Controls the design shows only later in the work.
    for (QWidget *w : std::initializer_list<QWidget *> { Frame2, Text2, rs_start, recieve_end,
             Frame3, graph_disp, Frame4, Command6, Text13, m_backToChoice })
        w->hide();

    // Earlier in this list lies above later: raise from the bottom up.
    const QList<QWidget *> stacking { Frame4, Command6, Text13, graph_disp, Frame3, Frame2, frame1,
        recieve_end, rs_start, end1, start, Picture1, Text2, Label1 };
    for (auto it = stacking.crbegin(); it != stacking.crend(); ++it)
        (*it)->raise();

    connect(start, &QPushButton::clicked, this, &Form1::startClicked);
    connect(end1, &QPushButton::clicked, this, &QWidget::close);
    connect(Command3, &QPushButton::clicked, this, &Form1::command3Clicked);
    connect(rs_start, &QPushButton::clicked, this, &Form1::receiveTrack);
    connect(Command1, &QPushButton::clicked, this, &Form1::saveClicked);
    connect(Command4, &QPushButton::clicked, this, &Form1::openClicked);
    connect(Command5, &QPushButton::clicked, this, &Form1::cancelOpenClicked);
    connect(graph_disp, &QPushButton::clicked, this, &Form1::graphDispClicked);
    connect(Picture1, &PlotSurface::doubleClicked, this, &Form1::drawPlot);
    connect(Picture1, &PlotSurface::densityChanged, this, &Form1::drawPlot);
    connect(Picture1, &PlotSurface::resized, this, &Form1::placePlotSurface);
    connect(Command6, &QPushButton::clicked, this, &Form1::printReport);
    connect(m_backToChoice, &QPushButton::clicked, this, &Form1::backToChoice);
    m_viewPanel = new PlotViewPanel(
        m_track, Picture1, Text19, Text20, Text21, [this] { drawPlot(); }, this);
    connect(Command7, &QPushButton::clicked, m_viewPanel, &PlotViewPanel::apply);
    connect(Command8, &QPushButton::clicked, this, [this] {
        m_viewPanel->reset();
        drawPlot();
        fillSettingsPanel();
    });
    // Command2, recieve_end and a click on Frame4 have no action.

    m_savePanel = new FilePanel(FilePanel::Save, Drive1, Dir1, File1, Text1, this);
    m_openPanel = new FilePanel(FilePanel::Open, Drive2, Dir2, File2, Text3, this);
    // The panels start in one folder and are read together, the first time either is needed:
    // whatever looks at the other panel's lists from then on finds them filled.
    connect(m_savePanel, &FilePanel::listed, m_openPanel, &FilePanel::list);
    connect(m_openPanel, &FilePanel::listed, m_savePanel, &FilePanel::list);
    connectEnterKeys();
}

// Enter in a panel's box or list decides as the panel's "決定" does; in Dir2 it still enters the
// folder, and a double-click on a file opens it.
void Form1::connectEnterKeys()
{
    connect(Text1, &QLineEdit::returnPressed, Command1, &QAbstractButton::click);
    connect(Text3, &QLineEdit::returnPressed, Command4, &QAbstractButton::click);
    clickOnEnter(File2, Command4, [this] { return !m_openPanel->chosenFileName().isEmpty(); });
    connect(File2, &QListWidget::itemDoubleClicked, Command4, &QAbstractButton::click);
    for (QLineEdit *field : { Text19, Text20, Text21 })
        connect(field, &QLineEdit::returnPressed, Command7, &QAbstractButton::click);
}

void Form1::load()
{
    m_outerTwips = QSizeF(OUTER_WIDTH_TWIPS, OUTER_HEIGHT_TWIPS);
    applyOuterSize();
    frame1->hide();
    end1->hide();
    Picture1->hide();
}

QStringList Form1::surfaceLines() const
{
    return m_client->lines();
}

// The design's outer size, where the screen's free area holds it; else that area, each way where
// the design's does not fit, and the client area scrolls.
void Form1::applyOuterSize()
{
    QMargins frame;
    if (const QWindow *window = windowHandle())
        frame = window->frameMargins();
    const QSize outer = twipsToPixels(m_outerTwips);
    const QSize designClient(outer.width() - frame.left() - frame.right(),
        outer.height() - frame.top() - frame.bottom());
    m_client->setDesignSize(designClient);
    const WindowFit fit = fitWindow(designClient, frame, screen()->availableGeometry().size(),
        style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_client));
    m_appliedClientSize = fit.client;
    m_wantedOuterSize = fit.client.grownBy(frame);
    m_scrolls = fit.scrolls;
    resize(m_appliedClientSize);
}

void Form1::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The frame that the window system puts around the window is known only once it is shown;
    // later shows keep whatever size the user has given the window since.
    if (!m_shown) {
        m_shown = true;
        applyOuterSize();
        // Under Wayland the window draws its own frame, whose margins are known only once the
        // shown window has its surface, and no move follows.
        QMetaObject::invokeMethod(this, &Form1::fitIntoFrame, Qt::QueuedConnection);
        if (!m_fileToOpen.isEmpty()) {
            QMetaObject::invokeMethod(
                this,
                [this] {
                    if (openGivenFile(m_fileToOpen))
                        m_panelsStartFolder = QFileInfo(m_fileToOpen).absolutePath();
                },
                Qt::QueuedConnection);
        }
    }
}

void Form1::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    // A window manager frames the window after it is shown and moves it into its frame.
    fitIntoFrame();
}

void Form1::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The size asked for arrives after the window manager has framed the window.
    fitIntoFrame();
}

void Form1::fitIntoFrame()
{
    // The client size is made smaller by the frame, once, while the user has not resized it.
    if (!m_shown || size() != m_appliedClientSize)
        return;
    if (frameGeometry().size() != m_wantedOuterSize) {
        applyOuterSize();
        return;
    }
    // A window the screen cannot hold takes its free area, where the window manager may have
    // placed it only partly.
    const QRect available = screen()->availableGeometry();
    if (m_scrolls && !available.contains(frameGeometry()))
        move(placeWithin(frameGeometry(), available));
}

// A step of the workflow hides the control that had the keyboard; the keyboard goes on to the
// control the user acts on next rather than to the next in the tab order, which would often be
// "終了", where a second Enter would end the program.
void Form1::keyboardTo(QWidget *control)
{
    control->setFocus(Qt::OtherFocusReason);
    // A box handed the keyboard has its whole text chosen, so that what is typed replaces it.
    if (auto *box = qobject_cast<QLineEdit *>(control))
        box->selectAll();
}

void Form1::printLine(const QString &line)
{
    m_client->printLine(line);
}

void Form1::startClicked()
{
    Frame2->show();
    end1->show();
    start->hide();
    keyboardTo(Command3);
}

void Form1::command3Clicked()
{
    if (Option1->isChecked()) {
        Text2->show();
        rs_start->show();
        keyboardTo(rs_start);
    } else if (Option2->isChecked()) {
        Frame3->show();
        keyboardTo(File2);
    }
    Frame2->hide();
}

void Form1::receiveTrack()
{
    // Only the receive button starts a transfer; runTrackReceive refuses a second one while one
    // runs, and after a completed transfer the button stays disabled.
    if (!rs_start->isEnabled())
        return;
    received(m_ports.receive(this, m_track, [this](const QString &line) { printLine(line); }));
}

// What a receive leaves in the window: after a transfer that ended with a track, the save panel.
void Form1::received(const ReceiveResult &result)
{
    if (!result.completed && !result.keptPartial)
        return;
    if (result.keptPartial) {
        printLine(QStringLiteral("受信した点 %1 / %2 点を保持しました")
                      .arg(result.keptPoints)
                      .arg(result.announcedPoints));
    } else {
        recieve_end->show();
    }
    m_segmentStarts.clear();
    rs_start->setEnabled(false);
    frame1->show();
    keyboardTo(Text1);
    if (!result.warning.isEmpty())
        showMessage(this, result.warning);
}

void Form1::saveClicked()
{
    const QString path = typedNamePath(m_savePanel->directory(), Text1->text());
    QString error, warning;
    if (!writeTrackFile(path, m_track, &error, &warning)) {
        showMessage(this, error);
        return;
    }
    // Saved: the file is in place even where the disk then reported an error, which is told.
    Text3->setText(Text1->text());
    m_savePanel->refresh();
    m_openPanel->refresh();
    frame1->hide();
    graph_disp->show();
    keyboardTo(graph_disp);
    if (!warning.isEmpty())
        showMessage(this, warning);
}

void Form1::openClicked()
{
    const QString path = joinPath(m_openPanel->directory(), m_openPanel->chosenFileName());
    if (!openTrackFile(this, path, m_track, m_segmentStarts))
        return;
    Frame3->hide();
    graph_disp->show();
    keyboardTo(graph_disp);
}

void Form1::cancelOpenClicked()
{
    Frame3->hide();
    m_backToChoice->show();
    keyboardTo(m_backToChoice);
}

bool Form1::acceptsGivenFile() const
{
    return start->isVisibleTo(this) || Frame2->isVisibleTo(this);
}

bool Form1::openGivenFile(const QString &path)
{
    if (!acceptsGivenFile())
        return false;
    const QFileInfo file(QFileInfo(path).absoluteFilePath());
    if (!openTrackFile(this, file.filePath(), m_track, m_segmentStarts))
        return false;
    m_savePanel->moveTo(file.absolutePath());
    m_openPanel->moveTo(file.absolutePath());
    m_openPanel->chooseFile(file.fileName());
    start->hide();
    Frame2->hide();
    end1->show();
    graph_disp->show();
    keyboardTo(graph_disp);
    return true;
}

void Form1::dragEnterEvent(QDragEnterEvent *event)
{
    m_draggedFile = droppedFile(event->mimeData());
    if (acceptsGivenFile() && !m_draggedFile.isEmpty())
        event->acceptProposedAction();
}

void Form1::dragMoveEvent(QDragMoveEvent *event)
{
    if (acceptsGivenFile() && !m_draggedFile.isEmpty())
        event->acceptProposedAction();
    else
        event->ignore();
}

void Form1::dropEvent(QDropEvent *event)
{
    // Between two programs on X the data can come empty at the drop after it came whole while the
    // file was dragged over the window: the file it named then is the one dropped.
    QString path = droppedFile(event->mimeData());
    if (path.isEmpty())
        path = m_draggedFile;
    m_draggedFile.clear();
    if (path.isEmpty() || !acceptsGivenFile())
        return;
    event->acceptProposedAction();
    // The drag ends before the file is read and anything is asked or told.
    QMetaObject::invokeMethod(
        this, [this, path] { openGivenFile(path); }, Qt::QueuedConnection);
}

// As a new start of the program and "開始" would leave the window: the one track back to its
// start values, nothing printed on the surface, the controls and both panels as at the start, the
// receive button enabled.
void Form1::backToChoice()
{
    clearTrack(m_track);
    m_segmentStarts.clear();
    m_client->clearLines();
    m_viewPanel->reset();
    m_start.restore();
    m_surfaceTwips = PICTURE1_TWIPS;
    m_savePanel->reset(m_panelsStartFolder);
    m_openPanel->reset(m_panelsStartFolder);
    startClicked();
}

void Form1::graphDispClicked()
{
    Picture1->show();
    rs_start->hide();
    recieve_end->hide();
    start->hide();
    placePlotSurface();
    drawPlot();
    Frame4->show();
    fillSettingsPanel();
    m_backToChoice->show();
    keyboardTo(Text13);
}

void Form1::fillSettingsPanel()
{
    Text19->setText(Text10->text());
    Text20->setText(Text11->text());
    Text21->setText(Text8->text());
    m_viewPanel->filled();
}

// Placed as in the design's window of 13000 x 13000 twips whatever the window's own size: the
// fields over the plot stand where they fit a surface of that window's.
void Form1::placePlotSurface()
{
    const SurfacePlacement placement
        = ::placePlotSurface(float(m_outerTwips.width()), float(m_outerTwips.height()));
    m_surfaceTwips = QRectF(placement.left, placement.top, placement.width, placement.height);
    const QRect pixels(
        QPoint(qRound(twipsToPixelsF(placement.left)), qRound(twipsToPixelsF(placement.top))),
        twipsToPixels(m_surfaceTwips.size()));
    if (Picture1->geometry() != pixels)
        Picture1->setGeometry(pixels);
}

void Form1::drawPlot()
{
    graph_disp->hide();
    Label4->show();
    Text14->show();
    const QSizeF size = currentTwipsSize(m_surfaceTwips.size(), Picture1->size());
    const ScreenPlotTexts texts = ::drawPlot(Picture1->image(), m_track, float(size.width()),
        float(size.height()), Text3->text(), m_viewPanel->view(), m_segmentStarts);
    m_viewPanel->drawn(texts.mapping);
    Picture1->update();
    // Which field over the surface shows which of the plot's texts.
    const struct
    {
        QLineEdit *box;
        const QString &text;
        bool originOrEnd;
    } fields[] = {
        { Text14, texts.fileName, false },
        { Text8, texts.scale, false },
        { Text9, texts.pointCount, false },
        { Text18, texts.samplingTime, false },
        { Text10, texts.origin.longitude, true },
        { Text11, texts.origin.latitude, true },
        { Text12, texts.origin.altitude, true },
        { Text15, texts.end.longitude, true },
        { Text16, texts.end.latitude, true },
        { Text17, texts.end.altitude, true },
    };
    for (const auto &field : fields) {
        if (!field.originOrEnd || texts.originEndWritten)
            field.box->setText(field.text);
        field.box->setCursorPosition(0);
    }
    Text13->show();
    Command6->show();
}

void Form1::printReport()
{
    Text13->show();
    ReportTexts texts;
    texts.fileName = Text3->text();
    texts.note = Text13->text();
    texts.scaleText = Text8->text();
    texts.now = QDateTime::currentDateTime();
    texts.view = m_viewPanel->view();
    texts.segmentStarts = m_segmentStarts;
    ::printReport(this, m_track, texts);
}
