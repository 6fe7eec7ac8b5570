#include "platform/accessibility/accessible_tree.h"

#include <algorithm>

namespace platform {

Text spokenText(TextView caption) {
    Text text(caption);
    std::replace(text.begin(), text.end(), CarriageReturn, u'\n');
    return text;
}

Text spokenName(const ControlDescription& control, TextView caption) {
    return spokenText(control.spoken.name.empty() ? caption : control.spoken.name);
}

AccessibleTree::AccessibleTree(const FormDescription& form) : form_(&form) {
    AccessibleNode window;
    window.role = form.role;
    window.name = spokenText(form.caption);
    nodes_.push_back(std::move(window));

    std::vector<int> shown;
    for (std::size_t c = 0; c < form.controls.size(); ++c) {
        if (form.controls[c].spoken.role != AccessibleRole::Hidden) {
            shown.push_back(static_cast<int>(c));
        }
    }
    std::stable_sort(shown.begin(), shown.end(), [&form](int a, int b) {
        return form.controls[static_cast<std::size_t>(a)].spoken.readingPlace <
               form.controls[static_cast<std::size_t>(b)].spoken.readingPlace;
    });
    for (const int c : shown) {
        const ControlDescription& control = form.controls[static_cast<std::size_t>(c)];
        AccessibleNode node;
        node.role = control.spoken.role;
        node.name = spokenName(control, control.caption);
        node.control = c;
        node.focusable = control.kind == ControlKind::Button;
        node.readOnly = control.kind == ControlKind::Label;
        node.headingLevel =
            control.spoken.role == AccessibleRole::Heading ? control.spoken.headingLevel : 0;
        nodes_.push_back(std::move(node));
        if (control.kind == ControlKind::Button && button_ < 0) {
            button_ = size() - 1;
        }
    }
    for (int n = 1; n < size(); ++n) {
        AccessibleNode& node = nodes_[static_cast<std::size_t>(n)];
        const int frame = containerOf(form.controls, static_cast<std::size_t>(node.control));
        const int parent = frame == NoContainer ? -1 : nodeOf(frame);
        node.parent = parent < 0 ? 0 : parent;
        nodes_[static_cast<std::size_t>(node.parent)].children.push_back(n);
    }
    for (int n = 1; n < size(); ++n) {
        const TextView by =
            form.controls[static_cast<std::size_t>(nodes_[static_cast<std::size_t>(n)].control)]
                .spoken.labelledBy;
        const int label = by.empty() ? -1 : nodeNamed(by);
        if (label > 0 && label != n) {
            nodes_[static_cast<std::size_t>(n)].labelledBy = label;
            nodes_[static_cast<std::size_t>(label)].labelFor.push_back(n);
        }
    }
}

int AccessibleTree::nodeNamed(TextView name) const {
    for (int n = 1; n < size(); ++n) {
        if (form_->controls[static_cast<std::size_t>(nodes_[static_cast<std::size_t>(n)].control)]
                .name == name) {
            return n;
        }
    }
    return -1;
}

int AccessibleTree::nodeOf(int control) const {
    for (int n = 1; n < size(); ++n) {
        if (nodes_[static_cast<std::size_t>(n)].control == control) {
            return n;
        }
    }
    return -1;
}

std::vector<int> AccessibleTree::update(const FormRenderer& renderer, const RenderState& state) {
    std::vector<int> renamed;
    nodes_[0].rect = {0, 0, renderer.clientWidth(), renderer.clientHeight()};
    for (int n = 1; n < size(); ++n) {
        AccessibleNode& node = nodes_[static_cast<std::size_t>(n)];
        const ControlDescription& control = form_->controls[static_cast<std::size_t>(node.control)];
        node.rect = renderer.visibleRect(node.control);
        for (const std::u16string_view part : control.spoken.drawnBy) {
            if (const int drawn = renderer.find(part); drawn >= 0) {
                node.rect = enclosing(node.rect, renderer.visibleRect(drawn));
            }
        }
        Text name = spokenName(control, renderer.caption(state, node.control));
        if (name != node.name) {
            node.name = std::move(name);
            renamed.push_back(n);
        }
    }
    return renamed;
}

} // namespace platform
