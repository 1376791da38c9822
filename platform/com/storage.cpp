// Storages: a tree of named streams in memory, made durable in a file of our own format
// ("TWST") on Commit, or kept in an unlinked temporary file.
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>

#include "platform/base/text.h"
#include "platform/com/com.h"
#include "platform/com/internal/enumerator.h"
#include "platform/com/internal/memstream.h"
#include "platform/com/internal/util.h"
#include "platform/files/atomic_file.h"

namespace platform::com::internal {

namespace {

// Keeps each storage as a tree of shared nodes in memory and turns the whole tree into bytes on
// Commit. StorageImpl objects are handles: every handle opened from one root shares that root and
// one Backing, so a commit through a substorage saves everything. Write and Reader are the two
// halves of the file form and must change together. One process-wide mutex guards the tree's
// shape, while each stream buffer has its own; where both are needed, the tree's is taken first.
struct Node {
  bool storage = true;
  std::wstring name;
  CLSID clsid{};
  std::shared_ptr<StreamBuffer> stream;                // streams
  std::map<std::wstring, std::shared_ptr<Node>> kids;  // storages, by folded name
};

// Shared by the handles of a tree, so the descriptor closes when the last handle goes. Hold it
// through shared_ptr: a plain copy would close the same fd twice.
struct Backing {
  std::string path;  // "" with fd: an unlinked temporary file; both empty: memory only
  int fd = -1;
  ~Backing() {
    if (fd >= 0) ::close(fd);
  }
};

// ---- file form ----
void PutU32(std::string& o, std::uint32_t v) {
  // Lowest byte first whatever the machine's order: 0x0102 is stored as 02 01 00 00.
  for (int i = 0; i < 4; ++i) o.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void PutName(std::string& o, const std::wstring& n) {
  const std::string b = platform::ToUtf16LeBytes(n);
  // The length counts UTF-16 units, not bytes: "AB" gives length 2 followed by 4 bytes.
  PutU32(o, static_cast<std::uint32_t>(b.size() / 2));
  o += b;
}
void Write(std::string& o, const Node& n) {
  o.push_back(n.storage ? 1 : 2);
  PutName(o, n.name);
  if (n.storage) {
    const auto g = GuidToBytes(n.clsid);
    o.append(reinterpret_cast<const char*>(g.data()), 16);
    PutU32(o, static_cast<std::uint32_t>(n.kids.size()));
    // Children follow in the order of their folded names. The key itself is not stored; Reader
    // folds the name again, so a change to Fold changes the keys under which old files load.
    for (const auto& [k, c] : n.kids) Write(o, *c);
  } else {
    std::lock_guard lock(n.stream->mu);
    PutU32(o, static_cast<std::uint32_t>(n.stream->data.size()));
    o.append(reinterpret_cast<const char*>(n.stream->data.data()), n.stream->data.size());
  }
}

// Parses the bytes made by Write, advancing p. It relies on p never passing s.size(): the checks
// subtract p from the size, and an unsigned wrap would make them pass. After a false result p,
// depth and the node may be half updated, so the whole parse must be dropped.
struct Reader {
  const std::string& s;
  std::size_t p = 0;
  bool U32(std::uint32_t* v) {
    if (s.size() - p < 4) return false;
    *v = 0;
    for (int i = 0; i < 4; ++i)
      *v |= static_cast<std::uint32_t>(static_cast<unsigned char>(s[p + i])) << (8 * i);
    p += 4;
    return true;
  }
  bool Name(std::wstring* n) {
    std::uint32_t len;
    if (!U32(&len) || len > 1024 || s.size() - p < len * 2ull) return false;
    *n = platform::FromUtf16LeBytes(std::string_view(s).substr(p, len * 2));
    p += len * 2;
    // An empty name is accepted at depth 0 alone, since a new root has none.
    return !n->empty() || depth == 0;
  }
  int depth = 0;
  bool NodeAt(Node* n) {
    // Bounds the recursion, so a deeply nested file cannot exhaust the stack; the root is depth 0
    // and nodes down to depth 64 are read.
    if (p >= s.size() || depth > 64) return false;
    const char kind = s[p++];
    if (kind != 1 && kind != 2) return false;
    n->storage = kind == 1;
    if (!Name(&n->name)) return false;
    if (n->storage) {
      if (s.size() - p < 16) return false;
      n->clsid = GuidFromBytes(reinterpret_cast<const std::uint8_t*>(s.data() + p));
      p += 16;
      std::uint32_t count;
      // Each child takes at least one byte, so a count above the bytes left cannot be true and is
      // refused before the loop.
      if (!U32(&count) || count > s.size() - p) return false;
      ++depth;
      for (std::uint32_t i = 0; i < count; ++i) {
        auto c = std::make_shared<Node>();
        if (!NodeAt(c.get()) || c->name.empty()) return false;
        n->kids[Fold(c->name)] = c;
      }
      --depth;
    } else {
      std::uint32_t size;
      if (!U32(&size) || size > s.size() - p) return false;
      n->stream = std::make_shared<StreamBuffer>();
      n->stream->data.assign(s.begin() + static_cast<std::ptrdiff_t>(p),
                             s.begin() + static_cast<std::ptrdiff_t>(p + size));
      p += size;
    }
    return true;
  }
};

constexpr char kMagic[] = {'T', 'W', 'S', 'T', 1, 0, 0, 0};

// Elements handed out by EnumElements: each copy has its own task-memory name.
struct StatTraits {
  // Replaces the pointer without freeing the old one, which still belongs to the array
  // EnumElements built and frees itself.
  static void Hold(STATSTG& st) { st.pwcsName = TaskString(st.pwcsName ? st.pwcsName : L""); }
  static void Drop(STATSTG& st) { CoTaskMemFree(st.pwcsName); }
  static STATSTG Copy(const STATSTG& st) {
    STATSTG c = st;
    c.pwcsName = TaskString(st.pwcsName ? st.pwcsName : L"");
    return c;
  }
};

class StorageImpl final : public internal::Counted<IStorage> {
 public:
  StorageImpl(std::shared_ptr<Node> node, std::shared_ptr<Node> root, std::shared_ptr<Backing> backing)
      : node_(std::move(node)), root_(std::move(root)), backing_(std::move(backing)) {}
  HRESULT CreateStream(LPCOLESTR name, DWORD mode, DWORD, DWORD, IStream** out) override {
    if (!out) return STG_E_INVALIDPOINTER;
    *out = nullptr;
    if (!ValidName(name)) return STG_E_INVALIDNAME;
    std::lock_guard lock(Mu());
    // Indexing inserts an empty slot when the name is new; it is filled below under the same lock,
    // so no other thread meets a null node.
    auto& slot = node_->kids[Fold(name)];
    if (slot && !(mode & STGM_CREATE)) return STG_E_FILEALREADYEXISTS;
    // With STGM_CREATE an existing element, stream or storage, is replaced by a new node rather
    // than emptied. Handles already open on the old one keep it alive, but their changes no longer
    // reach the tree or a commit.
    slot = std::make_shared<Node>();
    slot->storage = false;
    slot->name = name;
    slot->stream = std::make_shared<StreamBuffer>();
    *out = NewMemoryStream(slot->stream, name);
    return S_OK;
  }
  HRESULT OpenStream(LPCOLESTR name, void*, DWORD, DWORD, IStream** out) override {
    if (!out) return STG_E_INVALIDPOINTER;
    *out = nullptr;
    if (!ValidName(name)) return STG_E_INVALIDNAME;
    std::lock_guard lock(Mu());
    auto it = node_->kids.find(Fold(name));
    // A storage under this name counts as not found; OpenStorage does the same for a stream.
    if (it == node_->kids.end() || it->second->storage) return STG_E_FILENOTFOUND;
    *out = NewMemoryStream(it->second->stream, it->second->name);
    return S_OK;
  }
  HRESULT CreateStorage(LPCOLESTR name, DWORD mode, DWORD, DWORD, IStorage** out) override {
    if (!out) return STG_E_INVALIDPOINTER;
    *out = nullptr;
    if (!ValidName(name)) return STG_E_INVALIDNAME;
    std::lock_guard lock(Mu());
    auto& slot = node_->kids[Fold(name)];
    if (slot && !(mode & STGM_CREATE)) return STG_E_FILEALREADYEXISTS;
    slot = std::make_shared<Node>();
    slot->name = name;
    *out = New(slot);
    return S_OK;
  }
  HRESULT OpenStorage(LPCOLESTR name, IStorage*, DWORD, void*, DWORD, IStorage** out) override {
    if (!out) return STG_E_INVALIDPOINTER;
    *out = nullptr;
    if (!ValidName(name)) return STG_E_INVALIDNAME;
    std::lock_guard lock(Mu());
    auto it = node_->kids.find(Fold(name));
    if (it == node_->kids.end() || !it->second->storage) return STG_E_FILENOTFOUND;
    *out = New(it->second);
    return S_OK;
  }
  HRESULT DestroyElement(LPCOLESTR name) override {
    if (!ValidName(name)) return STG_E_INVALIDNAME;
    std::lock_guard lock(Mu());
    return node_->kids.erase(Fold(name)) ? S_OK : STG_E_FILENOTFOUND;
  }
  HRESULT RenameElement(LPCOLESTR old_name, LPCOLESTR new_name) override {
    if (!ValidName(old_name) || !ValidName(new_name)) return STG_E_INVALIDNAME;
    std::lock_guard lock(Mu());
    auto it = node_->kids.find(Fold(old_name));
    if (it == node_->kids.end()) return STG_E_FILENOTFOUND;
    if (node_->kids.count(Fold(new_name))) return STG_E_FILEALREADYEXISTS;
    auto n = it->second;
    node_->kids.erase(it);
    n->name = new_name;
    // The map key comes from the name, so the node is taken out and entered again; handles open on
    // it stay attached.
    node_->kids[Fold(new_name)] = n;
    return S_OK;
  }
  // Saves the tree from the root, even when called on a substorage. The bytes are built under the
  // lock and written after it, so slow disk work does not hold up other storages.
  HRESULT Commit(DWORD) override {
    std::string bytes(kMagic, sizeof kMagic);
    {
      std::lock_guard lock(Mu());
      Write(bytes, *root_);
    }
    if (backing_->fd >= 0 && backing_->path.empty()) {
      // Emptied first, because a shorter tree would otherwise leave the tail of the previous
      // commit behind it.
      if (::ftruncate(backing_->fd, 0) != 0) return STG_E_WRITEFAULT;
      std::size_t done = 0;
      // pwrite may write less than asked, so the loop goes on from the first unwritten byte.
      while (done < bytes.size()) {
        const ssize_t n =
            ::pwrite(backing_->fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        if (n <= 0) return STG_E_WRITEFAULT;
        done += static_cast<std::size_t>(n);
      }
      return S_OK;
    }
    // Memory-only storage has nowhere to write, and its commit succeeds without doing anything.
    if (backing_->path.empty()) return S_OK;
    // A whole new file, then rename: a crash leaves the old file or the new one.
    return platform::files::ReplaceFileAtomically(backing_->path, bytes) ? S_OK : STG_E_WRITEFAULT;
  }
  HRESULT Revert() override { return S_OK; }
  HRESULT EnumElements(DWORD, void*, DWORD, IEnumSTATSTG** out) override {
    if (!out) return STG_E_INVALIDPOINTER;
    std::vector<STATSTG> items;
    {
      std::lock_guard lock(Mu());
      for (const auto& [key, n] : node_->kids) {
        STATSTG st{};
        st.pwcsName = TaskString(n->name);
        st.type = n->storage ? STGTY_STORAGE : STGTY_STREAM;
        if (!n->storage) {
          // Taken inside the tree lock, in the same order as in Commit; taking them the other way
          // round elsewhere could deadlock.
          std::lock_guard data_lock(n->stream->mu);
          st.cbSize.QuadPart = n->stream->data.size();
        }
        st.clsid = n->clsid;
        items.push_back(st);
      }
    }
    *out = new Enumerator<IEnumSTATSTG, STATSTG, StatTraits>(items);
    for (auto& st : items) CoTaskMemFree(st.pwcsName);  // the enumerator holds its own copies
    (*out)->AddRef();
    return S_OK;
  }
  HRESULT SetClass(REFCLSID clsid) override {
    std::lock_guard lock(Mu());
    // Changes the node in memory; the file gets it at the next Commit.
    node_->clsid = clsid;
    return S_OK;
  }
  HRESULT Stat(STATSTG* out, DWORD flags) override {
    if (!out) return STG_E_INVALIDPOINTER;
    *out = STATSTG{};
    out->type = STGTY_STORAGE;
    out->grfMode = STGM_READWRITE;
    std::lock_guard lock(Mu());
    out->clsid = node_->clsid;
    if (!(flags & STATFLAG_NONAME)) out->pwcsName = TaskString(node_->name);
    return S_OK;
  }

 private:
  static bool ValidName(LPCOLESTR n) {
    if (!n || !*n) return false;
    const std::size_t len = std::wcslen(n);
    // Counted in wchar_t: 31 are accepted, 32 refused. The separators below are refused wherever
    // they stand in the name.
    if (len > 31) return false;
    for (std::size_t i = 0; i < len; ++i)
      if (n[i] == L'/' || n[i] == L'\\' || n[i] == L':' || n[i] == L'!') return false;
    return true;
  }
  // One mutex for all storages of the process, since several handles can share a node and a mutex
  // in each handle would not protect it. It is not recursive: New and Write run with it held and
  // must not lock it.
  static std::mutex& Mu() {
    static std::mutex m;
    return m;
  }
  // Returns a handle with one reference owned by the caller. Passing on root_ and backing_ is what
  // lets a substorage commit the whole tree.
  IStorage* New(std::shared_ptr<Node> n) {
    auto* s = new StorageImpl(std::move(n), root_, backing_);
    s->AddRef();
    return s;
  }
  std::shared_ptr<Node> node_;
  std::shared_ptr<Node> root_;
  std::shared_ptr<Backing> backing_;
};

IStorage* NewRoot(std::shared_ptr<Node> root, std::shared_ptr<Backing> backing) {
  auto* s = new StorageImpl(root, root, std::move(backing));
  s->AddRef();
  return s;
}

}  // namespace

}  // namespace platform::com::internal

using namespace platform::com::internal;

PLATFORM_COM_API HRESULT StgCreateMemoryStorage(IStorage** out) {
  if (!out) return STG_E_INVALIDPOINTER;
  *out = NewRoot(std::make_shared<Node>(), std::make_shared<Backing>());
  return S_OK;
}

PLATFORM_COM_API HRESULT StgCreateDocfile(LPCOLESTR name, DWORD mode, DWORD, IStorage** out) {
  if (!out) return STG_E_INVALIDPOINTER;
  *out = nullptr;
  auto backing = std::make_shared<Backing>();
  if (!name) {
    std::error_code ec;
    const auto dir = std::filesystem::temp_directory_path(ec);
    if (ec) return STG_E_ACCESSDENIED;
    backing->fd = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (backing->fd < 0) {
      // Without O_TMPFILE: make a named file and unlink it at once.
      std::string tmpl = (dir / "tarnwell-stg-XXXXXX").string();
      // mkstemp writes the chosen name into the template, so it needs a writable buffer, and the
      // unlink must come after it.
      backing->fd = ::mkstemp(tmpl.data());
      if (backing->fd < 0) return STG_E_ACCESSDENIED;
      ::unlink(tmpl.c_str());
    }
  } else {
    backing->path = platform::ToUtf8(name);
    std::error_code ec;
    if (std::filesystem::exists(backing->path, ec) && !(mode & STGM_CREATE)) return STG_E_FILEALREADYEXISTS;
  }
  IStorage* s = NewRoot(std::make_shared<Node>(), backing);
  // Writes the empty tree at once, so a path that cannot be written fails here and the new file
  // can already be opened: 8 header bytes, 1 kind, 4 name length, 16 class id and 4 child count
  // make 33.
  const HRESULT hr = s->Commit(0);
  if (FAILED(hr)) {
    // The last reference also drops the Backing, which closes a temporary file's descriptor.
    s->Release();
    return hr;
  }
  *out = s;
  return S_OK;
}

PLATFORM_COM_API HRESULT StgOpenStorage(LPCOLESTR name, IStorage*, DWORD, void*, DWORD, IStorage** out) {
  if (!out || !name) return STG_E_INVALIDPOINTER;
  *out = nullptr;
  std::ifstream f(platform::ToUtf8(name), std::ios::binary);
  if (!f) return STG_E_FILENOTFOUND;
  // The file is read whole and not kept open; a later Commit replaces it by path.
  std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  if (bytes.size() < sizeof kMagic || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0)
    return STG_E_INVALIDHEADER;
  Reader r{bytes, sizeof kMagic};
  auto root = std::make_shared<Node>();
  // The tree must use up the file exactly: bytes left over after the root count as corruption, as
  // does a root that is a stream.
  if (!r.NodeAt(root.get()) || !root->storage || r.p != bytes.size()) return STG_E_DOCFILECORRUPT;
  auto backing = std::make_shared<Backing>();
  backing->path = platform::ToUtf8(name);
  *out = NewRoot(root, backing);
  return S_OK;
}
