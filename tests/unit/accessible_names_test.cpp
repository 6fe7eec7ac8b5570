// What a screen reader is told of the main window: one table, read the same on every system.
#include "platform/accessibility/accessible_tree.h"
#include "ui/QuadroBasePravel.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

using namespace platform;

namespace {

std::span<const ControlDescription> controls() {
    return QuadroBasePravel.controls;
}

// The letters and digits of a text, lower case, accents dropped: what stays the same between a
// caption written for the eye and the name that is spoken.
std::string folded(TextView text) {
    std::string letters;
    for (const char16_t c : text) {
        if (c >= u'A' && c <= u'Z') {
            letters += static_cast<char>(c - u'A' + u'a');
        } else if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9')) {
            letters += static_cast<char>(c);
        } else if (c == u'\u00E0' || c == u'\u00C0') {
            letters += 'a';
        } else if (c == u'\u00E8' || c == u'\u00E9' || c == u'\u00C8') {
            letters += 'e';
        }
    }
    return letters;
}

std::string utf8(TextView text) {
    std::string bytes;
    for (const char16_t c : text) {
        bytes += c < 0x80 ? static_cast<char>(c) : '?';
    }
    return bytes;
}

std::string label(const ControlDescription& control) {
    return utf8(control.name) +
           (control.index == NoIndex ? std::string() : "(" + std::to_string(control.index) + ")");
}

// Three letters or more, each standing alone between blanks: a word spaced out for the eye.
bool spacedOut(TextView name) {
    int alone = 0;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const bool letter = name[i] != u' ';
        const bool before = i == 0 || name[i - 1] == u' ';
        const bool after = i + 1 == name.size() || name[i + 1] == u' ';
        if (letter && before && after) {
            if (++alone == 3) {
                return true;
            }
        } else if (letter) {
            alone = 0;
        }
    }
    return false;
}

TEST(AccessibleNames, EveryCaptionIsSpokenByAControlInTheTree) {
    const AccessibleTree tree(QuadroBasePravel);
    for (const ControlDescription& control : controls()) {
        if (control.caption.empty()) {
            continue;
        }
        bool spoken = false;
        for (const AccessibleNode& node : tree.nodes()) {
            spoken = spoken || folded(node.name).find(folded(control.caption)) != std::string::npos;
        }
        EXPECT_TRUE(spoken) << label(control) << ": no name in the tree says \""
                            << utf8(control.caption) << "\"";
    }
}

TEST(AccessibleNames, EveryControlInTheTreeHasANameThatIsNotSpelledOut) {
    for (const ControlDescription& control : controls()) {
        if (control.spoken.role == AccessibleRole::Hidden) {
            continue;
        }
        const Text name = spokenName(control, control.caption);
        EXPECT_FALSE(spacedOut(name)) << label(control) << ": \"" << utf8(name) << "\"";
        const bool namedByLaterCaption =
            control.caption.empty() && control.kind == ControlKind::Label;
        EXPECT_TRUE(!name.empty() || namedByLaterCaption || control.kind == ControlKind::Frame)
            << label(control) << " has no name";
    }
    EXPECT_FALSE(spacedOut(u"KOV Group"));
    EXPECT_TRUE(spacedOut(u"N O T E   G E N E R A L I"));
    EXPECT_TRUE(spacedOut(u"E S C I"));
}

TEST(AccessibleNames, RolesFollowTheKindOfControl) {
    for (const ControlDescription& control : controls()) {
        const AccessibleRole role = control.spoken.role;
        if (role == AccessibleRole::Hidden) {
            EXPECT_EQ(control.kind, ControlKind::Label) << label(control) << ": only texts hide";
            continue;
        }
        switch (control.kind) {
        case ControlKind::Frame:
            EXPECT_EQ(role, AccessibleRole::Grouping) << label(control);
            break;
        case ControlKind::Label:
            EXPECT_TRUE(role == AccessibleRole::Heading || role == AccessibleRole::Text)
                << label(control);
            break;
        case ControlKind::Picture:
            EXPECT_EQ(role, AccessibleRole::Image) << label(control);
            break;
        case ControlKind::Button:
            EXPECT_EQ(role, AccessibleRole::PushButton) << label(control);
            break;
        }
    }
    EXPECT_EQ(QuadroBasePravel.role, AccessibleRole::Dialog);
}

TEST(AccessibleNames, OfTheCopiesOfOneTextOnlyOneIsInTheTree) {
    std::map<std::string, std::vector<const ControlDescription*>> byText;
    for (const ControlDescription& control : controls()) {
        if (!control.caption.empty()) {
            byText[folded(control.caption)].push_back(&control);
        }
    }
    int copies = 0;
    for (const auto& [text, same] : byText) {
        if (same.size() < 2) {
            continue;
        }
        int shown = 0;
        for (const ControlDescription* control : same) {
            shown += control->spoken.role != AccessibleRole::Hidden ? 1 : 0;
        }
        EXPECT_EQ(shown, 1) << "\"" << text << "\" is in the tree " << shown << " times";
        copies += static_cast<int>(same.size()) - 1;
    }
    EXPECT_EQ(copies, 2) << "the banner's two shadows";
}

TEST(AccessibleNames, ReadingPlacesAreUniqueAndAFramesChildrenFollowIt) {
    const AccessibleTree tree(QuadroBasePravel);
    std::set<int> places;
    for (const ControlDescription& control : controls()) {
        if (control.spoken.role != AccessibleRole::Hidden) {
            EXPECT_TRUE(places.insert(control.spoken.readingPlace).second)
                << label(control) << ": place " << int{control.spoken.readingPlace} << " twice";
        } else {
            EXPECT_EQ(control.spoken.readingPlace, NoReadingPlace) << label(control);
        }
    }
    ASSERT_FALSE(places.empty());
    EXPECT_EQ(*places.begin(), 0);
    EXPECT_EQ(*places.rbegin(), static_cast<int>(places.size()) - 1);

    // Read in order, the nodes are the tree walked depth first.
    std::vector<int> walked;
    std::vector<int> pending{0};
    while (!pending.empty()) {
        const int n = pending.back();
        pending.pop_back();
        walked.push_back(n);
        const auto& children = tree.node(n).children;
        pending.insert(pending.end(), children.rbegin(), children.rend());
    }
    std::vector<int> inOrder;
    for (int n = 0; n < tree.size(); ++n) {
        inOrder.push_back(n);
    }
    EXPECT_EQ(walked, inOrder);
}

TEST(AccessibleTree, ReadsTheWindowTopDownWithTheNotesAsTheyAreNow) {
    AccessibleTree tree(QuadroBasePravel);
    struct Expected {
        AccessibleRole role;
        const char16_t* name;
        int parent;
        int level = 0;       // a heading's
        int labelledBy = -1; // the node that labels it
    };
    const Expected expected[] = {
        {AccessibleRole::Dialog, u"Pravelon (Installatore Universale)", -1},
        {AccessibleRole::Heading, u"KOV Group", 0, 1},
        {AccessibleRole::Heading, u"Pravelon (Installatore Universale di Risorse)", 0, 2},
        {AccessibleRole::Grouping, u"", 0},
        {AccessibleRole::Image, u"Logo del KOV Group", 3},
        {AccessibleRole::Text,
         u"Gruppo per lo sviluppo di Know-how e tecnologia, Organizzazione e metodo, Valore e "
         u"qualit\u00E0 del servizio",
         3},
        {AccessibleRole::Grouping, u"Assistenza", 0, 0, 7},
        {AccessibleRole::Heading, u"Assistenza", 6, 3},
        {AccessibleRole::Text, u"E-MAIL:", 6},
        {AccessibleRole::Text, u" supporto@kov.it", 6, 0, 8},
        {AccessibleRole::Text, u"Telefono:", 6},
        {AccessibleRole::Text, u" +39 0521 948 300", 6, 0, 10},
        {AccessibleRole::Heading, u"Note generali", 0, 3},
        {AccessibleRole::Text, u"", 0}, // unrelated: a dialog's own text, read as it appears
        {AccessibleRole::PushButton, u"Esci", 0},
    };
    ASSERT_EQ(tree.size(), static_cast<int>(std::size(expected)));
    for (int n = 0; n < tree.size(); ++n) {
        const Expected& want = expected[n];
        EXPECT_EQ(tree.node(n).role, want.role) << "node " << n;
        EXPECT_EQ(tree.node(n).name, Text(want.name)) << "node " << n;
        EXPECT_EQ(tree.node(n).parent, want.parent) << "node " << n;
        EXPECT_EQ(tree.node(n).headingLevel, want.level) << "node " << n;
        EXPECT_EQ(tree.node(n).labelledBy, want.labelledBy) << "node " << n;
        // Each label labels exactly the nodes that name it as their label.
        std::vector<int> labels;
        for (int other = 0; other < tree.size(); ++other) {
            if (expected[other].labelledBy == n) {
                labels.push_back(other);
            }
        }
        EXPECT_EQ(tree.node(n).labelFor, labels) << "node " << n;
    }
    EXPECT_EQ(tree.button(), 14);
    EXPECT_TRUE(tree.node(14).focusable);
    EXPECT_TRUE(tree.node(13).readOnly);

    const FormRenderer renderer(QuadroBasePravel, 96);
    const int notes = renderer.find(u"ScrittaNoteGenerali");
    RenderState state;
    state.captions[notes] = u" one\r  two\r";
    EXPECT_EQ(tree.update(renderer, state), std::vector<int>{13});
    EXPECT_EQ(tree.node(13).name, Text(u" one\n  two\n"));
    EXPECT_EQ(tree.update(renderer, state), std::vector<int>{}) << "the same caption again";

    // Places are the part that shows: the banner cut at the client area, the e-mail at Frame1.
    EXPECT_EQ(tree.node(0).rect, (PixelRect{0, 0, 738, 545}));
    EXPECT_EQ(tree.node(14).rect, renderer.visibleRect(renderer.find(u"TastoChiudi")));
    const PixelRect frame1 = renderer.visibleRect(renderer.find(u"Frame1"));
    EXPECT_EQ(tree.node(9).rect.right(), frame1.right());
}

} // namespace
