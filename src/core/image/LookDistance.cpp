#include "core/image/LookDistance.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <thread>
#include <utility>

#include "core/image/ButteraugliModel.h"
#include "core/image/JudgeThreads.h"
#include "core/platform/processors.h"

namespace {

// Tiles of 160 × 160 pixels: whole 16 × 16 blocks at any chroma sampling, and wide
// enough that the model's view of a tile's edge is a small part of it. Sixteen of them,
// 0.4 megapixels, keep the model at about a tenth of its cost and memory on a
// 12-megapixel photo; a picture of no more pixels than that is measured whole.
constexpr int kTileSide = 160;
constexpr int kTiles = 16;
constexpr long long kSamplePixels = static_cast<long long>(kTiles) * kTileSide * kTileSide;
constexpr int kBlockSide = 16;

// sRGB's reference display, in nits: the brightness at which the field's tool judges an
// sRGB picture. The model's own default, 255, sees far more in the shadows.
constexpr float kDisplayNits = 80;

// The model reads at least this many pixels each way.
constexpr int kSmallestSide = 8;

// A map of a whole picture is measured on tiles of about this side, with a margin of
// this many pixels around each; cells of different tiles never share a tile.
constexpr int kMapTileSide = 256;
constexpr int kMapMargin = 16;

void Paste(const PixelImage &tile, PixelImage &into, int left, int top)
{
    const auto rowBytes = static_cast<std::size_t>(tile.width) * tile.channels;
    for (int row = 0; row < tile.height; ++row)
        into.samples.replace((static_cast<std::size_t>(top + row) * into.width + left) *
                                 into.channels,
                             rowBytes, tile.samples, row * rowBytes, rowBytes);
}

// The model takes colour only: gray, as the same level in each of three channels.
PixelImage AsRgb(const PixelImage &gray)
{
    PixelImage rgb{gray.width, gray.height, 3, {}};
    rgb.samples.reserve(gray.samples.size() * 3);
    for (const char level : gray.samples)
        rgb.samples.append(3, level);
    return rgb;
}

// Where along a side the index'th of count tiles starts: centred in its share of the
// side, moved back to a block's edge, and inside the picture.
int TileStart(int index, int count, int side, int tile)
{
    const double centre = (index + 0.5) * side / count;
    const int start = static_cast<int>(centre - tile / 2.0) / kBlockSide * kBlockSide;
    return std::clamp(start, 0, (side - tile) / kBlockSide * kBlockSide);
}

} // namespace

LookReference::LookReference(const PixelImage &reference, int threads, bool madeAlone)
    : channels_(reference.channels),
      model_(reference.channels == 1
                 ? ButteraugliModel::Make(AsRgb(reference), kDisplayNits, threads, madeAlone)
             : reference.channels == 3
                 ? ButteraugliModel::Make(reference, kDisplayNits, threads, madeAlone)
                 : nullptr)
{
}

LookReference::~LookReference() = default;

namespace {

std::atomic<int> gOtherImages = 0; // converted at once beside any one

} // namespace

int LookJudgeThreads()
{
    return std::clamp(UsableCores() / (1 + std::max(0, gOtherImages.load())), 1, kMostJudgeThreads);
}

ImagesAtOnce::ImagesAtOnce(int images) : others_(std::max(0, images - 1))
{
    gOtherImages += others_;
}

ImagesAtOnce::~ImagesAtOnce()
{
    gOtherImages -= others_;
}

std::optional<std::vector<float>> LookReference::Map(const PixelImage &candidate) const
{
    if (!model_ || candidate.channels != channels_)
        return std::nullopt;
    return channels_ == 1 ? model_->Map(AsRgb(candidate)) : model_->Map(candidate);
}

std::optional<LookPowers> LookReference::Measure(const PixelImage &candidate) const
{
    const auto map = Map(candidate);
    if (!map)
        return std::nullopt;
    LookPowers powers;
    for (const float value : *map) {
        const double cube = static_cast<double>(value) * value * value;
        const double sixth = cube * cube;
        powers.cubes += cube;
        powers.sixths += sixth;
        powers.twelfths += sixth * sixth;
    }
    powers.pixels = static_cast<double>(candidate.width) * candidate.height;
    return powers;
}

std::optional<LookPowers> LookMeter::Measure(const PixelImage &reference,
                                             const PixelImage &candidate) const
{
    return LookReference(reference).Measure(candidate);
}

std::optional<std::vector<float>> LookMeter::Map(const PixelImage &reference,
                                                 const PixelImage &candidate) const
{
    return LookReference(reference).Map(candidate);
}

void LookPowers::Add(const LookPowers &other)
{
    cubes += other.cubes;
    sixths += other.sixths;
    twelfths += other.twelfths;
    pixels += other.pixels;
}

double DistanceOf(const LookPowers &powers)
{
    if (powers.pixels <= 0)
        return 0.0;
    return (std::pow(powers.cubes / powers.pixels, 1.0 / 3) +
            std::pow(powers.sixths / powers.pixels, 1.0 / 6) +
            std::pow(powers.twelfths / powers.pixels, 1.0 / 12)) /
           3;
}

LookSample SampleForLook(const PixelImage &pixels)
{
    LookSample sample;
    if (static_cast<long long>(pixels.width) * pixels.height <= kSamplePixels) {
        sample.pixels = pixels;
        sample.tileWidth = pixels.width;
        sample.tileHeight = pixels.height;
        sample.whole = true;
        return sample;
    }
    // A grid of about kTiles with the picture's proportions; a narrow picture gets
    // narrower tiles, so there is always at least one.
    const int tileWidth = std::min(kTileSide, pixels.width);
    const int tileHeight = std::min(kTileSide, pixels.height);
    const double across = std::sqrt(kTiles * static_cast<double>(pixels.width) / pixels.height);
    const int columns = std::clamp(static_cast<int>(std::lround(across)), 1,
                                   std::clamp(pixels.width / tileWidth, 1, kTiles));
    const int rows =
        std::clamp((kTiles + columns - 1) / columns, 1, std::max(1, pixels.height / tileHeight));

    PixelImage &mosaic = sample.pixels;
    mosaic.width = columns * tileWidth;
    mosaic.height = rows * tileHeight;
    mosaic.channels = pixels.channels;
    mosaic.samples.assign(static_cast<std::size_t>(mosaic.width) * mosaic.height * mosaic.channels,
                          '\0');
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column)
            Paste(Crop(pixels, TileStart(column, columns, pixels.width, tileWidth),
                       TileStart(row, rows, pixels.height, tileHeight), tileWidth, tileHeight),
                  mosaic, column * tileWidth, row * tileHeight);
    sample.tileWidth = tileWidth;
    sample.tileHeight = tileHeight;
    return sample;
}

std::optional<double> SampleDistance(const LookReference &reference, const PixelImage &decoded)
{
    // The tiles side by side, as they were encoded, in one measure: a tile measured alone
    // has four edges of its own, where the model reads high and the high norms weigh
    // that; between tiles side by side, both pictures have the same seam.
    const auto powers = reference.Measure(decoded);
    return powers ? std::optional(DistanceOf(*powers)) : std::nullopt;
}

std::optional<DifferenceMap> MapDifferences(const PixelImage &reference,
                                            const PixelImage &candidate, int cell, int threads,
                                            const std::function<bool()> &stopped)
{
    if (cell < 1 || reference.width != candidate.width || reference.height != candidate.height ||
        reference.channels != candidate.channels || reference.width < kSmallestSide ||
        reference.height < kSmallestSide)
        return std::nullopt;
    DifferenceMap differences;
    differences.cell = cell;
    differences.width = (reference.width + cell - 1) / cell;
    differences.height = (reference.height + cell - 1) / cell;
    differences.values.assign(static_cast<std::size_t>(differences.width) * differences.height,
                              0.0f);
    // Tiles of whole cells, each measured with a margin around it, so that the model sees
    // what the eye would beside the tile's edge; the margin's own values are dropped.
    const int side = std::max(kMapTileSide / cell, 1) * cell;
    std::vector<std::pair<int, int>> tiles;
    for (int top = 0; top < reference.height; top += side)
        for (int left = 0; left < reference.width; left += side)
            tiles.emplace_back(left, top);
    std::atomic<std::size_t> next = 0;
    std::atomic<bool> failed = false;
    const auto work = [&] {
        const LookMeter meter;
        for (std::size_t i; !failed && (i = next++) < tiles.size();) {
            if (stopped && stopped()) {
                failed = true;
                break;
            }
            const auto [left, top] = tiles[i];
            const int x0 = std::max(0, left - kMapMargin), y0 = std::max(0, top - kMapMargin);
            const int x1 = std::min(reference.width, left + side + kMapMargin);
            const int y1 = std::min(reference.height, top + side + kMapMargin);
            const auto map = meter.Map(Crop(reference, x0, y0, x1 - x0, y1 - y0),
                                       Crop(candidate, x0, y0, x1 - x0, y1 - y0));
            if (!map) {
                failed = true;
                break;
            }
            const int width = x1 - x0;
            for (int y = top; y < std::min(top + side, reference.height); ++y)
                for (int x = left; x < std::min(left + side, reference.width); ++x) {
                    float &value =
                        differences.values[static_cast<std::size_t>(y / cell) * differences.width +
                                           x / cell];
                    value = std::max(value,
                                     (*map)[static_cast<std::size_t>(y - y0) * width + (x - x0)]);
                }
        }
    };
    std::vector<std::thread> workers;
    for (int i = 1; i < std::min<int>(threads, static_cast<int>(tiles.size())); ++i)
        workers.emplace_back(work);
    work();
    for (auto &worker : workers)
        worker.join();
    if (failed)
        return std::nullopt;
    return differences;
}
