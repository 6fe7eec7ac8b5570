// The current run-time error: set when a handler takes an error, cleared when it resumes or
// leaves. Reading it never clears it.
#pragma once

#include "platform/runtime/runtime_error.h"

namespace platform {

struct ErrorInfo {
    std::int32_t number = 0;
    Text description;
};

const ErrorInfo& currentError();
void setCurrentError(const RuntimeError& error);
void clearCurrentError();

} // namespace platform
