#pragma once

#include <csetjmp>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>

// What the program's two encoders share of the libjpeg API. Each has the API's types in a
// header of its own, so these are written over them: Compress and Common are its
// j_compress_ptr and j_common_ptr, the managers its jpeg_destination_mgr and
// jpeg_error_mgr.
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

} // namespace
