// What the program's objects tell of themselves to org.freedesktop.DBus.Introspectable (the
// bus's browsers and busctl ask for it): the interfaces each object offers, their methods with
// the types they take and give, and their properties.
#include "platform/linux/atspi_bridge_state.h"

namespace platform::linux_backend {

using namespace atspi;

namespace {

struct Method {
    const char* name;
    const char* in; // one D-Bus type each argument
    const char* out;
};

struct Property {
    const char* name;
    const char* type;
};

struct InterfaceDescription {
    const char* name;
    std::vector<Method> methods;
    std::vector<Property> properties;
};

// The types of a signature one by one: a container with what it holds.
std::vector<std::string> types(std::string_view signature) {
    std::vector<std::string> out;
    std::size_t at = 0;
    while (at < signature.size()) {
        std::size_t end = at;
        int depth = 0;
        do {
            const char c = signature[end];
            depth += (c == '(' || c == '{') ? 1 : (c == ')' || c == '}') ? -1 : 0;
            ++end;
        } while (end < signature.size() && (depth > 0 || signature[end - 1] == 'a'));
        out.emplace_back(signature.substr(at, end - at));
        at = end;
    }
    return out;
}

const std::vector<InterfaceDescription>& descriptions() {
    static const std::vector<InterfaceDescription> all = {
        {AccessibleInterface,
         {{"GetChildAtIndex", "i", "(so)"},
          {"GetChildren", "", "a(so)"},
          {"GetIndexInParent", "", "i"},
          {"GetRelationSet", "", "a(ua(so))"},
          {"GetRole", "", "u"},
          {"GetRoleName", "", "s"},
          {"GetLocalizedRoleName", "", "s"},
          {"GetState", "", "au"},
          {"GetAttributes", "", "a{ss}"},
          {"GetApplication", "", "(so)"},
          {"GetInterfaces", "", "as"}},
         {{"Name", "s"},
          {"Description", "s"},
          {"HelpText", "s"},
          {"AccessibleId", "s"},
          {"Locale", "s"},
          {"ChildCount", "i"},
          {"Parent", "(so)"}}},
        {ApplicationInterface,
         {{"GetLocale", "u", "s"}},
         {{"ToolkitName", "s"}, {"Version", "s"}, {"AtspiVersion", "s"}, {"Id", "i"}}},
        {ComponentInterface,
         {{"Contains", "iiu", "b"},
          {"GetAccessibleAtPoint", "iiu", "(so)"},
          {"GetExtents", "u", "(iiii)"},
          {"GetPosition", "u", "ii"},
          {"GetSize", "", "ii"},
          {"GetLayer", "", "u"},
          {"GetMDIZOrder", "", "n"},
          {"GrabFocus", "", "b"},
          {"GetAlpha", "", "d"}},
         {}},
        {ActionInterface,
         {{"GetActions", "", "a(sss)"},
          {"DoAction", "i", "b"},
          {"GetName", "i", "s"},
          {"GetLocalizedName", "i", "s"},
          {"GetDescription", "i", "s"},
          {"GetKeyBinding", "i", "s"}},
         {{"NActions", "i"}}},
        {TextInterface,
         {{"GetText", "ii", "s"},
          {"GetTextAtOffset", "iu", "sii"},
          {"GetTextBeforeOffset", "iu", "sii"},
          {"GetTextAfterOffset", "iu", "sii"},
          {"GetStringAtOffset", "iu", "sii"},
          {"GetCharacterAtOffset", "i", "i"},
          {"GetCharacterExtents", "iu", "iiii"},
          {"GetRangeExtents", "iiu", "iiii"},
          {"GetOffsetAtPoint", "iiu", "i"},
          {"GetNSelections", "", "i"},
          {"GetSelection", "i", "ii"},
          {"SetCaretOffset", "i", "b"},
          {"GetAttributeRun", "ib", "a{ss}ii"},
          {"GetAttributes", "i", "a{ss}ii"},
          {"GetAttributeValue", "is", "s"},
          {"GetDefaultAttributes", "", "a{ss}"},
          {"GetDefaultAttributeSet", "", "a{ss}"}},
         {{"CharacterCount", "i"}, {"CaretOffset", "i"}}},
        {PropertiesInterface,
         {{"Get", "ss", "v"}, {"GetAll", "s", "a{sv}"}, {"Set", "ssv", ""}},
         {}},
        {IntrospectableInterface, {{"Introspect", "", "s"}}, {}},
    };
    return all;
}

} // namespace

std::string AtspiBridge::State::introspection(const Object& object) const {
    std::string xml = "<!DOCTYPE node PUBLIC \"-//freedesktop//DTD D-BUS Object Introspection "
                      "1.0//EN\"\n \"http://www.freedesktop.org/standards/dbus/1.0/"
                      "introspect.dtd\">\n<node>\n";
    for (const InterfaceDescription& interface : descriptions()) {
        const std::string_view name = interface.name;
        if (name != PropertiesInterface && name != IntrospectableInterface &&
            !offers(object, name)) {
            continue;
        }
        xml += " <interface name=\"" + std::string(name) + "\">\n";
        for (const Method& method : interface.methods) {
            xml += "  <method name=\"" + std::string(method.name) + "\">\n";
            for (const std::string& type : types(method.in)) {
                xml += "   <arg direction=\"in\" type=\"" + type + "\"/>\n";
            }
            for (const std::string& type : types(method.out)) {
                xml += "   <arg direction=\"out\" type=\"" + type + "\"/>\n";
            }
            xml += "  </method>\n";
        }
        for (const Property& property : interface.properties) {
            xml += "  <property name=\"" + std::string(property.name) + "\" type=\"" +
                   property.type + "\" access=\"read\"/>\n";
        }
        xml += " </interface>\n";
    }
    return xml + "</node>\n";
}

} // namespace platform::linux_backend
