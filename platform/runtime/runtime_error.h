// Run-time errors travel as exceptions that carry the error's number and description.
#pragma once

#include "platform/runtime/text.h"

#include <cstdint>
#include <exception>
#include <string>

namespace platform {

// The run-time error numbers, each named once; describeError gives their Italian descriptions.
namespace error_number {
inline constexpr std::int32_t ReturnWithoutGoSub = 3;
inline constexpr std::int32_t InvalidCall = 5;
inline constexpr std::int32_t Overflow = 6;
inline constexpr std::int32_t OutOfMemory = 7;
inline constexpr std::int32_t SubscriptOutOfRange = 9;
inline constexpr std::int32_t ArrayLocked = 10;
inline constexpr std::int32_t DivisionByZero = 11;
inline constexpr std::int32_t TypeMismatch = 13;
inline constexpr std::int32_t OutOfStringSpace = 14;
inline constexpr std::int32_t ExpressionTooComplex = 16;
inline constexpr std::int32_t CannotPerformOperation = 17;
inline constexpr std::int32_t UserInterrupt = 18;
inline constexpr std::int32_t ResumeWithoutError = 20;
inline constexpr std::int32_t DeviceTimeout = 24;
inline constexpr std::int32_t DeviceError = 25;
inline constexpr std::int32_t OutOfPaper = 27;
inline constexpr std::int32_t OutOfStackSpace = 28;
inline constexpr std::int32_t ProcedureNotDefined = 35;
inline constexpr std::int32_t LibraryLoadFailed = 48;
inline constexpr std::int32_t BadCallingConvention = 49;
inline constexpr std::int32_t InternalError = 51;
inline constexpr std::int32_t BadFileNameOrNumber = 52;
inline constexpr std::int32_t FileNotFound = 53;
inline constexpr std::int32_t BadFileMode = 54;
inline constexpr std::int32_t FileAlreadyOpen = 55;
inline constexpr std::int32_t DeviceIoError = 57;
inline constexpr std::int32_t FileAlreadyExists = 58;
inline constexpr std::int32_t BadRecordLength = 59;
inline constexpr std::int32_t DiskFull = 61;
inline constexpr std::int32_t InputPastEndOfFile = 62;
inline constexpr std::int32_t BadRecordNumber = 63;
inline constexpr std::int32_t TooManyFiles = 67;
inline constexpr std::int32_t DeviceUnavailable = 68;
inline constexpr std::int32_t PermissionDenied = 70;
inline constexpr std::int32_t DiskNotReady = 71;
inline constexpr std::int32_t DiskMediaError = 72;
inline constexpr std::int32_t CannotRenameAcrossDrives = 74;
inline constexpr std::int32_t PathFileAccessError = 75;
inline constexpr std::int32_t PathNotFound = 76;
inline constexpr std::int32_t ObjectNotSet = 91;
inline constexpr std::int32_t ForLoopNotInitialized = 92;
inline constexpr std::int32_t InvalidPattern = 93;
inline constexpr std::int32_t InvalidUseOfNull = 94;
// No description of its own: it is described as an error the application defined.
inline constexpr std::int32_t EntryPointNotFound = 453;
inline constexpr std::int32_t InvalidPicture = 481;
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
