#pragma once

// The locale a test was started in, and the names of the design's face under it. Tests that
// depend on the locale run once for each of several (LC_ALL and LANG, see tests/CMakeLists.txt).

#include <QProcess>
#include <QString>
#include <QStringList>

#include <clocale>
#include <cstdlib>

// Why the locale the test was started in cannot be had on this machine, or an empty text. The
// application object has set the locale from the environment by then.
inline QString missingLocale()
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

// Every name the font configuration knows the design's UI face by, in any language, or empty
// where fc-list (fontconfig) is missing or the face is not installed.
inline QStringList designFaceNames()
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
