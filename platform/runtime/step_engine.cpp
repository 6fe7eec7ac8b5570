#include "platform/runtime/step_engine.h"

#include "platform/runtime/error_state.h"
#include "platform/runtime/run_observer.h"
#include "platform/runtime/runtime_error.h"

#include <new>

namespace platform {

namespace {
// Runs one step; returns whether it raised an error, which becomes the current error. Running
// out of memory is the run-time's error 7, like any other failure of the step.
bool stepFails(const Step& step, int stepNumber) {
    try {
        if (RunObserver* observer = runObserver()) {
            observer->stepEntered(stepNumber);
        }
        step();
        return false;
    } catch (const RuntimeError& error) {
        setCurrentError(error);
    } catch (const std::bad_alloc&) {
        setCurrentError(RuntimeError(error_number::OutOfMemory));
    }
    return true;
}
} // namespace

void runSteps(std::span<const Step> steps, const ErrorHandler& handler) {
    std::size_t next = 0;
    while (next < steps.size()) {
        if (!stepFails(steps[next], static_cast<int>(next) + 1)) {
            ++next;
            continue;
        }
        // Whatever the handler raises goes to our caller untouched.
        const Resume resume = handler();
        clearCurrentError();
        switch (resume) {
        case Resume::RetryStep:
            break;
        case Resume::NextStep:
            ++next;
            break;
        case Resume::LeaveProcedure:
            return;
        }
    }
}

} // namespace platform
