// A window described as data: its attributes and its controls in stored order, with the
// program's handlers bound by name. The back ends build and draw a window from this alone.
//
// Every part of the layer speaks it (the run-time's contract, the renderer, the accessible tree,
// the back ends), so it stands apart from all of them and includes nothing of theirs: its texts
// are UTF-16 views, the run-time's TextView (text.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace platform {

struct Rgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    friend bool operator==(Rgb, Rgb) = default;
};

enum class ControlKind { Frame, Label, Picture, Button };
enum class Alignment { Left, Right, Centre };
enum class ImageId { NoImage, WindowIcon, ButtonIcon, Logo, Exclamation, Stop };

struct FontSpec {
    std::u16string_view family;
    std::int32_t pointsTimes10000 = 0;
    int weight = 400;
    bool italic = false;
};

// Twips, relative to the container's outer top-left corner.
struct TwipsRect {
    std::int16_t left = 0;
    std::int16_t top = 0;
    std::int16_t width = 0;
    std::int16_t height = 0;
};

inline constexpr int NoContainer = -1;
inline constexpr std::int16_t NoIndex = -1;

// What an assistive technology (a screen reader) is told of a control: its role and, where the
// caption is written for the eye, the name it speaks. Hidden: left out of the accessible tree (a
// decorative copy, or a part of a text that another control speaks whole).
enum class AccessibleRole : std::uint8_t {
    Hidden,
    Window,
    Dialog, // a window whose texts are read as it appears, as a message is
    Alert,
    Heading,
    Text,
    Image,
    PushButton,
    Grouping
};

inline constexpr std::int8_t NoReadingPlace = -1;

struct AccessibleDescription {
    AccessibleRole role = AccessibleRole::Hidden;
    std::u16string_view name; // empty: the caption as it stands, line breaks and all
    // Place in the order in which the window is read, 0 first, unique over the window; a frame's
    // children come right after it.
    std::int8_t readingPlace = NoReadingPlace;
    // A heading's level in the window's outline, 1 the top; 0 for any other role.
    std::int8_t headingLevel = 0;
    // The control (by name) whose text labels this one: the label of a value, the heading of a
    // frame. Empty: none. The labelling control is told to label this one in turn.
    std::u16string_view labelledBy;
    // Where the name is drawn across several labels (a text set in parts), those labels by name
    // in reading order, this one among them. Empty: the control's own text alone.
    std::span<const std::u16string_view> drawnBy;
};

struct ControlDescription {
    std::u16string_view name;
    std::int16_t index = NoIndex;
    ControlKind kind = ControlKind::Label;
    // The name of the frame it stands in, which comes before it in the table; empty: the window.
    std::u16string_view container;
    TwipsRect rect;
    std::u16string_view caption;
    FontSpec font;
    std::optional<Rgb> background; // empty: transparent
    std::optional<Rgb> textColour; // empty: black
    Alignment alignment = Alignment::Left;
    bool singleBorder = false;
    std::int16_t tabIndex = NoIndex;
    ImageId picture = ImageId::NoImage;
    AccessibleDescription spoken;
};

// Position in `controls` of the frame that control `c` stands in: the frame of that name before
// it in the table. NoContainer for the window, and for a name that names no such frame.
constexpr int containerOf(std::span<const ControlDescription> controls, std::size_t c) {
    const std::u16string_view name = controls[c].container;
    if (name.empty()) {
        return NoContainer;
    }
    for (std::size_t f = 0; f < c; ++f) {
        if (controls[f].kind == ControlKind::Frame && controls[f].name == name) {
            return static_cast<int>(f);
        }
    }
    return NoContainer;
}

// Whether every control that names a container finds it: a frame of that name before it.
constexpr bool containersAreFrames(std::span<const ControlDescription> controls) {
    for (std::size_t c = 0; c < controls.size(); ++c) {
        if (!controls[c].container.empty() && containerOf(controls, c) == NoContainer) {
            return false;
        }
    }
    return true;
}

// Whether every control labelled by another names one that a screen reader is told of.
constexpr bool labelsAreShown(std::span<const ControlDescription> controls) {
    for (const ControlDescription& control : controls) {
        if (control.spoken.labelledBy.empty()) {
            continue;
        }
        bool found = false;
        for (const ControlDescription& label : controls) {
            found = found || (label.name == control.spoken.labelledBy &&
                              label.spoken.role != AccessibleRole::Hidden);
        }
        if (!found) {
            return false;
        }
    }
    return true;
}

using Handler = void (*)();

struct FormDescription {
    std::u16string_view name;
    std::u16string_view caption;
    Rgb background;
    std::int16_t clientWidth = 0; // twips
    std::int16_t clientHeight = 0;
    ImageId icon = ImageId::NoImage;
    AccessibleRole role = AccessibleRole::Window;
    std::span<const ControlDescription> controls;
    Handler onActivate = nullptr;
    std::u16string_view clickControl; // the button whose activation runs onClick
    Handler onClick = nullptr;
};

} // namespace platform
