#pragma once

#include <string>

// What a photo's output keeps of its source's details when the user asks for it: the
// dates it was taken and made (with their time-zone offsets), the camera and lens and
// their settings, the author and the copyright. Never the location, serial numbers,
// maker notes, a thumbnail, the orientation (the pixels are upright), a colour profile
// (the pixels are sRGB) or the editing history.
struct KeptDetails {
    std::string exif;     // the APP1 segment's payload, "Exif\0\0" and a TIFF block; or empty
    std::string xmp;      // the APP1 segment's payload, the XMP namespace and packet; or empty
    bool damaged = false; // the source's details could not be read; none are kept
};

// Reads the source's EXIF, XMP and IPTC (a PNG's eXIf chunk and XMP too) and builds the
// output's from what is kept. A source without details gives none.
KeptDetails ReadKeptDetails(const std::string &source);

// How the source's picture is laid out, for turning it without a second loss.
struct SourceLayout {
    int orientation = 1;        // EXIF's 1 to 8; 0 when it could not be read
    bool colourProfile = false; // it carries an ICC profile (its numbers are not sRGB's)
};

SourceLayout ReadSourceLayout(const std::string &source);
