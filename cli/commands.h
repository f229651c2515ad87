#pragma once

#include <QStringList>

// Exit statuses of the companion.
inline constexpr int EXIT_OK = 0;
inline constexpr int EXIT_FAILED = 1; // a file, a page, a transfer or standard output failed
inline constexpr int EXIT_USAGE = 2; // wrong arguments
inline constexpr int EXIT_OUT_OF_STEP = 3; // received and written, but possibly out of step

// Each command takes the arguments after its name, writes its messages (Japanese) to standard
// error and returns the exit status. An input or output named "-" is standard input or output
// (see inputoutput.h); standard input is read only for such an input.

// Converts between the track file and GPX, one input to one output, or several inputs into a
// folder.
int runConvert(const QStringList &arguments);
// Prints points, interval, mode, duration, extent and length of each track given.
int runInfo(const QStringList &arguments);
// Writes the printed page of a track as a PDF. Needs a QGuiApplication, not a window system.
int runPage(const QStringList &arguments);
// Receives one track from the logger and writes it to a file or to standard output (also when the
// file cannot be written, so the track is not lost). Runs the event loop until the transfer ends:
// it completes, fails, stalls (10 s without a byte once bytes have come) or is interrupted
// (SIGINT, SIGTERM); before the first byte only an interrupt ends the wait.
int runReceive(const QStringList &arguments);
// Lists the serial ports that are there, one a line, with who holds each.
int runPorts(const QStringList &arguments);

// Tells a wrong use on standard error: what was wrong, then the one line that names the help of
// command (of the program when command is empty); EXIT_USAGE.
int usageError(const QString &command, const QString &reason);
// "qelvo-track 1.0" and a line end.
QString versionText();

// Writes text to standard output: EXIT_OK, or EXIT_FAILED once the failure has been told.
int printOutput(const QString &text);
// Closes standard output once the command is done: status, or EXIT_FAILED once a failure the
// close reported has been told.
int endOutput(int status);
