#pragma once

#include <string>

// The day a picture was taken, "2024-05-31": its EXIF DateTimeOriginal (a JPEG's or a
// TIFF's), else the day of the file's modification time, in local time. Empty where
// neither can be read.
std::string DateTakenOf(const std::string &path);
