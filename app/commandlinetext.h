#pragma once

#include <QCoreApplication>
#include <QString>

#include <memory>

// Where the window program's command line answers: help and the version on standard output, a
// wrong option on standard error.
enum class CommandLineStream { Output, Error };

// Writes text as the program's answer on the command line, in UTF-8 where it goes to a pipe or a
// file. Where there is no stream to write to, as for a Windows program without a console of its
// own started from a shortcut, the text is shown in the program's message box instead, in the
// design's face, and the call waits until the user closes it. Otherwise waits as long as the
// reader of the stream takes.
void writeCommandLineText(CommandLineStream stream, const QString &text);

// The application object for an answer that needs one (Qt's Japanese texts of the help): one
// that reaches no window system, but on Windows, where the answer will go into a message box,
// one with widgets.
std::unique_ptr<QCoreApplication> commandLineApplication(int &argc, char *argv[]);
