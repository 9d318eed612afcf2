#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/image/PictureHeader.h"

// 8-bit pixels, row after row: one channel for gray, three for RGB, and a fourth (a
// second for gray) of opacity where the output keeps transparency.
struct PixelImage {
    int width = 0;
    int height = 0;
    int channels = 0;
    std::string samples; // bytes, as they came from the converter
};

// The pixels of a rectangle that lies inside the image.
PixelImage Crop(const PixelImage &image, int left, int top, int width, int height);

// How the converter would have sampled the chroma of the JPEG it wrote.
enum class ChromaSampling {
    Halved,       // 4:2:0, the rule's below kFullChromaFrom
    Full,         // 4:4:4
    HalvedAcross, // 4:2:2, half the columns on every row: as many cameras write
};

// The colours a JPEG source decodes to, numbered as the converter prints them (libjpeg's
// output spaces): a YCbCr or RGB file reads RGB, a CMYK or YCCK one CMYK.
enum class JpegSourceColours {
    Unknown = 0,
    Gray = 1,
    Rgb = 2,
    Cmyk = 4,
};

// What the converter hands over: the pixels and the facts it printed after them.
struct ConvertedImage {
    PixelImage pixels;
    int converterQuality = 0; // the quality the converter would have used (1-100)
    // The source's own sampling and colours, when the source was a JPEG.
    std::optional<ChromaSampling> sourceSampling;
    JpegSourceColours sourceColours = JpegSourceColours::Unknown;
};

// Reads the converter's standard output: a binary PNM (P4, P5 or P6, at most 8 bits),
// or a PAM with or without alpha, and its facts. Of a PAM, an alpha that is opaque
// throughout and colours that are gray throughout are no channels of their own. Nothing when the
// stream is cut short or not of that form. The stream's memory becomes the pixels', so a large
// photo is held once.
std::optional<ConvertedImage> ReadConvertedImage(std::string &&stream);

// The width and height a PNM stream's header gives, from its first bytes alone: what a
// picture too large to be held would have been.
std::optional<PixelSize> PnmPictureSize(std::string_view stream);

// The quality from which a picture keeps full chroma, and so is written by jpegli: there
// the scale turns from mozjpeg's files at half chroma without a step (QualityScale.cpp).
inline constexpr int kFullChromaFrom = 83;

// The chroma sampling for a quality: the source's own for a JPEG, else full from
// kFullChromaFrom up.
ChromaSampling SamplingFor(const ConvertedImage &image, int quality);
