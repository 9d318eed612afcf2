#pragma once

#include <exception>
#include <new>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

// How a piece of work ended, in the same words from the core up to each front end.
enum class Outcome {
    Done,         // it did what was asked
    Skipped,      // left alone on purpose: reason says why
    Failed,       // it could not be done: reason says why
    Missing,      // a part it needs is not installed, or cannot be loaded
    Interrupted,  // stopped from outside; nothing was written
    OutputExists, // another file took the output's name; it was left as it is
};

// Work that did not end in Done, and why.
struct Fault {
    Outcome outcome = Outcome::Failed;
    std::string reason;
};

inline Fault Failed(std::string reason, Outcome outcome = Outcome::Failed)
{
    return {outcome, std::move(reason)};
}

// An exception's words, for work that ended in one; called from inside a handler.
inline std::string ExceptionReason()
{
    try {
        throw;
    } catch (const std::bad_alloc &) {
        return "not enough memory";
    } catch (const std::exception &error) {
        return error.what();
    } catch (...) {
        return "an error of unknown kind";
    }
}

// What was made, or why it was not: a caller cannot use the data without having looked.
// Data is nothing for work that makes nothing but may fail.
template <typename Data = std::monostate> class Result {
public:
    Result() requires std::is_default_constructible_v<Data> : held_(Data{}) {}
    Result(Data data) : held_(std::move(data)) {}
    Result(Fault fault) : held_(std::move(fault)) {}

    bool Ok() const { return std::holds_alternative<Data>(held_); }
    explicit operator bool() const { return Ok(); }
    Outcome Said() const { return Ok() ? Outcome::Done : std::get<Fault>(held_).outcome; }
    // Empty when done.
    const std::string &Reason() const
    {
        static const std::string none;
        return Ok() ? none : std::get<Fault>(held_).reason;
    }
    const Fault &Why() const { return std::get<Fault>(held_); }

    const Data &operator*() const { return std::get<Data>(held_); }
    Data &operator*() { return std::get<Data>(held_); }
    const Data *operator->() const { return &std::get<Data>(held_); }
    Data *operator->() { return &std::get<Data>(held_); }

private:
    std::variant<Data, Fault> held_;
};
