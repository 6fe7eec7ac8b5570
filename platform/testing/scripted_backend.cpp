#include "platform/testing/scripted_backend.h"

#include "platform/runtime/runtime.h"

#include <algorithm>

namespace platform::testing {

ScriptedBackend::ScriptedBackend()
    : previous_(installedBackend()), previousObserver_(runObserver()) {
    installBackend(this);
    setRunObserver(this);
}

ScriptedBackend::~ScriptedBackend() {
    setRunObserver(previousObserver_);
    installBackend(previous_);
}

void ScriptedBackend::failOperation(Operation operation, std::int32_t number, int times) {
    operationFailures_[static_cast<int>(operation)] = Failure{number, times};
}

void ScriptedBackend::failStep(int stepNumber, std::int32_t number, int times) {
    stepFailures_[stepNumber] = Failure{number, times};
}

void ScriptedBackend::consume(std::map<int, Failure>& script, int key) {
    const auto it = script.find(key);
    if (it == script.end() || it->second.times == 0) {
        return;
    }
    const std::int32_t number = it->second.number;
    if (it->second.times > 0) {
        --it->second.times;
    }
    raiseError(number);
}

std::vector<Event> ScriptedBackend::eventsOf(Event::Kind kind) const {
    std::vector<Event> matching;
    std::copy_if(events_.begin(), events_.end(), std::back_inserter(matching),
                 [kind](const Event& e) { return e.kind == kind; });
    return matching;
}

int ScriptedBackend::stepsEntered(int stepNumber) const {
    const auto it = stepsEntered_.find(stepNumber);
    return it == stepsEntered_.end() ? 0 : it->second;
}

std::optional<Text> ScriptedBackend::caption(TextView control) const {
    const auto it = captions_.find(Text(control));
    if (it == captions_.end()) {
        return std::nullopt;
    }
    return it->second;
}

void ScriptedBackend::activate() {
    if (form_ != nullptr && form_->onActivate != nullptr) {
        runEntryPoint(form_->onActivate);
    }
}

void ScriptedBackend::clickButton() {
    if (form_ != nullptr && form_->onClick != nullptr) {
        runEntryPoint(form_->onClick);
    }
}

bool ScriptedBackend::buttonInput(const ButtonEvent& event) {
    if (!renderer_) {
        return false;
    }
    const ButtonOutcome outcome = button_.handle(*renderer_, event);
    if (outcome.clicked) {
        clickButton();
    }
    return outcome.pressed;
}

void ScriptedBackend::closeWindow() {
    closed_ = true;
    visible_ = false;
}

void ScriptedBackend::beep() {
    consume(operationFailures_, static_cast<int>(Operation::Beep));
    record({Event::Kind::Beep, {}, {}, 0});
}

void ScriptedBackend::messageBox(const Text& text, std::int32_t style, const Text& title) {
    consume(operationFailures_, static_cast<int>(Operation::MessageBox));
    record({Event::Kind::MessageBox, text, title, style});
    if (whileMessageBoxShown) {
        whileMessageBoxShown();
    }
}

void ScriptedBackend::setPointer(std::int16_t code) {
    consume(operationFailures_, static_cast<int>(Operation::SetPointer));
    pointer_ = code;
    record({Event::Kind::Pointer, {}, {}, code});
}

Text ScriptedBackend::executableFolder() {
    consume(operationFailures_, static_cast<int>(Operation::ExecutableFolder));
    return executableFolderValue;
}

Date ScriptedBackend::today() {
    consume(operationFailures_, static_cast<int>(Operation::Today));
    return todayValue;
}

Text ScriptedBackend::dateToText(Date date) {
    consume(operationFailures_, static_cast<int>(Operation::DateToText));
    return formatGeneralDate(date, dateForm);
}

Date ScriptedBackend::dateFromText(const Text& text) {
    consume(operationFailures_, static_cast<int>(Operation::DateFromText));
    return parseDateValue(text, dateForm);
}

std::uint32_t ScriptedBackend::windowsDirectoryA(char* buffer, std::uint32_t size) {
    consume(operationFailures_, static_cast<int>(Operation::WindowsDirectory));
    return windowsDirectoryQuery ? windowsDirectoryQuery(buffer, size) : 0;
}

void ScriptedBackend::loadForm(const FormDescription& form) {
    consume(operationFailures_, static_cast<int>(Operation::LoadForm));
    form_ = &form;
    renderer_ = std::make_unique<FormRenderer>(form, 96);
    button_ = ButtonBehaviour(renderer_->find(form.clickControl));
    record({Event::Kind::Load, Text(form.name), {}, 0});
}

void ScriptedBackend::showForm() {
    consume(operationFailures_, static_cast<int>(Operation::ShowForm));
    visible_ = true;
    record({Event::Kind::Show, Text(form_->name), {}, 0});
    activate();
}

void ScriptedBackend::repaintForm() {
    consume(operationFailures_, static_cast<int>(Operation::RepaintForm));
    record({Event::Kind::Repaint, Text(form_->name), {}, 0});
}

void ScriptedBackend::setCaption(TextView control, const Text& caption) {
    consume(operationFailures_, static_cast<int>(Operation::SetCaption));
    captions_[Text(control)] = caption;
    record({Event::Kind::Caption, caption, Text(control), 0});
}

void ScriptedBackend::terminate(ExitStatus status) {
    record({Event::Kind::End, {}, {}, static_cast<std::int32_t>(status)});
    throw ProgramEnded{status};
}

void ScriptedBackend::reportUnhandledError(const ErrorInfo& error) {
    record({Event::Kind::Unhandled, error.description, {}, error.number});
}

void ScriptedBackend::filesClosed(int count) {
    record({Event::Kind::FilesClosed, {}, {}, count});
}

void ScriptedBackend::stepEntered(int stepNumber) {
    ++stepsEntered_[stepNumber];
    consume(stepFailures_, stepNumber);
}

} // namespace platform::testing
