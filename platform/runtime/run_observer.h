// A seam for the tests: an observer the run-time tells as each protected step begins and when
// "close all files" has closed its files. The program and the back ends never set one; the
// scripted double (platform/testing) does, and so do the error-box test programs.
#pragma once

#ifdef PRAVELON_PROGRAM_MODULE
#error "the program's modules use runtime.h, never the tests' observer"
#endif

namespace platform {

class RunObserver {
  public:
    virtual ~RunObserver() = default;

    // At the start of each protected step (numbered from 1 in its table), before the step runs.
    // A run-time error raised here is the step's own failure.
    virtual void stepEntered(int stepNumber) { (void)stepNumber; }
    // After "close all files" closed `count` files of the run-time's table.
    virtual void filesClosed(int count) { (void)count; }
};

// The observer in use, or null (the default: nothing is told).
RunObserver* runObserver();
void setRunObserver(RunObserver* observer);

} // namespace platform
