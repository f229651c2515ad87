#pragma once

// The locale a test was started in, and the names of the design's face under it. Tests that
// depend on the locale run once for each of several (LC_ALL and LANG, see tests/CMakeLists.txt).

#include <QString>
#include <QStringList>

// Why the locale the test was started in cannot be had on this machine, or an empty text. The
// application object has set the locale from the environment by then.
QString missingLocale();

// Every name the font configuration knows the design's UI face by, in any language, or empty
// where fc-list (fontconfig) is missing or the face is not installed. Waits for fc-list, at most
// 30 s.
QStringList designFaceNames();
