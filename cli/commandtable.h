#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The companion's commands, in the order its help lists them. A command is added by a row in
// companionCommands(): main() runs it by its name and the help tells it with its exit statuses.
struct CompanionUsage
{
    QString arguments; // after the command's name
    QString summary; // what it does so called, one line for the program's help
};

struct CompanionCommand
{
    QString name;
    QList<CompanionUsage> usages; // each way to call it
    int (*run)(const QStringList &arguments); // the arguments after its name; the exit status
    QString (*help)(); // what its help says between its usages and its exit statuses
    QList<int> statuses; // the exit statuses it can end with
    bool paints = false; // needs a QGuiApplication (the page's fonts), not a window system
};

const QList<CompanionCommand> &companionCommands();
// The command called name, or none.
const CompanionCommand *findCommand(const QString &name);

// What each exit status means, for the help: its lines joined by newlines.
QString exitStatusMeaning(int status);

// The help of the program and of the command called name (the program's help when there is
// none).
QString programHelp();
QString commandHelp(const QString &name);
