#pragma once

#include <QByteArrayList>
#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

// The command line of a program with a window, read before any window system is reached, so
// that help, the version and a wrong option are answered on a terminal without a display too.
// The toolkit's own options (-platform, -display, -style and the others the window system layer
// takes) are accepted and left in argv for QApplication to take; --help-all lists them.
class WindowCommandLine
{
public:
    // program: the name messages begin with; an empty version: the program has no --version.
    WindowCommandLine(const QString &program, const QString &description, const QString &version);
    ~WindowCommandLine();

    void addOption(const QCommandLineOption &option);
    // An argument that is no option, as help shows it (syntax, "[ファイル]"); read() refuses more
    // such arguments than were added.
    void addPositionalArgument(
        const QString &name, const QString &description, const QString &syntax);

    // Reads argv. Help (-h, --help, --help-all) and the version are printed on standard output,
    // in Japanese; a wrong option (unknown, lacking its value, or given a value it does not take)
    // is told in Japanese on standard error. Returns the status to end the program with (0 after
    // help or the version, 2 after a wrong option), or nothing when the program is to go on.
    std::optional<int> read(int argc, char *argv[]);

    QString value(const QCommandLineOption &option) const;
    bool isSet(const QCommandLineOption &option) const;
    // The arguments that are no options, in order.
    QStringList positionalArguments() const;

    // The arguments for QApplication once read() let the program go on: argv as given, but for a
    // toolkit option written with "=" ("--platform=xcb"), which is handed on as two arguments,
    // the form Qt reads. They live as long as this object.
    int &toolkitArgc() { return m_toolkitArgc; }
    char **toolkitArgv() { return m_toolkitArgv.data(); }

private:
    void setUp(QCommandLineParser &parser, bool listToolkitOptions) const;
    bool takesValue(const QString &name) const;
    QString wrongOption(const QCommandLineParser &parser, const QStringList &arguments) const;
    void printHelp(int argc, char *argv[], bool listToolkitOptions) const;

    QString m_program;
    QString m_description;
    QString m_version;
    QList<QCommandLineOption> m_options;
    struct Positional
    {
        QString name, description, syntax;
    };
    QList<Positional> m_positional;
    std::unique_ptr<QCommandLineParser> m_parser;
    QByteArrayList m_toolkitArguments;
    std::vector<char *> m_toolkitArgv;
    int m_toolkitArgc = 0;
};
