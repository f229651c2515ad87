#pragma once

#include <QString>

#include <memory>

class QApplication;

// Constructs the application on the window system. Where none can be reached (no display, a
// display that does not answer, no plugin for it), says so in Japanese on standard error and
// ends the program with status 1 instead of Qt's abort. What Qt reports while it connects is held
// back and passed on only once the connection stands. Waits as long as Qt's connection to the
// display takes.
std::unique_ptr<QApplication> openWindowSystem(const QString &program, int &argc, char *argv[]);

// Gives every kind of widget the application's font, the design's face once
// makeApplicationJapanese() has made it so. Windows' theme gives message boxes, menus, tips, item
// views, status bars and the buttons faces of their own (its message, menu and status fonts),
// which would otherwise stand in for the design's there. Needs a QApplication.
void useApplicationFontEverywhere();
