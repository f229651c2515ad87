#include "commands.h"

#include "arguments.h"
#include "fieldtexts.h"
#include "gpxmessages.h"
#include "interruptcatcher.h"
#include "progressline.h"
#include "reportpdf.h"
#include "serialport1.h"
#include "standardoutput.h"
#include "trackchoice.h"
#include "trackfile.h"
#include "trackformat.h"
#include "tracksummary.h"
#include "tracktransfer.h"
#include "visibletext.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFileInfo>

#include <cstdio>
#include <memory>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

constexpr int BAR_WIDTH = 30;

// False when the text did not arrive (the terminal is gone, say); nothing more can be told then.
bool toStderr(const QString &text)
{
    return std::fputs(text.toUtf8().constData(), stderr) >= 0 && std::fflush(stderr) == 0;
}

void printError(const QString &text)
{
    toStderr(QStringLiteral("qelvo-track: %1\n").arg(text));
}

int usageError(const QString &command, const QString &reason)
{
    printError(reason);
    toStderr(QStringLiteral("使い方は「qelvo-track %1--help」で表示します。\n")
                 .arg(command.isEmpty() ? QString() : command + QLatin1Char(' ')));
    return EXIT_USAGE;
}

// Parses the command's arguments; prints its help (true, *status EXIT_OK) or the error (true,
// *status EXIT_USAGE) when the command should end at once.
bool parseCommand(const QString &command, const QStringList &arguments, Arguments &parsed,
    int minPositional, int maxPositional, int *status)
{
    QString reason;
    if (!parsed.parse(arguments, &reason)) {
        *status = usageError(command, reason);
        return true;
    }
    if (parsed.isSet(QStringLiteral("--help")) || parsed.isSet(QStringLiteral("-h"))) {
        *status = printOutput(commandHelp(command));
        return true;
    }
    const qsizetype n = parsed.positional().size();
    if (n < minPositional) {
        *status = usageError(command, QStringLiteral("ファイル名が足りません。"));
        return true;
    }
    if (n > maxPositional) {
        *status = usageError(command,
            QStringLiteral("余分な引数「%1」があります。").arg(parsed.positional()[maxPositional]));
        return true;
    }
    return false;
}

// Reads the input of a command, its track chosen by --track; false (*status EXIT_USAGE or
// EXIT_FAILED) after telling why not.
bool readInput(const QString &command, const Arguments &parsed, const QString &path,
    TrackRecord &track, OpenedTrack *opened, int *status)
{
    QString error;
    int wanted = 1;
    if (!chosenTrack(parsed, &wanted, &error)) {
        *status = usageError(command, error);
        return false;
    }
    if (!openTrack(path, track, &error, opened, wanted)) {
        printError(error);
        *status = EXIT_FAILED;
        return false;
    }
    for (const QString &line : opened->notice.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        printError(line);
    return true;
}

QString modeName(int coordMode)
{
    return coordMode == 1 ? QStringLiteral("東西・南北の距離（m）、原点と終点つき")
                          : QStringLiteral("経度・緯度（度）");
}

// Shows the progress of a transfer on standard error: a bar redrawn in place on a terminal,
// otherwise a plain line at most once a second and once the last point has come. Once a line
// does not arrive (the terminal is gone) it shows no more; the transfer goes on.
class ProgressPrinter
{
public:
    ProgressPrinter()
    {
#ifdef Q_OS_UNIX
        m_terminal = ::isatty(STDERR_FILENO) == 1;
#endif
    }

    // The rate is taken from the header on: the count line starts the clock.
    void startClock()
    {
        m_clock.start();
    }

    void update(int received, int expected)
    {
        if (m_lost)
            return;
        if (!m_clock.isValid())
            m_clock.start();
        const TransferProgress progress { received, expected, m_clock.elapsed() / 1000.0 };
        const bool last = received >= expected;
        if (m_terminal) {
            if (!last && m_sincePrint.isValid() && m_sincePrint.elapsed() < 100)
                return;
            m_lost = !toStderr(QStringLiteral("\r%1\x1b[K").arg(progressBar(progress, BAR_WIDTH)));
            m_open = true;
        } else {
            if (last ? m_lastPrinted : m_sincePrint.isValid() && m_sincePrint.elapsed() < 1000)
                return;
            m_lost = !toStderr(progressLine(progress) + QLatin1Char('\n'));
            m_lastPrinted = last;
        }
        m_sincePrint.start();
    }

    // Ends the bar's line before any other message.
    void endLine()
    {
        if (m_open)
            std::fputs("\n", stderr);
        m_open = false;
    }

private:
    bool m_terminal = false;
    bool m_open = false;
    bool m_lastPrinted = false;
    bool m_lost = false;
    QElapsedTimer m_clock; // from the header
    QElapsedTimer m_sincePrint;
};

// Runs the transfer to its end, its lines and progress on standard error; SIGINT, SIGTERM and
// SIGHUP cancel it. The ticks run here rather than on an event loop: nothing else needs one
// meanwhile, and a signal is seen at the next tick.
void receiveWithProgress(TrackTransfer &transfer)
{
    ProgressPrinter progress;
    QObject::connect(&transfer, &TrackTransfer::linePrinted, [&](const QString &line) {
        progress.endLine();
        toStderr(line + QLatin1Char('\n'));
        progress.startClock();
    });
    QObject::connect(&transfer, &TrackTransfer::progressChanged,
        [&](int received, int expected) { progress.update(received, expected); });

    const InterruptCatcher catcher;
    if (transfer.start(TrackTransfer::Ticks::Caller)) {
        toStderr(QStringLiteral(
            "シリアルポート %1 で受信を待っています。ＱＥＬＶＯ で送信を始めてください。\n")
                     .arg(transfer.portName()));
        transfer.runTicks([&catcher] { return catcher.interrupted(); });
    }
    progress.endLine();
}

// Says how the transfer ended and puts what is to be written into track; false (*status
// EXIT_FAILED) when nothing is. A track that came whole but may be out of step is written and
// gives EXIT_OUT_OF_STEP. Nobody is asked: the complete points of a transfer that ended early
// are written only with --keep-partial, and the run fails either way.
bool takeReceived(const TrackTransfer &transfer, bool keepPartial, TrackRecord &track, int *status)
{
    const QString message = transfer.message(Speaker::Companion);
    if (transfer.outcome() == TrackTransfer::Outcome::Completed) {
        if (!message.isEmpty())
            printError(message);
        track = transfer.receivedTrack();
        toStderr(QStringLiteral("受信完了: %1 点\n").arg(track.pointCount));
        *status = transfer.end().mayBeOutOfStep() ? EXIT_OUT_OF_STEP : EXIT_OK;
        return true;
    }
    printError(message);
    *status = EXIT_FAILED;
    if (!transfer.canKeepPartial())
        return false;
    if (!keepPartial) {
        printError(QStringLiteral("受信できた %1 点は書いていません（--keep-partial を付けると"
                                  "書きます）。")
                       .arg(transfer.keptPoints()));
        return false;
    }
    track = transfer.partialTrack();
    toStderr(QStringLiteral("受信できた点 %1 / %2 点を書きます。\n")
                 .arg(transfer.keptPoints())
                 .arg(transfer.announcedPoints()));
    return true;
}

// Writes the received track to out, or to standard output when out is empty or cannot be saved;
// returns status, or EXIT_FAILED (before any other status) when the track went elsewhere or
// nowhere.
int writeReceived(const TrackRecord &track, const QString &out, int status)
{
    QString error;
    const bool rescue = !out.isEmpty();
    if (rescue) {
        QString warning;
        if (saveTrack(out, track, &error, &warning)) {
            if (warning.isEmpty())
                return status;
            // The track is in the file: a copy on standard output would say it was not saved.
            printError(warning);
            return EXIT_FAILED;
        }
        // The logger sends a track once: one that cannot be saved goes where it can still be kept.
        printError(error);
        status = EXIT_FAILED;
    }
    QByteArray bytes;
    if (!trackFileBytes(track, &bytes, &error)) {
        printError(QStringLiteral("航跡を書き出せません。%1").arg(error));
        return EXIT_FAILED;
    }
    if (!writeStandardOutput(bytes, &error)) {
        printError(error);
        return EXIT_FAILED;
    }
    if (rescue)
        toStderr(
            QStringLiteral("保存できなかった航跡を、航跡ファイルとして標準出力に書きました。\n"));
    return status;
}

} // namespace

int printOutput(const QString &text)
{
    QString error;
    if (writeStandardOutput(text.toUtf8(), &error))
        return EXIT_OK;
    printError(error);
    return EXIT_FAILED;
}

int endOutput(int status)
{
    QString error;
    if (closeStandardOutput(&error))
        return status;
    printError(error);
    return EXIT_FAILED;
}

QString programHelp()
{
    return QStringLiteral(
        "使い方: qelvo-track コマンド [引数...]\n"
        "ＱＥＬＶＯ の航跡を、ウィンドウを開かずに受信・変換・集計・印刷します。\n"
        "\n"
        "コマンド:\n"
        "  receive [--port 装置] [-o ファイル] [--keep-partial]\n"
        "                                         ＱＥＬＶＯ から航跡を一つ受信する\n"
        "  convert [--track 番号] 入力 出力       航跡ファイルと GPX を相互に変換する\n"
        "  info [--track 番号] ファイル           点の数、間隔、所要時間、広がり、長さを表示する\n"
        "  page [--track 番号] ファイル -o ページ.pdf [--note 文]\n"
        "                                         印刷するページを PDF に書く\n"
        "\n"
        "書くときは名前で形式を決めます。\n"
        "名前の終わりが .gpx（大文字小文字を問わない）なら GPX 1.1、\n"
        "ほかは航跡ファイルです。\n"
        "読むときは名前によらず、中身で決めます。\n"
        "最初の文字が < なら（バイト順マークと空白は除きます）\n"
        "GPX（1.1 と 1.0）、ほかは航跡ファイルです。\n"
        "GPX からは点のあるトラックの 1 本目を（--track で選べます）、\n"
        "トラックがなければ最初のルートを、\n"
        "それもなければウェイポイントを読みます。\n"
        "\n"
        "  -h, --help     この説明を表示する（コマンドのあとに付けるとそのコマンドの説明）\n"
        "  --version      版を表示する\n"
        "\n"
        "終了状態: 0 成功、1 失敗（ファイル、受信、ページ、標準出力への書き込み）、2 引数の誤り、\n"
        "3 受信して書いたが、ＱＥＬＶＯの送信とずれている可能性がある（receive）。\n");
}

QString commandHelp(const QString &command)
{
    if (command == QLatin1String("receive"))
        return QStringLiteral(
            "使い方: qelvo-track receive [--port 装置] [-o ファイル] [--keep-partial]\n"
            "ＱＥＬＶＯ から航跡を一つ受信します。ＱＥＬＶＯ で送信を始めてください。\n"
            "受信中は標準エラーに進み具合（受信した点の数 / 見出しの点の数、速さ、残り時間）を\n"
            "表示します（端末でなければ一行ずつ）。Ctrl+C で中止します（SIGTERM と、端末が\n"
            "閉じられたときの SIGHUP も同じです）。\n"
            "\n"
            "  --port 装置     シリアルポートの装置（既定: /dev/ttyUSB0、/dev/ttyACM0、\n"
            "                  /dev/ttyS0 のうち最初にあるもの）\n"
            "  -o ファイル     航跡をこのファイルに書く（.gpx で終われば "
            "GPX、ほかは航跡ファイル）。\n"
            "                  省略すると航跡ファイルを標準出力に書く\n"
            "  --keep-partial  受信が途中で終わったとき、それまでに届いた点を書く\n"
            "  -h, --help      この説明を表示する\n"
            "\n"
            "受信が失敗すると、終了状態 1 で終わります。--keep-partial がなければ何も書かず、\n"
            "あれば届いた点だけの航跡を書きます（それでも終了状態は 1 です）。\n"
            "-o のファイルに保存できないときは、航跡を失わないよう航跡ファイルとして標準出力に\n"
            "書き、終了状態 1 で終わります。\n"
            "-o のファイルに保存できても、ディスクがそれを確実に残す処理でエラーを報告した\n"
            "ときは、そう伝えて終了状態 1 で終わります（標準出力には書きません）。\n"
            "受信が終わっても、ＱＥＬＶＯの送信とずれている可能性があるとき（数字が 0〜9 でない\n"
            "レコードや、最後のデータのあとの余分なバイトが届いたとき）は、受信したとおりの航跡を\n"
            "書き、終了状態 3 で終わります（保存にも失敗したときは 1 です）。\n");
    if (command == QLatin1String("convert"))
        return QStringLiteral(
            "使い方: qelvo-track convert [--track 番号] 入力 出力\n"
            "航跡ファイルと GPX を相互に変換します。入力の形式は中身（最初の文字が「<」なら\n"
            "GPX）で、出力の形式は名前（.gpx で終われば GPX）で決まります。\n"
            "GPX から読んだ航跡は経度・緯度（度）の航跡になり、点が 3000 を超えるときは\n"
            "等間隔に間引きます。点の時刻からはサンプリング間隔だけが残ります。GPX から\n"
            "変換したときは、残らなかったもの（座標の細かい桁、名前、時刻、拡張、ほかの\n"
            "トラック、セグメントの区切りなど）を一度だけ標準エラーに書きます。\n"
            "\n"
            "  --track 番号    GPX の点のあるトラックのうち何本目を読むか（既定: 1）\n"
            "  -h, --help      この説明を表示する\n");
    if (command == QLatin1String("info"))
        return QStringLiteral(
            "使い方: qelvo-track info [--track 番号] ファイル\n"
            "航跡の点の数、サンプリング間隔、座標モード、所要時間（(点の数 − 1) × 間隔）、\n"
            "東西と南北の広がり（m）、WGS84 楕円体上の長さ（隣り合う点の間の測地線の和、m）を\n"
            "表示します。メートルの航跡は、GPX と同じく原点を基準に緯度・経度に直してから\n"
            "長さを測ります。GPX では、長さにセグメントの間の飛びを含めず、読んだもの、\n"
            "セグメントの数、ファイルのトラック・ルート・ウェイポイントの数も表示します。\n"
            "\n"
            "  --track 番号    GPX の点のあるトラックのうち何本目を読むか（既定: 1）\n"
            "  -h, --help      この説明を表示する\n");
    if (command == QLatin1String("page"))
        return QStringLiteral(
            "使い方: qelvo-track page [--track 番号] ファイル -o ページ.pdf [--note 文]\n"
            "ウィンドウが印刷するのと同じページを PDF ファイルに書きます。\n"
            "画面（ウィンドウシステム）は要りません。\n"
            "\n"
            "  -o ページ.pdf   書き出す PDF ファイル（必須）\n"
            "  --note 文       ページに印刷する注記\n"
            "  --track 番号    GPX の点のあるトラックのうち何本目を読むか（既定: 1）\n"
            "  -h, --help      この説明を表示する\n");
    return programHelp();
}

int runConvert(const QStringList &arguments)
{
    Arguments parsed({ TRACK_OPTION }, { QStringLiteral("--help"), QStringLiteral("-h") });
    int status = EXIT_OK;
    if (parseCommand(QStringLiteral("convert"), arguments, parsed, 2, 2, &status))
        return status;
    const QString in = parsed.positional()[0], out = parsed.positional()[1];
    auto track = std::make_unique<TrackRecord>();
    OpenedTrack opened;
    if (!readInput(QStringLiteral("convert"), parsed, in, *track, &opened, &status))
        return status;
    QString error, warning;
    if (!saveTrack(out, *track, &error, &warning)) {
        printError(error);
        return EXIT_FAILED;
    }
    if (opened.format == TrackFormat::Gpx) {
        if (const QString dropped = gpxDroppedNotice(opened.gpx, formatForName(out));
            !dropped.isEmpty())
            printError(dropped);
    }
    if (!warning.isEmpty()) {
        printError(warning);
        return EXIT_FAILED;
    }
    return EXIT_OK;
}

int runInfo(const QStringList &arguments)
{
    Arguments parsed({ TRACK_OPTION }, { QStringLiteral("--help"), QStringLiteral("-h") });
    int status = EXIT_OK;
    if (parseCommand(QStringLiteral("info"), arguments, parsed, 1, 1, &status))
        return status;
    auto track = std::make_unique<TrackRecord>();
    OpenedTrack opened;
    if (!readInput(
            QStringLiteral("info"), parsed, parsed.positional()[0], *track, &opened, &status))
        return status;
    const bool gpx = opened.format == TrackFormat::Gpx;
    const TrackSummary s = summarizeTrack(*track, opened.gpx.segmentStarts);
    auto metres = [](double m) { return QStringLiteral("%1 m").arg(m, 0, 'f', 1); };
    return printOutput(
        QStringLiteral("ファイル: %1\n"
                       "点の数: %2\n"
                       "サンプリング間隔: %3 秒\n"
                       "座標モード: %4（%5）\n"
                       "所要時間: %6 秒（%7）\n"
                       "東西の広がり: %8\n"
                       "南北の広がり: %9\n")
            .arg(visiblePath(parsed.positional()[0]))
            .arg(s.pointCount)
            .arg(s.sampleInterval)
            .arg(s.coordMode)
            .arg(modeName(s.coordMode))
            .arg(s.durationSeconds)
            .arg(s.durationSeconds < 0 ? QStringLiteral("-") + clockText(-s.durationSeconds)
                                       : clockText(s.durationSeconds))
            .arg(metres(s.eastWestMetres), metres(s.northSouthMetres))
        + QStringLiteral("長さ（WGS84 楕円体上）: %1\n").arg(metres(s.lengthMetres))
        + (gpx ? gpxInfoLines(opened.gpx) : QString()));
}

int runPage(const QStringList &arguments)
{
    Arguments parsed({ QStringLiteral("-o"), QStringLiteral("--note"), TRACK_OPTION },
        { QStringLiteral("--help"), QStringLiteral("-h") });
    int status = EXIT_OK;
    if (parseCommand(QStringLiteral("page"), arguments, parsed, 1, 1, &status))
        return status;
    const QString pdf = parsed.value(QStringLiteral("-o"));
    if (pdf.isEmpty())
        return usageError(QStringLiteral("page"),
            QStringLiteral("書き出す PDF ファイルを「-o ページ.pdf」で指定してください。"));
    const QString in = parsed.positional()[0];
    auto track = std::make_unique<TrackRecord>();
    OpenedTrack opened;
    if (!readInput(QStringLiteral("page"), parsed, in, *track, &opened, &status))
        return status;

    ReportTexts texts;
    texts.fileName = QFileInfo(in).fileName();
    texts.note = parsed.value(QStringLiteral("--note"));
    texts.now = QDateTime::currentDateTime();
    // The page prints the scale the window's plot shows after "グラフ処理": its automatic view's
    // width.
    texts.scaleText = automaticScaleText(*track);
    const QString error = printReportToPdf(pdf, *track, texts);
    if (!error.isEmpty()) {
        printError(error);
        return EXIT_FAILED;
    }
    return EXIT_OK;
}

int runReceive(const QStringList &arguments)
{
    Arguments parsed({ QStringLiteral("--port"), QStringLiteral("-o") },
        { QStringLiteral("--help"), QStringLiteral("-h"), QStringLiteral("--keep-partial") });
    int status = EXIT_OK;
    if (parseCommand(QStringLiteral("receive"), arguments, parsed, 0, 0, &status))
        return status;
    const bool keepPartial = parsed.isSet(QStringLiteral("--keep-partial"));
    const QString port = parsed.isSet(QStringLiteral("--port"))
        ? parsed.value(QStringLiteral("--port"))
        : serialPort1Name();
    const QString out = parsed.value(QStringLiteral("-o"));
    if (parsed.isSet(QStringLiteral("-o")) && out.isEmpty())
        return usageError(QStringLiteral("receive"), QStringLiteral("-o のファイル名が空です。"));

    auto held = std::make_unique<TrackRecord>();
    TrackTransfer transfer(port, *held);
    receiveWithProgress(transfer);
    auto track = std::make_unique<TrackRecord>();
    if (!takeReceived(transfer, keepPartial, *track, &status))
        return status;
    return writeReceived(*track, out, status);
}
