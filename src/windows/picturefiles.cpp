/*
 * Turns picture files into PixelImage, and PixelImage into QImage. ReadPictureFile asks
 * FormatOfFile first: a file it knows is read whole and goes to that format's decoder, whose
 * answer is final, without a second try through Qt. Other files go through QImageReader and
 * PixelsOf. ImageOf takes pixels the other way.
 */
#include "windows/picturefiles.h"

#include <fstream>
#include <iterator>

#include <QImageReader>

#include "core/image/OutputFormat.h"
#include "core/image/formats/FormatDecoders.h"
#include "core/image/jpeg/JpegEncoder.h"

namespace {

std::optional<std::string> ReadWhole(const std::string &path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::nullopt;
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return file.bad() ? std::nullopt : std::optional(std::move(bytes));
}

// Qt's image as PixelImage holds pixels: gray stays one channel, opacity only where the
// picture has it.
PixelImage PixelsOf(const QImage &read)
{
    const bool alpha = read.hasAlphaChannel();
    // This looks at the colours too, so a picture stored as RGB with only gray pixels becomes one
    // channel.
    const bool gray = read.isGrayscale();
    PixelImage image{read.width(), read.height(), (gray ? 1 : 3) + (alpha ? 1 : 0), {}};
    const QImage rows = read.convertToFormat(alpha  ? QImage::Format_RGBA8888
                                             : gray ? QImage::Format_Grayscale8
                                                    : QImage::Format_RGB888);
    // Widened before multiplying, so that a large picture does not overflow int.
    image.samples.reserve(static_cast<std::size_t>(image.width) * image.height * image.channels);
    // Copied row by row, as QImage pads its lines to 4 bytes: an RGB888 row 5 pixels wide takes 16
    // bytes, of which 15 are samples.
    for (int y = 0; y < rows.height(); ++y) {
        const auto *row = reinterpret_cast<const char *>(rows.constScanLine(y));
        if (!alpha || !gray) {
            image.samples.append(row, static_cast<std::size_t>(image.width) * image.channels);
            continue;
        }
        // Gray with opacity was converted to RGBA, where red equals the gray: byte 0 is taken for
        // it and byte 3 for the opacity.
        for (int x = 0; x < image.width; ++x) {
            image.samples.push_back(row[4 * x]);
            image.samples.push_back(row[4 * x + 3]);
        }
    }
    return image;
}

} // namespace

std::optional<PixelImage> ReadPictureFile(const std::string &path)
{
    // The formats the program writes by its own decoders, the ones the look judges decode
    // with: the file is held once, not again in Qt's layout.
    if (const std::optional<OutputFormat> format = FormatOfFile(path)) {
        const auto bytes = ReadWhole(path);
        if (!bytes)
            return std::nullopt;
        switch (*format) {
        case OutputFormat::Jpeg:
            return DecodeJpeg(*bytes);
        case OutputFormat::Png:
            return DecodePng(*bytes);
        case OutputFormat::Webp:
            return DecodeWebp(*bytes);
        case OutputFormat::Avif:
            return DecodeAvif(*bytes);
        // A known format without a decoder here gives nothing rather than going on to Qt.
        default:
            return std::nullopt;
        }
    }
    QImageReader reader(QString::fromStdString(path));
    reader.setDecideFormatFromContent(true);
    QImage read;
    if (!reader.read(&read) || read.isNull())
        return std::nullopt;
    return PixelsOf(read);
}

QImage ImageOf(const std::shared_ptr<const PixelImage> &pixels)
{
    // The samples are packed without line padding, so the stride must be given: Qt would otherwise
    // assume lines aligned to 4 bytes.
    const auto stride = static_cast<qsizetype>(pixels->width) * pixels->channels;
    if (pixels->channels == 2) {
        // Qt has no gray with opacity: spread into RGBA.
        QImage image(pixels->width, pixels->height, QImage::Format_RGBA8888);
        const auto *in = reinterpret_cast<const uchar *>(pixels->samples.data());
        for (int y = 0; y < pixels->height; ++y) {
            uchar *row = image.scanLine(y);
            for (int x = 0; x < pixels->width; ++x, in += 2) {
                row[4 * x] = row[4 * x + 1] = row[4 * x + 2] = in[0];
                row[4 * x + 3] = in[1];
            }
        }
        return image;
    }
    const QImage::Format layout = pixels->channels == 1   ? QImage::Format_Grayscale8
                                  : pixels->channels == 3 ? QImage::Format_RGB888
                                                          : QImage::Format_RGBA8888;
    // The QImage reads the samples in place. This heap copy of the shared pointer keeps them alive
    // until the last QImage sharing them is gone, when Qt passes it to the function below.
    auto *hold = new std::shared_ptr<const PixelImage>(pixels);
    return QImage(
        reinterpret_cast<const uchar *>(pixels->samples.data()), pixels->width, pixels->height,
        stride, layout,
        [](void *held) { delete static_cast<std::shared_ptr<const PixelImage> *>(held); }, hold);
}
