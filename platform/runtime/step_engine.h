// Runs a procedure's steps under one error handler. When a step fails, the error becomes the
// current error and the handler chooses the way out. An error raised while the handler runs is
// not handled again: it leaves runSteps for the caller (at the outermost level, the platform's
// report of an unhandled error).
#pragma once

#include <functional>
#include <span>

namespace platform {

enum class Resume { RetryStep, NextStep, LeaveProcedure };

using Step = std::function<void()>;
using ErrorHandler = std::function<Resume()>;

void runSteps(std::span<const Step> steps, const ErrorHandler& handler);

} // namespace platform
