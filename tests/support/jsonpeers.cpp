/*
 * Hands JSON to separate parsers on their standard input and goes by their exit status.
 * jsonProblems asks jq only once Python has accepted the text, so it names the first parser that
 * refuses.
 */
#include "jsonpeers.h"

#include "peertools.h"
#include "programrun.h"

QString jsonProblems(const QByteArray &json)
{
    const ProgramRun python = runProgram(
        SYSTEM_PYTHON, { QStringLiteral("-m"), QStringLiteral("json.tool") }, { .input = json });
    if (python.status != 0)
        return QStringLiteral("python3 -m json.tool: %1").arg(python.err);
    const ProgramRun parsed
        = runProgram(QStringLiteral("jq"), { QStringLiteral(".") }, { .input = json });
    if (parsed.status != 0)
        return QStringLiteral("jq: %1").arg(parsed.err);
    return {};
}

QString jq(const QString &filter, const QByteArray &json)
{
    // With -r a string result is printed without its quotes, so a test can compare it directly.
    const ProgramRun r
        = runProgram(QStringLiteral("jq"), { QStringLiteral("-r"), filter }, { .input = json });
    if (r.status != 0)
        return QStringLiteral("(jq failed: %1)").arg(r.err);
    QString out = QString::fromUtf8(r.out);
    // Only the line end that jq adds is cut; one that belongs to the value stays.
    if (out.endsWith(QLatin1Char('\n')))
        out.chop(1);
    return out;
}
