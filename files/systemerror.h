#pragma once

#include <QString>

// The reason for a failed system call in the program's own words, whatever the locale: the C
// library's texts are English under the C locale and would stand in a Japanese message. An error
// without words of its own is given by its number.
QString systemErrorText(int error);
