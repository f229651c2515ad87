#pragma once

#include <QByteArray>
#include <QString>

// Reads all of standard input into *bytes. False, with the message ("標準入力を読み出せません。"
// and why), when a read failed. Waits until the writer closes its end (a pipe) or the user ends
// the input (Ctrl+D on a terminal), as any read of standard input does.
bool readStandardInput(QByteArray *bytes, QString *message);

// Whether standard input is a terminal, where the user would type the track.
bool standardInputIsTerminal();

// The message of a failed read of standard input, with why (error is the C library's errno).
QString standardInputFailure(int error);
