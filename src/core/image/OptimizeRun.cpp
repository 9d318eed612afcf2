#include "core/image/OptimizeRun.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "core/image/ColourNumbers.h"
#include "core/image/ConverterArguments.h"
#include "core/image/PictureHeader.h"
#include "core/image/SrgbProfile.h"
#include "core/uFunctions.h"

namespace fs = std::filesystem;

namespace {

std::string AbsolutePath(const std::string &path)
{
    std::error_code error;
    fs::path absolute = fs::absolute(fs::path(path), error);
    return error ? path : absolute.string();
}

// A name the converter cannot read as a pattern, keeping the file's extension, which
// the converter takes as a hint of the format to read where the content holds none.
std::string PlainName(const std::string &stem, const std::string &path)
{
    // The extension includes its dot, so a size of 1 is a bare dot. With the stem "source",
    // "photo.PNG" gives "source.PNG", while "photo.p%d" gives "source".
    std::string extension = fs::path(path).extension().string();
    bool plain =
        extension.size() > 1 && std::all_of(extension.begin() + 1, extension.end(),
                                            [](unsigned char c) { return std::isalnum(c); });
    return plain ? stem + extension : stem;
}

} // namespace

OptimizeRun::OptimizeRun(const std::string &inputText, const std::string &outputText,
                         const ConversionOptions &options, const std::string &converterFolder,
                         ExistingOutput existing)
    : output_(AbsolutePath(outputText)), existing_(existing)
{
    const std::string source = AbsolutePath(inputText);
    source_ = source;
    keepFileDate_ = options.keepFileDate;
    std::error_code sizeError;
    sourceBytes_ = fs::file_size(fs::path(source), sizeError);
    if (sizeError)
        sourceBytes_ = 0;

    const std::string outputFolder = fs::path(output_).parent_path().string();
    writing_ = std::make_unique<PrivateFolder>(outputFolder, kPrivateFolderPrefix);
    reading_ = std::make_unique<PrivateFolder>(RuntimeFolder(), kPrivateFolderPrefix);
    if (!writing_->Made()) {
        ready_ = Failed("the output folder cannot be written: " + writing_->Error());
        return;
    }
    if (!reading_->Made()) {
        ready_ = Failed("the runtime folder cannot be written: " + reading_->Error());
        return;
    }
    // Checked again now that the run begins: the file may have gone, or something else
    // taken its name, since it was named.
    held_ = std::make_unique<HeldFile>(source);
    if (!held_->Held()) {
        ready_ = Failed(held_->Missing() ? "the source no longer exists"
                                         : "the source cannot be read: " + held_->Error());
        return;
    }
    // Where no link can be made, a copy is read, never the name itself.
    const std::string plainSource = reading_->Path() + "/" + PlainName("source", source);
    std::error_code error;
    fs::create_symlink(fs::path(held_->StablePath()), fs::path(plainSource), error);
    if (error && !fs::copy_file(fs::path(held_->StablePath()), fs::path(plainSource), error)) {
        ready_ = Failed("the source cannot be read: " + error.message());
        return;
    }
    plainSource_ = plainSource;
    // "The source's own format", its pages and its profile are told by the very file the
    // converter reads.
    const PictureHeader header = ReadPictureHeader(plainSource);
    ConversionOptions resolved = options;
    resolved.format = format_ = FormatFor(options.format, header);
    sourceFormat_ = FormatOf(header);
    sourceSize_ = header.size;
    staged_ = writing_->Path() + "/output" + std::string(RuleOf(format_).extension);
    // A name no source's link takes: theirs have one extension at most.
    const std::string profile = reading_->Path() + "/source.profile.icc";
    cleanup_ = std::make_unique<RemovedOnTermination>(std::vector<std::string>{
        staged_, writing_->Path(), plainSource, profile, reading_->Path()});

    severalPictures_ = header.severalPictures;
    // A HEIF's own profile, which the converter's reader leaves out, or the one its colours
    // told as numbers describe; else the one the reader takes.
    const std::string heifColours = !header.colourProfile.empty() ? header.colourProfile
                                    : header.colourNumbers
                                        ? ProfileForColourNumbers(*header.colourNumbers)
                                        : std::string();
    const std::string &own = !heifColours.empty() ? heifColours : header.readersProfile;
    const ProfileColours kind = ColoursOfProfile(own);
    // A profile of sRGB's own colours is dropped, not converted from: the pixels stay as
    // they are, to rounding, in a fraction of the converter's time.
    profileIsSrgb_ = kind == ProfileColours::Srgb;
    // An 8-bit JPEG, PNG or WebP without opacity in another RGB profile (a phone's Display
    // P3, Adobe RGB), and an 8-bit HEIF or AVIF in any (the converter's reader gives it no
    // opacity), come from the converter in their own numbers, and the program converts
    // them, in a small fraction of the converter's time. The converter converts the
    // others: finer samples than 8 bits, which it converts before they are cut to 8, and
    // opacity, which it lays on white once the colours are converted.
    using Format = PictureHeader::Format;
    const bool heif = header.format == Format::Heif || header.format == Format::Avif;
    const bool converted =
        header.depth == 8 &&
        (heif ||
         (header.opaque && ((header.format == Format::Jpeg && header.jpegComponents == 3) ||
                            header.format == Format::Png || header.format == Format::Webp)));
    if (kind == ProfileColours::Other && converted)
        profileToConvert_ = own;
    // A HEIF's profile that only the converter can take is handed over in a file of the
    // run's.
    const bool handedOver = !heifColours.empty() && !profileIsSrgb_ && profileToConvert_.empty();
    if (handedOver) {
        if (std::string failed = WriteNewFile(profile, heifColours); !failed.empty()) {
            ready_ = Failed("the runtime folder cannot be written: " + failed);
            return;
        }
    }
    request_ = ConverterRequest(converterFolder, plainSource, resolved,
                                handedOver ? profile : std::string(), header.orientation,
                                profileIsSrgb_ || !profileToConvert_.empty());
    request_.environment.emplace_back("MAGICK_TEMPORARY_PATH", reading_->Path());
    ready_ = {};
}

// Members go in reverse order of declaration: cleanup_ first, then the two folders, and held_
// last, so the source stays held while its link exists.
OptimizeRun::~OptimizeRun() = default;

std::optional<ConvertedImage> OptimizeRun::PixelsFrom(std::string &&converterOutput) const
{
    std::optional<ConvertedImage> image = ReadConvertedImage(std::move(converterOutput));
    if (image && !profileToConvert_.empty() && !ConvertToSrgb(image->pixels, profileToConvert_))
        return std::nullopt;
    return image;
}

void RemoveAbandonedRuns(const std::string &outputText)
{
    RemoveAbandonedFolders(fs::path(AbsolutePath(outputText)).parent_path().string(),
                           kPrivateFolderPrefix);
    RemoveAbandonedFolders(RuntimeFolder(), kPrivateFolderPrefix);
}

void OptimizeRun::WriteAs(OutputFormat format)
{
    if (format_ != OutputFormat::Smallest || format == OutputFormat::Smallest)
        return;
    format_ = format;
    // A name the look changes never takes the source's place: that only where the user
    // named the source as the output.
    const std::string asked = output_;
    output_ = WithExtensionOf(format, asked);
    if (output_ != asked && NameSameFile(output_, source_))
        output_ = asked + std::string(RuleOf(format).extension);
    renamed_ = true;
}

Result<> OptimizeRun::Complete(std::string_view bytes, const std::string &given)
{
    if (!ready_)
        return ready_.Why();
    const std::string secondName =
        renamed_ && !given.empty() ? WithExtensionOf(format_, given) : given;
    if (std::string error = WriteNewFile(staged_, bytes); !error.empty())
        return Failed(error);
    std::error_code error;
    if (keepFileDate_) {
        const auto when = fs::last_write_time(fs::path(source_), error);
        if (!error)
            fs::last_write_time(fs::path(staged_), when, error);
        if (error)
            return Failed("the source's file date could not be kept: " + error.message());
    }
    if (existing_ == ExistingOutput::Replace) {
        fs::rename(fs::path(staged_), fs::path(output_), error);
        if (error)
            return Failed(error.message());
    } else {
        std::vector<std::string> names{output_};
        if (!secondName.empty())
            names.push_back(AbsolutePath(secondName));
        const PlacedFile placed = PlaceFileWithoutReplacing(staged_, names);
        if (placed.name.empty()) {
            if (placed.error == EEXIST)
                return Failed("the output exists", Outcome::OutputExists);
            return Failed(std::strerror(placed.error));
        }
        wroteSecondName_ = placed.name != output_;
        output_ = placed.name;
    }
    outputBytes_ = bytes.size();
    return {};
}
