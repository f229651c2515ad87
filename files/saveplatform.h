#pragma once

#include <QByteArray>
#include <QString>

// The half of the file layer that talks to the system. The build chooses one file for it:
// savefileposix.cpp where there are POSIX calls, savefilewindows.cpp (Win32) on Windows.

// Gives the file at target, an absolute path, the contents: written whole, synced to the disk and
// only then named, an existing file being replaced in one step. On failure returns false with the
// reason in *reason, and leaves any existing file as it was and no new file behind. On success
// *syncError is 0, or the error number the disk gave when the folder was synced after the naming:
// the file is in place, but its name may not survive a power cut (on Windows the move that names
// it is written through, so a failure there is the move's own). Before it writes, removes the
// program's temporary files that crashed saves of this user left in the target's folder (see
// temporaryname.h). Waits for the disk (the syncs) and nothing else.
bool saveNewContents(
    const QString &target, const QByteArray &contents, QString *reason, int *syncError);

// Whether this process may create files in directory. Where it may not and the system says why,
// its error number goes into *error, if given.
bool mayWriteInto(const QString &directory, int *error = nullptr);

// Whether the symbolic links met on the way to path lead round in a loop, so that no file can be
// reached by that name.
bool isLinkLoop(const QString &path);

// Why the system refuses to open the file at path for reading, as a sentence, where its half
// tells more than the caller's general words: on Windows a file that another program holds open
// without sharing it, or any other refusal, in the system's reason; on POSIX systems nothing
// (the caller tells a missing permission itself).
QString readRefusal(const QString &path);
