#include "platform/host/scripted_results.h"

namespace host {

long ScriptedPointsManipulator::QueryInterface(boost::any& request) {
  return AnswerQuery<IZNQUnknown, ITEQPointsManipulator>(request);
}

void ScriptedPointsManipulator::SelectPoints(const znq_shared_array<int>& points, int kind) {
  selections.emplace_back(std::vector<int>(points.begin(), points.end()), kind);
}

void ScriptedPointsManipulator::SetEventsHandler(ITEQPointsManipulatorEventsHandler* handler, int kind) {
  if (handler)
    handlers[kind] = handler;
  else
    handlers.erase(kind);
}

void ScriptedPointsManipulator::UserSelects(const std::vector<int>& points) {
  const znq_shared_array<int> selected(points);
  const auto listening = handlers;  // a handler may go while it hears
  for (const auto& [kind, handler] : listening)
    if (handlers.count(kind)) handler->OnSelectionChanged(selected);
}

long ScriptedMarkerSet::QueryInterface(boost::any& request) { return AnswerQuery<IZNQUnknown, MarkerSet>(request); }

long ScriptedAuxiliaryView::QueryInterface(boost::any& request) {
  return AnswerQuery<IZNQUnknown, IZNQAuxiliaryView>(request);
}

void ScriptedAuxiliaryView::CreateMarkerSet(boost::shared_ptr<MarkerSet>& out, const wchar_t* name) {
  auto set = boost::shared_ptr<ScriptedMarkerSet>(new ScriptedMarkerSet);
  set->name = name ? name : L"";
  sets.push_back(set);
  out = set;
}

long ScriptedHostView::QueryInterface(boost::any& request) { return AnswerQuery<IZNQUnknown, IZNQHostView>(request); }

long ScriptedButtonBar::QueryInterface(boost::any& request) {
  return AnswerQuery<IZNQUnknown, IZNQViewButtonBar>(request);
}

void ScriptedButtonBar::AddButton(long id, int, const boost::any&, int, const wchar_t* text) {
  buttons[id] = text ? text : L"";
}

boost::shared_ptr<void> ScriptedButtonBar::SubscribeButtonClicked(boost::function<void(long)> handler) {
  auto token = boost::shared_ptr<void>(new int(0), [](void* p) { delete static_cast<int*>(p); });
  handlers_.emplace_back(token, std::move(handler));
  return token;
}

void ScriptedButtonBar::Click(long id) {
  const auto handlers = handlers_;
  for (const auto& [token, handler] : handlers)
    if (!token.expired()) handler(id);
}

long ScriptedOptionStore::QueryInterface(boost::any& request) {
  return AnswerQuery<IZNQUnknown, IZNQOptionStore>(request);
}

bool ScriptedOptionStore::GetOption(int number, int& value) {
  auto it = options.find(number);
  if (it == options.end()) return false;
  value = it->second;
  return true;
}

bool ScriptedOptionStore::SetOption(int number, int value, bool& changed) {
  changed = !options.count(number) || options[number] != value;
  options[number] = value;
  return true;
}

long ScriptedViewSettings::QueryInterface(boost::any& request) {
  return AnswerQuery<IZNQUnknown, IZNQViewSettings>(request);
}

}  // namespace host
