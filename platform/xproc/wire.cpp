// Framed messages on checked sockets, and the byte form of VARIANTs.
#include "platform/xproc/wire.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>

#include "platform/base/bstr.h"
#include "platform/com/dispatch.h"

namespace platform::xproc::wire {

namespace {

// A stream socket may take fewer bytes than offered, so the loop goes on from where the last send
// stopped. MSG_NOSIGNAL turns a closed peer into an error return; without it SIGPIPE would by
// default end the process.
bool WriteAllBytes(int fd, const char* p, std::size_t n) {
  while (n > 0) {
    const ssize_t w = ::send(fd, p, n, MSG_NOSIGNAL);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    p += w;
    n -= static_cast<std::size_t>(w);
  }
  return true;
}

// Returns true only with all n bytes: a recv of 0 means the peer closed, which counts as a failure
// even when part of the message has arrived.
bool ReadAllBytes(int fd, char* p, std::size_t n) {
  while (n > 0) {
    const ssize_t r = ::recv(fd, p, n, 0);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    p += r;
    n -= static_cast<std::size_t>(r);
  }
  return true;
}

// Elements of a one-dimensional array of these types cross; anything else does not.
bool ArrayElementCrosses(VARTYPE vt) { return vt == VT_BSTR || vt == VT_I4 || vt == VT_VARIANT; }

// Whether every index of n elements from lo is a LONG, so that neither end computes a wrapped
// upper bound or count.
bool IndexRangeFits(LONG lo, std::uint64_t n) {
  // Reckoned in 64 bits so that the sum itself cannot wrap. With lo 2147483640, n = 8 ends at
  // 2147483647 and fits, n = 9 does not; n = 0 passes for any lo.
  return static_cast<std::int64_t>(lo) + static_cast<std::int64_t>(n) - 1 <= std::numeric_limits<LONG>::max();
}

LONG IndexAt(LONG lo, std::uint32_t k) { return static_cast<LONG>(static_cast<std::int64_t>(lo) + k); }

}  // namespace

// The kernel supplies the credentials, so the peer cannot state them itself. *pid is filled even
// when the users differ; the return value alone decides.
bool PeerIsSameUser(int fd, long* pid) {
  ucred cred{};
  socklen_t len = sizeof cred;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || len != sizeof cred) return false;
  if (pid) *pid = cred.pid;
  return cred.uid == ::geteuid();
}

int ConnectChecked(const std::string& path) {
  sockaddr_un addr{};
  if (path.size() >= sizeof addr.sun_path) return -1;
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  int rc;
  do {
    rc = ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0 || !PeerIsSameUser(fd)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

bool SendFrame(int fd, const std::string& bytes) {
  // Refused before a byte is sent, so the stream stays aligned on frame boundaries.
  if (bytes.size() > kMaxFrame) return false;
  const auto n = static_cast<std::uint32_t>(bytes.size());
  std::string frame(reinterpret_cast<const char*>(&n), sizeof n);
  frame += bytes;
  return WriteAllBytes(fd, frame.data(), frame.size());
}

std::optional<std::string> ReadFrame(int fd) {
  std::uint32_t n = 0;
  // The limit is tested before the string is allocated, so an announced length cannot ask for more
  // than kMaxFrame. A length of 0 is valid and gives an empty string, distinct from nullopt.
  if (!ReadAllBytes(fd, reinterpret_cast<char*>(&n), sizeof n) || n > kMaxFrame) return std::nullopt;
  std::string out(n, '\0');
  if (n && !ReadAllBytes(fd, out.data(), n)) return std::nullopt;
  return out;
}

// Two characters take 12 bytes: the count 2 in four bytes, then four for each wchar_t.
void Writer::Wide(const wchar_t* p, std::size_t n) {
  U32(static_cast<std::uint32_t>(n));
  for (std::size_t i = 0; i < n; ++i) U32(static_cast<std::uint32_t>(p[i]));
}

// Writes the type tag, then the raw bits of the union by width, so types of equal size share a
// case. When it returns false, the tag and perhaps some elements are already in the buffer, so the
// caller has to discard those bytes.
bool Writer::Variant(const VARIANT& in, const std::function<std::uint64_t(IUnknown*)>& export_object) {
  VARIANT v;
  VariantInit(&v);
  // By-reference arguments travel as their values; nothing is written back.
  if (FAILED(VariantCopyInd(&v, &in))) return false;
  struct Clear {
    VARIANT* v;
    ~Clear() { VariantClear(v); }
  } clear{&v};
  const VARTYPE vt = v.vt;
  U16(vt);
  switch (vt) {
    case VT_EMPTY:
    case VT_NULL:
      return true;
    case VT_I2:
    case VT_BOOL:
    case VT_UI2:
      U16(static_cast<std::uint16_t>(v.iVal));
      return true;
    case VT_I1:
    case VT_UI1:
      U8(v.bVal);
      return true;
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_ERROR:
    case VT_R4:
      U32(static_cast<std::uint32_t>(v.ulVal));
      return true;
    case VT_I8:
    case VT_UI8:
    case VT_R8:
    case VT_DATE:
    case VT_CY:
      U64(v.ullVal);
      return true;
    case VT_BSTR:
      // The stored length is used, so embedded nulls survive. A null BSTR is written as length 0
      // and arrives as an empty string.
      Wide(v.bstrVal ? v.bstrVal : L"", v.bstrVal ? SysStringLen(v.bstrVal) : 0);
      return true;
    case VT_DISPATCH:
    case VT_UNKNOWN: {
      IUnknown* o = vt == VT_DISPATCH ? static_cast<IUnknown*>(v.pdispVal) : v.punkVal;
      U64(o ? export_object(o) : 0);
      return true;
    }
    default:
      break;
  }
  if ((vt & VT_ARRAY) && ArrayElementCrosses(static_cast<VARTYPE>(vt & ~VT_ARRAY)) && v.parray &&
      SafeArrayGetDim(v.parray) == 1) {
    // The bounds as the array holds them: an upper bound past the largest LONG has wrapped.
    const SAFEARRAYBOUND bound = v.parray->rgsabound[0];
    if (!IndexRangeFits(bound.lLbound, bound.cElements)) return false;
    I32(bound.lLbound);
    U32(bound.cElements);
    for (std::uint32_t k = 0; k < bound.cElements; ++k) {
      LONG i = IndexAt(bound.lLbound, k);
      VARIANT e;
      VariantInit(&e);
      const VARTYPE ev = static_cast<VARTYPE>(vt & ~VT_ARRAY);
      HRESULT hr;
      if (ev == VT_VARIANT) {
        hr = SafeArrayGetElement(v.parray, &i, &e);
      } else {
        e.vt = ev;
        hr = SafeArrayGetElement(
            v.parray, &i, ev == VT_BSTR ? static_cast<void*>(&e.bstrVal) : static_cast<void*>(&e.lVal));
      }
      // Elements repeat their own type tag because they pass through this same method: an array of
      // two VT_I4 takes 2 + 4 + 4 + 2 * 6 = 22 bytes.
      const bool ok = SUCCEEDED(hr) && Variant(e, export_object);
      VariantClear(&e);
      if (!ok) return false;
    }
    return true;
  }
  return false;
}

bool Reader::Raw(void* out, std::size_t n) {
  if (static_cast<std::size_t>(end_ - p_) < n) return false;
  std::memcpy(out, p_, n);
  p_ += n;
  return true;
}

bool Reader::Wide(std::wstring& out) {
  std::uint32_t n = 0;
  // The count is held against the remaining bytes before the resize: 10 bytes left allow 2
  // characters. After this test the U32 calls in the loop cannot run short, so their results are
  // not looked at.
  if (!U32(n) || n > static_cast<std::size_t>(end_ - p_) / 4) return false;
  out.resize(n);
  for (auto& c : out) {
    std::uint32_t u = 0;
    U32(u);
    c = static_cast<wchar_t>(u);
  }
  return true;
}

// *out keeps VT_EMPTY until its payload has been read in full, so a caller may clear it after a
// failure.
bool Reader::Variant(VARIANT* out, const std::function<IUnknown*(std::uint64_t)>& import_object, int depth) {
  std::uint16_t vt = 0;
  VariantInit(out);
  // depth grows by one per array level, which bounds the recursion that bytes from the peer can
  // cause.
  if (depth > kMaxDepth || !U16(vt)) return false;
  VariantInit(out);
  switch (vt) {
    case VT_EMPTY:
    case VT_NULL:
      out->vt = vt;
      return true;
    case VT_I2:
    case VT_BOOL:
    case VT_UI2: {
      std::uint16_t u = 0;
      if (!U16(u)) return false;
      out->vt = vt;
      out->uiVal = u;
      return true;
    }
    case VT_I1:
    case VT_UI1: {
      std::uint8_t u = 0;
      if (!U8(u)) return false;
      out->vt = vt;
      out->bVal = u;
      return true;
    }
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_ERROR:
    case VT_R4: {
      std::uint32_t u = 0;
      if (!U32(u)) return false;
      out->vt = vt;
      out->ulVal = u;
      return true;
    }
    case VT_I8:
    case VT_UI8:
    case VT_R8:
    case VT_DATE:
    case VT_CY: {
      std::uint64_t u = 0;
      if (!U64(u)) return false;
      out->vt = vt;
      out->ullVal = u;
      return true;
    }
    case VT_BSTR: {
      std::wstring s;
      if (!Wide(s)) return false;
      out->vt = VT_BSTR;
      out->bstrVal = SysAllocStringLen(s.data(), static_cast<UINT>(s.size()));
      return true;
    }
    case VT_DISPATCH:
    case VT_UNKNOWN: {
      std::uint64_t id = 0;
      if (!U64(id)) return false;
      IUnknown* o = id ? import_object(id) : nullptr;
      // An id that import_object declines makes the whole variant invalid; Endpoint::AnswerInvoke
      // uses this to refuse objects in arguments, while id 0 still passes as null.
      if (id && !o) return false;
      out->vt = vt;
      if (vt == VT_DISPATCH && o) {
        IDispatch* d = nullptr;
        o->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&d));
        o->Release();
        out->pdispVal = d;
      } else {
        out->punkVal = o;
      }
      return true;
    }
    default:
      break;
  }
  const auto ev = static_cast<VARTYPE>(vt & ~VT_ARRAY);
  if (!(vt & VT_ARRAY) || !ArrayElementCrosses(ev)) return false;
  std::int32_t lo = 0;
  std::uint32_t n = 0;
  // Each element takes two bytes at least, so the count is within the frame's bytes.
  if (!I32(lo) || !U32(n) || n > static_cast<std::size_t>(end_ - p_) / 2 || !IndexRangeFits(lo, n)) return false;
  SAFEARRAY* sa = SafeArrayCreateVector(ev, lo, n);
  if (!sa) return false;
  for (std::uint32_t i = 0; i < n; ++i) {
    VARIANT e;
    LONG at = IndexAt(lo, i);
    if (!Variant(&e, import_object, depth + 1)) {
      SafeArrayDestroy(sa);
      return false;
    }
    HRESULT hr = S_OK;
    // SafeArrayPutElement takes a BSTR itself but the address of other values. An element whose
    // tag differs from the array's is refused, since its union would be read as the wrong type.
    if (ev == VT_VARIANT)
      hr = SafeArrayPutElement(sa, &at, &e);
    else if (e.vt == ev)
      hr = SafeArrayPutElement(sa, &at,
                               ev == VT_BSTR ? static_cast<void*>(e.bstrVal) : static_cast<void*>(&e.lVal));
    else
      hr = DISP_E_TYPEMISMATCH;
    // The array holds its own copy by now, so the element is cleared whether or not the put
    // succeeded.
    VariantClear(&e);
    if (FAILED(hr)) {
      SafeArrayDestroy(sa);
      return false;
    }
  }
  out->vt = vt;
  out->parray = sa;
  return true;
}

}  // namespace platform::xproc::wire
