#pragma once

#include <csetjmp>
#include <cstdio>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>

#include "core/image/jpeg/JpegEncoder.h"

// What the program's two encoders share of the libjpeg API. Each has the API's types in a
// header of its own, so these are written over them: Info is its jpeg_compress_struct,
// Compress and Common its j_compress_ptr and j_common_ptr, the managers its
// jpeg_destination_mgr and jpeg_error_mgr.
//
// The two headers name their types alike, so each encoder's unit keeps its own copies
// of these, apart from the other's: in one program, one name must mean one thing.
namespace {

// libjpeg reports an error by calling error_exit, which must not return: it jumps back
// to the setjmp on `jump`, with the message kept. Warnings are not printed.
template <typename ErrorManager, typename Common> struct ErrorTrap {
    ErrorManager manager; // first: the encoder's pointer to it is a pointer to this
    std::jmp_buf jump;
    char message[200] = {}; // JMSG_LENGTH_MAX in either API

    // After the API's std_error has filled the manager.
    void Arm()
    {
        manager.error_exit = JumpOut;
        manager.emit_message = Silent;
    }

    // Gives the work up from inside the library, as an error of its own would.
    [[noreturn]] void Quit(const char *why)
    {
        std::snprintf(message, sizeof message, "%s", why);
        std::longjmp(jump, 1);
    }

private:
    [[noreturn]] static void JumpOut(Common info)
    {
        auto *trap = reinterpret_cast<ErrorTrap *>(info->err);
        (*info->err->format_message)(info, trap->message);
        std::longjmp(trap->jump, 1);
    }
    static void Silent(Common, int) {}
};

// Where an encoder writes its JPEG: a string the caller owns, so that an encoder error,
// which jumps out past the encoding code, leaves nothing to free but the string itself.
template <typename Manager, typename Compress> struct StringDestination {
    Manager manager; // first: the encoder's pointer to it is a pointer to this
    std::string *bytes;

    explicit StringDestination(std::string *into) : manager(), bytes(into)
    {
        manager.init_destination = Start;
        manager.empty_output_buffer = Grow;
        manager.term_destination = Finish;
    }

private:
    static constexpr std::size_t kFirstSize = 64 * 1024;

    static StringDestination &Of(Compress info)
    {
        return *reinterpret_cast<StringDestination *>(info->dest);
    }
    static void Start(Compress info)
    {
        StringDestination &self = Of(info);
        self.bytes->assign(kFirstSize, '\0');
        self.manager.next_output_byte = reinterpret_cast<unsigned char *>(self.bytes->data());
        self.manager.free_in_buffer = self.bytes->size();
    }
    // Called when the buffer is full, whatever free_in_buffer says: twice the size.
    static auto Grow(Compress info) -> decltype(std::declval<Manager>().empty_output_buffer(info))
    {
        StringDestination &self = Of(info);
        const std::size_t used = self.bytes->size();
        self.bytes->resize(used * 2);
        self.manager.next_output_byte =
            reinterpret_cast<unsigned char *>(self.bytes->data()) + used;
        self.manager.free_in_buffer = self.bytes->size() - used;
        return 1;
    }
    static void Finish(Compress info)
    {
        StringDestination &self = Of(info);
        self.bytes->resize(self.bytes->size() - self.manager.free_in_buffer);
    }
};

// The library's progress monitor, called for each row it is given and, in a multi-pass
// encode, for each row of each pass: gives the encode up once a stop is asked for.
template <typename Manager, typename Common, typename Trap> struct StopWatch {
    Manager manager; // first: the encoder's pointer to it is a pointer to this
    const std::function<bool()> *stopped;
    Trap *trap;

    StopWatch(const std::function<bool()> *asked, Trap *quitting)
        : manager(), stopped(asked), trap(quitting)
    {
        manager.progress_monitor = Check;
    }

private:
    static void Check(Common info)
    {
        auto *self = reinterpret_cast<StopWatch *>(info->progress);
        if (*self->stopped && (*self->stopped)())
            self->trap->Quit("stopped");
    }
};

template <typename Argument> Argument ArgumentOf(void (*)(Argument));

// The luma's sampling factors, over the chroma's 1x1 that the defaults set.
template <typename Component> void SetLumaFactors(Component &luma, ChromaSampling sampling)
{
    luma.h_samp_factor = sampling == ChromaSampling::Full ? 1 : 2;
    luma.v_samp_factor = sampling == ChromaSampling::Halved ? 2 : 1;
}

// The calls of one library's compressor, in the order its encoder lists them.
template <typename Info> struct CompressorCalls {
    using Compress = Info *;
    using ErrorManager = std::remove_pointer_t<decltype(Info::err)>;
    using Common = decltype(ArgumentOf(std::declval<ErrorManager>().error_exit));
    using ColourSpace = decltype(Info::in_color_space);
    using Boolean = decltype(Info::optimize_coding);
    using Rows = decltype(Info::image_height);

    // JCS_GRAYSCALE and JCS_RGB, the same in every libjpeg
    static constexpr ColourSpace kGray = ColourSpace(1), kRgb = ColourSpace(2);

    ErrorManager *(*stdError)(ErrorManager *);
    void (*create)(Compress);
    void (*destroy)(Compress);
    void (*setDefaults)(Compress);
    void (*start)(Compress, Boolean writeAllTables);
    void (*writeMarker)(Compress, int marker, const unsigned char *data, unsigned length);
    Rows (*writeScanlines)(Compress, unsigned char **rows, Rows count);
    void (*finish)(Compress);
};

// Compresses with the library that `calls` name; `configure` sets the tables and scans,
// after the defaults and the sampling. Written the C way, with nothing here that a jump
// would have to destroy. True with the JPEG in *bytes, else false with the library's
// message in message (of JMSG_LENGTH_MAX).
template <typename Info, typename Configure>
bool CompressWith(const CompressorCalls<Info> &calls, const PixelImage &image,
                  const JpegSettings &settings, std::string *bytes, char *message,
                  Configure configure)
{
    using Calls = CompressorCalls<Info>;
    using Trap = ErrorTrap<typename Calls::ErrorManager, typename Calls::Common>;
    using Destination = std::remove_pointer_t<decltype(Info::dest)>;
    using Progress = std::remove_pointer_t<decltype(Info::progress)>;
    Info info;
    Trap trap;
    info.err = calls.stdError(&trap.manager);
    trap.Arm();
    StringDestination<Destination, Info *> destination(bytes);
    StopWatch<Progress, typename Calls::Common, Trap> watch(&settings.stopped, &trap);
    if (setjmp(trap.jump)) {
        calls.destroy(&info);
        std::snprintf(message, sizeof trap.message, "%s", trap.message);
        return false;
    }
    calls.create(&info);
    info.dest = &destination.manager;
    info.progress = &watch.manager;
    info.image_width = static_cast<typename Calls::Rows>(image.width);
    info.image_height = static_cast<typename Calls::Rows>(image.height);
    info.input_components = image.channels;
    info.in_color_space = image.channels == 1 ? Calls::kGray : Calls::kRgb;
    calls.setDefaults(&info);
    if (image.channels == 3)
        SetLumaFactors(info.comp_info[0], settings.sampling);
    configure(&info);
    calls.start(&info, true);
    constexpr int kApp1 = 0xE1; // where EXIF and XMP go
    for (const std::string &segment : settings.details)
        calls.writeMarker(&info, kApp1, reinterpret_cast<const unsigned char *>(segment.data()),
                          static_cast<unsigned>(segment.size()));
    const auto rowBytes = static_cast<std::size_t>(image.width) * image.channels;
    while (info.next_scanline < info.image_height) {
        auto *row = reinterpret_cast<unsigned char *>(const_cast<char *>(image.samples.data()) +
                                                      info.next_scanline * rowBytes);
        calls.writeScanlines(&info, &row, 1);
    }
    calls.finish(&info);
    calls.destroy(&info);
    return true;
}

} // namespace
