#pragma once

#include <string>

// What a conversion needs of its source's metadata, read once.
//
// The details a photo's output keeps when the user asks for it: the dates it was taken
// and made (with their time-zone offsets), the camera and lens and their settings, the
// author and the copyright. Never the location, serial numbers, maker notes, a
// thumbnail, the orientation (the pixels are upright), a colour profile (the pixels are
// sRGB) or the editing history. And how the picture is laid out, for turning a JPEG
// source without a second loss.
struct SourceDetails {
    // APP1 segments' payloads, each at most what one segment holds, or empty: "Exif\0\0"
    // and a TIFF block; the XMP namespace and packet.
    std::string exif;
    std::string xmp;
    bool damaged = false;       // the details could not be read; none are kept
    std::string problem;        // then the reader's own words, where it had any
    bool textLeftOut = false;   // a PNG's text (its XMP, say) too large to be read was left out
    int orientation = 1;        // EXIF's 1 to 8; 0 when it could not be read
    bool colourProfile = false; // it carries an ICC profile (its numbers are not sRGB's)
};

// Where the reader lives: a module in the program's library folder, and its entry,
// void(const std::string &source, SourceDetails &read).
inline constexpr char kDetailsReaderModule[] = "brevand-details.so";
inline constexpr char kDetailsReaderEntry[] = "BrevandReadSourceDetails";
std::string DetailsReaderPath();

// Reads the source's EXIF, XMP and IPTC (a PNG's eXIf chunk and XMP too) and builds the
// output's from what is kept. A source without details gives none.
// Where the reader cannot be loaded, none are: the loader's reason is the problem.
SourceDetails ReadSourceDetails(const std::string &source,
                                const std::string &readerPath = DetailsReaderPath());
