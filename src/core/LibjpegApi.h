#pragma once

#include <csetjmp>
#include <cstdio>
#include <string>
#include <utility>

// What the program's two encoders share of the libjpeg API. Each has the API's types in a
// header of its own, so these are written over them: Compress and Common are its
// j_compress_ptr and j_common_ptr, the managers its jpeg_destination_mgr and
// jpeg_error_mgr.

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
