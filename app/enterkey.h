#pragma once

#include <functional>

class QAbstractButton;
class QWidget;

// Enter (Return or the keypad's Enter) in source clicks target, as the mouse would, while
// allowed() holds; the key then goes no further. Otherwise source takes the key as ever.
void clickOnEnter(QWidget *source, QAbstractButton *target, std::function<bool()> allowed);
