#pragma once

#include <QString>
#include <QStringList>

// The names in a folder as the panels list them, each name as the system holds it (filenames.h),
// so that a file or folder named on an older PC is listed and then reached. Links are followed:
// a link counts as what it leads to. Sorted as a person reads them, case aside. Looks at the file
// system only; never waits for more than its look-ups.

// The regular files in folder, hidden ones too.
QStringList filesInFolder(const QString &folder);

// The folders in folder, hidden ones left out.
QStringList foldersInFolder(const QString &folder);
