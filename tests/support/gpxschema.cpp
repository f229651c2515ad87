/*
 * Has xmllint check a file against the schema and goes by its exit status; --noout keeps it from
 * printing the document.
 */
#include "gpxschema.h"

#include "programrun.h"

QString gpxSchemaProblems(const QString &path)
{
    const ProgramRun r = runProgram(QStringLiteral("xmllint"),
        { QStringLiteral("--noout"), QStringLiteral("--schema"),
            QStringLiteral(QELVO_SOURCE_DIR "/tests/data/gpx-1.1.xsd"), path });
    return r.status == 0 ? QString() : QStringLiteral("xmllint: %1").arg(r.err);
}
