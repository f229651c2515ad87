/*
 * Writes the answer as UTF-8 to standard output or standard error and flushes it, needing no more
 * than a plain QCoreApplication.
 */
#include "commandlinetext.h"

#include <cstdio>

void writeCommandLineText(CommandLineStream stream, const QString &text)
{
    std::FILE *file = stream == CommandLineStream::Output ? stdout : stderr;
    std::fputs(text.toUtf8().constData(), file);
    std::fflush(file);
}

std::unique_ptr<QCoreApplication> commandLineApplication(int &argc, char *argv[])
{
    return std::make_unique<QCoreApplication>(argc, argv);
}
