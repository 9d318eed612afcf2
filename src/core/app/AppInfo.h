#pragma once

// Caption of every notice and error box.
inline constexpr char kApplicationTitle[] = "Brevand";

// The maker's web host, shown in the main window's caption.
inline constexpr char kMakerHost[] = "www.tamarellabs.com";
