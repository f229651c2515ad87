#pragma once

#include <QByteArray>
#include <QString>

// JSON as scripts read it, through Debian's python3 -m json.tool and jq.

// Why python3's json.tool or jq refuses json, or empty when both read it.
QString jsonProblems(const QByteArray &json);

// What jq -r filter prints of json, without its last line end; where jq fails, a text that says
// so, which no filter's output equals.
QString jq(const QString &filter, const QByteArray &json);
