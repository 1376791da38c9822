// The strict modal driver: expectations in order, records of what was shown, failures for
// anything unscripted.
#include <algorithm>
#include "platform/uitest/modals.h"

#include <gtest/gtest.h>

#include "platform/base/text.h"

namespace ui::test {

// Reads at most 1023 characters; a longer text comes back cut off.
std::wstring DialogDriver::Text(int id) const {
  wchar_t buf[1024];
  GetDlgItemTextW(dlg_, id, buf, 1024);
  return buf;
}

// Sent rather than posted, so the dialog procedure has dealt with the click when this returns. The
// control's handle goes in lParam, as in a real button notification.
void DialogDriver::Click(int id) const {
  SendMessageW(dlg_, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED), reinterpret_cast<LPARAM>(Item(id)));
}

namespace {
const char* KindName(ModalRecord::Kind k) {
  switch (k) {
    case ModalRecord::kMessageBox: return "message box";
    case ModalRecord::kMenu: return "popup menu";
    case ModalRecord::kDialog: return "dialog";
    case ModalRecord::kFile: return "file chooser";
    case ModalRecord::kColor: return "colour chooser";
    case ModalRecord::kFolder: return "folder chooser";
  }
  return "modal";
}
}  // namespace

// Answers each modal in the same steps: record what was shown, take the next expectation, then
// answer from it or cancel. The record comes first, so an unscripted modal shows up in Records()
// too. A mismatch in the details is reported as a failure but does not stop the scripted answer,
// so the test runs on.
class StrictDriver : public platform::winapi::IModalDriver {
 public:
  explicit StrictDriver(Modals* m) : m_(m) {}

  int MessageBox(const platform::MessageBoxRequest& r) override {
    m_->records_.push_back({ModalRecord::kMessageBox, r.text, r.caption, r.style, {}});
    auto e = m_->Take(ModalRecord::kMessageBox, r.text);
    // The low four bits of the style hold the button set. MB_OK | MB_ICONERROR leaves 0, which is
    // MB_OK, so the answer is IDOK, the one button such a box has.
    if (!e) return (r.style & 0xF) == MB_OK ? IDOK : IDCANCEL;
    // The expected substring may stand in the text or in the caption; an empty one accepts any
    // box.
    if (!e->match_.empty() && r.text.find(e->match_) == std::wstring::npos && r.caption.find(e->match_) == std::wstring::npos)
      ADD_FAILURE() << "message box \"" << platform::ToUtf8(r.text) << "\" does not contain \""
                    << platform::ToUtf8(e->match_) << "\"";
    return e->answer_;
  }

  UINT Menu(const platform::winapi::MenuRequest& r) override {
    m_->records_.push_back({ModalRecord::kMenu, {}, {}, r.flags, r.items});
    auto e = m_->Take(ModalRecord::kMenu, L"");
    if (!e) return 0;
    // Runs before the choice is made, so the callback sees the menu while it is still unanswered.
    if (e->during_) e->during_();
    // A choice by text takes precedence over one by id. Ampersands are dropped from the item
    // first, so "&Open" is chosen by "Open"; the rest must be equal, not just contained.
    if (!e->choose_text_.empty()) {
      for (const auto& i : r.items) {
        std::wstring plain;
        for (wchar_t c : i.text)
          if (c != L'&') plain += c;
        // A grayed item cannot be chosen, so it gives 0, the same result as a dismissed menu.
        if (plain == e->choose_text_) return i.grayed ? 0 : i.id;
      }
      ADD_FAILURE() << "menu has no item \"" << platform::ToUtf8(e->choose_text_) << "\"";
      return 0;
    }
    return static_cast<UINT>(e->answer_);
  }

  void Dialog(const platform::winapi::DialogRequest& r) override {
    m_->records_.push_back({ModalRecord::kDialog, r.caption, {}, r.template_id, {}});
    auto e = m_->Take(ModalRecord::kDialog, r.caption);
    if (!e) return;  // ended with IDCANCEL by the caller
    // A template id of 0 means the expectation was made by caption, and the id is not compared.
    if (e->template_id_ && e->template_id_ != r.template_id)
      ADD_FAILURE() << "expected dialog " << e->template_id_ << ", got " << r.template_id;
    if (!e->match_.empty() && r.caption.find(e->match_) == std::wstring::npos)
      ADD_FAILURE() << "expected dialog \"" << platform::ToUtf8(e->match_) << "\", got \"" << platform::ToUtf8(r.caption)
                    << "\"";
    if (e->script_) {
      DialogDriver d(r.dialog);
      e->script_(d);
    }
    // The script must have ended or destroyed the dialog by now. IsWindow is asked first, so
    // DialogEnded gets a handle only while it names a window.
    if (IsWindow(r.dialog) && !platform::winapi::DialogEnded(r.dialog))
      ADD_FAILURE() << "dialog \"" << platform::ToUtf8(r.caption) << "\" still open when its script returned";
  }

  std::optional<platform::winapi::FileAnswer> File(const platform::winapi::FileRequest& r) override {
    m_->records_.push_back({ModalRecord::kFile, r.title, r.filter, r.flags, {}, r.checks});
    auto e = m_->Take(ModalRecord::kFile, r.title);
    // An expectation starts out cancelled, so a chooser without an Answer() returns no file, just
    // as after Cancel().
    if (!e || e->cancel_) return std::nullopt;
    // Every check box the script sets must be among those the chooser shows, compared by id.
    for (const auto& c : e->checks_)
      if (std::none_of(r.checks.begin(), r.checks.end(), [&](const auto& shown) { return shown.id == c.id; }))
        ADD_FAILURE() << "the file chooser shows no check box " << c.id;
    return platform::winapi::FileAnswer{e->path_, e->filter_index_, e->checks_};
  }

  std::optional<COLORREF> Color(const platform::winapi::ColorRequest& r) override {
    m_->records_.push_back({ModalRecord::kColor, {}, {}, r.flags, {}});
    auto e = m_->Take(ModalRecord::kColor, L"");
    if (!e || e->cancel_) return std::nullopt;
    return e->color_;
  }

  std::optional<std::wstring> Folder(const platform::winapi::FolderRequest& r) override {
    m_->records_.push_back({ModalRecord::kFolder, r.title, r.start, 0, {}});
    auto e = m_->Take(ModalRecord::kFolder, r.title);
    if (!e || e->cancel_) return std::nullopt;
    return e->path_;
  }

 private:
  Modals* m_;
};

// Allocated once and never deleted, so the driver's plain pointer to it stays valid even while the
// process exits.
Modals& Modals::Get() {
  static auto* m = new Modals;
  return *m;
}

// Made on the first call and kept, so later calls hand out the same driver.
std::shared_ptr<platform::winapi::IModalDriver> Modals::driver() {
  if (!driver_) driver_ = std::make_shared<StrictDriver>(this);
  return driver_;
}

// Each expectation has its own heap allocation, so the returned reference survives later additions
// to the queue. It ends once the driver has taken the expectation and answered, or at
// VerifyAndReset().
Expectation& Modals::Add(ModalRecord::Kind kind) {
  queue_.push_back(std::make_unique<Expectation>());
  queue_.back()->kind_ = kind;
  return *queue_.back();
}

Expectation& Modals::ExpectMessageBox(std::wstring s) {
  auto& e = Add(ModalRecord::kMessageBox);
  e.match_ = std::move(s);
  return e;
}
Expectation& Modals::ExpectMenu() {
  auto& e = Add(ModalRecord::kMenu);
  // The default answer is IDCANCEL, which a menu would return as a command id; 0 means nothing
  // chosen.
  e.answer_ = 0;
  return e;
}
Expectation& Modals::ExpectDialog(UINT id) {
  auto& e = Add(ModalRecord::kDialog);
  e.template_id_ = id;
  return e;
}
Expectation& Modals::ExpectDialog(std::wstring caption) {
  auto& e = Add(ModalRecord::kDialog);
  e.match_ = std::move(caption);
  return e;
}
// Open and save choosers share one kind, so the queue does not tell them apart.
Expectation& Modals::ExpectOpenFile() { return Add(ModalRecord::kFile); }
Expectation& Modals::ExpectSaveFile() { return Add(ModalRecord::kFile); }
Expectation& Modals::ExpectColor() { return Add(ModalRecord::kColor); }
Expectation& Modals::ExpectFolder() { return Add(ModalRecord::kFolder); }

// Hands over the front expectation only if its kind fits. Otherwise the queue stays as it is: with
// a menu expected, a message box fails the test and gets null, and a menu that follows still finds
// its expectation.
std::unique_ptr<Expectation> Modals::Take(ModalRecord::Kind kind, const std::wstring& describe) {
  if (queue_.empty() || queue_.front()->kind_ != kind) {
    ADD_FAILURE() << "unscripted " << KindName(kind) << " \"" << platform::ToUtf8(describe) << "\""
                  << (queue_.empty() ? "" : std::string(" while a ") + KindName(queue_.front()->kind_) +
                                                " was expected");
    return nullptr;
  }
  auto e = std::move(queue_.front());
  queue_.pop_front();
  return e;
}

// Reports each leftover as a failure of its own. The driver stays in place, so the next test can
// use it at once.
void Modals::VerifyAndReset() {
  for (const auto& e : queue_) ADD_FAILURE() << "expected " << KindName(e->kind_) << " never came";
  queue_.clear();
  records_.clear();
}

}  // namespace ui::test
