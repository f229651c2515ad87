/*
 * Puts a folder and a name together through joinPath and typedNamePath and compares the results
 * with expected paths as exact text, so a change in separators or spelling fails a row. Qt Test
 * runs the function ending in _data first, then calls the test of the same name once per row,
 * which fetches its values by column name. Windows and the other systems have separate rows, since
 * they differ in separators and in what makes a name absolute. The typed names also depend on the
 * home folder, so that test sets HOME around its call.
 */
#include "joinpath.h"

#include <QDir>
#include <QTest>

class TestJoinPath : public QObject
{
    Q_OBJECT
private slots:
    void joinPathAtRootAndElsewhere_data();
    void joinPathAtRootAndElsewhere();
    void typedNames_data();
    void typedNames();
};

void TestJoinPath::joinPathAtRootAndElsewhere_data()
{
    // Values streamed into a row fill the columns in this order, and the QFETCH names and types
    // must match them.
    QTest::addColumn<QString>("directory");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("path");
#ifdef Q_OS_WIN
    // The root already ends with a separator, so no second one may be added.
    QTest::newRow("root") << "C:\\"
                          << "track.dat"
                          << "C:\\track.dat";
    QTest::newRow("directory") << "C:\\Users\\user"
                               << "track.dat"
                               << "C:\\Users\\user\\track.dat";
    QTest::newRow("ends with a separator") << "C:\\Users\\user\\"
                                           << "t"
                                           << "C:\\Users\\user\\t";
    QTest::newRow("name unchanged") << "C:\\d"
                                    << " a.b.c "
                                    << "C:\\d\\ a.b.c ";
    // Only the separator put between the two parts is native; those within the name stay as they
    // are.
    QTest::newRow("slash is kept as typed") << "C:\\d"
                                            << "a/b"
                                            << "C:\\d\\a/b";
    // An empty name still gets the separator: C:\d becomes C:\d\.
    QTest::newRow("empty name") << "C:\\d"
                                << ""
                                << "C:\\d\\";
#else
    QTest::newRow("root") << "/"
                          << "track.dat"
                          << "/track.dat";
    QTest::newRow("directory") << "/home/user"
                               << "track.dat"
                               << "/home/user/track.dat";
    QTest::newRow("ends with a separator") << "/home/user/"
                                           << "t"
                                           << "/home/user/t";
    QTest::newRow("name unchanged") << "/d"
                                    << " a.b.c "
                                    << "/d/ a.b.c ";
    // The literal is the three characters a\b; here a backslash separates nothing.
    QTest::newRow("backslash is part of the name") << "/d"
                                                   << "a\\b"
                                                   << "/d/a\\b";
    QTest::newRow("empty name") << "/d"
                                << ""
                                << "/d/";
#endif
}

void TestJoinPath::joinPathAtRootAndElsewhere()
{
    QFETCH(QString, directory);
    QFETCH(QString, name);
    QFETCH(QString, path);
    QCOMPARE(joinPath(directory, name), path);
}

void TestJoinPath::typedNames_data()
{
    QTest::addColumn<QString>("directory");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("path"); // on Windows a leading ~ stands for the home folder
#ifdef Q_OS_WIN
    QTest::newRow("plain name") << "C:\\d"
                                << "a.trk"
                                << "C:\\d\\a.trk";
    QTest::newRow("plain name at the root") << "C:\\"
                                            << "a.trk"
                                            << "C:\\a.trk";
    QTest::newRow("relative folder part") << "C:\\d"
                                          << "sub\\a.trk"
                                          << "C:\\d\\sub\\a.trk";
    QTest::newRow("absolute name") << "C:\\d"
                                   << "D:\\tracks\\a.trk"
                                   << "D:\\tracks\\a.trk";
    QTest::newRow("absolute name with slashes kept as typed") << "C:\\d"
                                                              << "D:/tracks/a.trk"
                                                              << "D:/tracks/a.trk";
    // Two leading backslashes make the name absolute, so the folder is dropped.
    QTest::newRow("network name") << "C:\\d"
                                  << "\\\\server\\share\\a.trk"
                                  << "\\\\server\\share\\a.trk";
    QTest::newRow("home folder") << "C:\\d"
                                 << "~\\tracks\\a.trk"
                                 << "~\\tracks\\a.trk";
    // The separator right after ~ becomes a backslash, while the later slash stays as typed.
    QTest::newRow("home folder with a slash") << "C:\\d"
                                              << "~/tracks/a.trk"
                                              << "~\\tracks/a.trk";
    // Without a separator after it, ~ is an ordinary character. The expected path starts with C:,
    // so typedNames leaves its ~ alone.
    QTest::newRow("~ begins a name") << "C:\\d"
                                     << "~a.trk"
                                     << "C:\\d\\~a.trk";
#else
    QTest::newRow("plain name") << "/d"
                                << "a.trk"
                                << "/d/a.trk";
    QTest::newRow("plain name at the root") << "/"
                                            << "a.trk"
                                            << "/a.trk";
    QTest::newRow("empty name") << "/d"
                                << ""
                                << "/d/";
    QTest::newRow("relative folder part") << "/d"
                                          << "sub/a.trk"
                                          << "/d/sub/a.trk";
    // The .. is not resolved: the result is /d/e/../a.trk and not /d/a.trk, which could be another
    // file if e is a link.
    QTest::newRow("relative to the parent") << "/d/e"
                                            << "../a.trk"
                                            << "/d/e/../a.trk";
    QTest::newRow("absolute name") << "/d"
                                   << "/home/user/tracks/a.trk"
                                   << "/home/user/tracks/a.trk";
    QTest::newRow("absolute name at the root") << "/"
                                               << "/a.trk"
                                               << "/a.trk";
    // Cleaning the path would turn this into /x/a.trk.
    QTest::newRow("absolute name kept as typed") << "/d"
                                                 << "//x/./a.trk"
                                                 << "//x/./a.trk";
    QTest::newRow("home folder") << "/d"
                                 << "~/tracks/a.trk"
                                 << "/home/tester/tracks/a.trk";
    // Only the ~ is replaced, so the slash after it remains at the end.
    QTest::newRow("home folder itself") << "/d"
                                        << "~/"
                                        << "/home/tester/";
    // With ./ in front, a folder really named ~ can still be reached.
    QTest::newRow("folder named ~") << "/d"
                                    << "./~/a.trk"
                                    << "/d/./~/a.trk";
    QTest::newRow("~ alone is a name") << "/d"
                                       << "~"
                                       << "/d/~";
    QTest::newRow("~ begins a name") << "/d"
                                     << "~a.trk"
                                     << "/d/~a.trk";
    // A shell would expand ~user to that user's home folder; here it stays a folder name.
    QTest::newRow("another user's home is a name") << "/d"
                                                   << "~user/a.trk"
                                                   << "/d/~user/a.trk";
    QTest::newRow("~ inside a name") << "/d"
                                     << "sub/~/a.trk"
                                     << "/d/sub/~/a.trk";
    // Qt counts paths that begin with :/ as absolute, because they name its built-in resources; a
    // typed name must still land in the folder.
    QTest::newRow("colon first is relative") << "/d"
                                             << ":/a.trk"
                                             << "/d/:/a.trk";
    QTest::newRow("backslash is part of the name") << "/d"
                                                   << "\\a.trk"
                                                   << "/d/\\a.trk";
#endif
}

// Names as typed into the save panel, with the home folder /home/tester.
void TestJoinPath::typedNames()
{
    QFETCH(QString, directory);
    QFETCH(QString, typed);
    QFETCH(QString, path);
    const QByteArray home = qgetenv("HOME");
    qputenv("HOME", "/home/tester");
    const QString result = typedNamePath(directory, typed);
    // Restored before the comparison, because a failing QCOMPARE returns at once and would leave
    // the changed HOME to the rows after it.
    qputenv("HOME", home);
#ifdef Q_OS_WIN
    if (path.startsWith(QLatin1Char('~')))
        path.replace(0, 1, QDir::toNativeSeparators(QDir::homePath()));
#endif
    QCOMPARE(result, path);
}

// The tests need no application object. The moc output is included below because the Q_OBJECT
// class is defined in this source and not in a header.
QTEST_APPLESS_MAIN(TestJoinPath)
#include "tst_joinpath.moc"
