#include "joinpath.h"

#include <QTest>

class TestJoinPath : public QObject
{
    Q_OBJECT
private slots:
    void joinPathAtRootAndElsewhere_data();
    void joinPathAtRootAndElsewhere();
};

void TestJoinPath::joinPathAtRootAndElsewhere_data()
{
    QTest::addColumn<QString>("directory");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("path");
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
    QTest::newRow("backslash is part of the name") << "/d"
                                                   << "a\\b"
                                                   << "/d/a\\b";
    QTest::newRow("empty name") << "/d"
                                << ""
                                << "/d/";
}

void TestJoinPath::joinPathAtRootAndElsewhere()
{
    QFETCH(QString, directory);
    QFETCH(QString, name);
    QFETCH(QString, path);
    QCOMPARE(joinPath(directory, name), path);
}

QTEST_APPLESS_MAIN(TestJoinPath)
#include "tst_joinpath.moc"
