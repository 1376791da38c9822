/*
 * Keeps the list of computers that studies can run on and hands out their cores as reservations. A
 * list set from records is turned into shared entries that are looked up by name, so an entry
 * still in use keeps its count of used cores when the list is replaced. AcquireComputer picks an
 * entry, tests that it answers and wraps it in a CReservedComputer, which gives the cores back
 * when destroyed. Entries that fail the test are blocked for a fixed time, and two signals tell
 * listeners about blocking and about changes that make another try worthwhile.
 */
#include "study/run/computer_pool.h"

#include <algorithm>
#include <set>

#include <boost/signals2/signal.hpp>

#include "platform/runtime/executor.h"
#include "study/model/module_strings.h"

CZNQString PlaceholderComputerName() {
  // The fixed text stands in when the module string is empty, so the placeholder always has a name
  // to be recognised by.
  CZNQString text = LoadModuleString(6380);
  return text.empty() ? CZNQString(L"<new computer>") : text;
}

namespace {
// One entry shared by every pool in the process; its name is taken once, at first use.
std::shared_ptr<CComputer> Placeholder() {
  static const std::shared_ptr<CComputer> entry = [] {
    VaristadComputer record;
    record.name = PlaceholderComputerName();
    return std::make_shared<CComputer>(record);
  }();
  return entry;
}
}  // namespace

// The stored flag is not trusted as state: GetRecord fills it in from IsBlocked each time.
CComputer::CComputer(const VaristadComputer& record) : m_record(record) { m_record.blocked = false; }

CComputer::~CComputer() { CancelBlock(); }

// Adopts settings but keeps this entry's own core count. A limit equal to the other record's cores
// means no limit and becomes all cores here: with 8 own cores, a record of 16 cores limited to 16
// gives 8, and one limited to 4 gives 4.
void CComputer::CopySettings(const VaristadComputer& other) {
  if (m_record.cores != other.cores && other.cpuLimit == other.cores)
    m_record.cpuLimit = m_record.cores;
  else
    m_record.cpuLimit = std::min(other.cpuLimit, m_record.cores);
  m_record.port = other.port;
  m_record.memory = other.memory;
  m_record.runMode = other.runMode;
}

void CComputer::Block(std::function<void()> action) {
  CancelBlock();
  m_expiry = std::move(action);
  // The weak pointer lets a timer callback that still arrives after the entry is gone do nothing.
  std::weak_ptr<bool> alive = m_alive;
  m_blockId = platform::runtime::Executor::Main().post_delayed(std::chrono::milliseconds(kBlockMilliseconds),
                                                               [this, alive] {
                                                                 if (alive.lock()) OnBlockExpired();
                                                               });
}

// Drops the pending action without running it. An id of 0 means that no timer is set.
void CComputer::CancelBlock() {
  if (m_blockId == 0) return;
  m_expiry = nullptr;
  platform::runtime::Executor::Main().cancel(m_blockId);
  m_blockId = 0;
}

void CComputer::OnBlockExpired() {
  // The id is cleared and the action moved out before it runs, so the action may block this entry
  // again without its new state being overwritten.
  m_blockId = 0;
  auto action = std::move(m_expiry);
  m_expiry = nullptr;
  if (action) action();
}

int CComputer::FreeCores() const {
  const int effective = m_record.cpuLimit < m_record.cores ? m_record.cpuLimit : m_record.cores;
  // Used cores are subtracted only in run mode 0: 8 cores with a limit of 6 and 4 in use leave 2.
  // In other modes the full limit is offered each time.
  if (m_record.runMode != 0) return effective;
  return std::max(0, effective - m_usedCores);
}

VaristadComputer CComputer::GetRecord() const {
  VaristadComputer record = m_record;
  record.blocked = IsBlocked();
  return record;
}

CReservedComputer::CReservedComputer(std::shared_ptr<CComputer> computer, int cores)
    : m_computer(std::move(computer)), m_cores(cores) {
  if (m_computer) m_computer->UseCores(m_cores);
}

CReservedComputer::~CReservedComputer() {
  if (m_computer) m_computer->ReleaseCores(m_cores);
}

struct CComputerPull::Signals {
  boost::signals2::signal<void()> ComputersChanged;
  boost::signals2::signal<void()> ComputersBlocked;
};

CComputerPull::CComputerPull(ComputerTester tester)
    : m_tester(std::move(tester)), m_signals(std::make_unique<Signals>()) {
  m_list.push_back(Placeholder());
}

// Defined here because destroying the unique_ptr needs the complete Signals type.
CComputerPull::~CComputerPull() = default;

void CComputerPull::SetComputers(const znq_shared_array<VaristadComputer>& list) {
  std::list<std::shared_ptr<CComputer>> fresh;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (list[i].name == PlaceholderComputerName()) {
      fresh.push_back(Placeholder());
      continue;
    }
    fresh.push_back(GetOrCreateComputer(list[i]));
  }
  // An empty list thus yields the placeholder alone.
  if (list.empty() || list[0].name != PlaceholderComputerName()) fresh.push_front(Placeholder());
  m_list = std::move(fresh);
  m_signals->ComputersChanged();
}

std::shared_ptr<CComputer> CComputerPull::GetOrCreateComputer(const VaristadComputer& record) {
  // The map holds weak pointers, so it keeps no entry alive. An entry dropped from the list but
  // still reserved is found again here, with its used cores intact.
  auto& slot = m_byName[record.name.str()];
  if (auto entry = slot.lock()) {
    entry->CopySettings(record);
    return entry;
  }
  auto entry = std::make_shared<CComputer>(record);
  slot = entry;
  return entry;
}

std::shared_ptr<CComputer> CComputerPull::FindComputer(const CZNQString& name) const {
  for (const auto& entry : m_list)
    if (entry->GetName() == name) return entry;
  return {};
}

void CComputerPull::GetComputers(znq_shared_array<VaristadComputer>& out) const {
  std::vector<VaristadComputer> records;
  for (const auto& entry : m_list)
    if (entry->GetName() != PlaceholderComputerName()) records.push_back(entry->GetRecord());
  out = znq_shared_array<VaristadComputer>(records.begin(), records.end());
}

znq_shared_array<VaristadComputer> CComputerPull::GetAllComputers() const {
  std::vector<VaristadComputer> records;
  for (const auto& entry : m_list) records.push_back(entry->GetRecord());
  return znq_shared_array<VaristadComputer>(records.begin(), records.end());
}

void CComputerPull::GetBlockedComputers(std::vector<std::shared_ptr<CComputer>>& out) const {
  for (const auto& entry : m_list)
    if (entry->IsBlocked()) out.push_back(entry);
}

bool CComputerPull::HasNonLocalRunMode() const {
  return std::any_of(m_list.begin(), m_list.end(), [](const auto& e) { return e->GetRecord().runMode != 0; });
}

// Without a tester the computer counts as not connected. Settings are updated only after a
// successful test.
bool CComputerPull::RefreshComputer(const std::shared_ptr<CComputer>& entry) {
  if (!entry) return false;
  VaristadComputer fresh;
  const auto status =
      m_tester ? m_tester(entry->GetName(), entry->GetRecord().port, fresh) : ccsNotConnected;
  if (status != ccsConnected) return false;
  entry->CopySettings(fresh);
  return true;
}

bool CComputerPull::AllComputersUnreachable() {
  // Stops at the first computer that answers, so entries after it are neither tested nor
  // refreshed.
  for (const auto& entry : m_list)
    if (RefreshComputer(entry)) return false;
  return true;
}

bool CComputerPull::AnyFreeCores() const {
  for (const auto& entry : m_list)
    if (entry->FreeCores() >= 1 && !entry->IsBlocked()) return true;
  return false;
}

std::shared_ptr<CReservedComputer> CComputerPull::AcquireComputer(const std::optional<CZNQString>& name,
                                                                  const std::optional<int>& cores) {
  std::set<CComputer*> failed;
  std::vector<std::shared_ptr<CComputer>> failedEntries;
  std::shared_ptr<CComputer> chosen;
  if (name) {
    // A named computer has no substitute: if it is unknown, full, blocked or unreachable, the
    // result is empty.
    auto entry = FindComputer(*name);
    if (entry && entry->FreeCores() >= 1 && !entry->IsBlocked()) {
      if (RefreshComputer(entry)) {
        chosen = entry;
      } else {
        failedEntries.push_back(entry);
      }
    }
  } else {
    // Each pass tests one candidate. A failed one joins the failed set and is not picked again, so
    // the loop ends.
    for (;;) {
      std::shared_ptr<CComputer> idle, best;
      for (const auto& entry : m_list) {
        if (entry->FreeCores() < 1 || entry->IsBlocked() || failed.count(entry.get())) continue;
        // The first idle entry in list order wins; otherwise the one with the most free cores, the
        // earlier on a tie. With 2, 6 and 6 free on busy computers, the second is taken.
        if (entry->GetUsedCores() <= 0) {
          idle = entry;
          break;
        }
        if (!best || entry->FreeCores() > best->FreeCores()) best = entry;
      }
      auto candidate = idle ? idle : best;
      if (!candidate) break;
      if (RefreshComputer(candidate)) {
        chosen = candidate;
        break;
      }
      failed.insert(candidate.get());
      failedEntries.push_back(candidate);
    }
  }
  std::weak_ptr<bool> alive = m_alive;
  // When a block runs out, ComputersChanged tells listeners to try again. Entries can outlive the
  // pool, hence the weak check before the signal is used.
  for (const auto& entry : failedEntries)
    entry->Block([this, alive] {
      if (alive.lock()) m_signals->ComputersChanged();
    });
  if (!failedEntries.empty()) m_signals->ComputersBlocked();
  if (!chosen) return {};
  // Without a request all free cores are taken. With 6 free, a request for 4 gives 4 and one for 8
  // gives 6.
  int take = chosen->FreeCores();
  // A limit below one core is no limit (the loader refuses such limits; they may still be set).
  if (cores && *cores > 0 && *cores < take) take = *cores;
  return std::make_shared<CReservedComputer>(chosen, take);
}

void CComputerPull::ResetComputers() {
  // Goes through the name map rather than the list, so entries that are no longer listed but still
  // in use are unblocked too. The cancelled actions do not run, so no ComputersChanged follows
  // from here.
  for (auto& [name, weak] : m_byName)
    if (auto entry = weak.lock()) entry->CancelBlock();
}

boost::signals2::connection CComputerPull::ConnectComputersChanged(const std::function<void()>& slot) {
  return m_signals->ComputersChanged.connect(slot);
}
boost::signals2::connection CComputerPull::ConnectComputersBlocked(const std::function<void()>& slot) {
  return m_signals->ComputersBlocked.connect(slot);
}
