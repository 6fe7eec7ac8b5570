// Run-time errors travel as exceptions that carry the error's number and description.
#pragma once

#include "platform/text.h"

#include <cstdint>
#include <exception>
#include <string>

namespace platform {

namespace error_number {
inline constexpr std::int32_t InvalidCall = 5;
inline constexpr std::int32_t Overflow = 6;
inline constexpr std::int32_t OutOfMemory = 7;
inline constexpr std::int32_t TypeMismatch = 13;
inline constexpr std::int32_t ObjectNotSet = 91;
inline constexpr std::int32_t InvalidUseOfNull = 94;
} // namespace error_number

// The Italian description the run-time gives for an error number.
Text describeError(std::int32_t number);

class RuntimeError : public std::exception {
  public:
    explicit RuntimeError(std::int32_t number);
    RuntimeError(std::int32_t number, Text description);

    std::int32_t number() const { return number_; }
    const Text& description() const { return description_; }
    const char* what() const noexcept override { return what_.c_str(); }

  private:
    std::int32_t number_;
    Text description_;
    std::string what_;
};

[[noreturn]] void raiseError(std::int32_t number);

} // namespace platform
