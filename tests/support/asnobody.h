#pragma once

// Root reads and writes every file whatever its permissions, so a test of what a user is refused
// makes the attempt, as root, in a child process that has become the user "nobody".

#include <QString>
#include <QStringList>

#include <functional>

constexpr unsigned NOBODY_ID = 65534;

// Makes nobody the owner of each path, so that its permissions, not root's, decide.
bool giveToNobody(const QStringList &paths);

struct NobodyRun
{
    bool ok = false; // the attempt ran (as nobody, when run as root) and `work` returned true
    QString output; // what `work` put in its text (the message it got), or why it did not run
};

// Runs `work` in a forked child as uid and gid NOBODY_ID with no supplementary groups; `work` puts
// what it saw in its text and says whether that was what the test expects. Waits for the child.
NobodyRun runAsNobody(const std::function<bool(QString *output)> &work);

// Makes an attempt that the user's permissions decide: as this user, or as root through a child
// that has become nobody, once nobody owns the paths.
NobodyRun attemptAsUser(const QStringList &paths, const std::function<bool(QString *output)> &work);
