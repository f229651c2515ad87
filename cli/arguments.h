#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

// The arguments of one command: options that take a value ("--port DEVICE", "-o FILE", also
// written "--port=DEVICE"), options that stand alone ("--help"), and the rest in order. "--"
// ends the options.
class Arguments
{
public:
    // Every command takes -h, --help, -v and --version beside flagOptions.
    Arguments(const QStringList &valueOptions, const QStringList &flagOptions)
        : m_valueOptions(valueOptions)
        , m_flagOptions(flagOptions
              + QStringList { QStringLiteral("--help"), QStringLiteral("-h"),
                  QStringLiteral("--version"), QStringLiteral("-v") })
    { }

    // False, with a Japanese reason, on an unknown option or one that lacks its value.
    bool parse(const QStringList &arguments, QString *reason);

    bool isSet(const QString &option) const
    {
        return m_flags.contains(option) || m_values.contains(option);
    }
    QString value(const QString &option) const { return m_values.value(option); }
    QStringList positional() const { return m_positional; }

private:
    QStringList m_valueOptions;
    QStringList m_flagOptions;
    QHash<QString, QString> m_values;
    QSet<QString> m_flags;
    QStringList m_positional;
};
