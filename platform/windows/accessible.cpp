#include "platform/windows/accessible.h"

#include "platform/windows/wide_text.h"

#include <oleacc.h>

namespace platform::windows {

namespace {

// {618736E0-3C3D-11CF-810C-00AA00389B71}
constexpr IID IidIAccessible = {
    0x618736e0, 0x3c3d, 0x11cf, {0x81, 0x0c, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};
// {00020400-0000-0000-C000-000000000046}
constexpr IID IidIDispatch = {
    0x00020400, 0x0000, 0x0000, {0xc0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
// {00000000-0000-0000-C000-000000000046}
constexpr IID IidIUnknown = {
    0x00000000, 0x0000, 0x0000, {0xc0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

using LresultFromObjectCall = LRESULT(WINAPI*)(REFIID, WPARAM, LPUNKNOWN);
using CreateStdAccessibleObjectCall = HRESULT(WINAPI*)(HWND, LONG, REFIID, void**);
using CoInitializeExCall = HRESULT(WINAPI*)(LPVOID, DWORD);

// oleacc and ole32, loaded from the system's folder on the first request and kept.
struct AccessibilityLibraries {
    LresultFromObjectCall lresultFromObject = nullptr;
    CreateStdAccessibleObjectCall createStdAccessibleObject = nullptr;
    bool comReady = false;

    static AccessibilityLibraries& get() {
        static AccessibilityLibraries libraries = load();
        return libraries;
    }

  private:
    template <typename Call> static Call find(HMODULE library, const char* name) {
        return library == nullptr
                   ? nullptr
                   : reinterpret_cast<Call>(reinterpret_cast<void*>(GetProcAddress(library, name)));
    }

    static AccessibilityLibraries load() {
        AccessibilityLibraries libraries;
        const HMODULE ole32 = LoadLibraryExW(L"ole32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        const auto coInitializeEx = find<CoInitializeExCall>(ole32, "CoInitializeEx");
        if (coInitializeEx != nullptr) {
            const HRESULT result = coInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
            libraries.comReady = SUCCEEDED(result) || result == RPC_E_CHANGED_MODE;
        }
        const HMODULE oleacc = LoadLibraryExW(L"oleacc.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        libraries.lresultFromObject = find<LresultFromObjectCall>(oleacc, "LresultFromObject");
        libraries.createStdAccessibleObject =
            find<CreateStdAccessibleObjectCall>(oleacc, "CreateStdAccessibleObject");
        return libraries;
    }
};

// The relations accNavigate answers beside its directions, as screen readers ask for them: the
// node that labels this one, and the one this one labels.
constexpr long NavRelationLabelFor = 0x1002;
constexpr long NavRelationLabelledBy = 0x1003;

long roleOf(AccessibleRole role) {
    switch (role) {
    case AccessibleRole::Window:
        return ROLE_SYSTEM_CLIENT;
    case AccessibleRole::Dialog:
        return ROLE_SYSTEM_DIALOG;
    case AccessibleRole::Alert:
        return ROLE_SYSTEM_ALERT;
    case AccessibleRole::Heading:
    case AccessibleRole::Text:
        return ROLE_SYSTEM_STATICTEXT;
    case AccessibleRole::Image:
        return ROLE_SYSTEM_GRAPHIC;
    case AccessibleRole::PushButton:
        return ROLE_SYSTEM_PUSHBUTTON;
    case AccessibleRole::Grouping:
        return ROLE_SYSTEM_GROUPING;
    case AccessibleRole::Hidden:
        break;
    }
    return ROLE_SYSTEM_CLIENT;
}

// Line feeds as Windows writes a line break in a text.
std::wstring windowsText(const Text& text) {
    std::wstring wide;
    for (const char16_t c : text) {
        if (c == u'\n') {
            wide += L'\r';
        }
        wide += static_cast<wchar_t>(c);
    }
    return wide;
}

HRESULT giveText(const std::wstring& text, BSTR* out) {
    *out = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return *out == nullptr ? E_OUTOFMEMORY : S_OK;
}

} // namespace

// The client area and its simple elements. It lives as long as someone holds it; the window
// cuts it off when it goes.
class ClientAccessible final : public IAccessible {
  public:
    ClientAccessible(HWND window, const AccessibleTree& tree) : window_(window), tree_(&tree) {}

    void disconnect() {
        window_ = nullptr;
        tree_ = nullptr;
    }

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (out == nullptr) {
            return E_POINTER;
        }
        if (IsEqualIID(iid, IidIUnknown) || IsEqualIID(iid, IidIDispatch) ||
            IsEqualIID(iid, IidIAccessible)) {
            *out = static_cast<IAccessible*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&references_); }
    ULONG STDMETHODCALLTYPE Release() override {
        const LONG left = InterlockedDecrement(&references_);
        if (left == 0) {
            delete this;
        }
        return static_cast<ULONG>(left);
    }

    // IDispatch: not offered; clients call the interface itself.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        if (count == nullptr) {
            return E_POINTER;
        }
        *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                     UINT*) override {
        return E_NOTIMPL;
    }

    // IAccessible
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
        if (parent == nullptr) {
            return E_POINTER;
        }
        *parent = nullptr;
        if (tree_ == nullptr) {
            return CO_E_OBJNOTCONNECTED;
        }
        const auto create = AccessibilityLibraries::get().createStdAccessibleObject;
        if (create == nullptr) {
            return S_FALSE;
        }
        return create(window_, OBJID_WINDOW, IidIDispatch, reinterpret_cast<void**>(parent));
    }
    HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override {
        if (count == nullptr) {
            return E_POINTER;
        }
        if (tree_ == nullptr) {
            return CO_E_OBJNOTCONNECTED;
        }
        *count = tree_->size() - 1;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** out) override {
        if (out == nullptr) {
            return E_POINTER;
        }
        *out = nullptr;
        const HRESULT valid = check(child);
        // Every child is a simple element, with no object of its own.
        return valid == S_OK ? S_FALSE : valid;
    }
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
        if (name == nullptr) {
            return E_POINTER;
        }
        *name = nullptr;
        const HRESULT valid = check(child);
        if (valid != S_OK) {
            return valid;
        }
        const AccessibleNode& node = tree_->node(child.lVal);
        if (node.name.empty()) {
            return S_FALSE;
        }
        return giveText(windowsText(node.name), name);
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
        return nothing(child, value);
    }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override {
        return nothing(child, description);
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
        if (role == nullptr) {
            return E_POINTER;
        }
        role->vt = VT_EMPTY;
        const HRESULT valid = check(child);
        if (valid != S_OK) {
            return valid;
        }
        role->vt = VT_I4;
        role->lVal = roleOf(tree_->node(child.lVal).role);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
        if (state == nullptr) {
            return E_POINTER;
        }
        state->vt = VT_EMPTY;
        const HRESULT valid = check(child);
        if (valid != S_OK) {
            return valid;
        }
        const AccessibleNode& node = tree_->node(child.lVal);
        long flags = 0;
        if (child.lVal == CHILDID_SELF || node.focusable) {
            // Disabled while a box of the program is up: neither the window nor its button can
            // be reached then.
            flags |= IsWindowEnabled(window_) ? STATE_SYSTEM_FOCUSABLE : STATE_SYSTEM_UNAVAILABLE;
        }
        if (node.focusable && GetFocus() == window_) {
            flags |= STATE_SYSTEM_FOCUSED;
        }
        if (node.readOnly) {
            flags |= STATE_SYSTEM_READONLY;
        }
        if (!IsWindowVisible(window_)) {
            flags |= STATE_SYSTEM_INVISIBLE;
        }
        state->vt = VT_I4;
        state->lVal = flags;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override {
        return nothing(child, help);
    }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, long* topic) override {
        if (topic != nullptr) {
            *topic = 0;
        }
        return nothing(child, file);
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override {
        return nothing(child, shortcut);
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* focus) override {
        if (focus == nullptr) {
            return E_POINTER;
        }
        focus->vt = VT_EMPTY;
        if (tree_ == nullptr) {
            return CO_E_OBJNOTCONNECTED;
        }
        if (GetFocus() != window_) {
            return S_FALSE;
        }
        focus->vt = VT_I4;
        focus->lVal = tree_->button() > 0 ? tree_->button() : CHILDID_SELF;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* selection) override {
        if (selection == nullptr) {
            return E_POINTER;
        }
        selection->vt = VT_EMPTY;
        return tree_ == nullptr ? CO_E_OBJNOTCONNECTED : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
        if (action == nullptr) {
            return E_POINTER;
        }
        *action = nullptr;
        const HRESULT valid = check(child);
        if (valid != S_OK) {
            return valid;
        }
        if (child.lVal != tree_->button()) {
            return S_FALSE;
        }
        return giveText(L"Premi", action);
    }
    HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override {
        const HRESULT valid = check(child);
        if (valid != S_OK) {
            return valid;
        }
        const bool focusable = child.lVal == CHILDID_SELF || child.lVal == tree_->button();
        if (flags != SELFLAG_TAKEFOCUS || !focusable) {
            return DISP_E_MEMBERNOTFOUND;
        }
        if (!IsWindowEnabled(window_)) {
            return E_ACCESSDENIED; // the box that is up keeps the focus
        }
        SetFocus(window_);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height,
                                          VARIANT child) override {
        if (left == nullptr || top == nullptr || width == nullptr || height == nullptr) {
            return E_POINTER;
        }
        *left = *top = *width = *height = 0;
        const HRESULT valid = check(child);
        if (valid != S_OK) {
            return valid;
        }
        const PixelRect& rect = tree_->node(child.lVal).rect;
        POINT corner{rect.x, rect.y};
        ClientToScreen(window_, &corner);
        *left = corner.x;
        *top = corner.y;
        *width = rect.width;
        *height = rect.height;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* end) override {
        if (end == nullptr) {
            return E_POINTER;
        }
        end->vt = VT_EMPTY;
        const HRESULT valid = check(start);
        if (valid != S_OK) {
            return valid;
        }
        const long last = tree_->size() - 1;
        long to = 0;
        switch (direction) {
        case NAVDIR_FIRSTCHILD:
            to = start.lVal == CHILDID_SELF ? 1 : 0;
            break;
        case NAVDIR_LASTCHILD:
            to = start.lVal == CHILDID_SELF ? last : 0;
            break;
        case NAVDIR_NEXT:
        case NAVDIR_DOWN:
        case NAVDIR_RIGHT:
            to = start.lVal == CHILDID_SELF ? 0 : start.lVal + 1;
            break;
        case NAVDIR_PREVIOUS:
        case NAVDIR_UP:
        case NAVDIR_LEFT:
            to = start.lVal == CHILDID_SELF ? 0 : start.lVal - 1;
            break;
        case NavRelationLabelledBy:
            to = tree_->node(start.lVal).labelledBy;
            break;
        case NavRelationLabelFor: {
            const std::vector<int>& labelled = tree_->node(start.lVal).labelFor;
            to = labelled.empty() ? 0 : labelled.front();
            break;
        }
        default:
            return E_INVALIDARG;
        }
        if (to < 1 || to > last) {
            return S_FALSE;
        }
        end->vt = VT_I4;
        end->lVal = to;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* found) override {
        if (found == nullptr) {
            return E_POINTER;
        }
        found->vt = VT_EMPTY;
        if (tree_ == nullptr) {
            return CO_E_OBJNOTCONNECTED;
        }
        POINT point{x, y};
        ScreenToClient(window_, &point);
        const auto inside = [&point](const PixelRect& r) {
            return point.x >= r.x && point.x < r.right() && point.y >= r.y && point.y < r.bottom();
        };
        if (!inside(tree_->node(0).rect)) {
            return S_FALSE;
        }
        // The smallest element there: a text before the grouping it stands in.
        long best = CHILDID_SELF;
        long bestArea = 0;
        for (int n = 1; n < tree_->size(); ++n) {
            const PixelRect& r = tree_->node(n).rect;
            const long area = static_cast<long>(r.width) * r.height;
            if (inside(r) && (best == CHILDID_SELF || area < bestArea)) {
                best = n;
                bestArea = area;
            }
        }
        found->vt = VT_I4;
        found->lVal = best;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
        const HRESULT valid = check(child);
        if (valid != S_OK) {
            return valid;
        }
        if (child.lVal != tree_->button() || tree_->button() < 1) {
            return DISP_E_MEMBERNOTFOUND;
        }
        if (!IsWindowEnabled(window_)) {
            return E_ACCESSDENIED; // the button is unavailable while a box is up
        }
        PostMessageW(window_, WindowAccessibility::DefaultActionMessage, 0, 0);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override { return E_NOTIMPL; }

  private:
    ~ClientAccessible() = default;

    // S_OK for the client area itself or one of its children.
    HRESULT check(const VARIANT& child) const {
        if (tree_ == nullptr) {
            return CO_E_OBJNOTCONNECTED;
        }
        if (child.vt != VT_I4 || child.lVal < 0 || child.lVal >= tree_->size()) {
            return E_INVALIDARG;
        }
        return S_OK;
    }

    HRESULT nothing(const VARIANT& child, BSTR* out) const {
        if (out == nullptr) {
            return E_POINTER;
        }
        *out = nullptr;
        const HRESULT valid = check(child);
        return valid == S_OK ? S_FALSE : valid;
    }

    LONG references_ = 1;
    HWND window_;
    const AccessibleTree* tree_;
};

WindowAccessibility::WindowAccessibility(HWND window, const FormDescription& form)
    : window_(window), tree_(form) {}

WindowAccessibility::~WindowAccessibility() {
    if (object_ != nullptr) {
        object_->disconnect();
        object_->Release();
    }
}

LRESULT WindowAccessibility::answer(WPARAM wParam, LPARAM lParam, const FormRenderer& renderer,
                                    const RenderState& state) {
    if (static_cast<LONG>(static_cast<DWORD>(lParam)) != static_cast<LONG>(OBJID_CLIENT)) {
        return 0;
    }
    const AccessibilityLibraries& libraries = AccessibilityLibraries::get();
    if (!libraries.comReady || libraries.lresultFromObject == nullptr) {
        return 0;
    }
    tree_.update(renderer, state);
    if (object_ == nullptr) {
        object_ = new ClientAccessible(window_, tree_);
    }
    const LRESULT result = libraries.lresultFromObject(IidIAccessible, wParam, object_);
    return result < 0 ? 0 : result;
}

void WindowAccessibility::update(const FormRenderer& renderer, const RenderState& state) {
    const std::vector<int> renamed = tree_.update(renderer, state);
    for (const int node : renamed) {
        NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, window_, OBJID_CLIENT, node);
    }
}

void WindowAccessibility::enabledChanged() {
    NotifyWinEvent(EVENT_OBJECT_STATECHANGE, window_, OBJID_CLIENT, CHILDID_SELF);
    if (tree_.button() > 0) {
        NotifyWinEvent(EVENT_OBJECT_STATECHANGE, window_, OBJID_CLIENT, tree_.button());
    }
}

void WindowAccessibility::focusGained() {
    if (tree_.button() > 0) {
        NotifyWinEvent(EVENT_OBJECT_FOCUS, window_, OBJID_CLIENT, tree_.button());
    }
}

} // namespace platform::windows
