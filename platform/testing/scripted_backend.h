// The scripted double of the run-time back end: it records everything the program asks of the
// system and can make any operation, or any protected step, fail with any error number.
#pragma once

#include "platform/drawing/button_behaviour.h"
#include "platform/drawing/renderer.h"
#include "platform/runtime/backend.h"
#include "platform/runtime/regional_dates.h"
#include "platform/runtime/run_observer.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::testing {

enum class Operation {
    Beep,
    MessageBox,
    SetPointer,
    ExecutableFolder,
    Today,
    DateToText,
    DateFromText,
    WindowsDirectory,
    LoadForm,
    ShowForm,
    RepaintForm,
    SetCaption,
};

// What the double saw, in order.
struct Event {
    enum class Kind {
        Beep,
        MessageBox,
        Pointer,
        FilesClosed,
        Load,
        Show,
        Repaint,
        Caption,
        Unhandled,
        End
    };
    Kind kind;
    Text text;               // message text, caption, control name
    Text title;              // message box title
    std::int32_t number = 0; // style, pointer code, files closed, error number, exit status
};

// Thrown by terminate: the test catches it where the real program would have exited.
struct ProgramEnded {
    ExitStatus status;
};

// Also the run-time's observer: it counts the protected steps entered, can fail any of them, and
// records the files that "close all files" closed.
class ScriptedBackend : public Backend, public RunObserver {
  public:
    // Installs itself as the back end and the observer, and puts back those it found when it goes.
    ScriptedBackend();
    ~ScriptedBackend() override;

    // Scripts: the next `times` uses fail with `number` (times < 0: every use).
    void failOperation(Operation operation, std::int32_t number, int times = 1);
    void failStep(int stepNumber, std::int32_t number, int times = 1);

    // What the system reports.
    Date todayValue = makeDate({2026, 12, 24});
    Text executableFolderValue = u"/opt/pravelon";
    ShortDateForm dateForm{};
    // The system's Windows-directory query; the default reports failure.
    std::function<std::uint32_t(char*, std::uint32_t)> windowsDirectoryQuery;
    // Runs during the message box, while the user would be looking at it.
    std::function<void()> whileMessageBoxShown;

    const std::vector<Event>& events() const { return events_; }
    std::vector<Event> eventsOf(Event::Kind kind) const;
    void clearEvents() { events_.clear(); }
    int stepsEntered(int stepNumber) const;

    bool visible() const { return visible_; }
    const FormDescription* form() const { return form_; }
    std::optional<Text> caption(TextView control) const;
    std::int16_t pointer() const { return pointer_; }

    // Events a user brings about.
    void activate();
    void clickButton();
    void closeWindow();
    // Pointer, key and focus input on the loaded window, laid out at 96 DPI, through the button's
    // behaviour as the real back ends use it: a click runs the click handler. Returns the
    // button's look.
    bool buttonInput(const ButtonEvent& event);

    void beep() override;
    void messageBox(const Text& text, std::int32_t style, const Text& title) override;
    void setPointer(std::int16_t code) override;
    Text executableFolder() override;
    Date today() override;
    Text dateToText(Date date) override;
    Date dateFromText(const Text& text) override;
    std::uint32_t windowsDirectoryA(char* buffer, std::uint32_t size) override;
    void loadForm(const FormDescription& form) override;
    bool formLoaded() const override { return form_ != nullptr; }
    void showForm() override;
    void repaintForm() override;
    void setCaption(TextView control, const Text& caption) override;
    bool anyWindowOpen() const override { return form_ != nullptr && !closed_; }
    void runEventLoop() override {}
    [[noreturn]] void terminate(ExitStatus status) override;
    void reportUnhandledError(const ErrorInfo& error) override;

    void stepEntered(int stepNumber) override;
    void filesClosed(int count) override;

  private:
    struct Failure {
        std::int32_t number;
        int times;
    };
    static void consume(std::map<int, Failure>& script, int key);
    void record(Event event) { events_.push_back(std::move(event)); }

    Backend* previous_;             // put back when this double goes
    RunObserver* previousObserver_; // likewise
    std::map<int, Failure> operationFailures_;
    std::map<int, Failure> stepFailures_;
    std::map<int, int> stepsEntered_;
    std::vector<Event> events_;
    std::map<Text, Text> captions_;
    const FormDescription* form_ = nullptr;
    std::unique_ptr<FormRenderer> renderer_; // lays the window out for the button's input
    ButtonBehaviour button_;
    bool visible_ = false;
    bool closed_ = false;
    std::int16_t pointer_ = 0;
};

} // namespace platform::testing
