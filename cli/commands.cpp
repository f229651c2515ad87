#include "commands.h"

#include "arguments.h"
#include "commandtable.h"
#include "companionendmessage.h"
#include "convertplan.h"
#include "endstatement.h"
#include "fieldtexts.h"
#include "formatchoice.h"
#include "gpxmessages.h"
#include "inputoutput.h"
#include "interruptcatcher.h"
#include "pageformat.h"
#include "portjson.h"
#include "portlist.h"
#include "progressline.h"
#include "reportimage.h"
#include "reportpdf.h"
#include "serialport1.h"
#include "standardinput.h"
#include "standardoutput.h"
#include "trackchoice.h"
#include "trackfile.h"
#include "trackformat.h"
#include "trackinfo.h"
#include "tracktransfer.h"
#include "visibletext.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

#include <cstdio>
#include <limits>
#include <memory>

namespace {

constexpr int BAR_WIDTH = 30;

// The option of info and ports that writes JSON for a script instead of lines for a person.
const QString JSON_OPTION = QStringLiteral("--json");

QString jsonText(const QJsonArray &array)
{
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Indented));
}

// False when the text did not arrive (the terminal is gone, say); nothing more can be told then.
bool toStderr(const QString &text)
{
    return std::fputs(text.toUtf8().constData(), stderr) >= 0 && std::fflush(stderr) == 0;
}

void printError(const QString &text)
{
    toStderr(QStringLiteral("qelvo-track: %1\n").arg(text));
}

} // namespace

int usageError(const QString &command, const QString &reason)
{
    printError(reason);
    toStderr(QStringLiteral("使い方は「qelvo-track %1--help」で表示します。\n")
                 .arg(command.isEmpty() ? QString() : command + QLatin1Char(' ')));
    return EXIT_USAGE;
}

QString versionText()
{
    return QStringLiteral("qelvo-track %1\n").arg(QCoreApplication::applicationVersion());
}

namespace {

constexpr int ANY_NUMBER = std::numeric_limits<int>::max();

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
    if (parsed.isSet(QStringLiteral("--version")) || parsed.isSet(QStringLiteral("-v"))) {
        *status = printOutput(versionText());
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

// What the options say of reading an input: the track (--track) and the format (--from).
struct InputChoice
{
    int track = 1;
    std::optional<TrackFormat> from;
};

// The input options of a command; false (*status EXIT_USAGE) after telling why they are wrong.
// Standard input can be read once: names may hold "-" at most once.
bool inputChoice(const QString &command, const Arguments &parsed, const QStringList &names,
    InputChoice *choice, int *status)
{
    QString error;
    if (!chosenTrack(parsed, &choice->track, &error)
        || !formatOption(parsed, FROM_OPTION, &choice->from, &error)) {
        *status = usageError(command, error);
        return false;
    }
    if (names.count(STANDARD_STREAM) > 1) {
        *status = usageError(command, QStringLiteral("標準入力「-」は一度しか読めません。"));
        return false;
    }
    return true;
}

// The companion command of words, each as a POSIX shell reads it back.
QString companionCommand(const QStringList &words)
{
    QStringList quoted { QStringLiteral("qelvo-track") };
    for (const QString &word : words)
        quoted.append(shellWord(word));
    return quoted.join(QLatin1Char(' '));
}

// The words of a command that read the options' track from standard input, as GPX, and write it
// to output where one is given.
QStringList fromStandardInput(
    const QString &command, const Arguments &parsed, const QString &output = QString())
{
    QStringList words { command };
    if (parsed.isSet(TRACK_OPTION))
        words << TRACK_OPTION << parsed.value(TRACK_OPTION);
    words << STANDARD_STREAM;
    if (!output.isEmpty())
        words << output;
    return words << FROM_OPTION << QStringLiteral("gpx");
}

// Reads an input as the options choose; false after telling why not (also in *why, if given).
// consumer: the words of this command reading the same input as GPX from standard input, which
// the advice for another tool's format names.
bool readInput(const InputChoice &choice, const QString &path, TrackRecord &track,
    OpenedTrack *opened, const QStringList &consumer, QString *why = nullptr)
{
    if (isStandardStream(path) && standardInputIsTerminal())
        toStderr(QStringLiteral("標準入力から航跡を読みます（終わりは Ctrl+D）。\n"));
    QString error;
    if (!readTrackInput(path, choice.from, choice.track, track, opened, &error)) {
        printError(error);
        if (const QString advice = foreignInputAdvice(path, companionCommand(consumer));
            !advice.isEmpty())
            toStderr(advice + QLatin1Char('\n'));
        if (why)
            *why = error;
        return false;
    }
    for (const QString &line : opened->notice.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        printError(line);
    return true;
}

// The words of the command the message about a foreign format proposes: this command writing
// GPX to standard output.
QString gpxProducer(const QStringList &words)
{
    return companionCommand(words) + QStringLiteral(" --to gpx");
}

// Reads in and writes it to out in format, with what a conversion from GPX drops; false after
// telling why not. named: the notice names the input, one of several. consumer: see readInput.
bool convertOne(const InputChoice &choice, const QString &in, const QString &out,
    TrackFormat format, bool named, const QStringList &consumer)
{
    auto track = std::make_unique<TrackRecord>();
    OpenedTrack opened;
    if (!readInput(choice, in, *track, &opened, consumer))
        return false;
    QString error, warning;
    if (!writeTrackOutput(out, format, *track, &error, &warning)) {
        printError(error);
        return false;
    }
    if (opened.format == TrackFormat::Gpx) {
        if (const QString dropped = gpxDroppedNotice(opened.gpx, format); !dropped.isEmpty())
            printError(named ? QStringLiteral("「%1」: %2").arg(shownInput(in), dropped) : dropped);
    }
    if (!warning.isEmpty()) {
        printError(warning);
        return false;
    }
    return true;
}

// Shows the progress of a transfer on standard error: a bar redrawn in place on a terminal,
// otherwise a plain line at most once a second and once the last point has come. Once a line
// does not arrive (the terminal is gone) it shows no more; the transfer goes on.
class ProgressPrinter
{
public:
    ProgressPrinter()
        : m_terminal(standardErrorIsTerminal())
    { }

    // The rate is taken from the header on: the count's arrival starts the clock.
    void startClock() { m_clock.start(); }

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
    QObject::connect(&transfer, &TrackTransfer::countReceived, [&] { progress.startClock(); });
    QObject::connect(&transfer, &TrackTransfer::portChosen, [&](const QString &port) {
        progress.endLine();
        toStderr(
            QStringLiteral("シリアルポート %1 で ＱＥＬＶＯ の送信が始まりました。\n").arg(port));
    });
    QObject::connect(&transfer, &TrackTransfer::progressChanged,
        [&](int received, int expected) { progress.update(received, expected); });

    const InterruptCatcher catcher;
    if (transfer.start(TrackTransfer::Ticks::Caller)) {
        toStderr(QStringLiteral(
            "シリアルポート %1 で受信を待っています。ＱＥＬＶＯ で送信を始めてください。\n")
                     .arg(transfer.portName()));
        if (const QString skipped = skippedPortsText(transfer.skippedPorts()); !skipped.isEmpty())
            toStderr(skipped + QLatin1Char('\n'));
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
    const QString message = companionEndMessage(transfer.end());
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

// Writes the received track in format to out, or to standard output when out is empty; one that
// cannot be saved goes to standard output as a track file. Returns status, or EXIT_FAILED (before
// any other status) when the track went elsewhere or nowhere.
int writeReceived(const TrackRecord &track, const QString &out, TrackFormat format, int status)
{
    QString error;
    const bool rescue = !out.isEmpty();
    if (rescue) {
        QString warning;
        bool saved = false;
        {
            const SignalsHeld held;
            saved = writeTrackFile(out, track, &error, &warning, format);
        }
        if (saved) {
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
    if (!trackBytes(track, rescue ? TrackFormat::TrackFile : format, &bytes, &error)) {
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

int runConvert(const QStringList &arguments)
{
    const QString command = QStringLiteral("convert");
    const QString folderOption = QStringLiteral("-d");
    Arguments parsed(
        { TRACK_OPTION, FROM_OPTION, TO_OPTION, folderOption }, { QStringLiteral("--force") });
    int status = EXIT_OK;
    if (parseCommand(command, arguments, parsed, 1, ANY_NUMBER, &status))
        return status;
    const QStringList names = parsed.positional();
    const bool intoFolder = parsed.isSet(folderOption);
    InputChoice choice;
    if (!inputChoice(command, parsed, intoFolder ? names : names.mid(0, 1), &choice, &status))
        return status;
    QString error;
    std::optional<TrackFormat> to;
    if (!formatOption(parsed, TO_OPTION, &to, &error))
        return usageError(command, error);

    if (!intoFolder) {
        if (names.size() < 2)
            return usageError(command, QStringLiteral("ファイル名が足りません。"));
        if (names.size() > 2)
            return usageError(command,
                QStringLiteral("入力が複数のときは、出力の形式を --to で、出力のフォルダーを -d "
                               "で指定してください（例: --to gpx -d フォルダー）。"));
        const QString &in = names[0], &out = names[1];
        QStringList producer { command };
        if (parsed.isSet(TRACK_OPTION))
            producer << TRACK_OPTION << parsed.value(TRACK_OPTION);
        if (parsed.isSet(FROM_OPTION))
            producer << FROM_OPTION << parsed.value(FROM_OPTION);
        producer << in << STANDARD_STREAM;
        TrackFormat format = TrackFormat::TrackFile;
        if (!outputFormat(out, to, gpxProducer(producer), &format, &error))
            return usageError(command, error);
        if (const QString refusal
            = singleOutputRefusal(in, out, to, parsed.isSet(QStringLiteral("--force")), arguments);
            !refusal.isEmpty())
            return usageError(command, refusal);
        QStringList consumer = fromStandardInput(command, parsed, out);
        if (to)
            consumer << TO_OPTION << parsed.value(TO_OPTION);
        return convertOne(choice, in, out, format, false, consumer) ? EXIT_OK : EXIT_FAILED;
    }

    const QString folder = parsed.value(folderOption);
    if (folder.isEmpty())
        return usageError(command, QStringLiteral("-d のフォルダー名が空です。"));
    if (!to)
        return usageError(command,
            QStringLiteral(
                "-d で書くときは、出力の形式を --to gpx か --to trk で指定してください。"));
    if (names.contains(STANDARD_STREAM))
        return usageError(command,
            QStringLiteral(
                "-d で書くときは、標準入力「-」は読めません（出力の名前がありません）。"));
    if (const QString refusal = outputFolderRefusal(folder); !refusal.isEmpty()) {
        printError(refusal);
        return EXIT_FAILED;
    }
    bool failed = false;
    for (const PlannedConversion &c :
        planConversions(names, folder, *to, parsed.isSet(QStringLiteral("--force")))) {
        if (!c.refusal.isEmpty()) {
            printError(c.refusal);
            failed = true;
            continue;
        }
        if (!c.notice.isEmpty())
            printError(c.notice);
        if (!convertOne(choice, c.input, c.output, *to, true,
                fromStandardInput(command, parsed, c.output)
                    << TO_OPTION << parsed.value(TO_OPTION))) {
            failed = true;
        }
    }
    return failed ? EXIT_FAILED : EXIT_OK;
}

int runInfo(const QStringList &arguments)
{
    const QString command = QStringLiteral("info");
    Arguments parsed({ TRACK_OPTION, FROM_OPTION }, { JSON_OPTION });
    int status = EXIT_OK;
    if (parseCommand(command, arguments, parsed, 1, ANY_NUMBER, &status))
        return status;
    InputChoice choice;
    if (!inputChoice(command, parsed, parsed.positional(), &choice, &status))
        return status;
    bool failed = false;
    QStringList consumer = fromStandardInput(command, parsed);
    if (parsed.isSet(JSON_OPTION))
        consumer << JSON_OPTION;
    if (parsed.isSet(JSON_OPTION)) {
        // One array, written once every input has been read: a script reads all of it or none.
        QJsonArray tracks;
        for (const QString &path : parsed.positional()) {
            auto track = std::make_unique<TrackRecord>();
            OpenedTrack opened;
            QString error;
            if (readInput(choice, path, *track, &opened, consumer, &error)) {
                tracks.append(infoJson(path, *track, opened));
            } else {
                tracks.append(infoFailureJson(path, error));
                failed = true;
            }
        }
        if (printOutput(jsonText(tracks)) != EXIT_OK)
            return EXIT_FAILED;
        return failed ? EXIT_FAILED : EXIT_OK;
    }
    bool shown = false;
    for (const QString &path : parsed.positional()) {
        auto track = std::make_unique<TrackRecord>();
        OpenedTrack opened;
        if (!readInput(choice, path, *track, &opened, consumer)) {
            failed = true;
            continue;
        }
        // Blocks one after another, an empty line between.
        const QString block
            = (shown ? QStringLiteral("\n") : QString()) + infoText(path, *track, opened);
        if (printOutput(block) != EXIT_OK)
            return EXIT_FAILED;
        shown = true;
    }
    return failed ? EXIT_FAILED : EXIT_OK;
}

int runPage(const QStringList &arguments)
{
    const QString command = QStringLiteral("page");
    Arguments parsed({ QStringLiteral("-o"), QStringLiteral("--note"), TRACK_OPTION, FROM_OPTION,
                         TO_OPTION, DPI_OPTION },
        {});
    int status = EXIT_OK;
    if (parseCommand(command, arguments, parsed, 1, 1, &status))
        return status;
    const QString out = parsed.value(QStringLiteral("-o"));
    if (out.isEmpty())
        return usageError(command,
            QStringLiteral("書き出すファイルを「-o ページ.pdf」（.png、.svg も）で指定して"
                           "ください。"));
    QString wrong;
    PageFormat format = PageFormat::Pdf;
    int dpi = 0;
    if (!pageFormat(parsed, out, &format, &wrong) || !pageResolution(parsed, &dpi, &wrong))
        return usageError(command, wrong);
    const QString in = parsed.positional()[0];
    // The page would take the place of the track it is drawn from.
    if (const QString refusal = sameFileRefusal(in, out); !refusal.isEmpty())
        return usageError(command, refusal);
    InputChoice choice;
    if (!inputChoice(command, parsed, { in }, &choice, &status))
        return status;
    QStringList consumer = fromStandardInput(command, parsed) << QStringLiteral("-o") << out;
    for (const QString &option : { QStringLiteral("--note"), TO_OPTION, DPI_OPTION }) {
        if (parsed.isSet(option))
            consumer << option << parsed.value(option);
    }
    auto track = std::make_unique<TrackRecord>();
    OpenedTrack opened;
    if (!readInput(choice, in, *track, &opened, consumer))
        return EXIT_FAILED;

    ReportTexts texts;
    // Standard input has no name to print.
    texts.fileName = isStandardStream(in) ? QString() : QFileInfo(in).fileName();
    texts.note = parsed.value(QStringLiteral("--note"));
    texts.now = QDateTime::currentDateTime();
    texts.segmentStarts = opened.gpx.segmentStarts;
    // The page prints the scale the window's plot shows after "グラフ処理": its automatic view's
    // width.
    texts.scaleText = automaticScaleText(*track);
    const std::optional<QByteArray> document = format == PageFormat::Png
        ? reportPngFileContents(*track, texts, dpi)
        : format == PageFormat::Svg ? reportSvgFileContents(*track, texts)
                                    : reportPdfFileContents(*track, texts);
    if (isStandardStream(out)) {
        if (!document) {
            printError(QStringLiteral("%1を書けませんでした。").arg(pageFileKind(format)));
            return EXIT_FAILED;
        }
        QString error;
        if (!writeStandardOutput(*document, &error)) {
            printError(error);
            return EXIT_FAILED;
        }
        return EXIT_OK;
    }
    const QString error = saveReportFile(out, document, pageFileKind(format));
    if (!error.isEmpty()) {
        printError(error);
        return EXIT_FAILED;
    }
    return EXIT_OK;
}

int runReceive(const QStringList &arguments)
{
    Arguments parsed({ QStringLiteral("--port"), QStringLiteral("-o"), TO_OPTION },
        { QStringLiteral("--keep-partial") });
    int status = EXIT_OK;
    if (parseCommand(QStringLiteral("receive"), arguments, parsed, 0, 0, &status))
        return status;
    const bool keepPartial = parsed.isSet(QStringLiteral("--keep-partial"));
    const QString port = parsed.isSet(QStringLiteral("--port"))
        ? parsed.value(QStringLiteral("--port"))
        : serialPort1Name();
    const QString named = parsed.value(QStringLiteral("-o"));
    if (parsed.isSet(QStringLiteral("-o")) && named.isEmpty())
        return usageError(QStringLiteral("receive"), QStringLiteral("-o のファイル名が空です。"));
    // Empty for standard output.
    const QString out = isStandardStream(named) ? QString() : named;
    QString error;
    std::optional<TrackFormat> to;
    TrackFormat format = TrackFormat::TrackFile;
    QStringList producer { QStringLiteral("receive") };
    if (parsed.isSet(QStringLiteral("--port")))
        producer << QStringLiteral("--port") << port;
    if (!formatOption(parsed, TO_OPTION, &to, &error)
        || !outputFormat(
            out.isEmpty() ? STANDARD_STREAM : out, to, gpxProducer(producer), &format, &error))
        return usageError(QStringLiteral("receive"), error);

    auto held = std::make_unique<TrackRecord>();
    TrackTransfer transfer(port, *held);
    receiveWithProgress(transfer);
    auto track = std::make_unique<TrackRecord>();
    if (!takeReceived(transfer, keepPartial, *track, &status))
        return status;
    return writeReceived(*track, out, format, status);
}

int runPorts(const QStringList &arguments)
{
    Arguments parsed({}, { JSON_OPTION });
    int status = EXIT_OK;
    if (parseCommand(QStringLiteral("ports"), arguments, parsed, 0, 0, &status))
        return status;
    const QList<SerialPortEntry> ports = serialPorts();
    if (parsed.isSet(JSON_OPTION)) {
        if (ports.isEmpty())
            printError(noSerialPortMessage());
        return printOutput(jsonText(portListJson(ports)));
    }
    if (ports.isEmpty()) {
        printError(noSerialPortMessage());
        return EXIT_OK;
    }
    return printOutput(portListLines(ports));
}
