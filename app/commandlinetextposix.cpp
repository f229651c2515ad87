#include "commandlinetext.h"

#include <cstdio>

void writeCommandLineText(CommandLineStream stream, const QString &text)
{
    std::FILE *file = stream == CommandLineStream::Output ? stdout : stderr;
    std::fputs(text.toUtf8().constData(), file);
    std::fflush(file);
}
