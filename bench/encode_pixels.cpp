// The program's encoder and conversion, one call at a time, for the encoder benchmark.
//
//   encode_pixels pixels PIXELS.pnm OUTPUT.jpg QUALITY [full|halved] [search-scans|jpegli]
//       encodes the converter's pixels as they are, with mozjpeg (its scans searched) or
//       jpegli
//   encode_pixels convert SOURCE OUTPUT.jpg QUALITY|- [LIMIT-KB|- [LOOK-LEVEL [FORMAT]]]
//       converts as the window does ("-" leaves that switch off; LOOK-LEVEL is an
//       index into kLookLevels; FORMAT a name as the command line takes it, or
//       "auto:png,webp" for the formats auto may choose); the output's name follows the
//       format chosen
//
// Each prints one JSON line: the bytes, the quality, the encodes and the seconds (and
// for a conversion, this process's peak memory: the converter's is apart).
//
//   encode_pixels distances SOURCE QUALITY...
//       prints a JSON line per quality, encoded as a conversion would: the bytes, the
//       look's distance and SSIMULACRA 2 score of the whole picture and those of its
//       sample
//   encode_pixels converted SOURCE OUTPUT.pnm
//       writes the converter's pixels of the source as a conversion to JPEG takes them (a
//       profile of sRGB's own dropped, another converted), as a binary PNM, for the
//       benchmarks' references and the other encoders
//   encode_pixels compare SOURCE JPEG
//       prints the look's distance of a JPEG from the source's pixels, whole
//   encode_pixels format SOURCE OUTPUT FORMAT QUALITY [zlib|libdeflate]
//       encodes the converter's pixels of the source (with their opacity where the format
//       keeps it) in a format ("jpeg", "png", "webp", "avif") as a conversion writes its
//       file, a PNG's deflate stream made as named; the seconds are the encode's alone

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include <sys/resource.h>

#include "core/image/Conversion.h"
#include "core/image/ConverterArguments.h"
#include "core/image/LookDistance.h"
#include "core/image/PixelImage.h"
#include "core/image/QualityChoice.h"
#include "core/image/Ssimulacra2.h"
#include "core/image/jpeg/JpegEncoder.h"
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
    const std::string how = argc > 6 ? argv[6] : "";
    settings.searchScans = how == "search-scans";
    if (how == "jpegli")
        settings.encoder = JpegEncoderKind::Jpegli;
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
    options.limitFileSize = argc > 5 && std::string(argv[5]) != "-";
    if (options.limitFileSize)
        options.fileSizeLimitKb = std::atoll(argv[5]);
    options.chooseByLook = argc > 6 && std::string(argv[6]) != "-";
    if (options.chooseByLook)
        options.lookLevel = std::atoi(argv[6]);
    if (argc > 7) {
        const std::string format = argv[7];
        const std::size_t colon = format.find(':');
        options.format = FormatNamed(format.substr(0, colon)).value_or(OutputFormat::Jpeg);
        if (colon != std::string::npos) {
            options.allowedFormats = 0;
            for (std::size_t from = colon + 1; from <= format.size();) {
                const std::size_t comma = std::min(format.find(',', from), format.size());
                if (const auto allowed = FormatNamed(format.substr(from, comma - from)))
                    options.allowedFormats |= SetOf(*allowed);
                from = comma + 1;
            }
        }
    }
    std::remove(argv[3]);
    const double start = Now();
    const ConversionResult result = ConvertImage(argv[2], argv[3], options, RealConverterFolder());
    const double seconds = Now() - start;
    if (!result.Optimized()) {
        std::fprintf(stderr, "%s\n", result.reason.c_str());
        return 1;
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("{\"bytes\": %ju, \"quality\": %d, \"encodes\": %d, \"seconds\": %.4f, "
                "\"distance\": %.4f, \"score\": %.3f, \"basis\": %d, \"encoder\": \"%s\", "
                "\"format\": \"%s\", \"output\": \"%s\", \"peak_mb\": %.1f}\n",
                result.outputBytes, result.quality, result.encodes, seconds,
                result.distance.value_or(-1), result.score.value_or(-1),
                static_cast<int>(result.basis),
                result.encoder ? EncoderName(*result.encoder) : "none",
                std::string(RuleOf(result.format).name).c_str(), result.output.c_str(),
                usage.ru_maxrss / 1000.0);
    return 0;
}

// The whole picture's distance, in squares of at most a megapixel, so that a large
// photo does not need the model's memory for all of it at once.
double WholeDistance(const LookMeter &meter, const PixelImage &reference, const PixelImage &decoded)
{
    constexpr int kSide = 1024;
    LookMeter::Powers total;
    for (int top = 0; top < reference.height; top += kSide)
        for (int left = 0; left < reference.width; left += kSide) {
            const int width = std::min(kSide, reference.width - left);
            const int height = std::min(kSide, reference.height - top);
            if (const auto powers = meter.Measure(Crop(reference, left, top, width, height),
                                                  Crop(decoded, left, top, width, height)))
                total.Add(*powers);
        }
    return DistanceOf(total);
}

int Distances(int argc, char **argv)
{
    const ConvertedImage image = ConverterPixels(argv[2]);
    const LookMeter meter;
    const LookSample sample = SampleForLook(image.pixels);
    for (int index = 3; index < argc; ++index) {
        const int quality = std::atoi(argv[index]);
        const EncodedJpeg jpeg = EncodeJpeg(image.pixels, SettingsFor(image, quality));
        const EncodedJpeg part = EncodeJpeg(sample.pixels, SettingsFor(image, quality));
        const auto decoded = DecodeJpeg(jpeg.bytes);
        const auto decodedPart = DecodeJpeg(part.bytes);
        if (!decoded || !decodedPart)
            return 1;
        std::printf("{\"quality\": %d, \"bytes\": %zu, \"whole\": %.4f, \"sample\": %.4f, "
                    "\"score_whole\": %.4f, \"score_sample\": %.4f}\n",
                    quality, jpeg.bytes.size(), WholeDistance(meter, image.pixels, *decoded),
                    SampleDistance(LookReference(sample.pixels), *decodedPart).value_or(-1),
                    Ssimulacra2Score(image.pixels, *decoded).value_or(-1000),
                    Ssimulacra2Score(sample.pixels, *decodedPart).value_or(-1000));
        std::fflush(stdout);
    }
    return 0;
}

int Compare(char **argv)
{
    const ConvertedImage image = ConverterPixels(argv[2]);
    std::ifstream file(argv[3], std::ios::binary);
    const auto decoded = DecodeJpeg(std::string((std::istreambuf_iterator<char>(file)), {}));
    if (!decoded)
        return 1;
    std::printf("{\"whole\": %.4f}\n", WholeDistance(LookMeter(), image.pixels, *decoded));
    return 0;
}

} // namespace

int Format(int argc, char **argv)
{
    const auto format = FormatNamed(argv[4]);
    if (!format || *format == OutputFormat::SameAsSource)
        return 2;
    ConversionOptions options;
    options.format = *format;
    ConverterRun run = RunConverter(ConverterRequest(RealConverterFolder(), argv[2], options));
    auto image = ReadConvertedImage(std::move(run.output));
    if (!image) {
        std::fprintf(stderr, "%s\n", run.messages.c_str());
        return 1;
    }
    const std::string deflate = argc > 6 ? argv[6] : "libdeflate";
    FormatSettings settings;
    settings.quality = std::atoi(argv[5]);
    const double start = Now();
    const EncodedFile file =
        *format != OutputFormat::Png
            ? EncodeFile(*format, *image, settings)
            : EncodePng(image->pixels, settings,
                        deflate == "zlib" ? PngDeflate::Zlib : PngDeflate::Libdeflate);
    const double seconds = Now() - start;
    std::remove(argv[3]);
    if (!file.ok || !WriteNewFile(argv[3], file.bytes).empty()) {
        std::fprintf(stderr, "%s\n", file.error.c_str());
        return 1;
    }
    std::printf("{\"bytes\": %zu, \"quality\": %d, \"channels\": %d, \"seconds\": %.4f}\n",
                file.bytes.size(), settings.quality, image->pixels.channels, seconds);
    return 0;
}

int Converted(char **argv)
{
    const ConvertedImage image = ConverterPixels(argv[2]);
    const PixelImage &pixels = image.pixels;
    if (pixels.channels != 1 && pixels.channels != 3)
        return 1;
    const std::string pnm = (pixels.channels == 1 ? "P5\n" : "P6\n") +
                            std::to_string(pixels.width) + " " + std::to_string(pixels.height) +
                            "\n255\n" + pixels.samples;
    std::remove(argv[3]);
    return WriteNewFile(argv[3], pnm).empty() ? 0 : 1;
}

int main(int argc, char **argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "pixels" && argc >= 5)
        return Pixels(argc, argv);
    if (mode == "convert" && argc >= 5)
        return Convert(argc, argv);
    if (mode == "distances" && argc >= 4)
        return Distances(argc, argv);
    if (mode == "compare" && argc == 4)
        return Compare(argv);
    if (mode == "converted" && argc == 4)
        return Converted(argv);
    if (mode == "format" && argc >= 6)
        return Format(argc, argv);
    std::fprintf(stderr, "usage: encode_pixels pixels|convert ...\n");
    return 2;
}
