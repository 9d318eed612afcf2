// The palette reduction on the converter's pixels of a source, for bench/palette_bench.py.
//
//   palette_pixels SOURCE FOLDER COLOURS
//       writes FOLDER/lossless.png, FOLDER/plain.png and FOLDER/dithered.png (the PNGs of
//       the pixels as they are, and brought down to COLOURS without and with dithering)
//       and prints a JSON line: the pixels, their colours, each file's bytes, each
//       reduction's seconds, and the look of each reduction by the program's judges
//       (Butteraugli's distance, SSIMULACRA 2's score), the picture laid on white

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/image/ConversionOptions.h"
#include "core/image/ConverterArguments.h"
#include "core/image/ConverterRunner.h"
#include "core/image/LookDistance.h"
#include "core/image/OutputFormat.h"
#include "core/image/PixelImage.h"
#include "core/image/Ssimulacra2.h"
#include "core/image/formats/FormatDecoders.h"
#include "core/image/formats/FormatEncoders.h"
#include "core/image/formats/Palette.h"
#include "core/platform/files.h"
#include "support/TestSupport.h"

namespace {

double Now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

int Colours(const PixelImage &image)
{
    for (const int most : {256, 4096, 65536, 1 << 20})
        if (FewColours(image, most))
            return most;
    return -1;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "palette_pixels SOURCE FOLDER COLOURS\n");
        return 2;
    }
    const std::string folder = argv[2];
    ConversionOptions options;
    options.format = OutputFormat::Png;
    ConverterRun run = RunConverter(ConverterRequest(RealConverterFolder(), argv[1], options));
    const auto image = ReadConvertedImage(std::move(run.output));
    if (!image) {
        std::fprintf(stderr, "%s\n", run.messages.c_str());
        return 1;
    }
    const PixelImage &pixels = image->pixels;
    for (const char *name : {"lossless", "plain", "dithered"})
        std::remove((folder + "/" + name + ".png").c_str());
    const EncodedFile lossless = EncodePng(pixels, {});
    if (!lossless.ok || !WriteNewFile(folder + "/lossless.png", lossless.bytes).empty())
        return 1;
    const PixelImage reference = LaidOnWhite(pixels);
    std::printf("{\"width\": %d, \"height\": %d, \"channels\": %d, \"colours_up_to\": %d, "
                "\"lossless\": %zu",
                pixels.width, pixels.height, pixels.channels, Colours(pixels),
                lossless.bytes.size());
    for (const bool dither : {false, true}) {
        const char *name = dither ? "dithered" : "plain";
        const double start = Now();
        const auto reduced = ReduceToPalette(pixels, std::atoi(argv[3]), dither);
        const double seconds = Now() - start;
        if (!reduced)
            return 1;
        const EncodedFile file = EncodePng(*reduced, {});
        if (!file.ok || !WriteNewFile(folder + "/" + name + ".png", file.bytes).empty())
            return 1;
        const PixelImage shown = LaidOnWhite(*reduced);
        LookPowers powers;
        if (const auto measured = LookMeter().Measure(reference, shown))
            powers = *measured;
        std::printf(", \"%s\": {\"bytes\": %zu, \"seconds\": %.4f, \"distance\": %.4f, "
                    "\"score\": %.3f}",
                    name, file.bytes.size(), seconds, DistanceOf(powers),
                    Ssimulacra2Score(reference, shown).value_or(-1));
    }
    std::printf("}\n");
    return 0;
}
