// The stand-in CAD host's selection as the panels' stand-in cores give it: objects answering
// their interfaces, a body and a face of the host's topology, the picks as a set, and the host
// selection with its one change event. Each call a panel makes of the selection is written to a
// log as a line ("Begin 2", "Select 1 append", "Filter <owner> 21 2"), which tests read.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <boost/any.hpp>
#include <boost/enable_shared_from_this.hpp>
#include <boost/make_shared.hpp>
#include <boost/signals2/signal.hpp>

#include "platform/base/text.h"
#include "platform/host/equation_goal.h"
#include "platform/host/rom_view_services.h"
#include "platform/znq/znq_unknown.h"

namespace standin::host_selection {

/// A stand-in object answering IZNQUnknown and the interfaces I.
template <class T, class... I>
class Object : public I..., public boost::enable_shared_from_this<T>, public CZNQAPIBaseClass<T> {
 public:
  long QueryInterface(boost::any& request) override { return this->template AnswerQuery<IZNQUnknown, I...>(request); }
};

/// A body of the host's topology with its selection id; one without an id cannot be selected.
class TopolBody : public Object<TopolBody, host_view::IZNQTopolBody> {
 public:
  explicit TopolBody(std::wstring id) : id_(std::move(id)) {}
  long GetSelectionId(CZNQString& id) override {
    if (id_.empty()) return 15;
    id = id_;
    return 0;
  }

 private:
  std::wstring id_;
};

/// A face of the host's topology, on its body.
class TopolFace : public Object<TopolFace, host_view::IZNQTopolFace> {
 public:
  explicit TopolFace(boost::shared_ptr<host_view::IZNQTopolBody> body) : body_(std::move(body)) {}
  long GetBody(boost::shared_ptr<host_view::IZNQTopolBody>& body) override {
    body = body_;
    return 0;
  }

 private:
  boost::shared_ptr<host_view::IZNQTopolBody> body_;
};

/// One pick of a set.
class Item : public Object<Item, SelectionItem> {
 public:
  explicit Item(boost::shared_ptr<HostEntity> entity) : entity_(std::move(entity)) {}
  long GetEntity(boost::shared_ptr<HostEntity>& entity) override {
    entity = entity_;
    return 0;
  }

 private:
  boost::shared_ptr<HostEntity> entity_;
};

/// The picks, numbered from 1.
class Set : public Object<Set, SelectionSet> {
 public:
  std::vector<boost::shared_ptr<HostEntity>> picked;
  long GetCount(int& count) override {
    count = static_cast<int>(picked.size());
    return 0;
  }
  long GetItem(int index, int, boost::shared_ptr<SelectionItem>& item) override {
    if (index < 1 || index > static_cast<int>(picked.size())) return znq_result::bad_argument;
    item = boost::make_shared<Item>(picked[static_cast<std::size_t>(index - 1)]);
    return 0;
  }
};

/// The host's selection: picks in order, a filter per owner, one change event raised at once
/// on every selection, as a view does.
class Selection : public Object<Selection, HostSelection, HostSelectionEvents> {
 public:
  /// Calls are written to `log`, which outlives the selection.
  explicit Selection(std::vector<std::string>& log) : log_(log) {}
  std::vector<boost::shared_ptr<HostEntity>> picked;
  boost::signals2::signal<void()> changed;
  long Begin(int mode) override {
    log_.push_back("Begin " + std::to_string(mode));
    return 0;
  }
  long End() override {
    log_.push_back("End");
    return 0;
  }
  long GetEvents(boost::shared_ptr<HostSelectionEvents>& events) override {
    events = boost::shared_ptr<HostSelectionEvents>(this->shared_from_this(), this);
    return 0;
  }
  long GetSelection(boost::shared_ptr<SelectionSet>& selection) override {
    auto set = boost::make_shared<Set>();
    set->picked = picked;
    selection = set;
    return 0;
  }
  long Clear() override {
    log_.push_back("Clear");
    picked.clear();
    changed();
    return 0;
  }
  long Select(const znq_shared_array<boost::shared_ptr<HostEntity>>& entities, bool append) override {
    log_.push_back("Select " + std::to_string(entities.size()) + (append ? " append" : ""));
    if (!append) picked.clear();
    for (const auto& e : entities) picked.push_back(e);
    changed();
    return 0;
  }
  long SetSelectionFilter(const wchar_t* owner, const znq_shared_array<int>& kinds) override {
    std::string line = "Filter " + platform::ToUtf8(owner ? owner : L"");
    for (int k : kinds) line += " " + std::to_string(k);
    log_.push_back(line);
    return 0;
  }
  long ConnectChanged(boost::signals2::connection& connection, const std::function<void()>& handler) override {
    connection = changed.connect(handler);
    return 0;
  }

 private:
  std::vector<std::string>& log_;
};

}  // namespace standin::host_selection
