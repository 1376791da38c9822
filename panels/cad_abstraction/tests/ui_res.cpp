// A stand-in for the product's UI resource library in the logic's tests: every id answers
// "text <id>", so a test sees which resource text the logic chose.
#include <map>
#include <mutex>
#include <string>

extern "C" __attribute__((visibility("default"))) const wchar_t* tarnwell_resource_text(int id) {
  static std::mutex mutex;
  static std::map<int, std::wstring> texts;
  std::lock_guard lock(mutex);
  auto& text = texts[id];
  if (text.empty()) text = L"text " + std::to_wstring(id);
  return text.c_str();
}
