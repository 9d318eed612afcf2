#pragma once

#include <string_view>

// Whether an ICC profile describes sRGB's colours, so that converting from it to sRGB
// would move no 8-bit level by more than sRGB's own profiles disagree, whichever way the
// picture asks to be rendered: many cameras and editors tag their sRGB pictures with a
// profile of their own. Such a profile can be dropped rather than converted from, which costs the
// converter most of its time on a large picture. False for anything else, a profile that
// cannot be read included.
bool DescribesSrgb(std::string_view iccProfile);
