/*
 * Joins a tool's pseudo-terminal to a name under the private /dev. setUp must succeed before plug
 * is called.
 */
#include "pluggeddevices.h"

#include <QFileInfo>

QString PluggedDevices::setUp()
{
    if (!QFileInfo(FakeLoggerRun::fakeDevice()).isExecutable())
        return QStringLiteral("the tools have not been built");
    return PrivateDevices::setUp();
}

QString PluggedDevices::plug(const QString &name, const QString &tool, const QStringList &arguments)
{
    auto run = std::make_unique<FakeLoggerRun>(tool);
    const QString device = run->start(arguments);
    // When this fails, run goes out of scope and its destructor ends the tool.
    if (device.isEmpty() || !bind(device, name).isEmpty())
        return {};
    m_tools.push_back(std::move(run));
    return device;
}
