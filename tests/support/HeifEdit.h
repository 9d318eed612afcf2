#pragma once

#include <cstdint>
#include <string>
#include <vector>

// What a phone writes into a HEIF that the converter's own writer does not: properties of
// the primary picture (its turn, "irot"; its colour profile, "colr"), added to a file the
// converter wrote.

// A box of this type around its payload.
std::string HeifBox(const std::string &type, const std::string &payload);

// "irot": turned by quarter turns anticlockwise on display.
std::string HeifTurn(int quarterTurnsAnticlockwise);

// "imir": mirrored left to right on display, or top to bottom.
std::string HeifMirror(bool leftToRight);

// "colr" of kind "prof": an ICC profile.
std::string HeifColourProfile(const std::string &icc);

// The file with the boxes added to its item properties and given to its primary picture;
// the sizes and the data offsets that follow are moved along.
std::string WithHeifProperties(const std::string &heif, const std::vector<std::string> &boxes);
