#pragma once

#include "controlssnapshot.h"
#include "receiveports.h"
#include "trackrecord.h"

#include <QSizeF>
#include <QStringList>
#include <QWidget>

class ClientArea;
class DirList;
class FilePanel;
class PlotSurface;
class PlotViewPanel;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

// The instruction text of the logger path: eleven lines, each ended by CR LF.
extern const QString INSTRUCTION_TEXT;

// The program's one window. It owns the controls and the one held track, and leads the user
// through the work by showing, hiding and disabling controls; the work behind each step lives in
// the track, link and plot layers.
class Form1 : public QWidget
{
    Q_OBJECT
public:
    // portOverride is the device to receive from (auto: every serial port at once); empty: serial
    // port 1, found anew each time the receive button is pressed, and when it is not there or
    // cannot be opened, a port the user chooses among those there. fileToOpen, where given, is
    // opened once the window is first shown (openGivenFile), and the panels' folder at the start is
    // then its folder.
    explicit Form1(const QString &portOverride = QString(), const QString &fileToOpen = QString(),
        QWidget *parent = nullptr);
    ~Form1() override;

    TrackRecord &track() { return m_track; }
    // The points of the held track that begin a segment after the first.
    const SegmentStarts &segmentStarts() const { return m_segmentStarts; }
    // Lines printed on the window's surface, oldest first.
    QStringList surfaceLines() const;

    // Whether a file given to the program is opened now: at the start screen and the process
    // choice.
    bool acceptsGivenFile() const;
    // Opens the track's file at path as the open panel's "決定" would (openTrackFile) and leads to
    // "グラフ処理", with both panels in the file's folder and the file chosen in the open panel.
    // A file that cannot be read, or a choice cancelled, leaves the window where it was. Does
    // nothing where the window does not accept a given file. Whether the file was opened.
    bool openGivenFile(const QString &path);

    void placePlotSurface();
    void drawPlot();
    void receiveTrack();
    void printReport();

protected:
    void showEvent(QShowEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void createControls();
    void connectEnterKeys();
    void load();
    void applyOuterSize();
    void fitIntoFrame();
    void printLine(const QString &line);
    void received(const ReceiveResult &result);
    void keyboardTo(QWidget *control);

    void startClicked();
    void command3Clicked();
    void saveClicked();
    void openClicked();
    void cancelOpenClicked();
    void graphDispClicked();
    void fillSettingsPanel();
    void backToChoice();

    ReceivePorts m_ports;
    TrackRecord m_track;
    SegmentStarts m_segmentStarts;
    QSizeF m_outerTwips;
    // The surface's place in twips as last set, so the plot sees exact sizes, not pixel roundings.
    QRectF m_surfaceTwips;

    QLabel *Label1 = nullptr;
    QPushButton *start = nullptr;
    QPushButton *end1 = nullptr;
    QGroupBox *Frame2 = nullptr;
    QRadioButton *Option1 = nullptr;
    QRadioButton *Option2 = nullptr;
    QPushButton *Command3 = nullptr;
    QPlainTextEdit *Text2 = nullptr;
    QPushButton *rs_start = nullptr;
    QPushButton *recieve_end = nullptr;
    QGroupBox *frame1 = nullptr;
    QPushButton *Command1 = nullptr;
    QPushButton *Command2 = nullptr;
    QLineEdit *Text1 = nullptr;
    QListWidget *File1 = nullptr;
    DirList *Dir1 = nullptr;
    QComboBox *Drive1 = nullptr;
    QGroupBox *Frame3 = nullptr;
    QPushButton *Command4 = nullptr;
    QPushButton *Command5 = nullptr;
    QLineEdit *Text3 = nullptr;
    QListWidget *File2 = nullptr;
    DirList *Dir2 = nullptr;
    QComboBox *Drive2 = nullptr;
    QPushButton *graph_disp = nullptr;
    PlotSurface *Picture1 = nullptr;
    QLabel *Label2 = nullptr;
    QLineEdit *Text9 = nullptr;
    QLabel *Label6 = nullptr;
    QLineEdit *Text18 = nullptr;
    QLabel *Label3 = nullptr;
    QLineEdit *Text10 = nullptr;
    QLineEdit *Text11 = nullptr;
    QLineEdit *Text12 = nullptr;
    QLabel *Label5 = nullptr;
    QLineEdit *Text15 = nullptr;
    QLineEdit *Text16 = nullptr;
    QLineEdit *Text17 = nullptr;
    QLabel *Label4 = nullptr;
    QLineEdit *Text14 = nullptr;
    QLineEdit *Text6 = nullptr;
    QLineEdit *Text7 = nullptr;
    QLineEdit *Text4 = nullptr;
    QLineEdit *Text5 = nullptr;
    QLineEdit *Text8 = nullptr;
    QGroupBox *Frame4 = nullptr;
    QLabel *Label7 = nullptr;
    QLineEdit *Text19 = nullptr;
    QLineEdit *Text20 = nullptr;
    QLabel *Label8 = nullptr;
    QLineEdit *Text21 = nullptr;
    QPushButton *Command7 = nullptr;
    QPushButton *Command8 = nullptr;
    QPushButton *Command6 = nullptr;
    QLineEdit *Text13 = nullptr;

    // Back to the process choice after the plot or the open panel's "取消"; not in the design.
    QPushButton *m_backToChoice = nullptr;

    ClientArea *m_client = nullptr;
    FilePanel *m_savePanel = nullptr;
    FilePanel *m_openPanel = nullptr;
    PlotViewPanel *m_viewPanel = nullptr;
    // The controls as the start left them, and the panels' folder then.
    ControlsSnapshot m_start;
    QString m_panelsStartFolder;
    QString m_fileToOpen;
    // The file a drag over the window carries, as it said on entering.
    QString m_draggedFile;
    bool m_shown = false;
    // The client size last set for the outer size; once the user has resized the window the
    // outer size is theirs.
    QSize m_appliedClientSize;
    // The outer size that goes with it, and whether the window is smaller than the design's.
    QSize m_wantedOuterSize;
    bool m_scrolls = false;
};
