// The program's encoder and conversion, one call at a time, for the encoder benchmark.
//
//   encode_pixels pixels PIXELS.pnm OUTPUT.jpg QUALITY [full|halved] [search-scans]
//       encodes the converter's pixels as they are
//   encode_pixels convert SOURCE OUTPUT.jpg QUALITY|- [LIMIT-KB]
//       converts as the window does (quality "-" leaves that switch off)
//
// Each prints one JSON line: the bytes, the quality, the encodes and the seconds.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "core/Conversion.h"
#include "core/JpegEncoder.h"
#include "core/PixelImage.h"
#include "core/platform/files.h"
#include "support/TestSupport.h"

namespace {

double Now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

int Pixels(int argc, char **argv)
{
    std::ifstream file(argv[2], std::ios::binary);
    std::string stream((std::istreambuf_iterator<char>(file)), {});
    const auto image = ReadConvertedImage(std::move(stream));
    if (!image)
        return 1;
    JpegSettings settings;
    settings.quality = std::atoi(argv[4]);
    settings.sampling =
        argc > 5 && std::string(argv[5]) == "full" ? ChromaSampling::Full : ChromaSampling::Halved;
    settings.searchScans = argc > 6 && std::string(argv[6]) == "search-scans";
    const double start = Now();
    const EncodedJpeg jpeg = EncodeJpeg(image->pixels, settings);
    const double seconds = Now() - start;
    std::remove(argv[3]);
    if (!jpeg.ok || !WriteNewFile(argv[3], jpeg.bytes).empty())
        return 1;
    std::printf("{\"bytes\": %zu, \"quality\": %d, \"encodes\": 1, \"seconds\": %.4f}\n",
                jpeg.bytes.size(), settings.quality, seconds);
    return 0;
}

int Convert(int argc, char **argv)
{
    ConversionOptions options;
    options.changeQuality = std::string(argv[4]) != "-";
    if (options.changeQuality)
        options.quality = std::atoi(argv[4]);
    options.limitFileSize = argc > 5;
    if (options.limitFileSize)
        options.fileSizeLimitKb = std::atoll(argv[5]);
    std::remove(argv[3]);
    const double start = Now();
    const ConversionResult result = ConvertImage(argv[2], argv[3], options, RealConverterFolder());
    const double seconds = Now() - start;
    if (!result.Optimized()) {
        std::fprintf(stderr, "%s\n", result.reason.c_str());
        return 1;
    }
    std::printf("{\"bytes\": %ju, \"quality\": %d, \"encodes\": %d, \"seconds\": %.4f}\n",
                result.outputBytes, result.quality, result.encodes, seconds);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "pixels" && argc >= 5)
        return Pixels(argc, argv);
    if (mode == "convert" && argc >= 5)
        return Convert(argc, argv);
    std::fprintf(stderr, "usage: encode_pixels pixels|convert ...\n");
    return 2;
}
