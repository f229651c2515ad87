#pragma once

// A /dev of the test's own (privatedevices.h) with the tools' devices plugged in: each tool on a
// pseudo-terminal of its own, bound over the name the test chooses. The tools are stopped before
// the devices are taken away.

#include "fakeloggerrun.h"
#include "privatedevices.h"

#include <memory>
#include <vector>

class PluggedDevices : public PrivateDevices
{
public:
    // Empty on success, or why these devices cannot be had here.
    QString setUp();

    // Starts tool (the fake logger, or the other device) with arguments and binds its
    // pseudo-terminal over /dev/name; the device it made, empty on failure.
    QString plug(const QString &name, const QString &tool, const QStringList &arguments);

    // The tool plugged in first.
    FakeLoggerRun &firstTool() { return *m_tools.front(); }

private:
    std::vector<std::unique_ptr<FakeLoggerRun>> m_tools;
};
