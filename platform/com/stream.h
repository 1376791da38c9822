// Streams and storages: byte streams in memory or in a file, and a storage (a tree of named
// streams) in memory or in an unlinked temporary file.
#pragma once

#include "platform/com/types.h"
#include "platform/registry/registry.h"  // FILETIME

struct STATSTG {
  LPOLESTR pwcsName;  ///< CoTaskMemAlloc'd unless STATFLAG_NONAME
  DWORD type;         ///< STGTY_*
  ULARGE_INTEGER cbSize;
  FILETIME mtime;
  FILETIME ctime;
  FILETIME atime;
  DWORD grfMode;
  DWORD grfLocksSupported;
  CLSID clsid;
  DWORD grfStateBits;
  DWORD reserved;
};

inline constexpr DWORD STREAM_SEEK_SET = 0;
inline constexpr DWORD STREAM_SEEK_CUR = 1;
inline constexpr DWORD STREAM_SEEK_END = 2;
inline constexpr DWORD STGTY_STORAGE = 1;
inline constexpr DWORD STGTY_STREAM = 2;
inline constexpr DWORD STATFLAG_DEFAULT = 0;
inline constexpr DWORD STATFLAG_NONAME = 1;
inline constexpr DWORD STGC_DEFAULT = 0;

inline constexpr DWORD STGM_READ = 0x00000000;
inline constexpr DWORD STGM_WRITE = 0x00000001;
inline constexpr DWORD STGM_READWRITE = 0x00000002;
inline constexpr DWORD STGM_SHARE_DENY_NONE = 0x00000040;
inline constexpr DWORD STGM_SHARE_DENY_READ = 0x00000030;
inline constexpr DWORD STGM_SHARE_DENY_WRITE = 0x00000020;
inline constexpr DWORD STGM_SHARE_EXCLUSIVE = 0x00000010;
inline constexpr DWORD STGM_CREATE = 0x00001000;
inline constexpr DWORD STGM_FAILIFTHERE = 0x00000000;
inline constexpr DWORD STGM_DIRECT = 0x00000000;
inline constexpr DWORD STGM_TRANSACTED = 0x00010000;
inline constexpr DWORD STGM_DELETEONRELEASE = 0x04000000;

struct ISequentialStream : IUnknown {
  static constexpr IID kIid{0x0C733A30, 0x2A1C, 0x11CE, {0xAD, 0xE5, 0x00, 0xAA, 0x00, 0x44, 0x77, 0x3D}};
  /// Reads up to cb bytes; fewer (S_OK, *read < cb) at the end.
  virtual HRESULT Read(void* buffer, ULONG cb, ULONG* read) = 0;
  virtual HRESULT Write(const void* buffer, ULONG cb, ULONG* written) = 0;

 protected:
  ~ISequentialStream() = default;
};

/// A seekable byte stream.
struct IStream : ISequentialStream {
  static constexpr IID kIid{0x0000000C, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
  virtual HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* position) = 0;
  virtual HRESULT SetSize(ULARGE_INTEGER size) = 0;
  virtual HRESULT CopyTo(IStream* to, ULARGE_INTEGER cb, ULARGE_INTEGER* read, ULARGE_INTEGER* written) = 0;
  virtual HRESULT Commit(DWORD flags) = 0;
  virtual HRESULT Revert() = 0;
  virtual HRESULT LockRegion(ULARGE_INTEGER offset, ULARGE_INTEGER cb, DWORD type) = 0;
  virtual HRESULT UnlockRegion(ULARGE_INTEGER offset, ULARGE_INTEGER cb, DWORD type) = 0;
  virtual HRESULT Stat(STATSTG* out, DWORD flags) = 0;
  /// A second stream over the same bytes with its own position.
  virtual HRESULT Clone(IStream** out) = 0;

 protected:
  ~IStream() = default;
};
inline constexpr const IID& IID_IStream = IStream::kIid;
using LPSTREAM = IStream*;

struct IEnumSTATSTG : IUnknown {
  static constexpr IID kIid{0x0000000D, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
  virtual HRESULT Next(ULONG count, STATSTG* out, ULONG* fetched) = 0;
  virtual HRESULT Skip(ULONG count) = 0;
  virtual HRESULT Reset() = 0;
  virtual HRESULT Clone(IEnumSTATSTG** out) = 0;

 protected:
  ~IEnumSTATSTG() = default;
};

/// A tree of named streams and sub-storages. Names are compared without regard to case.
struct IStorage : IUnknown {
  static constexpr IID kIid{0x0000000B, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
  /// STG_E_FILEALREADYEXISTS when the name is taken and STGM_CREATE is not given.
  virtual HRESULT CreateStream(LPCOLESTR name, DWORD mode, DWORD reserved1, DWORD reserved2,
                               IStream** out) = 0;
  /// STG_E_FILENOTFOUND for an unknown name.
  virtual HRESULT OpenStream(LPCOLESTR name, void* reserved1, DWORD mode, DWORD reserved2, IStream** out) = 0;
  virtual HRESULT CreateStorage(LPCOLESTR name, DWORD mode, DWORD reserved1, DWORD reserved2,
                                IStorage** out) = 0;
  virtual HRESULT OpenStorage(LPCOLESTR name, IStorage* priority, DWORD mode, void* exclude, DWORD reserved,
                              IStorage** out) = 0;
  virtual HRESULT DestroyElement(LPCOLESTR name) = 0;
  virtual HRESULT RenameElement(LPCOLESTR old_name, LPCOLESTR new_name) = 0;
  /// Makes the tree durable in its file (temporary file, then rename); no-op in memory.
  virtual HRESULT Commit(DWORD flags) = 0;
  virtual HRESULT Revert() = 0;
  virtual HRESULT EnumElements(DWORD reserved1, void* reserved2, DWORD reserved3, IEnumSTATSTG** out) = 0;
  virtual HRESULT SetClass(REFCLSID clsid) = 0;
  virtual HRESULT Stat(STATSTG* out, DWORD flags) = 0;

 protected:
  ~IStorage() = default;
};
inline constexpr const IID& IID_IStorage = IStorage::kIid;

/// A stream over a global-memory block (null: a new one). With delete_on_release the block is
/// freed with the stream.
PLATFORM_COM_API HRESULT CreateStreamOnHGlobal(HGLOBAL block, BOOL delete_on_release, IStream** out);
/// The block under a stream made by CreateStreamOnHGlobal.
PLATFORM_COM_API HRESULT GetHGlobalFromStream(IStream* stream, HGLOBAL* block);
/// A storage in a file; a null name makes an unlinked temporary file that vanishes with the
/// storage. STGM_CREATE replaces an existing file; otherwise STG_E_FILEALREADYEXISTS.
PLATFORM_COM_API HRESULT StgCreateDocfile(LPCOLESTR name, DWORD mode, DWORD reserved, IStorage** out);
/// Opens a storage file written by Commit; STG_E_FILENOTFOUND, or STG_E_INVALIDHEADER /
/// STG_E_DOCFILECORRUPT for a damaged file.
PLATFORM_COM_API HRESULT StgOpenStorage(LPCOLESTR name, IStorage* priority, DWORD mode, void* exclude,
                                        DWORD reserved, IStorage** out);
/// A storage kept in memory only.
PLATFORM_COM_API HRESULT StgCreateMemoryStorage(IStorage** out);
