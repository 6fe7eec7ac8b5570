// Prints the main window as its table describes it, as JSON: the window's attributes and every
// control's, with its rectangle in twips both in its container and in client coordinates (as
// the renderer places it, and the part of it that shows). The window tests and the scripts read
// the layout from here rather than writing its figures again.
//
//   pravelon_layout [FILE]     (standard output without FILE)
#include "platform/accessibility/accessible_tree.h"
#include "platform/drawing/renderer.h"
#include "ui/QuadroBasePravel.h"

#include <cstdio>
#include <optional>
#include <string>

using namespace platform;

namespace {

constexpr int TwipsPerInch = 1440; // at this DPI the renderer's pixels are twips

std::string quoted(TextView text) {
    std::string out = "\"";
    for (const char c : toUtf8(text)) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", byte);
            out += escape;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string colour(std::optional<Rgb> rgb) {
    if (!rgb) {
        return "null";
    }
    return "[" + std::to_string(rgb->red) + ", " + std::to_string(rgb->green) + ", " +
           std::to_string(rgb->blue) + "]";
}

std::string rect(int left, int top, int width, int height) {
    return "[" + std::to_string(left) + ", " + std::to_string(top) + ", " + std::to_string(width) +
           ", " + std::to_string(height) + "]";
}

std::string rect(const PixelRect& r) {
    return rect(r.x, r.y, r.width, r.height);
}

std::string number(std::int16_t value) {
    return value == NoIndex ? "null" : std::to_string(value);
}

const char* kindName(ControlKind kind) {
    switch (kind) {
    case ControlKind::Frame:
        return "frame";
    case ControlKind::Label:
        return "label";
    case ControlKind::Picture:
        return "picture";
    case ControlKind::Button:
        return "button";
    }
    return "?";
}

const char* alignmentName(Alignment alignment) {
    switch (alignment) {
    case Alignment::Left:
        return "left";
    case Alignment::Right:
        return "right";
    case Alignment::Centre:
        return "centre";
    }
    return "?";
}

std::string picture(ImageId id) {
    switch (id) {
    case ImageId::WindowIcon:
        return "\"window_icon\"";
    case ImageId::ButtonIcon:
        return "\"button_icon\"";
    case ImageId::Logo:
        return "\"logo\"";
    case ImageId::Exclamation:
        return "\"exclamation\"";
    default:
        return "null";
    }
}

const char* roleName(AccessibleRole role) {
    switch (role) {
    case AccessibleRole::Hidden:
        return "hidden";
    case AccessibleRole::Window:
        return "window";
    case AccessibleRole::Dialog:
        return "dialog";
    case AccessibleRole::Alert:
        return "alert";
    case AccessibleRole::Heading:
        return "heading";
    case AccessibleRole::Text:
        return "text";
    case AccessibleRole::Image:
        return "image";
    case AccessibleRole::PushButton:
        return "push_button";
    case AccessibleRole::Grouping:
        return "grouping";
    }
    return "?";
}

// What a screen reader is told: the nodes in reading order, each with its parent's position in
// the list (null for the window) and the control it stands for (null for the window).
std::string accessibleTree(const FormDescription& form, const FormRenderer& renderer) {
    AccessibleTree tree(form);
    tree.update(renderer, RenderState{});
    std::string out = "  \"accessible\": [";
    for (int n = 0; n < tree.size(); ++n) {
        const AccessibleNode& node = tree.node(n);
        out += n == 0 ? "\n" : ",\n";
        out += "    {\"role\": \"" + std::string(roleName(node.role)) + "\"";
        out += ", \"name\": " + quoted(node.name);
        out += ", \"parent\": " +
               (node.parent < 0 ? std::string("null") : std::to_string(node.parent));
        if (node.control < 0) {
            out += ", \"control\": null, \"index\": null";
        } else {
            const ControlDescription& control =
                form.controls[static_cast<std::size_t>(node.control)];
            out +=
                ", \"control\": " + quoted(control.name) + ", \"index\": " + number(control.index);
        }
        out += ", \"focusable\": " + std::string(node.focusable ? "true" : "false");
        out += ", \"read_only\": " + std::string(node.readOnly ? "true" : "false");
        out += ", \"level\": " + std::to_string(node.headingLevel);
        out += ", \"labelled_by\": " +
               (node.labelledBy < 0 ? std::string("null") : std::to_string(node.labelledBy));
        std::string labels;
        for (const int labelled : node.labelFor) {
            labels += (labels.empty() ? "" : ", ") + std::to_string(labelled);
        }
        out += ", \"label_for\": [" + labels + "]";
        out += ", \"visible_rect\": " + rect(node.rect) + "}";
    }
    return out + "\n  ],\n";
}

std::string font(const FontSpec& chosen) {
    return "{\"family\": " + quoted(chosen.family) +
           ", \"points_times_10000\": " + std::to_string(chosen.pointsTimes10000) +
           ", \"weight\": " + std::to_string(chosen.weight) +
           ", \"italic\": " + (chosen.italic ? "true" : "false") + "}";
}

std::string layout(const FormDescription& form) {
    const FormRenderer renderer(form, TwipsPerInch);
    std::string out = "{\n";
    out += "  \"name\": " + quoted(form.name) + ",\n";
    out += "  \"caption\": " + quoted(form.caption) + ",\n";
    out += "  \"background\": " + colour(form.background) + ",\n";
    out += "  \"client_width\": " + std::to_string(form.clientWidth) + ",\n";
    out += "  \"client_height\": " + std::to_string(form.clientHeight) + ",\n";
    out += "  \"icon\": " + picture(form.icon) + ",\n";
    out += "  \"click_control\": " + quoted(form.clickControl) + ",\n";
    out += accessibleTree(form, renderer);
    out += "  \"controls\": [";
    for (std::size_t c = 0; c < form.controls.size(); ++c) {
        const ControlDescription& control = form.controls[c];
        const int position = static_cast<int>(c);
        out += c == 0 ? "\n" : ",\n";
        out += "    {\"name\": " + quoted(control.name);
        out += ", \"index\": " + number(control.index);
        out += ", \"kind\": \"" + std::string(kindName(control.kind)) + "\"";
        out += ", \"container\": " +
               (control.container.empty() ? std::string("null") : quoted(control.container));
        out += ",\n     \"rect\": " +
               rect(control.rect.left, control.rect.top, control.rect.width, control.rect.height);
        out += ", \"client_rect\": " + rect(renderer.controlRect(position));
        out += ", \"visible_rect\": " + rect(renderer.visibleRect(position));
        out += ",\n     \"caption\": " + quoted(control.caption);
        out += ", \"font\": " + font(control.font);
        out += ",\n     \"background\": " + colour(control.background);
        out += ", \"text_colour\": " + colour(control.textColour);
        out += ", \"alignment\": \"" + std::string(alignmentName(control.alignment)) + "\"";
        out += ", \"single_border\": " + std::string(control.singleBorder ? "true" : "false");
        out += ", \"tab_index\": " + number(control.tabIndex);
        out += ", \"picture\": " + picture(control.picture) + "}";
    }
    out += "\n  ]\n}\n";
    return out;
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 2) {
        std::fputs("usage: pravelon_layout [FILE]\n", stderr);
        return 2;
    }
    const std::string json = layout(QuadroBasePravel);
    std::FILE* out = argc == 2 ? std::fopen(argv[1], "wb") : stdout;
    if (out == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    const bool written = std::fwrite(json.data(), 1, json.size(), out) == json.size();
    const bool closed = (out == stdout ? std::fflush(out) : std::fclose(out)) == 0;
    if (!written || !closed) {
        std::fputs("pravelon_layout: the layout could not be written\n", stderr);
        return 1;
    }
    return 0;
}
