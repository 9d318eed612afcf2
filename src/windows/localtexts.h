#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <QString>

#include "core/image/Conversion.h"

// What the core says in English, in the windows' language: sizes and percentages as
// QLocale writes numbers ("1,5 MB" in German), the core's fixed phrases through the
// translations. brevand-cli keeps the core's own English.

// "2.4 MB", "312 KB", "900 bytes"; the core's units and thresholds (ReadableSize).
QString SizeText(std::uintmax_t bytes);
// "−87 %", "+4 %", "−99.6 %" (DescribeChange).
QString ChangeText(std::uintmax_t sourceBytes, std::uintmax_t outputBytes);
// "2.4 MB → 312 KB (−87 %)", larger or over the limit said (DescribeSizeChange).
QString SizeChangeText(std::uintmax_t sourceBytes, std::uintmax_t outputBytes,
                       std::optional<long long> limitKb);
// "quality 71, chosen by look", "lossless", "256 colours" (DescribeQualityChoice).
QString QualityChoiceText(int quality, QualityBasis basis, int colours = 0);
// "Reading the image", "Choosing the quality by look: trial 3" (DescribeStage).
QString StageText(ConversionStage stage, int trial);
// A reason or warning of the core: its fixed phrases translated, the parts it quotes
// (names, the converter's own words) as they are.
QString CoreText(const std::string &phrase);
