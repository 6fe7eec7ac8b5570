#include "platform/drawing/font_substitutes.h"

#include <initializer_list>

namespace platform {

namespace {

std::vector<Text> familyThen(TextView requested, std::initializer_list<TextView> substitutes) {
    std::vector<Text> families{Text(requested)};
    for (const TextView substitute : substitutes) {
        families.emplace_back(substitute);
    }
    return families;
}

} // namespace

std::vector<Text> fontSubstitutes(TextView requested) {
    // Metric twins keep every line where it was meant to break; the banner's display face is
    // replaced by a heavy, high-contrast book serif of the URW set.
    if (requested == u"Times New Roman") {
        return familyThen(requested, {u"Liberation Serif", u"Tinos", u"DejaVu Serif"});
    }
    if (requested == u"Arial") {
        return familyThen(requested, {u"Liberation Sans", u"Arimo", u"DejaVu Sans"});
    }
    if (requested == u"Elephant") {
        // The last ones are what a Windows PC without the Linux fonts has.
        return familyThen(requested, {u"C059", u"Century Schoolbook L", u"Liberation Serif",
                                      u"Century Schoolbook", u"Georgia", u"Times New Roman"});
    }
    return familyThen(requested, {u"Liberation Sans", u"DejaVu Sans", u"Arial"});
}

} // namespace platform
