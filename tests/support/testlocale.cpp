/*
 * Tells a test whether the locale asked for in LC_ALL is in effect, and by which family names the
 * design's face is known. On Windows the answers come from Qt's system locale and from loading the
 * font file; elsewhere they come from the C library and fc-list.
 */
#include "testlocale.h"

#include <QCoreApplication>
#include <QDir>
#include <QFontDatabase>
#include <QLocale>
#include <QProcess>

#include <clocale>
#include <cstdlib>

QString missingLocale()
{
    const char *wanted = std::getenv("LC_ALL");
    if (!wanted || !*wanted)
        return {};
#ifdef Q_OS_WIN
    // Wine makes the Linux locale it starts in the Windows user's locale, which Qt reads.
    const QString language = QString::fromLocal8Bit(wanted).section(QLatin1Char('.'), 0, 0);
    // The encoding is cut off first, so ja_JP.UTF-8 is compared as ja_JP, the form QLocale names
    // have.
    if (language == QLatin1String("C") || language == QLocale::system().name())
        return {};
    return QStringLiteral("the Windows user's locale is %1, not %2")
        .arg(QLocale::system().name(), language);
#endif
    // A null locale only asks. If the wanted one could not be set, the name in force is still
    // another and the comparison fails. C and POSIX are accepted whatever name is reported, as
    // they need no generating.
    const char *current = std::setlocale(LC_ALL, nullptr);
    const QString name = QString::fromLocal8Bit(wanted);
    if (current
        && (qstrcmp(current, wanted) == 0 || name == QLatin1String("C")
            || name == QLatin1String("POSIX")))
        return {};
    // For ja_JP.UTF-8 the hint reads localedef -i ja_JP -f UTF-8 ja_JP.UTF-8.
    return QStringLiteral("the locale %1 is not generated on this machine (localedef -i %2 -f "
                          "UTF-8 %1)")
        .arg(name, name.section(QLatin1Char('.'), 0, 0));
}

QStringList designFaceNames()
{
#ifdef Q_OS_WIN
    // The programs load the face from the fonts folder beside them, as the tests' programs do.
    const QDir folder(QCoreApplication::applicationDirPath() + QStringLiteral("/fonts"));
    const int id = QFontDatabase::addApplicationFont(folder.filePath(QStringLiteral("ipagp.ttf")));
    return id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
#endif
    QProcess list;
    list.start(QStringLiteral("fc-list"),
        { QStringLiteral(":family=IPAPGothic"), QStringLiteral("family") });
    if (!list.waitForFinished(30000) || list.exitCode() != 0)
        return {};
    QStringList names;
    // Each line holds one font's family names separated by commas. Skipping empty parts drops the
    // empty text after the last line break, and several font files may repeat the same names.
    for (const QString &line : QString::fromUtf8(list.readAllStandardOutput()).split('\n'))
        names += line.split(QLatin1Char(','), Qt::SkipEmptyParts);
    names.removeDuplicates();
    return names;
}
