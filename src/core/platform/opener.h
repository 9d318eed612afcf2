#pragma once

#include <string>

// Hands the address to the desktop's opener (xdg-open), which starts the user's
// browser. Not waited for; false only when the opener could not be started. The
// opener gets only standard input, output and error of ours.
bool OpenWithDesktop(const std::string &target);
