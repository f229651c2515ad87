/*
 * Sorts a command's words in one pass into positional arguments, flags and option values, which
 * the accessors read afterwards. A repeated option keeps its last value. Parsing stops at the
 * first error, with what came before already stored.
 */
#include "arguments.h"

bool Arguments::parse(const QStringList &arguments, QString *reason)
{
    bool optionsEnded = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &a = arguments[i];
        if (optionsEnded || a == QLatin1String("-") || !a.startsWith(QLatin1Char('-'))) {
            m_positional.append(a);
            continue;
        }
        if (a == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        // Only long options can carry their value after an equals sign: "--to=gpx" splits at 4,
        // while "-o=x" is looked up whole.
        const qsizetype equals
            = a.startsWith(QLatin1String("--")) ? a.indexOf(QLatin1Char('=')) : -1;
        const QString name = equals > 0 ? a.left(equals) : a;
        if (m_flagOptions.contains(name) && equals < 0) {
            m_flags.insert(name);
        } else if (m_valueOptions.contains(name)) {
            if (equals > 0) {
                m_values.insert(name, a.mid(equals + 1));
            } else if (i + 1 < arguments.size()) {
                m_values.insert(name, arguments[++i]);
            } else {
                *reason = QStringLiteral("オプション「%1」には値が必要です。").arg(name);
                return false;
            }
        } else {
            *reason = QStringLiteral("「%1」というオプションはありません。").arg(a);
            return false;
        }
    }
    return true;
}
