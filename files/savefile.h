#pragma once

#include <QByteArray>
#include <QString>

// The one way the program writes a file: every track file, page and exported track goes through
// here. The contents are written, synced to the disk and only then given the name, an existing
// file being replaced in one step; each of these steps is checked, and true means all of them
// succeeded. On failure returns false and puts the reason of the first failure, in Japanese words
// for the user (why, not which file: a read-only drive, no permission, a full disk, a failed
// replacement, otherwise the error number), into *reason; any existing file is then left byte for
// byte as it was and no new or temporary file is left behind. A link is followed: the file it
// names gets the contents; links that lead round in a loop are refused. On success *warning is
// empty, or says why the disk may lose the save at a power cut (it reported an error when the
// folder was synced after the new name was given): the new contents are in place, and the caller
// tells it after "saved, but". Waits for the disk (the syncs) and nothing else.
bool saveFileContents(
    const QString &path, const QByteArray &contents, QString *reason, QString *warning);
