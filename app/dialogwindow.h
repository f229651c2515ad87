#pragma once

class QWidget;

// The window system's side of each of the program's dialogs. It carries its object name as its
// role there, so each of the program's windows can be told from the others. When it goes, the
// keyboard goes back to the window it came over: without a window manager nothing else gives it
// back, and keys would go to whatever lies under the pointer, or nowhere.
void setUpDialogWindow(QWidget *dialog);
