#pragma once

// Small file systems of a test's own, full or read-only for the save tests, or an empty /dev or
// lock folder: a small tmpfs, mounted in a private mount namespace so that no other process sees it
// and it goes away with the test.

#include <QString>

// Why no tmpfs can be mounted here, or an empty text. The first call moves this process into a
// private mount namespace of its own.
QString privateMountNamespaceProblem();

// Mounts a tmpfs of the given size on dir (created if need be); an empty text or the reason why
// not.
QString mountSmallTmpfs(const QString &dir, qint64 bytes);

void unmountSmallTmpfs(const QString &dir);

// Mounts the file system on dir again, read-only; an empty text or the reason why not.
QString remountReadOnly(const QString &dir);

// Bytes free on the file system of dir, -1 where it cannot be asked.
qint64 freeBytes(const QString &dir);

// Writes dir/filler so that `left` bytes (a multiple of the page size) stay free; whether it did.
bool fillLeaving(const QString &dir, qint64 left);
