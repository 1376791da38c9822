#include "panels/results/tracer_monitor.h"

#include <algorithm>
#include <atomic>
#include <cwctype>
#include <string_view>
#include <ctime>
#include <mutex>

#include <boost/enable_shared_from_this.hpp>
#include <boost/shared_ptr.hpp>

#include "panels/host/tabrix_frame.h"
#include "panels/results/results_help.h"
#include "panels/results/toolbar_text.h"
#include "platform/com/apartment.h"
#include "platform/com/dispatch.h"
#include "platform/com/typelib.h"
#include "platform/units/units_converter.h"

namespace {

std::mutex g_connector_mu;
MonitorConnector g_connector;

// The type library that describes the monitor's interface (registered by the product).

std::wstring Text(BSTR b) { return b ? std::wstring(b, SysStringLen(b)) : std::wstring(); }

// The monitor's calls carried to the sink's thread: the monitor may call from its own threads,
// and the sink touches the panel's windows.
class QjMonitorProxy final : public IQjMonitor, private platform::com::ProxyOf<IQjMonitor> {
 public:
  QjMonitorProxy(IQjMonitor* target, platform::com::ApartmentRef owner) : ProxyOf(target, std::move(owner)) {}
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IQjMonitor::kIid) {
      *ppv = static_cast<IQjMonitor*>(this);
      AddRef();
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    const ULONG r = --refs_;
    if (r == 0) delete this;
    return r;
  }
  HRESULT GetTypeInfoCount(UINT* count) override { return Call([&](IQjMonitor* t) { return t->GetTypeInfoCount(count); }); }
  HRESULT GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) override {
    return Call([&](IQjMonitor* t) { return t->GetTypeInfo(index, lcid, info); });
  }
  HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) override {
    return Call([&](IQjMonitor* t) { return t->GetIDsOfNames(riid, names, count, lcid, ids); });
  }
  HRESULT Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* excep,
                 UINT* argErr) override {
    return Call([&](IQjMonitor* t) { return t->Invoke(id, riid, lcid, flags, params, result, excep, argErr); });
  }
#define TARNWELL_QJ_EMPTY(n) \
  HRESULT Reserved##n() override { return S_OK; }
  TARNWELL_QJ_EMPTY(0) TARNWELL_QJ_EMPTY(1) TARNWELL_QJ_EMPTY(2) TARNWELL_QJ_EMPTY(3) TARNWELL_QJ_EMPTY(8)
  TARNWELL_QJ_EMPTY(9) TARNWELL_QJ_EMPTY(10) TARNWELL_QJ_EMPTY(11) TARNWELL_QJ_EMPTY(12) TARNWELL_QJ_EMPTY(13)
  TARNWELL_QJ_EMPTY(14) TARNWELL_QJ_EMPTY(15) TARNWELL_QJ_EMPTY(16) TARNWELL_QJ_EMPTY(17) TARNWELL_QJ_EMPTY(18)
  TARNWELL_QJ_EMPTY(19) TARNWELL_QJ_EMPTY(20) TARNWELL_QJ_EMPTY(21) TARNWELL_QJ_EMPTY(22) TARNWELL_QJ_EMPTY(23)
  TARNWELL_QJ_EMPTY(24) TARNWELL_QJ_EMPTY(25) TARNWELL_QJ_EMPTY(26) TARNWELL_QJ_EMPTY(27) TARNWELL_QJ_EMPTY(29)
  TARNWELL_QJ_EMPTY(30) TARNWELL_QJ_EMPTY(31) TARNWELL_QJ_EMPTY(32) TARNWELL_QJ_EMPTY(33) TARNWELL_QJ_EMPTY(34)
  TARNWELL_QJ_EMPTY(35) TARNWELL_QJ_EMPTY(39) TARNWELL_QJ_EMPTY(40)
#undef TARNWELL_QJ_EMPTY
  HRESULT OnInfoText(int id, BSTR text) override { return Call([&](IQjMonitor* t) { return t->OnInfoText(id, text); }); }
  HRESULT OnInfoInt(int id, int value) override { return Call([&](IQjMonitor* t) { return t->OnInfoInt(id, value); }); }
  HRESULT OnInfoDouble(int id, double value) override {
    return Call([&](IQjMonitor* t) { return t->OnInfoDouble(id, value); });
  }
  HRESULT OnLogMessage(int message, VARIANT_BOOL withTime, int reserved) override {
    return Call([&](IQjMonitor* t) { return t->OnLogMessage(message, withTime, reserved); });
  }
  HRESULT RequestClose(int reason) override { return Call([&](IQjMonitor* t) { return t->RequestClose(reason); }); }
  HRESULT Attach(BSTR name, int value, void* pointer, VARIANT_BOOL* attached) override {
    return Call([&](IQjMonitor* t) { return t->Attach(name, value, pointer, attached); });
  }
  HRESULT AskDiskSpace(BSTR first, BSTR second, double bytes, short* cancel) override {
    return Call([&](IQjMonitor* t) { return t->AskDiskSpace(first, second, bytes, cancel); });
  }
  HRESULT AskRetry(BSTR subject, short* cancel) override {
    return Call([&](IQjMonitor* t) { return t->AskRetry(subject, cancel); });
  }
  HRESULT OnLogMessageAt(int message, VARIANT_BOOL withTime, std::uint64_t time, int number) override {
    return Call([&](IQjMonitor* t) { return t->OnLogMessageAt(message, withTime, time, number); });
  }

 private:
  ~QjMonitorProxy() = default;
  std::atomic<ULONG> refs_{0};
};

}  // namespace

MonitorConnector SetMonitorConnector(MonitorConnector connector) {
  std::lock_guard lock(g_connector_mu);
  return std::exchange(g_connector, std::move(connector));
}

CZNQString results_panel::GetMonitorStatusText(int status) {
  if (status < 0 || status > 99) return {};
  return CZNQString(results_panel::ModuleText(static_cast<unsigned>(31000 + status)));
}

CZNQString results_panel::GetMonitorLogMessageText(int message) {
  if (message < 0 || message > 99) return {};
  return CZNQString(results_panel::ModuleText(static_cast<unsigned>(31100 + message)));
}

std::wstring FormatLogTime(std::int64_t seconds) {
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm local{};
  if (!::localtime_r(&t, &local)) return {};
  wchar_t buffer[128];
  const std::size_t n = std::wcsftime(buffer, 128, L"%H:%M:%S , %b %d", &local);
  return std::wstring(buffer, n);
}

std::wstring PathFileName(const std::wstring& path) {
  if (path.empty()) return {};
  const auto separator = [](wchar_t c) { return c == L'/' || c == L'\\'; };
  // The root: an optional drive ("C:") and a separator after it.
  std::size_t rootEnd = 0;
  if (path.size() >= 2 && path[1] == L':') rootEnd = 2;
  const bool hasRootSeparator = path.size() > rootEnd && separator(path[rootEnd]);
  if (rootEnd == path.size()) return path;  // a bare drive
  std::size_t lastNonSep = path.size();
  while (lastNonSep > rootEnd && separator(path[lastNonSep - 1])) --lastNonSep;
  if (lastNonSep == rootEnd) return hasRootSeparator ? std::wstring(1, path[rootEnd]) : path;  // a bare root
  if (lastNonSep < path.size()) return L".";  // a final separator after a name
  std::size_t start = lastNonSep;
  while (start > rootEnd && !separator(path[start - 1])) --start;
  return path.substr(start);
}

// ---- The sink ----

namespace {
class MonitorSinkHandle final : public IZNQMonitorSink,
                                public boost::enable_shared_from_this<MonitorSinkHandle>,
                                public CZNQAPIBaseClass<MonitorSinkHandle> {
 public:
  explicit MonitorSinkHandle(IQjMonitor* wrapped) : wrapped_(wrapped) {}
  ~MonitorSinkHandle() override {
    if (wrapped_) wrapped_->Release();
  }
  long QueryInterface(boost::any& request) override { return AnswerQuery<IZNQUnknown, IZNQMonitorSink>(request); }
  IQjMonitor* GetMonitor() override { return wrapped_; }

 private:
  IQjMonitor* wrapped_;
};
}  // namespace

boost::shared_ptr<IZNQMonitorSink> MakeMonitorSinkHandle(IQjMonitor* wrapped) {
  if (!wrapped) return {};
  return boost::shared_ptr<MonitorSinkHandle>(new MonitorSinkHandle(wrapped));
}

CComObject<CMonitor>* CMonitor::CreateInstance(CMonitorClient* client) {
  CComObject<CMonitor>* object = nullptr;
  if (FAILED(CComObject<CMonitor>::CreateInstance(&object)) || !object) return nullptr;
  object->client_ = client;
  if (client) object->subscription_ = client->destroyed.connect([object] { object->OnClientDestroyed(); });
  return object;
}

IQjMonitor* CMonitor::CreateProxy(IQjMonitor* sink) {
  if (!sink) return nullptr;
  auto* proxy = new QjMonitorProxy(sink, platform::com::CurrentApartment());
  proxy->AddRef();
  return proxy;
}

void CMonitor::OnClientDestroyed() {
  client_ = nullptr;
  subscription_.release();
}

HRESULT CMonitor::GetTypeInfoCount(UINT* count) {
  if (!count) return E_POINTER;
  *count = 1;
  return S_OK;
}

HRESULT CMonitor::GetTypeInfo(UINT, LCID lcid, ITypeInfo** info) {
  if (!info) return E_POINTER;
  *info = nullptr;
  ITypeLib* library = nullptr;
  const HRESULT hr = LoadRegTypeLib(kQjMonitorLibId, 4, 0, lcid, &library);
  if (FAILED(hr)) return hr;
  const HRESULT found = library->GetTypeInfoOfGuid(IQjMonitor::kIid, info);
  library->Release();
  return found;
}

HRESULT CMonitor::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) {
  ITypeInfo* info = nullptr;
  const HRESULT hr = GetTypeInfo(0, lcid, &info);
  if (FAILED(hr)) return hr;
  const HRESULT r = info->GetIDsOfNames(names, count, ids);
  info->Release();
  return r;
}

namespace {

// A late-bound call's arguments in the caller's order (0: first).
class LateArgs {
 public:
  LateArgs(DISPPARAMS* params, UINT* argErr) : params_(params ? params : &none_), argErr_(argErr) {}
  // Argument i converted to vt into *out (which the caller clears).
  HRESULT Value(UINT i, VARTYPE vt, VARIANT* out) const {
    const HRESULT hr = platform::com::GetDispatchArg(params_, i, vt, out);
    if (FAILED(hr)) Blame(i);
    return hr;
  }
  // The place an out argument points at: a by-reference argument of that type.
  template <class T>
  HRESULT Out(UINT i, VARTYPE vt, T*& where) const {
    where = nullptr;
    if (i >= params_->cArgs) return DISP_E_PARAMNOTFOUND;
    const VARIANT& raw = params_->rgvarg[params_->cArgs - 1 - i];
    if (raw.vt != (VT_BYREF | vt)) {
      Blame(i);
      return DISP_E_TYPEMISMATCH;
    }
    where = static_cast<T*>(raw.byref);
    return S_OK;
  }
  // A pointer argument: by reference, or a 64-bit address.
  HRESULT Pointer(UINT i, void*& where) const {
    where = nullptr;
    if (i >= params_->cArgs) return DISP_E_PARAMNOTFOUND;
    const VARIANT& raw = params_->rgvarg[params_->cArgs - 1 - i];
    if (raw.vt & VT_BYREF) {
      where = raw.byref;
      return S_OK;
    }
    if (raw.vt == VT_I8 || raw.vt == VT_UI8) {
      where = reinterpret_cast<void*>(static_cast<std::uintptr_t>(raw.ullVal));
      return S_OK;
    }
    Blame(i);
    return DISP_E_TYPEMISMATCH;
  }

 private:
  void Blame(UINT i) const {
    if (argErr_ && i < params_->cArgs) *argErr_ = params_->cArgs - 1 - i;
  }
  DISPPARAMS none_{nullptr, nullptr, 0, 0};
  DISPPARAMS* params_;
  UINT* argErr_;
};

struct Held {
  Held() { VariantInit(&v); }
  ~Held() { VariantClear(&v); }
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  VARIANT v;
};

bool SameName(const std::wstring& a, const wchar_t* b) {
  const std::wstring_view w(b);
  return a.size() == w.size() &&
         std::equal(a.begin(), a.end(), w.begin(), [](wchar_t x, wchar_t y) { return std::towlower(x) == std::towlower(y); });
}

}  // namespace

HRESULT CMonitor::Invoke(DISPID id, REFIID, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                         UINT* argErr) {
  // Late-bound calls find their member by DISPID in the type library (without it they fail with
  // its error) and run the same methods as calls through the interface.
  ITypeInfo* info = nullptr;
  const HRESULT hr = GetTypeInfo(0, lcid, &info);
  if (FAILED(hr)) return hr;
  BSTR found = nullptr;
  UINT count = 0;
  const HRESULT named = info->GetNames(id, &found, 1, &count);
  info->Release();
  if (FAILED(named) || count == 0) return DISP_E_MEMBERNOTFOUND;
  const std::wstring name = Text(found);
  SysFreeString(found);
  if (!(flags & DISPATCH_METHOD)) return DISP_E_MEMBERNOTFOUND;
  if (result) VariantInit(result);
  const LateArgs args(params, argErr);
  Held a, b, c, d;
  HRESULT r = S_OK;
  if (SameName(name, L"OnInfoText")) {
    if (FAILED(r = args.Value(0, VT_I4, &a.v)) || FAILED(r = args.Value(1, VT_BSTR, &b.v))) return r;
    return OnInfoText(a.v.lVal, b.v.bstrVal);
  }
  if (SameName(name, L"OnInfoInt")) {
    if (FAILED(r = args.Value(0, VT_I4, &a.v)) || FAILED(r = args.Value(1, VT_I4, &b.v))) return r;
    return OnInfoInt(a.v.lVal, b.v.lVal);
  }
  if (SameName(name, L"OnInfoDouble")) {
    if (FAILED(r = args.Value(0, VT_I4, &a.v)) || FAILED(r = args.Value(1, VT_R8, &b.v))) return r;
    return OnInfoDouble(a.v.lVal, b.v.dblVal);
  }
  if (SameName(name, L"OnLogMessage")) {
    if (FAILED(r = args.Value(0, VT_I4, &a.v)) || FAILED(r = args.Value(1, VT_BOOL, &b.v))) return r;
    const int extra = SUCCEEDED(args.Value(2, VT_I4, &c.v)) ? c.v.lVal : 0;
    return OnLogMessage(a.v.lVal, b.v.boolVal, extra);
  }
  if (SameName(name, L"RequestClose")) {
    const int reason = SUCCEEDED(args.Value(0, VT_I4, &a.v)) ? a.v.lVal : 0;
    return RequestClose(reason);
  }
  if (SameName(name, L"Attach")) {
    void* pointer = nullptr;
    VARIANT_BOOL* attached = nullptr;
    if (FAILED(r = args.Value(0, VT_BSTR, &a.v)) || FAILED(r = args.Value(1, VT_I4, &b.v)) ||
        FAILED(r = args.Pointer(2, pointer)) || FAILED(r = args.Out(3, VT_BOOL, attached)))
      return r;
    return Attach(a.v.bstrVal, b.v.lVal, pointer, attached);
  }
  if (SameName(name, L"AskDiskSpace")) {
    short* cancel = nullptr;
    if (FAILED(r = args.Value(0, VT_BSTR, &a.v)) || FAILED(r = args.Value(1, VT_BSTR, &b.v)) ||
        FAILED(r = args.Value(2, VT_R8, &c.v)) || FAILED(r = args.Out(3, VT_I2, cancel)))
      return r;
    return AskDiskSpace(a.v.bstrVal, b.v.bstrVal, c.v.dblVal, cancel);
  }
  if (SameName(name, L"AskRetry")) {
    short* cancel = nullptr;
    if (FAILED(r = args.Value(0, VT_BSTR, &a.v)) || FAILED(r = args.Out(1, VT_I2, cancel))) return r;
    return AskRetry(a.v.bstrVal, cancel);
  }
  if (SameName(name, L"OnLogMessageAt")) {
    if (FAILED(r = args.Value(0, VT_I4, &a.v)) || FAILED(r = args.Value(1, VT_BOOL, &b.v)) ||
        FAILED(r = args.Value(2, VT_UI8, &c.v)))
      return r;
    const int number = SUCCEEDED(args.Value(3, VT_I4, &d.v)) ? d.v.lVal : 0;
    return OnLogMessageAt(a.v.lVal, b.v.boolVal, c.v.ullVal, number);
  }
  return S_OK;  // the library's other members do nothing here
}

HRESULT CMonitor::OnInfoText(int id, BSTR text) {
  if (client_) PostInfoText(client_, id, CZNQString(Text(text)));
  return S_OK;
}
HRESULT CMonitor::OnInfoInt(int id, int value) {
  if (client_) PostMonitorEvent(client_, id, value);
  return S_OK;
}
HRESULT CMonitor::OnInfoDouble(int id, double value) {
  if (client_) PostInfoValue(client_, id, value);
  return S_OK;
}
HRESULT CMonitor::OnLogMessage(int message, VARIANT_BOOL withTime, int) {
  if (client_) CallInfoFlag(client_, message, withTime == VARIANT_TRUE);
  return S_OK;
}
HRESULT CMonitor::RequestClose(int) {
  if (client_) client_->OnCloseConfirmed();
  return S_OK;
}
HRESULT CMonitor::OnLogMessageAt(int message, VARIANT_BOOL withTime, std::uint64_t time, int number) {
  if (client_) PostSolverLogMessage(client_, message, withTime == VARIANT_TRUE, time, number);
  return S_OK;
}

HRESULT CMonitor::Attach(BSTR name, int value, void* pointer, VARIANT_BOOL* attached) {
  if (!attached) return E_POINTER;
  *attached = VARIANT_FALSE;
  if (!client_) return S_FALSE;
  if (!name || !pointer || value == 0) return E_INVALIDARG;
  std::string narrow;
  for (wchar_t c : Text(name)) narrow += static_cast<char>(static_cast<unsigned>(c) & 0xFF);
  MonitorConnector connector;
  {
    std::lock_guard lock(g_connector_mu);
    connector = g_connector;
  }
  IQjMonitor* wrapped = CreateProxy(this);
  if (!wrapped || !connector) {
    if (wrapped) wrapped->Release();
    return S_FALSE;
  }
  const auto monitor = connector(narrow, value, pointer, wrapped);
  wrapped->Release();
  if (!client_ || !client_->AttachMonitor(monitor)) return S_FALSE;
  *attached = VARIANT_TRUE;
  return S_OK;
}

HRESULT CMonitor::AskDiskSpace(BSTR first, BSTR second, double bytes, short* cancel) {
  if (!cancel) return E_POINTER;
  // Without a client nobody asks: the calculation cancels.
  if (!client_) {
    *cancel = 1;
    return S_OK;
  }
  AskRetryWithSize(Text(first).c_str(), Text(second).c_str(), bytes, *cancel);
  return S_OK;
}

HRESULT CMonitor::AskRetry(BSTR subject, short* cancel) {
  if (!cancel) return E_POINTER;
  if (!client_) {
    *cancel = 1;
    return S_OK;
  }
  ::AskRetry(Text(subject).c_str(), *cancel);
  return S_OK;
}

// ---- The frame ----

CTracerMonitorFrame::CTracerMonitorFrame() : CMV2ParametrizedGridFrame<CMVFlexGrid>(0.5) {}
CTracerMonitorFrame::~CTracerMonitorFrame() = default;

BOOL CTracerMonitorFrame::OnCreateClient(CREATESTRUCTW* cs, mfc::CCreateContext* context) {
  const BOOL result = CMV2ParametrizedGridFrame<CMVFlexGrid>::OnCreateClient(cs, context);
  toolbar_ = Owner() ? dynamic_cast<CTracerMonitorToolBar*>(Owner()->GetPanels().toolbar.get()) : nullptr;
  return result;
}

int CTracerMonitorFrame::LineRow(int line) const {
  for (std::size_t i = 0; i < kLines.size(); ++i)
    if (kLines[i] == line) return rows_[i];
  return 0;
}

void CTracerMonitorFrame::WriteLine(int line, const std::wstring& text) {
  const int row = LineRow(line);
  if (row <= 0 || !leftGrid.grid) return;
  leftGrid.grid->SetTextMatrix(row, 1, text.c_str());
  leftGrid.grid->AutoSize(true, false);
}

void CTracerMonitorFrame::AddLogRow(const std::wstring& text) {
  if (!right.grid) return;
  right.grid->AddItem(text.c_str());
  right.grid->AutoSize(true, false);
}

void CTracerMonitorFrame::UpdateContent() {
  auto study = Owner() ? QueryZNQInterface<IZNQUITracerStudy>(Owner()->GetInitializeData().hostObject) : nullptr;
  if (!study || !leftGrid.grid || !right.grid) return;
  auto& info = *leftGrid.grid;
  info.Setup(1, 2, 1, 1, true, false);
  info.SetColumnsLayout(1);
  info.SetColumnsLayout(0);
  info.SetTextMatrix(0, 0, results_panel::ModuleText(5069).c_str());
  info.SetTextMatrix(0, 1, results_panel::ModuleText(5095).c_str());
  const bool variant = study->HasVariant();
  CZNQString studyText;
  study->GetStudyText(studyText);
  rows_.fill(0);
  for (std::size_t i = 0; i < kLines.size(); ++i) {
    const int line = kLines[i];
    if (line == 5100 && !variant) continue;
    if (line == 5103 && variant) continue;
    info.AddItem(results_panel::ModuleText(static_cast<unsigned>(line)).c_str());
    rows_[i] = info.GetRows() - 1;
    if (line == 5098 && !studyText.str().empty()) info.SetTextMatrix(rows_[i], 1, studyText.c_str());
  }
  auto& log = *right.grid;
  log.Setup(1, 2, 1, 1, true, false);
  log.SetColumnsLayout(1);
  log.SetColumnsLayout(0);
  log.SetTextMatrix(0, 0, results_panel::ModuleText(5104).c_str());
  log.SetTextMatrix(0, 1, results_panel::ModuleText(5056).c_str());
  // Before the panel has its size the fitted columns have none: the texts set the widths.
  info.AutoSize(true, false);
  log.AutoSize(true, false);
}

void CTracerMonitorFrame::OnMonitorEvent(InfoIDs id, int value) {
  CMonitorClient::OnMonitorEvent(id, value);
  HWND progress = toolbar_ ? toolbar_->ProgressWindow() : nullptr;
  switch (id) {
    case 6:
      WriteLine(5101, std::to_wstring(value));
      break;
    case 11: {
      const std::wstring text = results_panel::GetMonitorStatusText(value).str();
      if (progress) ::SetWindowTextW(progress, text.c_str());
      WriteLine(5096, text);
      break;
    }
    case 13:
      if (progress) ::SendMessageW(progress, PBM_SETPOS, static_cast<WPARAM>(value), 0);
      break;
    case 14:
      if (toolbar_) toolbar_->secondaryPosition = value / 100.0;
      break;
    default:
      break;
  }
}

void CTracerMonitorFrame::OnInfoText(InfoIDs id, const CZNQString& text) {
  if (id == 34) WriteLine(5097, text.str());
  if (id == 42) WriteLine(5099, PathFileName(text.str()));
}

void CTracerMonitorFrame::OnInfoValue(InfoIDs id, double value) {
  boost::shared_ptr<IZNQUIUnitsConverter> units;
  if (Owner() && Owner()->GetViewService()) Owner()->GetViewService()->GetValueFormatter(units);
  if (!units) return;
  if (id == 30) WriteLine(5102, units->FormatValue(value, 22, true, false).str());
  if (id == 31) WriteLine(5100, units->FormatValue(value, 22, true, false).str());
  if (id == 43) WriteLine(5103, units->FormatValue(value * 100.0, 74, true, false).str());
}

void CTracerMonitorFrame::OnInfoFlag(InfoIDs message, bool withTime) {
  std::wstring text = results_panel::GetMonitorLogMessageText(message).str();
  if (withTime) text += L"\t" + FormatLogTime(static_cast<std::int64_t>(std::time(nullptr)));
  AddLogRow(text);
}

void CTracerMonitorFrame::OnSolverLogMessage(ZNQSlvLogMsgs message, bool withTime, unsigned long long time, int) {
  if (time != 0 && withTime) {
    AddLogRow(results_panel::GetMonitorLogMessageText(message).str() + L"\t" + FormatLogTime(static_cast<std::int64_t>(time)));
    return;
  }
  OnInfoFlag(message, withTime);
}

void CTracerMonitorFrame::OnCommand(int id) {
  if (id == 5091) ConfirmClose();
  if (id == 5093) StopCalculation(false);
  if (id == 5132) ShowHelp();
}

void CTracerMonitorFrame::UpdateCommandUI(mfc::CCmdUI* ui) {
  if (!ui) return;
  if (ui->m_nID == 5091) ui->Enable(CanClose());
  if (ui->m_nID == 5093) ui->Enable(CanStop());
}

bool CTracerMonitorFrame::ShowHelp() { return results_panel::ShowHelpTopic(11009, "hlp_tracer_study_monitor"); }

void CTracerMonitorToolBar::InitButtons(const bool& withSystemButtons) {
  if (withSystemButtons) {
    AddButton(5093, 0, L"IDB_DB_STOP", nullptr);
    results_panel::ShowButtonText(*this, 5093, results_panel::ButtonLabel(*this, 5093));
    if (HWND progress = ProgressWindow()) ::SendMessageW(progress, PBM_SETRANGE32, 0, 100);
  }
  CMVToolBarEx::InitButtons(withSystemButtons);
  if (withSystemButtons)
    if (HWND progress = ProgressWindow()) ::SendMessageW(progress, PBM_SETRANGE32, 0, 100);
}
