#pragma once

#include <QString>

// Why a step of a save failed, in Japanese words for the user: why, not which file. error is the
// system's error number of the failed call, 0 where there is none.

QString fullDiskReason();

// The old file could not be replaced, for no reason the system names.
QString replaceFailureReason();

// Why a file could not be created in the directory of path: no such folder, not a folder, a
// read-only drive, no permission, a full disk, a name too long or with characters the file
// system refuses, otherwise the error number.
QString createFailureReason(const QString &path, int error);

// Why writing the contents (or syncing or closing the file) failed.
QString writeFailureReason(const QString &path, int error);

// Why the new file could not take the old one's place: a reason the other steps share, a name too
// long, otherwise the error number.
QString replaceFailureReason(const QString &path, int error);

// The symbolic links on the way to the file lead round in a loop.
QString linkLoopReason();

// What follows "saved, but": the disk reported the error number error while the save was being
// made durable.
QString notDurableReason(int error);
