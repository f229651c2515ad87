#include "testlocale.h"

#include <QProcess>

#include <clocale>
#include <cstdlib>

QString missingLocale()
{
    const char *wanted = std::getenv("LC_ALL");
    if (!wanted || !*wanted)
        return {};
    const char *current = std::setlocale(LC_ALL, nullptr);
    const QString name = QString::fromLocal8Bit(wanted);
    if (current
        && (qstrcmp(current, wanted) == 0 || name == QLatin1String("C")
            || name == QLatin1String("POSIX")))
        return {};
    return QStringLiteral("the locale %1 is not generated on this machine (localedef -i %2 -f "
                          "UTF-8 %1)")
        .arg(name, name.section(QLatin1Char('.'), 0, 0));
}

QStringList designFaceNames()
{
    QProcess list;
    list.start(QStringLiteral("fc-list"),
        { QStringLiteral(":family=IPAPGothic"), QStringLiteral("family") });
    if (!list.waitForFinished(30000) || list.exitCode() != 0)
        return {};
    QStringList names;
    for (const QString &line : QString::fromUtf8(list.readAllStandardOutput()).split('\n'))
        names += line.split(QLatin1Char(','), Qt::SkipEmptyParts);
    names.removeDuplicates();
    return names;
}
