#pragma once

#include <QString>

// Where the window program's command line answers: help and the version on standard output, a
// wrong option on standard error.
enum class CommandLineStream { Output, Error };

// Writes text as the program's answer on the command line, in UTF-8 where it goes to a pipe or a
// file. Where there is no stream to write to, as for a Windows program without a console of its
// own started from a shortcut, the text is shown in a message box instead, and the call waits
// until the user closes it. Otherwise waits as long as the reader of the stream takes.
void writeCommandLineText(CommandLineStream stream, const QString &text);
