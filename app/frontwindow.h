#pragma once

class QWidget;

// Each time window is shown it takes the keyboard, and when it goes it gives the keyboard back
// to the window it came over: without a window manager nothing else does either, and keys
// (Enter, Escape) would go to a window it blocks, or to none. It carries its object name as its
// role with the window system, so each of the program's windows can be told from the others
// there.
void comeToFront(QWidget *window);
