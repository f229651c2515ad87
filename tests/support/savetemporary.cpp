/*
 * Looks through a folder every 100 ms until a name matches TEMPORARY_FILE.
 */
#include "savetemporary.h"

#include <QDir>
#include <QTest>

const QRegularExpression TEMPORARY_FILE(QStringLiteral("^\\.qelvo-([1-9][0-9]*)-[0-9a-f]{8}$"));

QString awaitTemporary(const QString &dir, QProcess &process)
{
    for (int i = 0; i < 300 && process.state() != QProcess::NotRunning; ++i) {
        for (const QString &name : QDir(dir).entryList(QDir::Files | QDir::Hidden))
            if (TEMPORARY_FILE.match(name).hasMatch())
                return name;
        // Waiting with qWait keeps events running, through which process.state() learns that the
        // process ended.
        QTest::qWait(100);
    }
    return {};
}
