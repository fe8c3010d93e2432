/*
 * Gives chosen controls their own accessible name, description, role, state, value and press
 * action for MSAA clients, while the system's standard object answers everything else. Attach
 * records one shared Entry per window handle and subclasses the control. When a client sends
 * WM_GETOBJECT for the client area, the subclass procedure wraps a new standard object in a
 * NamedAccessible that shares that Entry. Because the Entry is shared, later calls to Name,
 * Describe and Announce change what objects already handed out report, and each call raises the
 * matching WinEvent so readers ask again. The destructor removes the subclasses and cuts each
 * Entry off from its control and action, so objects a reader keeps fall back to the standard
 * state, value and action.
 */
#include "win32/accessible_names.h"

#include <commctrl.h>
#include <oleacc.h>

#include <atomic>
#include <utility>

// Used both to answer QueryInterface and to ask the system for its standard object, so the wrapper
// and the object it wraps agree on one interface.
const IID kAccessibleInterface = {0x618736e0, 0x3c3d, 0x11cf, {0x81, 0x0c, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};

namespace {

using Entry = AccessibleNames::Entry;

// Only the control itself is answered from the Entry; any child id, such as an item inside a
// standard list, goes to the standard object.
bool Self(const VARIANT& child) { return child.vt == VT_I4 && child.lVal == CHILDID_SELF; }

// Maps the window's own role names to MSAA role constants. A value outside the listed cases, for
// example one cast from a plain integer, ends as ROLE_SYSTEM_CLIENT.
long SystemRole(AccessibleRole role) {
  switch (role) {
    case AccessibleRole::Label:
      return ROLE_SYSTEM_STATICTEXT;
    case AccessibleRole::CheckBox:
      return ROLE_SYSTEM_CHECKBUTTON;
    case AccessibleRole::Text:
      return ROLE_SYSTEM_TEXT;
    case AccessibleRole::PushButton:
      return ROLE_SYSTEM_PUSHBUTTON;
    case AccessibleRole::ProgressBar:
      return ROLE_SYSTEM_PROGRESSBAR;
    case AccessibleRole::StatusBar:
      return ROLE_SYSTEM_STATUSBAR;
    case AccessibleRole::Announcement:
      return ROLE_SYSTEM_ALERT;
    case AccessibleRole::List:
      return ROLE_SYSTEM_LIST;
    case AccessibleRole::ListItem:
      return ROLE_SYSTEM_LISTITEM;
  }
  return ROLE_SYSTEM_CLIENT;
}

// The control's state as it is now: ticked, focused, disabled, hidden.
long StateOf(const Entry& entry) {
  HWND control = entry.Control;
  long state = 0;
  // A push button counts as focusable only while it has WS_TABSTOP, so a button kept out of the
  // tab order is not reported as one that can take focus.
  const bool focusable =
      entry.Role == AccessibleRole::CheckBox || entry.Role == AccessibleRole::Text ||
      entry.Role == AccessibleRole::ListItem ||
      (entry.Role == AccessibleRole::PushButton && (GetWindowLongW(control, GWL_STYLE) & WS_TABSTOP) != 0);
  if (focusable) state |= STATE_SYSTEM_FOCUSABLE;
  if (GetFocus() == control) state |= STATE_SYSTEM_FOCUSED;
  if (IsWindowEnabled(control) == FALSE) state |= STATE_SYSTEM_UNAVAILABLE;
  if (IsWindowVisible(control) == FALSE) state |= STATE_SYSTEM_INVISIBLE;
  if (entry.Role == AccessibleRole::CheckBox && SendMessageW(control, BM_GETCHECK, 0, 0) == BST_CHECKED) {
    state |= STATE_SYSTEM_CHECKED;
  }
  // These roles show text or progress that the user cannot edit, so they are marked read-only.
  if (entry.Role == AccessibleRole::ProgressBar || entry.Role == AccessibleRole::Label ||
      entry.Role == AccessibleRole::StatusBar || entry.Role == AccessibleRole::Announcement ||
      entry.Role == AccessibleRole::ListItem) {
    state |= STATE_SYSTEM_READONLY;
  }
  return state;
}

// A progress bar says how far it got; everything else has its standard value.
std::wstring ValueOf(const Entry& entry) {
  // An empty result makes get_accValue fall back to the standard object. That also happens once
  // the destructor has cleared Control.
  if (entry.Role != AccessibleRole::ProgressBar || entry.Control == nullptr) return {};
  const auto position = static_cast<int64_t>(SendMessageW(entry.Control, PBM_GETPOS, 0, 0));
  // With wParam FALSE, PBM_GETRANGE returns the upper limit. A bar at 30 of a range ending at 120
  // passes 30 and 120, widened to 64 bits, to ProgressValue.
  const auto maximum = static_cast<int64_t>(SendMessageW(entry.Control, PBM_GETRANGE, FALSE, 0));
  const std::u16string value = ProgressValue(position, maximum);
  return std::wstring(value.begin(), value.end());
}

// The standard object of a control, with what the window says of it in place
// of what the system guesses; everything else as the standard object has it.
// A COM object: it deletes itself at its last Release, never through a base.
// NOLINTNEXTLINE(cppcoreguidelines-virtual-class-destructor)
class NamedAccessible final : public IAccessible {
 public:
  // Takes over the reference the caller holds on standard and releases it in the destructor. The
  // Entry is shared, so its later changes reach this object.
  NamedAccessible(IAccessible* standard, std::shared_ptr<Entry> entry)
      : standard_(standard), entry_(std::move(entry)) {}
  NamedAccessible(const NamedAccessible&) = delete;
  NamedAccessible& operator=(const NamedAccessible&) = delete;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
    if (object == nullptr) return E_POINTER;
    // IAccessible derives from IDispatch and IUnknown, so one pointer serves all three requests.
    // Each success adds a reference, as COM expects.
    if (IsEqualIID(id, IID_IUnknown) || IsEqualIID(id, IID_IDispatch) || IsEqualIID(id, kAccessibleInterface)) {
      *object = static_cast<IAccessible*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  // The last Release deletes the object. The destructor is private, so no caller can delete it any
  // other way.
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override { return standard_->GetTypeInfoCount(count); }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override {
    return standard_->GetTypeInfo(index, locale, info);
  }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID id, LPOLESTR* names, UINT count, LCID locale, DISPID* ids) override {
    return standard_->GetIDsOfNames(id, names, count, locale, ids);
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID member, REFIID id, LCID locale, WORD flags, DISPPARAMS* parameters,
                                   VARIANT* result, EXCEPINFO* exception, UINT* wrong) override {
    return standard_->Invoke(member, id, locale, flags, parameters, result, exception, wrong);
  }

  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override { return standard_->get_accParent(parent); }
  HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override { return standard_->get_accChildCount(count); }
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) override {
    return standard_->get_accChild(child, object);
  }
  HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
    // An empty Name lets the standard object supply its own guess, such as the window text.
    if (!Self(child) || entry_->Name.empty()) return standard_->get_accName(child, name);
    *name = SysAllocString(entry_->Name.c_str());
    return *name != nullptr ? S_OK : E_OUTOFMEMORY;
  }
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
    // Only a progress bar, while still attached, has its own value. Every other case goes to the
    // standard object.
    const std::wstring own = Self(child) ? ValueOf(*entry_) : std::wstring();
    if (own.empty()) return standard_->get_accValue(child, value);
    *value = SysAllocString(own.c_str());
    return *value != nullptr ? S_OK : E_OUTOFMEMORY;
  }
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override {
    if (!Self(child) || entry_->Description.empty()) return standard_->get_accDescription(child, description);
    *description = SysAllocString(entry_->Description.c_str());
    return *description != nullptr ? S_OK : E_OUTOFMEMORY;
  }
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
    if (!Self(child)) return standard_->get_accRole(child, role);
    role->vt = VT_I4;
    role->lVal = SystemRole(entry_->Role);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
    // A cleared Control means the AccessibleNames has been destroyed, so the live window state can
    // no longer be read from the Entry.
    if (!Self(child) || entry_->Control == nullptr) return standard_->get_accState(child, state);
    state->vt = VT_I4;
    state->lVal = StateOf(*entry_);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override {
    return standard_->get_accHelp(child, help);
  }
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, long* topic) override {
    return standard_->get_accHelpTopic(file, child, topic);
  }
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override {
    return standard_->get_accKeyboardShortcut(child, shortcut);
  }
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* child) override { return standard_->get_accFocus(child); }
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* children) override {
    return standard_->get_accSelection(children);
  }
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
    // Controls attached without an action keep the standard default action and its name.
    if (!Self(child) || !entry_->Press) return standard_->get_accDefaultAction(child, action);
    *action = SysAllocString(L"Press");
    return *action != nullptr ? S_OK : E_OUTOFMEMORY;
  }
  HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override { return standard_->accSelect(flags, child); }
  HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height, VARIANT child) override {
    return standard_->accLocation(left, top, width, height, child);
  }
  HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* end) override {
    return standard_->accNavigate(direction, start, end);
  }
  HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* child) override {
    return standard_->accHitTest(x, y, child);
  }
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
    // Runs the window's callback instead of the standard click. It reports success whatever the
    // callback does.
    if (!Self(child) || !entry_->Press) return standard_->accDoDefaultAction(child);
    entry_->Press();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override {
    return standard_->put_accName(child, name);
  }
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override {
    return standard_->put_accValue(child, value);
  }

 private:
  ~NamedAccessible() { standard_->Release(); }

  IAccessible* standard_;
  std::shared_ptr<Entry> entry_;
  // Starts at one for the reference returned by new, which the creator must release.
  std::atomic<ULONG> references_{1};
};

// Answers MSAA's request for the client object with a wrapper around the standard one. Any other
// message, or a failed creation, goes on to the next procedure in the chain.
LRESULT CALLBACK AnswerForItself(HWND control, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR /*id*/,
                                 DWORD_PTR data) {
  if (message == WM_GETOBJECT && static_cast<LONG>(lParam) == OBJID_CLIENT) {
    IAccessible* standard = nullptr;
    if (SUCCEEDED(CreateStdAccessibleObject(control, OBJID_CLIENT, kAccessibleInterface,
                                            reinterpret_cast<void**>(&standard)))) {
      // data is the address of the shared_ptr that Attach keeps in entries_. Copying it gives the
      // wrapper its own share of the Entry.
      const auto* entry = reinterpret_cast<const std::shared_ptr<Entry>*>(data);
      auto* named = new NamedAccessible(standard, *entry);
      // LresultFromObject takes its own reference for the client.
      const LRESULT result = LresultFromObject(kAccessibleInterface, wParam, named);
      // Drops the creation reference, so the client's reference is the only one left. If
      // LresultFromObject failed, this deletes the wrapper and releases the standard object.
      named->Release();
      return result;
    }
  }
  return DefSubclassProc(control, message, wParam, lParam);
}

}  // namespace

// Subclass id 0 matches the one Attach used. Entries still shared with readers' objects survive
// past this point.
AccessibleNames::~AccessibleNames() {
  for (auto& [control, entry] : entries_) {
    RemoveWindowSubclass(control, AnswerForItself, 0);
    entry->Press = nullptr;  // an object a reader still holds presses nothing
    entry->Control = nullptr;
  }
}

void AccessibleNames::Attach(HWND control, AccessibleRole role, std::function<void()> press) {
  // Attaching a control twice reuses its Entry, so wrappers already handed out see the new role
  // and action.
  std::shared_ptr<Entry>& entry = entries_[control];
  if (!entry) entry = std::make_shared<Entry>();
  entry->Control = control;
  entry->Role = role;
  entry->Press = std::move(press);
  // Calling this again for the same control and id only replaces the data, so the procedure is not
  // chained twice.
  SetWindowSubclass(control, AnswerForItself, 0, reinterpret_cast<DWORD_PTR>(&entry));
}

void AccessibleNames::Name(HWND control, const std::wstring& name) {
  const auto found = entries_.find(control);
  // Unattached controls are ignored. An unchanged name raises no event, so readers are not told of
  // a change that did not happen.
  if (found == entries_.end() || found->second->Name == name) return;
  found->second->Name = name;
  NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, control, OBJID_CLIENT, CHILDID_SELF);
}

void AccessibleNames::Announce(HWND announcer, const std::wstring& text) {
  const auto found = entries_.find(announcer);
  if (found == entries_.end()) return;
  // Unlike Name and Describe, there is no check for equal text, so repeating an announcement still
  // reaches the reader.
  found->second->Name = text;
  // The event MSAA has for an alert, raised for each text, the same text
  // twice included.
  NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, announcer, OBJID_CLIENT, CHILDID_SELF);
  NotifyWinEvent(EVENT_SYSTEM_ALERT, announcer, OBJID_CLIENT, CHILDID_SELF);
}

void AccessibleNames::Describe(HWND control, const std::wstring& description) {
  const auto found = entries_.find(control);
  // The same rules as Name: unknown controls and unchanged text are skipped without an event.
  if (found == entries_.end() || found->second->Description == description) return;
  found->second->Description = description;
  NotifyWinEvent(EVENT_OBJECT_DESCRIPTIONCHANGE, control, OBJID_CLIENT, CHILDID_SELF);
}
