/*
 * Shows the model's coordinate systems in a drop-down child of the caller's window and reports the
 * user's picks. CreateCoordSysSelectionCtrl checks the parent and makes a Picker, whose
 * constructor creates the list, subclasses the parent and fills the list once from the source. A
 * combo box notifies its parent, so a pick travels through ParentProc to Picked and on to the
 * handlers. List positions double as indices into systems_, which ties GetSelection and Select to
 * the order Fill used.
 */
#include "platform/host/coord_sys_picker.h"

#include <list>
#include <memory>
#include <string>
#include <vector>

#include <boost/enable_shared_from_this.hpp>

#include "platform/winapi/winapi.h"

namespace znq_controls {
namespace {

// Must fit in 16 bits, because WM_COMMAND carries the control's id in the low word of wParam.
constexpr UINT kListId = 0x7C51;
constexpr UINT_PTR kSubclassId = 0x7C51;
constexpr DWORD kDropDownList = 0x0003;  // CBS_DROPDOWNLIST
constexpr UINT kSelChange = 1;           // CBN_SELCHANGE
constexpr UINT kAddString = 0x0143, kResetContent = 0x014B, kGetCurSel = 0x0147, kSetCurSel = 0x014E;

class Picker final : public IZNQCoordSysSelectionCtrl, public boost::enable_shared_from_this<Picker> {
 public:
  Picker(HWND parent, boost::shared_ptr<IZNQCoordSysSource> source) : parent_(parent), source_(std::move(source)) {
    list_ = ::CreateWindowExW(0, L"ComboBox", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | kDropDownList, 0, 0,
                              120, 160, parent, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kListId)), nullptr, nullptr);
    if (list_) ::SetWindowSubclass(parent_, &ParentProc, kSubclassId, reinterpret_cast<DWORD_PTR>(this));
    Fill();
  }
  // Destroying the parent destroys its children too, so both handles are tested first. The
  // subclass has to go because it holds a raw pointer to this object.
  ~Picker() override {
    if (list_ && ::IsWindow(parent_)) ::RemoveWindowSubclass(parent_, &ParentProc, kSubclassId);
    if (::IsWindow(list_)) ::DestroyWindow(list_);
  }
  long QueryInterface(boost::any& request) override {
    // The request must hold a pointer to the caller's shared_ptr, which receives the result;
    // another type, or a null pointer, is refused.
    auto** slot = boost::any_cast<boost::shared_ptr<IZNQCoordSysSelectionCtrl>*>(&request);
    if (!slot || !*slot) return znq_result::not_supported;
    **slot = shared_from_this();
    return znq_result::ok;
  }
  bool Made() const { return list_ != nullptr; }
  void Init(bool pickInView) override { pickInView_ = pickInView; }
  boost::shared_ptr<void> AddSelectionHandler(std::function<void()> handler) override {
    auto kept = std::make_shared<std::function<void()>>(std::move(handler));
    handlers_.push_back(kept);
    // The deleter owns the handler while handlers_ gets only a weak reference, so dropping the
    // token is what unsubscribes. Picked removes the expired entry at the next pick.
    return boost::shared_ptr<void>(kept.get(), [kept](void*) {});
  }
  void SetRect(const RECT& r) override {
    // A drop-down combo box's height includes its opened list, so a rectangle 24 high still gets
    // 160; otherwise the list would have no room to open.
    if (list_) ::MoveWindow(list_, r.left, r.top, r.right - r.left, std::max<LONG>(r.bottom - r.top, 160), TRUE);
  }
  void Show(bool shown) override {
    if (list_) ::ShowWindow(list_, shown ? SW_SHOW : SW_HIDE);
  }
  boost::shared_ptr<IZNQCoordSys> GetSelection() override {
    const auto at = static_cast<int>(::SendMessageW(list_, kGetCurSel, 0, 0));
    // With nothing picked the list answers -1, which gives an empty pointer.
    return at >= 0 && at < static_cast<int>(systems_.size()) ? systems_[static_cast<std::size_t>(at)] : nullptr;
  }
  void Select(const boost::shared_ptr<IZNQCoordSys>& system) override {
    // Matches by name, so another object for the same system will do; among equal names the last
    // wins. Without a match -1 clears the list. Setting the selection by message raises no
    // CBN_SELCHANGE, so handlers don't run.
    int at = -1;
    if (system)
      for (std::size_t i = 0; i < systems_.size(); ++i)
        if (systems_[i]->GetName().str() == system->GetName().str()) at = static_cast<int>(i);
    ::SendMessageW(list_, kSetCurSel, static_cast<WPARAM>(at), 0);
  }
  HWND GetWindow() override { return list_; }

 private:
  void Fill() {
    if (!list_) return;
    ::SendMessageW(list_, kResetContent, 0, 0);
    systems_ = source_ ? source_->GetCoordSystems() : std::vector<boost::shared_ptr<IZNQCoordSys>>{};
    for (auto& s : systems_) {
      // A null system still takes a row, with an empty name, so that later rows keep the same
      // index as in systems_.
      const std::wstring name = s ? s->GetName().str() : std::wstring();
      ::SendMessageW(list_, kAddString, 0, reinterpret_cast<LPARAM>(name.c_str()));
    }
  }
  void Picked() {
    // A handler may drop its token while the others run: run a copy of the live ones.
    std::vector<std::shared_ptr<std::function<void()>>> live;
    for (auto it = handlers_.begin(); it != handlers_.end();) {
      if (auto h = it->lock()) {
        live.push_back(h);
        ++it;
      } else {
        it = handlers_.erase(it);
      }
    }
    // The strong references let a handler dropped during this round still run once; one added
    // meanwhile waits for the next pick.
    for (auto& h : live) (*h)();
  }
  static LRESULT CALLBACK ParentProc(HWND h, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR ref) {
    auto* self = reinterpret_cast<Picker*>(ref);
    if (msg == WM_COMMAND && LOWORD(wp) == kListId && HIWORD(wp) == kSelChange &&
        reinterpret_cast<HWND>(lp) == self->list_) {
      self->Picked();
      return 0;
    }
    return ::DefSubclassProc(h, msg, wp, lp);
  }

  HWND parent_;
  HWND list_ = nullptr;
  boost::shared_ptr<IZNQCoordSysSource> source_;
  std::vector<boost::shared_ptr<IZNQCoordSys>> systems_;
  std::list<std::weak_ptr<std::function<void()>>> handlers_;
  bool pickInView_ = false;
};

}  // namespace

boost::shared_ptr<IZNQCoordSysSelectionCtrl> CreateCoordSysSelectionCtrl(const boost::any& parent,
                                                                         const boost::any& modelDocument,
                                                                         const boost::any&) {
  const HWND* window = boost::any_cast<HWND>(&parent);
  if (!window || !::IsWindow(*window)) return {};
  boost::shared_ptr<IZNQCoordSysSource> source;
  // A document of another type leaves the source empty, and the picker then has an empty list.
  if (const auto* s = boost::any_cast<boost::shared_ptr<IZNQCoordSysSource>>(&modelDocument)) source = *s;
  auto picker = boost::shared_ptr<Picker>(new Picker(*window, source));
  if (!picker->Made()) return {};
  return picker;
}

}  // namespace znq_controls
