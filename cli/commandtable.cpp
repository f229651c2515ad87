/*
 * Holds the table of the companion's commands and composes the help texts from it. Each row of
 * companionCommands() ties a name to its usages, the function that runs it, the function that
 * gives the body of its help and the statuses it can end with. findCommand() looks up a row;
 * commandHelp() joins the wrapped usages, the body and the status lines of that row, while
 * programHelp() goes over all the rows for its list of commands. Both take the meaning of a status
 * from exitStatusMeaning(). The table is built at the first call and stays constant after that.
 */
#include "commandtable.h"

#include "commands.h"
#include "formatchoice.h"

#include <QRegularExpression>

namespace {

// A command's help is read on a terminal of 80 columns.
constexpr int HELP_COLUMNS = 78;

// Width of text in terminal columns, by which wrapped() breaks lines and commandHelp() indents. A
// UTF-16 unit from U+1100 up counts as two columns and one below it as one, so kana, kanji and
// full-width letters count double: "使い方: " gives 3 × 2 + 2 = 8.
int columns(const QString &text)
{
    int n = 0;
    for (const QChar c : text)
        n += c.unicode() >= 0x1100 ? 2 : 1;
    return n;
}

// lead and text, broken at the spaces between the words of text (a bracketed option stays whole)
// into lines of at most width columns, each after the first indented by indent columns.
QString wrapped(const QString &lead, const QString &text, int indent, int width = HELP_COLUMNS)
{
    // The bracket alternative stands first, so "[--to 形式]" is one word in spite of its space; with
    // \S+ first it would be cut there. An option outside brackets, as in "--to 形式", gives two
    // words and may be broken between them.
    static const QRegularExpression word(QStringLiteral("\\[[^\\]]*\\]|\\S+"));
    QStringList lines { lead };
    // The first word follows lead directly, even where it is too wide: lead brings its own space
    // at the end, and a break there would leave a line without an argument. An empty text gives
    // lead alone.
    bool first = true;
    for (auto it = word.globalMatch(text); it.hasNext();) {
        const QString w = it.next().captured();
        // Taken anew in each round, because append() below can move the strings and leave an older
        // reference dangling.
        QString &line = lines.last();
        // The 1 is the space before the word. In convert's first usage lead takes 28 columns and
        // the words 14, 13, 11, 4 and 4, which with their spaces ends at exactly 78, so it stays
        // on one line. In its second usage "-d" would end at 79 and therefore starts a new line
        // after 28 spaces.
        if (!first && columns(line) + 1 + columns(w) > width)
            lines.append(QString(indent, QLatin1Char(' ')) + w);
        else
            line += (first ? QString() : QStringLiteral(" ")) + w;
        first = false;
    }
    return lines.join(QLatin1Char('\n'));
}

// The endings in the order of the table, ".kml .kmz .csv" and so on. The help texts that list them
// take them from here, so a format added to foreignFormats() appears there without a change of
// wording.
QString foreignEndings()
{
    QStringList endings;
    for (const ForeignFormat &format : foreignFormats())
        endings.append(format.ending);
    return endings.join(QLatin1Char(' '));
}

// Like the other help bodies, this one leaves out the usages and the list of statuses, which
// commandHelp() puts before and after it. Each body has to end with a line end, or the blank line
// before the statuses would be lost.
QString receiveHelp()
{
    // %1 is the only place marker, filled when the help is asked for; another percent sign
    // followed by a digit would count as a marker too. The statuses named in the text are plain
    // digits and have to agree with the EXIT_ constants.
    return QStringLiteral(
        "ＱＥＬＶＯ から航跡を一つ受信します。ＱＥＬＶＯ で送信を始めてください。\n"
        "受信中は標準エラーに進み具合（受信した点の数 / 見出しの点の数、速さ、残り時間）を\n"
        "表示します（端末でなければ一行ずつ）。Ctrl+C で中止します（SIGTERM と、端末が\n"
        "閉じられたときの SIGHUP も同じです）。\n"
        "\n"
        "  --port 装置     シリアルポートの装置（既定: /dev/ttyUSB0、/dev/ttyACM0、\n"
        "                  /dev/ttyS0 のうち最初にあるもの）。ports が表示する装置か\n"
        "                  /dev/serial/by-id の名前。auto なら、すべてのポートで待つ\n"
        "  -o 出力         航跡をこのファイルに書く（「-」なら標準出力）。\n"
        "                  省略すると標準出力に書く\n"
        "  --to 形式       書く形式: gpx か trk。省略すると -o の名前で決まる（.gpx で\n"
        "                  終われば GPX、ほかは航跡ファイル。標準出力は航跡ファイル）\n"
        "  --keep-partial  受信が途中で終わったとき、それまでに届いた点を書く\n"
        "  -h, --help      この説明を表示する\n"
        "  -v, --version   版を表示する\n"
        "\n"
        "-o の名前の終わりがほかのツールの形式（%1）なら、\n"
        "--to がなければ受信を始めず、終了状態 2 で終わります。\n"
        "受信が失敗すると、終了状態 1 で終わります。--keep-partial がなければ何も書かず、\n"
        "あれば届いた点だけの航跡を書きます（それでも終了状態は 1 です）。\n"
        "-o のファイルに保存できないときは、航跡を失わないよう航跡ファイルとして標準出力に\n"
        "書き、終了状態 1 で終わります。\n"
        "-o のファイルに保存できても、ディスクがそれを確実に残す処理でエラーを報告した\n"
        "ときは、そう伝えて終了状態 1 で終わります（標準出力には書きません）。\n"
        "受信が終わっても、ＱＥＬＶＯの送信とずれている可能性があるとき（数字が 0〜9 でない\n"
        "レコードや、最後のデータのあとの余分なバイトが届いたとき）は、受信したとおりの航跡を\n"
        "書き、終了状態 3 で終わります（保存にも失敗したときは 1 です）。\n"
        "\n"
        "--port auto は、ほかのプログラムが使っていないシリアルポートをすべて開いて\n"
        "同時に待ち、ＱＥＬＶＯ の送信の始まりらしいバイトが届いたポートから受信します\n"
        "（ほかのポートはすぐ閉じます）。ポートを開くとモデム制御線（DTR、RTS）が\n"
        "上がり、つながった機器によってはリセットされたり乱れたりするので、既定では\n"
        "ありません。auto という名前の装置は、./auto か完全なパスで指定します。\n")
        .arg(foreignEndings());
}

QString portsHelp()
{
    // The order of the columns and the JSON keys are written out by hand, so a change in what
    // runPorts() prints has to be repeated here.
    return QStringLiteral("いまあるシリアルポートを、一行に一つずつ表示します。\n"
                          "欄はタブで区切り、装置、状態（空き か 使用中）、\n"
                          "/dev/serial/by-id の名前（ないときは -）、\n"
                          "説明（USB 変換器ならメーカー、製品、シリアル番号）、\n"
                          "使っているプログラム（ないときは -）の順です。\n"
                          "装置を開かないので、ポートのモデム制御線は変わりません。\n"
                          "receive の --port には、装置の名前も\n"
                          "/dev/serial/by-id の名前も使えます。\n"
                          "ポートが一つもないときは、何も表示せず、\n"
                          "USB 変換器の見つけ方を標準エラーに書きます（終了状態 0）。\n"
                          "\n"
                          "  --json          スクリプト向けに、ポートごとのオブジェクトの\n"
                          "                  JSON 配列を書く（ポートがなければ []）\n"
                          "  -h, --help      この説明を表示する\n"
                          "  -v, --version   版を表示する\n"
                          "\n"
                          "--json の欄（分からない値は null）:\n"
                          "  device, held（true か false）, byId,\n"
                          "  kind（usbAdapter、usbModem、builtIn か other）,\n"
                          "  manufacturer, product, serialNumber, usbId, description,\n"
                          "  holders（開いているプロセスごとに pid と program）,\n"
                          "  lock（ロックファイルがあれば file、pid、program）\n");
}

// The refusals described here are those planConversions() and singleOutputRefusal() decide on, so
// the text and those rules have to change together. The gpsbabel example at the end is fixed text,
// unlike the list of endings.
QString convertHelp()
{
    return QStringLiteral(
        "航跡ファイルと GPX を相互に変換します。入力の形式は --from か中身（最初の文字が\n"
        "「<」なら GPX）で、出力の形式は --to か名前（.gpx で終われば GPX、ほかは航跡\n"
        "ファイル）で決まります。「-」は標準入力と標準出力です（標準出力は --to がなければ\n"
        "航跡ファイル）。出力のファイルがすでにあれば、置き換えます。ただし --to があり、\n"
        "出力が --to と違う形式の航跡なら、--force がなければ置き換えません（入力を二つ\n"
        "書いたつもりかもしれません）。入力と同じファイルには書きません。\n"
        "入力が複数のときは --to と -d が要ります。それぞれを -d のフォルダーに、名前の\n"
        "最後の拡張子を .gpx か .trk に替えて書きます。そこにあるファイルは、--force が\n"
        "なければ置き換えません。出力がほかの入力のものと同じファイルになる入力（名前が\n"
        "同じ、リンクでつながっている）と、出力が入力のどれかと同じファイルになる入力は\n"
        "変換しません。\n"
        "一つが失敗しても残りを変換し、一つでも失敗すれば終了状態 1 で終わります。\n"
        "GPX から読んだ航跡は経度・緯度（度）の航跡になり、点が 3000 を超えるときは\n"
        "等間隔に間引きます。点の時刻からはサンプリング間隔だけが残ります。GPX から\n"
        "変換したときは、残らなかったもの（座標の細かい桁、名前、時刻、拡張、ほかの\n"
        "トラック、セグメントの区切りなど）を一度だけ標準エラーに書きます。\n"
        "\n"
        "  --track 番号    GPX の点のあるトラックのうち何本目を読むか（既定: 1）\n"
        "  --from 形式     入力の形式: gpx か trk（省略すると中身で決まる）\n"
        "  --to 形式       出力の形式: gpx か trk（省略すると出力の名前で決まる）\n"
        "  -d フォルダー   出力を書くフォルダー（入力が複数のときは必須）\n"
        "  --force         -d のフォルダーにあるファイルを置き換える\n"
        "  -h, --help      この説明を表示する\n"
        "  -v, --version   版を表示する\n"
        "\n"
        "出力の名前の終わりがほかのツールの形式（%1）なら、\n"
        "--to がなければ何も書かず、終了状態 2 で終わります。\n"
        "ほかの形式には gpsbabel で変換します。例:\n"
        "  qelvo-track convert 散歩.trk - --to gpx |\n"
        "    gpsbabel -t -i gpx -f - -o kml -F 散歩.kml\n")
        .arg(foreignEndings());
}

QString infoHelp()
{
    // No arg() follows, so this text goes out as it stands. The JSON keys are literal and do not
    // follow a renaming in runInfo().
    return QStringLiteral(
        "航跡の点の数、サンプリング間隔、座標モード、所要時間、東西と南北の広がり（m）、\n"
        "WGS84 楕円体上の長さ（隣り合う点の間の測地線の和、m）を表示します。\n"
        "所要時間は、GPX で読んだ点のすべてに時刻があれば最初の時刻から最後の時刻までで、\n"
        "セグメントの間の停止は「うち区間の間の停止」の行に別に表示します。時刻がなければ\n"
        "(点の数 − 1) × 間隔、点が一つなら 0 秒、どちらでも決まらなければ「不明」です。\n"
        "メートルの航跡は、GPX と同じく原点を基準に緯度・経度に直してから\n"
        "長さを測ります。GPX では、長さにセグメントの間の飛びを含めず、読んだもの、\n"
        "セグメントの数、ファイルのトラック・ルート・ウェイポイントの数も表示します。\n"
        "ファイルが複数なら、順に一つずつ、空行で区切って表示します。読めないファイルが\n"
        "あっても残りを表示し、終了状態 1 で終わります。「-」は標準入力です\n"
        "（例: cat walk.gpx | qelvo-track info - --from gpx）。\n"
        "\n"
        "  --track 番号    GPX の点のあるトラックのうち何本目を読むか（既定: 1）\n"
        "  --from 形式     読む形式: gpx か trk（省略すると中身で決まる）\n"
        "  --json          スクリプト向けに、ファイルごとのオブジェクトの JSON 配列を\n"
        "                  一つ書く（下の欄）\n"
        "  -h, --help      この説明を表示する\n"
        "  -v, --version   版を表示する\n"
        "\n"
        "--json の欄（単位は m、秒、度。時刻は ISO 8601。分からない値は null）:\n"
        "  file, error（読めたファイルは null。読めなければ file と error だけ）,\n"
        "  format（trk か gpx）, points, sampleIntervalSeconds, coordMode,\n"
        "  coordinates（degrees か metres）, durationSeconds,\n"
        "  pausesBetweenSegmentsSeconds, startTime, endTime, eastWestMetres,\n"
        "  northSouthMetres, lengthMetres,\n"
        "  firstPoint と lastPoint（latitudeDegrees, longitudeDegrees, altitudeMetres）,\n"
        "  gpx（GPX のときだけ。read（track、route か waypoints）, number, segments,\n"
        "  tracks, routes, waypoints, pointsRead, ownValues（used、notUsed か none））\n");
}

QString pageHelp()
{
    // The image endings, the limits of --dpi and its default are literal here. Only the formats of
    // other tools have a table, and this text speaks of them without listing them.
    return QStringLiteral(
        "ウィンドウが印刷するのと同じページを、PDF、PNG か SVG のファイルに書きます。\n"
        "形式は --to か、-o の名前の終わり（.pdf、.png、.svg。大文字小文字を問わない）で\n"
        "決まり、ほかの名前と「-」は PDF です。PNG はページの白い紙の上に\n"
        "--dpi の解像度で描き、SVG は紙の大きさ（mm）のベクター画像です。\n"
        "ページが書けない画像の形式（.jpg .jpeg .gif .bmp .tif .tiff .webp）やほかの\n"
        "ツールの形式で終わる名前は、--to がなければ何も書かず、終了状態 2 で終わります。\n"
        "画面（ウィンドウシステム）は要りません。ファイルの「-」は標準入力、\n"
        "-o の「-」は標準出力です。\n"
        "\n"
        "  -o ページ       書き出すファイル（必須）\n"
        "  --to 形式       書く形式: pdf、png か svg（省略すると -o の名前で決まる）\n"
        "  --dpi 数        PNG の解像度（30〜600、既定: 150）\n"
        "  --note 文       ページに印刷する注記\n"
        "  --track 番号    GPX の点のあるトラックのうち何本目を読むか（既定: 1）\n"
        "  --from 形式     読む形式: gpx か trk（省略すると中身で決まる）\n"
        "  -h, --help      この説明を表示する\n"
        "  -v, --version   版を表示する\n");
}

// The status and its meaning, its lines under each other, then after.
QString statusLine(int status, const QString &after)
{
    // The first arg() fills %1, the second puts both texts into %2 and %3 in one pass, so nothing
    // in a meaning is taken for a marker. Two spaces, one digit and two spaces make 5 columns,
    // hence the 5 spaces after each line break of the meaning; a status of two digits would no
    // longer line up. after lands at the end of the last line.
    return QStringLiteral("  %1  %2%3\n")
        .arg(status)
        .arg(
            exitStatusMeaning(status).replace(QLatin1Char('\n'), QStringLiteral("\n     ")), after);
}

// Keeps the order of the list it is given, so the order of statuses in a row of the table is the
// order the reader sees.
QString statusLines(const QList<int> &statuses)
{
    QString lines;
    for (const int status : statuses) {
        lines += statusLine(status, QString());
    }
    return lines;
}

} // namespace

const QList<CompanionCommand> &companionCommands()
{
    // Lives until the program ends, which is why findCommand() may return a pointer into it. The
    // values go to the fields by position: name, usages, run, help, statuses, paints. A row that
    // stops before the last one keeps paints false. help is stored as a function, so a body is put
    // together only when it is shown.
    static const QList<CompanionCommand> commands {
        { QStringLiteral("receive"),
            { { QStringLiteral("[--port 装置] [-o 出力] [--to 形式] [--keep-partial]"),
                QStringLiteral("ＱＥＬＶＯ から航跡を一つ受信する") } },
            runReceive, receiveHelp, { EXIT_OK, EXIT_FAILED, EXIT_USAGE, EXIT_OUT_OF_STEP } },
        { QStringLiteral("convert"),
            { { QStringLiteral("[--track 番号] [--from 形式] [--to 形式] 入力 出力"),
                  QStringLiteral("航跡ファイルと GPX を相互に変換する") },
                { QStringLiteral("[--track 番号] [--from 形式] [--force] --to 形式 -d フォルダー "
                                 "入力..."),
                    QStringLiteral("入力のそれぞれを、形式を替えてフォルダーに書く") } },
            runConvert, convertHelp, { EXIT_OK, EXIT_FAILED, EXIT_USAGE } },
        { QStringLiteral("info"),
            { { QStringLiteral("[--track 番号] [--from 形式] [--json] ファイル..."),
                QStringLiteral("点の数、間隔、所要時間、広がり、長さを表示する") } },
            runInfo, infoHelp, { EXIT_OK, EXIT_FAILED, EXIT_USAGE } },
        { QStringLiteral("page"),
            { { QStringLiteral("[--track 番号] [--from 形式] ファイル -o ページ [--to 形式] "
                               "[--dpi 数] [--note 文]"),
                QStringLiteral("印刷するページを PDF、PNG か SVG に書く") } },
            runPage, pageHelp, { EXIT_OK, EXIT_FAILED, EXIT_USAGE }, true },
        { QStringLiteral("ports"),
            { { QStringLiteral("[--json]"), QStringLiteral("いまあるシリアルポートを表示する") } },
            runPorts, portsHelp, { EXIT_OK, EXIT_FAILED, EXIT_USAGE } },
    };
    return commands;
}

const CompanionCommand *findCommand(const QString &name)
{
    // The comparison is exact, case included: "Convert" or an empty name finds nothing.
    for (const CompanionCommand &command : companionCommands()) {
        if (command.name == name)
            return &command;
    }
    return nullptr;
}

QString exitStatusMeaning(int status)
{
    // The line breaks inside the meanings are set by hand, and statusLine() indents what follows
    // them. A status without a case gives an empty text, so a new one needs a case here and a
    // place in the list in programHelp().
    switch (status) {
    case EXIT_OK:
        return QStringLiteral("成功");
    case EXIT_FAILED:
        return QStringLiteral("失敗（ファイル、受信、ページ、標準出力への書き込み）、\n"
                              "ファイルが複数なら一つでも失敗したとき");
    case EXIT_USAGE:
        return QStringLiteral("使い方の誤り（引数、オプション、\n"
                              "ほかのツールの形式で終わる出力の名前）");
    case EXIT_OUT_OF_STEP:
        return QStringLiteral("受信して書いたが、ＱＥＬＶＯの送信と\n"
                              "ずれているかもしれない");
    }
    return {};
}

QString programHelp()
{
    // A summary indented by 20 columns or more goes with the line above in the manual page.
    QString commands;
    for (const CompanionCommand &command : companionCommands()) {
        // One entry for each usage, so convert appears twice. The summary stands on its own line
        // after 22 spaces, which keeps it above the 20 the manual page needs.
        for (const CompanionUsage &usage : command.usages)
            commands += QStringLiteral("  %1 %2\n%3%4\n")
                            .arg(command.name, usage.arguments, QString(22, QLatin1Char(' ')),
                                usage.summary);
    }
    QString statuses;
    // This list is written out, not collected from the rows: a status added only to a row would
    // show in that command's help but not here.
    for (const int status : { EXIT_OK, EXIT_FAILED, EXIT_USAGE, EXIT_OUT_OF_STEP }) {
        QString users;
        // The other three statuses stand in every row, so only this one is followed by the
        // commands that can end with it. With the present rows that is "（receive）"; further names
        // would be joined by "、".
        if (status == EXIT_OUT_OF_STEP) {
            QStringList names;
            for (const CompanionCommand &command : companionCommands()) {
                if (command.statuses.contains(status))
                    names.append(command.name);
            }
            users = QStringLiteral("（%1）").arg(names.join(QStringLiteral("、")));
        }
        statuses += statusLine(status, users);
    }
    // arg() binds more tightly than +, so it fills %1 in the second literal alone. commands and
    // statuses are joined on afterwards and are not searched for markers.
    return QStringLiteral(
               "使い方: qelvo-track コマンド [引数...]\n"
               "ＱＥＬＶＯ の航跡を、ウィンドウを開かずに受信・変換・集計・印刷します。\n"
               "\n"
               "コマンド:\n")
        + commands
        + QStringLiteral("\n"
                         "形式:\n"
                         "  trk   航跡ファイル（ＱＥＬＶＯ の形式）\n"
                         "  gpx   GPX 1.1（読むときは GPX 1.0 も）\n"
                         "書く形式は --to で決めます。\n"
                         "--to がなければ名前で決めます。\n"
                         "名前の終わりが .gpx（大文字小文字を問わない）なら GPX 1.1、\n"
                         "ほかは航跡ファイルです。\n"
                         "名前の終わりがほかのツールの形式なら\n"
                         "（%1）、\n"
                         "--to がなければ書きません。\n"
                         "ほかの形式には gpsbabel で変換します。例:\n"
                         "  qelvo-track convert 散歩.trk - --to gpx |\n"
                         "    gpsbabel -t -i gpx -f - -o kml -F 散歩.kml\n"
                         "読む形式は --from で決めます。\n"
                         "--from がなければ名前によらず、中身で決めます。\n"
                         "最初の文字が < なら（バイト順マークと空白は除きます）\n"
                         "GPX（1.1 と 1.0）、ほかは航跡ファイルです。\n"
                         "名前の終わりがほかのツールの形式の入力を読めないときは、\n"
                         "gpsbabel で GPX にして読むパイプラインを示します。\n"
                         "GPX からは点のあるトラックの 1 本目を（--track で選べます）、\n"
                         "トラックがなければ最初のルートを、\n"
                         "それもなければウェイポイントを読みます。\n"
                         "ファイル名の代わりの「-」は、\n"
                         "入力なら標準入力（読みながら読み取り、64 MiB を\n"
                         "超えても終わらなければ読むのをやめます）、\n"
                         "出力なら標準出力です（--to がなければ航跡ファイル）。\n"
                         "「-」という名前のファイルは「./-」と書きます。\n"
                         "\n"
                         "  -h, --help     この説明を表示する\n"
                         "                 （コマンドのあとに付けるとそのコマンドの説明）\n"
                         "  -v, --version  版を表示する\n"
                         "\n"
                         "終了状態:\n")
              .arg(foreignEndings())
        + statuses;
}

QString commandHelp(const QString &name)
{
    // An unknown or empty name falls back to the program's help without an error; a caller that
    // wants to reject such a name has to ask findCommand() itself.
    const CompanionCommand *command = findCommand(name);
    if (!command)
        return programHelp();
    // "使い方: " takes 8 columns.
    QString usage;
    for (const CompanionUsage &line : command->usages) {
        // usage is empty only for the first usage, which gets the heading; later ones get 8
        // spaces, so that "qelvo-track" stands in the same column on each. For convert, lead is 8
        // + 12 + 8 = 28 columns wide.
        const QString lead
            = (usage.isEmpty() ? QStringLiteral("使い方: ") : QString(8, QLatin1Char(' ')))
            + QStringLiteral("qelvo-track %1 ").arg(command->name);
        // The indent is measured in columns, not characters, since the heading holds wide ones.
        // Lines that wrap thus begin under the first argument.
        usage += wrapped(lead, line.arguments, columns(lead)) + QLatin1Char('\n');
    }
    // The body follows the usages without a blank line between them; the one before the statuses
    // comes from the line break that opens their heading.
    return usage + command->help() + QStringLiteral("\n終了状態:\n")
        + statusLines(command->statuses);
}
