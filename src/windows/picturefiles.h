#pragma once

#include <memory>
#include <optional>
#include <string>

#include <QImage>

#include "core/image/PixelImage.h"

// A picture file's pixels, as the windows show a result or a source: told by the file's
// content, the four formats the program writes by its own decoders (Qt's plug-ins on Debian
// read no WebP or AVIF), anything else by Qt's readers. Gray or RGB, each with its opacity
// where the file has any; nothing where it cannot be read.
std::optional<PixelImage> ReadPictureFile(const std::string &path);

// The pixels as an image, sharing their memory where Qt has their layout; opacity kept.
QImage ImageOf(const std::shared_ptr<const PixelImage> &pixels);
