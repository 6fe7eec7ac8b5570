#include "platform/runtime/error_state.h"

namespace platform {

namespace {
ErrorInfo& state() {
    static ErrorInfo current;
    return current;
}
} // namespace

const ErrorInfo& currentError() {
    return state();
}

void setCurrentError(const RuntimeError& error) {
    state() = ErrorInfo{error.number(), error.description()};
}

void clearCurrentError() {
    state() = ErrorInfo{};
}

} // namespace platform
