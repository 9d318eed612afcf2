#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/Result.h"
#include "core/image/ConversionOptions.h"
#include "core/image/PixelImage.h"
#include "core/platform/childprocess.h"
#include "core/platform/files.h"
#include "core/platform/termination.h"

// One conversion, once the source and output fields have passed their checks.
//
// The converter reads the very file that was checked, by its absolute path, and only
// its first frame, through a link of a plain name in a private folder of the user's
// runtime folder: it reads patterns ("%d", "[1]", a leading "-") in names. Its pixels
// come back on its standard output. The JPEG is written whole into a private folder
// beside the output, so that it can take the output's place in one step: a failed run
// never leaves a partial file there and leaves an earlier output as it was, and an
// output that names the source replaces it only on success. Both folders go with the
// run, also when the program is ended from outside.
//
// The source is held open from the start, and every reader reads that very file. The
// converter's temporary files go into the run's own folder, and with it, as does a
// HEIF's colour profile where the converter is to convert from it (the program reads it
// from the file, or makes it of the colour numbers the file gives instead), and the
// orientation the converter's reader leaves out is handed to it.
class OptimizeRun {
public:
    // Whether the last step may replace a file at the output's name: where it may not,
    // a file that took the name meanwhile is kept, and the run writes to a second name,
    // where it has one, or not at all.
    enum class ExistingOutput { Replace, Keep };

    OptimizeRun(const std::string &inputText, const std::string &outputText,
                const ConversionOptions &options, const std::string &converterFolder,
                ExistingOutput existing = ExistingOutput::Replace);
    OptimizeRun(const OptimizeRun &) = delete;
    OptimizeRun &operator=(const OptimizeRun &) = delete;
    ~OptimizeRun();

    // Failed when there is nowhere to write (the output's folder or the runtime folder is
    // missing or closed to us) or the source can be neither linked nor copied: which, and
    // why.
    const Result<> &Ready() const { return ready_; }
    const SpawnRequest &Request() const { return request_; }
    // The checked source, by its absolute path, and through its link of a plain name.
    const std::string &Source() const { return source_; }
    const std::string &PlainSource() const { return plainSource_; }
    // The format the output is written in: the options', with the source's own told.
    OutputFormat Format() const { return format_; }
    // The source's own format, told by its content, where it is one of the four.
    std::optional<OutputFormat> SourceFormat() const { return sourceFormat_; }
    // The picture's size as the source's header gives it, where it does.
    const std::optional<PixelSize> &SourceSize() const { return sourceSize_; }
    // The source holds more pictures than the one the converter reads.
    bool SeveralPictures() const { return severalPictures_; }
    // The colour profile that the converter's pixels are still in, for the program to take
    // them to sRGB's (ConvertToSrgb); empty where the converter gives them in sRGB.
    const std::string &ProfileToConvert() const { return profileToConvert_; }
    // The converter's output for this run's request (or one made from it) read, its colours
    // taken to sRGB's where they still need it; nothing where it cannot be read.
    std::optional<ConvertedImage> PixelsFrom(std::string &&converterOutput) const;
    // The source's own profile describes sRGB's colours: its numbers are sRGB's as they are.
    bool ProfileIsSrgb() const { return profileIsSrgb_; }

    // The format the look chose, where the options left it to the look: the output's
    // name, and its second name, take that format's extension. Where the name would then
    // be the source's, the extension follows the name asked for ("photo.jpg.png").
    void WriteAs(OutputFormat format);

    // Writes the file (the JPEG, or the format's) and moves it onto the output path (or, when the
    // output may not be replaced and has been taken, the second name). Done when this run wrote
    // the output, else what went wrong: OutputExists where another file took its names.
    Result<> Complete(std::string_view jpeg, const std::string &secondName = {});
    bool WroteSecondName() const { return wroteSecondName_; }
    // Where the JPEG went: the output path, or the second name.
    const std::string &Output() const { return output_; }

    // The source's size when the run began, and the output's after a completed run.
    std::uintmax_t SourceBytes() const { return sourceBytes_; }
    std::uintmax_t OutputBytes() const { return outputBytes_; }

private:
    std::string output_;
    ExistingOutput existing_;
    bool wroteSecondName_ = false;
    std::unique_ptr<HeldFile> held_;
    std::unique_ptr<PrivateFolder> reading_;
    std::unique_ptr<PrivateFolder> writing_;
    std::unique_ptr<RemovedOnTermination> cleanup_;
    Result<> ready_ = Failed("the run was not made");
    std::string source_;
    std::string plainSource_;
    bool severalPictures_ = false;
    OutputFormat format_ = OutputFormat::Jpeg;
    std::optional<OutputFormat> sourceFormat_;
    std::optional<PixelSize> sourceSize_;
    std::string profileToConvert_;
    bool profileIsSrgb_ = false;
    bool renamed_ = false; // the output's extension follows the format the look chose
    bool keepFileDate_ = false;
    std::string staged_;
    SpawnRequest request_;
    std::uintmax_t sourceBytes_ = 0;
    std::uintmax_t outputBytes_ = 0;
};

// The prefix of the private folders a run makes.
inline constexpr char kPrivateFolderPrefix[] = ".brevand-";

// Removes what runs that died left in the output's folder and the runtime folder:
// their private folders, which no living run holds. Once before a run, or a batch.
void RemoveAbandonedRuns(const std::string &outputText);
