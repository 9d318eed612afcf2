#pragma once

#include <functional>
#include <optional>

#include "core/image/PixelImage.h"

// A picture of many colours brought down to a few, so that EncodePng writes it with a
// palette: a PNG that looks a little less than lossless for far fewer bytes.

// True when the picture has at most atMost distinct pixels (colour with its opacity, or
// gray with it): a colour one needs no reduction to be written with a palette.
bool FewColours(const PixelImage &image, int atMost);

// The same picture with at most colours (2-256) distinct pixels, of the same channels:
// the colours chosen by a median cut in a space near the eye's (luma over chroma,
// opacity beside them) and settled by a few k-means passes, a colour that fills most of
// its share (a drawing's flat areas, a screenshot's background and text) kept exactly.
// Fully transparent pixels become one transparent colour; opaque ones stay opaque and
// translucent ones translucent, none sharing a colour with the others. A picture that
// already has so few colours comes back as it is.
//
// dither spreads three quarters of each pixel's error to its neighbours
// (Floyd-Steinberg, row by row in both directions, what a pixel is given held to a
// limit), but never from or onto a pixel whose colour is in the palette exactly, nor a
// fully transparent one.
//
// Measured (bench/palette_bench.py; PNG bytes as a share of the lossless PNG's, the
// look by the program's Butteraugli and SSIMULACRA 2, on white):
// - charts, screenshots and diagrams, 256 colours: 38-67 %, Butteraugli 0.01-0.65,
//   SSIMULACRA 2 87-98. Dithering changes neither bytes nor look where the colours are
//   flat (within 1 %); on a screenshot of many soft colours it costs 8 points of bytes
//   for nothing at 256, but at 64 gives 1.58 instead of 2.0 for 17 points more.
// - icons with shading, 256: 36-51 %, 0.15-0.75, 90-96. Dithered: 1-13 points more
//   bytes for a look within 0.07 either way: it does not pay.
// - photos, 256: 29-36 %, 0.8-2.0, 68-85. Dithered: 3-11 points more, 0.6-1.9 (3-28 %
//   less) and 1.4-4 points more SSIMULACRA 2: it pays.
// - a smooth gradient, 256: 29 %, 2.6, 52; dithered 114 % (more than lossless), 2.2, 81.
// - soft transparency over a photo, 256: 13 %, 4.0, 33; dithered 22 %, 3.4, 46.
// Debian's ssimulacra_main (the first SSIMULACRA) finds every dithered one worse.
// 12 megapixels of a photo take 0.35 s (0.73 s dithered) on one core, a 1-megapixel
// screenshot 25 ms (45 ms).
//
// EncodePng writes a palette for colour only: gray (with or without opacity) comes back
// with at most colours levels (pairs), but is written as gray.
//
// Nothing when stopped() turns true, the picture is empty, or there are fewer colours
// than the kinds of opacity it has (clear, translucent, opaque) need.
std::optional<PixelImage> ReduceToPalette(const PixelImage &image, int colours, bool dither,
                                          const std::function<bool()> &stopped = {});
