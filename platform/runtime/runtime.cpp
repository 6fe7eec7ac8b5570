#include "platform/runtime/runtime.h"

#include "platform/runtime/backend.h"
#include "platform/runtime/run_observer.h"

#include <algorithm>
#include <cstdlib>
#include <new>

namespace platform {

void beep() {
    backend().beep();
}

void messageBox(const Text& text, std::int32_t style, const Text& title) {
    backend().messageBox(text, style, title);
}

void setPointer(std::int16_t code) {
    backend().setPointer(code);
}
Text executableFolder() {
    return backend().executableFolder();
}
Date today() {
    return dateOnly(backend().today());
}
Text dateToText(Date date) {
    return backend().dateToText(date);
}
Date dateFromText(const Text& text) {
    return backend().dateFromText(text);
}
void closeAllFiles() {
    const int closed = fileTable().closeAll();
    if (RunObserver* observer = runObserver()) {
        observer->filesClosed(closed);
    }
}

void loadForm(const FormDescription& form) {
    if (!backend().formLoaded()) {
        backend().loadForm(form);
    }
}

void showForm(const FormDescription& form) {
    loadForm(form);
    backend().showForm();
}

void repaintForm(const FormDescription& form) {
    loadForm(form);
    backend().repaintForm();
}

std::string toAnsi(const Text& text) {
    return backend().toAnsi(text);
}
Text fromAnsi(const std::string& bytes) {
    return backend().fromAnsi(bytes);
}

std::uint32_t windowsDirectoryA(char* buffer, std::uint32_t size) {
    return backend().windowsDirectoryA(buffer, size);
}

void setCaption(const FormDescription& form, TextView control, const Text& caption) {
    const auto& controls = form.controls;
    if (std::none_of(controls.begin(), controls.end(),
                     [control](const ControlDescription& c) { return c.name == control; })) {
        raiseError(error_number::ObjectNotSet);
    }
    loadForm(form);
    backend().setCaption(control, caption);
}

void endProgram(ExitStatus status) {
    fileTable().closeAll();
    backend().terminate(status);
    std::abort(); // a back end's terminate never returns
}

Text unhandledErrorText(const ErrorInfo& error) {
    return u"Errore di run-time '" + decimal(error.number) + u"':" + CarriageReturn +
           CarriageReturn + error.description;
}

namespace {
[[noreturn]] void endWithReport(const RuntimeError& error) {
    setCurrentError(error);
    try {
        backend().reportUnhandledError(currentError());
    } catch (const RuntimeError&) {
        // The report could not be shown; the program ends all the same.
    }
    endProgram(ExitStatus::UnhandledError);
}
} // namespace

void runEntryPoint(void (*procedure)()) {
    try {
        procedure();
    } catch (const RuntimeError& error) {
        endWithReport(error);
    } catch (const std::bad_alloc&) {
        endWithReport(RuntimeError(error_number::OutOfMemory));
    }
}

void runProgram(void (*startup)()) {
    runEntryPoint(startup);
    if (!backend().anyWindowOpen()) {
        // Start-up gave up before the window was shown.
        endProgram(ExitStatus::EndedByError);
    }
    backend().runEventLoop();
    endProgram(ExitStatus::UserEnded);
}

} // namespace platform
