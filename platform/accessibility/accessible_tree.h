// The accessible tree of a described window: what an assistive technology (a screen reader) is
// told of it, in reading order, built from the window's table alone. Each back end hands it to
// its system's accessibility interface.
#pragma once

#include "platform/drawing/renderer.h"
#include "platform/form.h"

#include <vector>

namespace platform {

struct AccessibleNode {
    AccessibleRole role = AccessibleRole::Hidden;
    Text name;
    int control = -1; // position in the window's table; -1 for the window itself
    int parent = -1;  // node; -1 for the window itself
    std::vector<int> children;
    PixelRect rect; // client pixels: the part of the control that shows
    bool focusable = false;
    bool readOnly = false;
    int headingLevel = 0;      // a heading's level, 1 the top; 0 for any other role
    int labelledBy = -1;       // the node whose text labels this one, or -1
    std::vector<int> labelFor; // the nodes this one labels
};

class AccessibleTree {
  public:
    // Node 0 is the window; the controls follow in reading order, so that the nodes read one
    // after the other are the window read from top to bottom.
    explicit AccessibleTree(const FormDescription& form);

    const std::vector<AccessibleNode>& nodes() const { return nodes_; }
    const AccessibleNode& node(int n) const { return nodes_[static_cast<std::size_t>(n)]; }
    int size() const { return static_cast<int>(nodes_.size()); }
    // The node of the control at this position, or -1 when it is hidden.
    int nodeOf(int control) const;
    // The node of the push button, or -1.
    int button() const { return button_; }
    const FormDescription* form() const { return form_; }

    // Names from the captions the window has now; places from the layout at its DPI. Returns
    // the nodes whose name changed.
    std::vector<int> update(const FormRenderer& renderer, const RenderState& state);

  private:
    // The first node whose control has this name, or -1 (a hidden one has no node).
    int nodeNamed(TextView name) const;

    const FormDescription* form_;
    std::vector<AccessibleNode> nodes_;
    int button_ = -1;
};

// A caption as an assistive technology gets it: each carriage return a line feed.
Text spokenText(TextView caption);
// The name a control is given: its spoken name, or else its caption (`caption`, the one it has
// now); line breaks as spokenText gives them.
Text spokenName(const ControlDescription& control, TextView caption);

} // namespace platform
