#include "core/LookDistance.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include <jxl/butteraugli.h>

#include "core/platform/sharedlibrary.h"

// libjxl, loaded when the look is first measured: most runs never ask for it, and the
// window starts without it.
class ButteraugliLibrary {
public:
    static const ButteraugliLibrary *Get()
    {
        static const ButteraugliLibrary model;
        return model.loaded_ ? &model : nullptr;
    }

    JxlButteraugliApi *(*ApiCreate)(const JxlMemoryManager *);
    void (*ApiDestroy)(JxlButteraugliApi *);
    JxlButteraugliResult *(*Compute)(const JxlButteraugliApi *, uint32_t, uint32_t,
                                     const JxlPixelFormat *, const void *, size_t,
                                     const JxlPixelFormat *, const void *, size_t);
    void (*ResultDestroy)(JxlButteraugliResult *);
    void (*ResultGetDistmap)(const JxlButteraugliResult *, const float **, uint32_t *);

private:
    ButteraugliLibrary() : library_(BREVAND_JXL_LIBRARY)
    {
        loaded_ = Load(ApiCreate, "JxlButteraugliApiCreate") &&
                  Load(ApiDestroy, "JxlButteraugliApiDestroy") &&
                  Load(Compute, "JxlButteraugliCompute") &&
                  Load(ResultDestroy, "JxlButteraugliResultDestroy") &&
                  Load(ResultGetDistmap, "JxlButteraugliResultGetDistmap");
    }

    template <typename Function> bool Load(Function &function, const char *name)
    {
        function = reinterpret_cast<Function>(library_.Symbol(name));
        return function != nullptr;
    }

    SharedLibrary library_;
    bool loaded_ = false;
};

namespace {

// Tiles of 160 × 160 pixels: whole 16 × 16 blocks at any chroma sampling, and wide
// enough that the model's view of a tile's edge is a small part of it. Sixteen of them,
// 0.4 megapixels, keep the model at about a tenth of its cost and memory on a
// 12-megapixel photo; a picture of no more pixels than that is measured whole.
constexpr int kTileSide = 160;
constexpr int kTiles = 16;
constexpr long long kSamplePixels = static_cast<long long>(kTiles) * kTileSide * kTileSide;
constexpr int kBlockSide = 16;

// The model reads at least this many pixels each way.
constexpr int kSmallestSide = 8;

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

LookMeter::LookMeter()
    : model_(ButteraugliLibrary::Get()), api_(model_ ? model_->ApiCreate(nullptr) : nullptr)
{
}

LookMeter::~LookMeter()
{
    if (api_)
        model_->ApiDestroy(api_);
}

std::optional<LookMeter::Cubes> LookMeter::Measure(const PixelImage &reference,
                                                   const PixelImage &candidate) const
{
    if (!api_ || reference.width != candidate.width || reference.height != candidate.height ||
        reference.channels != candidate.channels || reference.width < kSmallestSide ||
        reference.height < kSmallestSide)
        return std::nullopt;
    if (reference.channels == 1)
        return Measure(AsRgb(reference), AsRgb(candidate));
    if (reference.channels != 3)
        return std::nullopt;
    const JxlPixelFormat format{3, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0};
    const std::unique_ptr<JxlButteraugliResult, void (*)(JxlButteraugliResult *)> result(
        model_->Compute(api_, static_cast<uint32_t>(reference.width),
                        static_cast<uint32_t>(reference.height), &format, reference.samples.data(),
                        reference.samples.size(), &format, candidate.samples.data(),
                        candidate.samples.size()),
        model_->ResultDestroy);
    if (!result)
        return std::nullopt;
    const float *map = nullptr;
    uint32_t stride = 0;
    model_->ResultGetDistmap(result.get(), &map, &stride);
    if (!map)
        return std::nullopt;
    Cubes cubes;
    for (int y = 0; y < reference.height; ++y) {
        const float *row = map + static_cast<std::size_t>(y) * stride;
        for (int x = 0; x < reference.width; ++x)
            cubes.sum += static_cast<double>(row[x]) * row[x] * row[x];
    }
    cubes.pixels = static_cast<double>(reference.width) * reference.height;
    return cubes;
}

double DistanceOf(const LookMeter::Cubes &cubes)
{
    return cubes.pixels > 0 ? std::cbrt(cubes.sum / cubes.pixels) : 0.0;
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

std::optional<double> SampleDistance(const LookMeter &meter, const LookSample &sample,
                                     const PixelImage &decoded)
{
    const PixelImage &reference = sample.pixels;
    if (sample.whole) {
        const auto cubes = meter.Measure(reference, decoded);
        return cubes ? std::optional(DistanceOf(*cubes)) : std::nullopt;
    }
    if (decoded.width != reference.width || decoded.height != reference.height ||
        decoded.channels != reference.channels)
        return std::nullopt;
    LookMeter::Cubes total;
    for (int top = 0; top < reference.height; top += sample.tileHeight)
        for (int left = 0; left < reference.width; left += sample.tileWidth) {
            const auto cubes =
                meter.Measure(Crop(reference, left, top, sample.tileWidth, sample.tileHeight),
                              Crop(decoded, left, top, sample.tileWidth, sample.tileHeight));
            if (!cubes)
                return std::nullopt;
            total.sum += cubes->sum;
            total.pixels += cubes->pixels;
        }
    return DistanceOf(total);
}
