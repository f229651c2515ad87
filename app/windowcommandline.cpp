/*
 * Reads the program's command line before its application object exists, and prepares the
 * arguments that object is to get. Options and positional arguments are registered first; read()
 * then decodes argv, parses it and either returns an exit code or lets the program go on. The
 * toolkit's own options are declared to the parser too, so they are not refused as unknown. The
 * parser read() makes is kept for the getters, and the rebuilt argument list is kept as bytes with
 * a pointer array over it.
 */
#include "windowcommandline.h"

#include "filenames.h"
#include "japaneseapplication.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace {

// One option the toolkit handles itself. The table serves three uses: declaring the options to the
// parser, splitting "name=value" in read(), and telling in takesValue() whether a value is due.
struct ToolkitOption
{
    const char *name;
    const char *valueName; // none: the option takes no value
    const char *description;
};

// What Qt's application objects and its X and Wayland layers take from argv (Qt 6.4).
const ToolkitOption TOOLKIT_OPTIONS[] = {
    { "platform", "platformName[:options]",
        "使うウィンドウシステムのプラグイン（xcb、wayland、offscreen など）。" },
    { "platformpluginpath", "path", "ウィンドウシステムのプラグインを探すフォルダ。" },
    { "platformtheme", "theme", "使うプラットフォームテーマ。" },
    { "plugin", "plugin", "追加で読み込むプラグイン。何度でも指定できる。" },
    { "qwindowgeometry", "geometry",
        "最初のウィンドウの大きさと位置（X11 の書き方、例: 100x100+50+50）。" },
    { "qwindowtitle", "title", "最初のウィンドウの題名。" },
    { "qwindowicon", "icon", "ウィンドウのアイコン。" },
    { "reverse", nullptr, "配置を右から左にする（試験用）。" },
    { "session", "session", "以前のセッションから復元する。" },
    { "style", "style", "ウィジェットのスタイル（例: Fusion）。" },
    { "stylesheet", "file", "読み込むスタイルシートのファイル。" },
    { "widgetcount", nullptr, "終わるときに残っているウィジェットの数を表示する（試験用）。" },
    { "testability", nullptr, "試験用の拡張を読み込む。" },
    { "display", "display", "接続する X の画面。環境変数 DISPLAY に代わる。" },
    { "geometry", "geometry", "X では --qwindowgeometry と同じ。" },
    { "title", "title", "X では --qwindowtitle と同じ。" },
    { "icon", "icon", "X では --qwindowicon と同じ。" },
    { "name", "name", "X のリソース名（ICCCM のインスタンス名）。" },
    { "visual", "id", "X のビジュアルの番号。" },
    { "nograb", nullptr, "マウスとキーボードを占有しない（デバッガで使う）。" },
    { "dograb", nullptr, "デバッガの中でもマウスとキーボードを占有する。" },
};

void print(std::FILE *stream, const QString &text)
{
    std::fputs(text.toUtf8().constData(), stream);
    std::fflush(stream);
}

// The name of an option as written ("--port=x", "-platform") without its dashes and value.
QString optionName(const QString &argument)
{
    // "--port=x" loses two characters and is cut at the "=", giving "port". "-platform" has no
    // "=", so indexOf gives -1, and left(-1) returns the whole name.
    QString name = argument.mid(argument.startsWith(QLatin1String("--")) ? 2 : 1);
    return name.left(name.indexOf(QLatin1Char('=')));
}

} // namespace

WindowCommandLine::WindowCommandLine(
    const QString &program, const QString &description, const QString &version)
    : m_program(program)
    , m_description(description)
    , m_version(version)
{ }

WindowCommandLine::~WindowCommandLine() = default;

void WindowCommandLine::addOption(const QCommandLineOption &option)
{
    m_options.append(option);
}

void WindowCommandLine::addPositionalArgument(
    const QString &name, const QString &description, const QString &syntax)
{
    m_positional.append({ name, description, syntax });
}

// Fills a parser with everything that may be given. read() and printHelp() share it, so what the
// help lists and what is accepted come from the same declarations. Call it after the options have
// been added, as the parser gets them as they stand now.
void WindowCommandLine::setUp(QCommandLineParser &parser, bool listToolkitOptions) const
{
    // Qt's own options are written with one dash ("-platform xcb") as well as two.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(m_description);
    parser.addHelpOption();
    if (!m_version.isEmpty())
        parser.addVersionOption();
    parser.addOptions(m_options);
    for (const Positional &p : m_positional)
        parser.addPositionalArgument(p.name, p.description, p.syntax);
    for (const ToolkitOption &t : TOOLKIT_OPTIONS) {
        QCommandLineOption option(QString::fromLatin1(t.name), QString::fromUtf8(t.description),
            t.valueName ? QString::fromLatin1(t.valueName) : QString());
        // A hidden option is still parsed; it is merely left out of the help text. "--help-all"
        // has them listed.
        if (!listToolkitOptions)
            option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
}

// Returns the exit code when the program should end: 2 for a wrong command line, 0 after the help
// or version was printed. No value means go on, and only then are the toolkit arguments filled in.
std::optional<int> WindowCommandLine::read(int argc, char *argv[])
{
    // On POSIX systems a file given by a name that is not UTF-8 (written on an older PC) is its
    // bytes (filenames.h); Windows hands argv over in the system's code page.
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
#ifdef Q_OS_WIN
        arguments.append(QString::fromLocal8Bit(argv[i]));
#else
        arguments.append(fileNameFromBytes(QByteArray(argv[i])));
#endif
    }
    m_parser = std::make_unique<QCommandLineParser>();
    setUp(*m_parser, false);
    // parse() reports a failure back to here, where process() would print its own message and end
    // the program.
    if (!m_parser->parse(arguments)) {
        print(stderr,
            QStringLiteral("%1: %2\n使い方は「%1 --help」で表示します。\n")
                .arg(m_program, wrongOption(*m_parser, arguments)));
        return 2;
    }
    // Help is looked at before the version and the surplus arguments, so "--help" with an argument
    // too many still prints the help.
    if (m_parser->isSet(QStringLiteral("help-all")) || m_parser->isSet(QStringLiteral("help"))) {
        printHelp(argc, argv, m_parser->isSet(QStringLiteral("help-all")));
        return 0;
    }
    // Without a version the option was never declared, so the parser must not be asked about it.
    if (!m_version.isEmpty() && m_parser->isSet(QStringLiteral("version"))) {
        print(stdout, QStringLiteral("%1 %2\n").arg(m_program, m_version));
        return 0;
    }
    if (const QStringList given = m_parser->positionalArguments();
        given.size() > m_positional.size()) {
        // The first surplus argument is named: with one argument declared and "a b" given, size()
        // is 1 and given[1] is "b".
        print(stderr,
            QStringLiteral("%1: 余分な引数「%2」があります（とる引数は %3 個までです）。\n"
                           "「%1 --help」で使い方を表示します。\n")
                .arg(m_program, given[m_positional.size()])
                .arg(m_positional.size()));
        return 2;
    }
    const qsizetype end = arguments.indexOf(QStringLiteral("--"));
    for (int i = 0; i < argc; ++i) {
        // The raw bytes are passed on, not the decoded text, so an argument reaches the toolkit
        // exactly as it was given.
        const QByteArray given(argv[i]);
        const qsizetype equals = given.indexOf('=');
        const QString name = optionName(arguments[i]);
        const bool toolkitValue = std::any_of(std::begin(TOOLKIT_OPTIONS),
            std::end(TOOLKIT_OPTIONS), [&name](const ToolkitOption &t) {
                return t.valueName && name == QLatin1String(t.name);
            });
        // "--platform=xcb" is passed on as "--platform" and "xcb". The program name, whatever
        // follows "--", and the program's own options such as "--port=x" stay in one piece.
        if (i > 0 && (end < 0 || i < end) && given.startsWith('-') && equals > 0 && toolkitValue) {
            m_toolkitArguments.append(given.left(equals));
            m_toolkitArguments.append(given.mid(equals + 1));
        } else {
            m_toolkitArguments.append(given);
        }
    }
    // The pointers lead into the byte arrays of m_toolkitArguments, so they are taken once that
    // list is complete, and it must stay unchanged for as long as the argv is in use.
    for (QByteArray &a : m_toolkitArguments)
        m_toolkitArgv.push_back(a.data());
    // Counted before the closing null pointer is added, as argc does not include it.
    m_toolkitArgc = int(m_toolkitArgv.size());
    m_toolkitArgv.push_back(nullptr);
    return std::nullopt;
}

// The program's own options are searched first, so they win over a toolkit option of the same
// name. A name found in neither list, such as "help", counts as taking no value.
bool WindowCommandLine::takesValue(const QString &name) const
{
    for (const QCommandLineOption &option : m_options) {
        if (option.names().contains(name))
            return !option.valueName().isEmpty();
    }
    for (const ToolkitOption &t : TOOLKIT_OPTIONS) {
        if (name == QLatin1String(t.name))
            return t.valueName != nullptr;
    }
    return false;
}

// Finds the words for a parse that failed by walking the arguments again in order; the first one
// at fault is told.
QString WindowCommandLine::wrongOption(
    const QCommandLineParser &parser, const QStringList &arguments) const
{
    const QStringList unknown = parser.unknownOptionNames();
    // Takes what stands between the program name and "--": with "--" at index 3 that is mid(1, 2),
    // arguments 1 and 2. Without it the length is -2, and a negative length reaches to the end.
    const QStringList options = arguments.mid(1, arguments.indexOf(QStringLiteral("--")) - 1);
    for (qsizetype i = 0; i < options.size(); ++i) {
        const QString &a = options[i];
        // A lone "-" is no option, and neither is a word without a dash.
        if (a.size() < 2 || !a.startsWith(QLatin1Char('-')))
            continue;
        const QString name = optionName(a);
        if (unknown.contains(name))
            return QStringLiteral("「%1」というオプションはありません。").arg(a);
        // An option with a value takes the next argument whatever it is, so only the last one
        // can lack its value.
        const bool withValue = a.contains(QLatin1Char('='));
        if (takesValue(name) && !withValue && i == options.size() - 1)
            return QStringLiteral("オプション「%1」には値が必要です。").arg(a);
        if (!takesValue(name) && withValue)
            return QStringLiteral("オプション「%1」は値をとりません。").arg(a);
    }
    return QStringLiteral("コマンドラインを読めません。");
}

void WindowCommandLine::printHelp(int argc, char *argv[], bool listToolkitOptions) const
{
    // The help's headings come from Qt's translation, which needs an application object; no
    // window system is reached for it. Its usage line names the program, not the path it was
    // started by.
    QByteArray name = m_program.toLocal8Bit();
    // The pointers are copied so that replacing the first one leaves the caller's argv alone.
    std::vector<char *> arguments(argv, argv + argc);
    arguments[0] = name.data();
    arguments.push_back(nullptr);
    // QCoreApplication keeps a reference to the count and uses the array, so count, arguments and
    // name are declared before it and outlive it.
    int count = argc;
    QCoreApplication app(count, arguments.data());
    makeApplicationJapanese();
    // A second parser is needed: the texts of the help option are translated when it is added, and
    // m_parser was set up before there was a translation.
    QCommandLineParser parser;
    setUp(parser, listToolkitOptions);
    print(stdout, parser.helpText());
}

// Until read() has made the parser, this and the two getters below answer with an empty value,
// false and an empty list.
QString WindowCommandLine::value(const QCommandLineOption &option) const
{
    return m_parser ? m_parser->value(option) : QString();
}

bool WindowCommandLine::isSet(const QCommandLineOption &option) const
{
    return m_parser && m_parser->isSet(option);
}

QStringList WindowCommandLine::positionalArguments() const
{
    return m_parser ? m_parser->positionalArguments() : QStringList();
}
