#pragma once

// The maker's pages, fixed in the program. All of them are fetched over https, so no
// one on the way can answer the update check or send the user to another download.
inline constexpr char HomepageUrl[] = "https://www.tamarellabs.com/";
inline constexpr char SocialPageUrl[] = "https://www.facebook.com/tamarellabs";
inline constexpr char DownloadPageUrl[] = "https://www.tamarellabs.com/brevand/";
inline constexpr char UpdateCheckUrl[] = "https://www.tamarellabs.com/check-updates/brevand";
