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
// Dithering is a choice of the caller's: on photos it buys a better look for a few
// more bytes, on flat drawings it changes nothing, on shaded icons it costs bytes for no
// look (the README's figures: python3 bench/palette_bench.py).
//
// EncodePng writes a palette for colour only: gray (with or without opacity) comes back
// with at most colours levels (pairs), but is written as gray.
//
// Nothing when stopped() turns true, the picture is empty, or there are fewer colours
// than the kinds of opacity it has (clear, translucent, opaque) need.
std::optional<PixelImage> ReduceToPalette(const PixelImage &image, int colours, bool dither,
                                          const std::function<bool()> &stopped = {});
