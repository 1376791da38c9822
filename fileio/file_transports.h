// Byte transports of the block file library: the interfaces through which C_file_io
// moves every byte, the file transport (memory-mapped views for read-only files, a file
// stream otherwise) and a transport that refuses every operation.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace c_file_io::internal {

/// Open-mode bits, as the standard stream library numbers them on the platform the files come from.
enum : int { kModeIn = 0x01, kModeOut = 0x02, kModeApp = 0x08, kModeBinary = 0x20 };
/// Seek origins: from the beginning, from the current position (signed), back from the end.
enum : int { kSeekBegin = 0, kSeekCurrent = 1, kSeekEnd = 2 };

/// Common virtual base of every transport interface.
class IProvider {
 public:
  virtual ~IProvider() = default;
};

/// Moves bytes; every operation reports the number of bytes moved.
class IRWProvider : public virtual IProvider {
 public:
  /// Reads at an absolute position without moving the read position.
  virtual std::uint64_t read(void* buffer, std::uint64_t position, std::uint64_t count) = 0;
  /// Reads at the read position, which advances.
  virtual std::uint64_t read(void* buffer, std::uint64_t count) = 0;
  virtual std::uint64_t write(const void* data, std::uint64_t count) = 0;
  virtual int flush() = 0;
};

/// Read and write positions. For kSeekEnd the offset is a distance back from the end.
class ISeekProvider : public virtual IProvider {
 public:
  virtual void seekr(std::int64_t offset, int whence) = 0;
  virtual void seekw(std::int64_t offset, int whence) = 0;
  virtual void seek(std::int64_t offset, int whence) = 0;
  virtual std::uint64_t tellr() = 0;
  virtual std::uint64_t tellw() = 0;
  virtual std::uint64_t tell() = 0;
};

class IIOProvider : public IRWProvider, public ISeekProvider {};

/// Opening, closing and mode queries of a file. Every open form ends in the
/// (name, mode bits, size) form and answers is_open afterwards; size 0 means the whole file.
/// An open while a file is open fails and leaves that file open.
class IFileIO : public virtual IProvider {
 public:
  virtual bool open(const std::wstring& name, const char* mode, std::uint64_t size);
  virtual bool open(const std::wstring& name, const char* mode);
  virtual bool open(const std::wstring& name, int mode, std::uint64_t size) = 0;
  virtual bool open(const std::wstring& name, int mode);
  virtual bool open(const std::filesystem::path& name, const char* mode, std::uint64_t size);
  virtual bool open(const std::filesystem::path& name, const char* mode);
  virtual bool open(const std::filesystem::path& name, int mode, std::uint64_t size);
  virtual bool open(const std::filesystem::path& name, int mode);
  virtual bool open(const wchar_t* name, const char* mode, std::uint64_t size);
  virtual bool open(const wchar_t* name, const char* mode);
  virtual bool open(const wchar_t* name, int mode, std::uint64_t size);
  virtual bool open(const wchar_t* name, int mode);
  virtual bool open(const char16_t* name, const char* mode, std::uint64_t size);
  virtual bool open(const char16_t* name, const char* mode);
  virtual bool open(const char16_t* name, int mode, std::uint64_t size);
  virtual bool open(const char16_t* name, int mode);
  virtual void close() = 0;
  virtual bool is_open() const = 0;
  virtual std::wstring file_name() const = 0;
  virtual bool is_mapped() const = 0;
  virtual bool can_read() const = 0;
  virtual bool can_write() const = 0;
  virtual bool is_append() const = 0;
  virtual bool is_read_write() const = 0;
};

/// Size of one mapped view of the format's model: the smallest multiple of the allocation
/// granularity above 128 MiB. Reads are not cut at it; it stays for callers that size by it.
std::uint64_t MappedChunkSize();
/// Changes that size for tests; 0 restores the default.
void SetMappedChunkSizeForTesting(std::uint64_t bytes);

/// The file transport: a file opened read-only is read straight from the page cache
/// (positioned reads, small ones through two 4 KiB windows of the file), so opening and
/// closing it maps nothing; any other mode goes through a file stream. Not copyable.
class CInternalIO : public IIOProvider, public IFileIO {
 public:
  CInternalIO();
  ~CInternalIO() override;
  CInternalIO(const CInternalIO&) = delete;
  CInternalIO& operator=(const CInternalIO&) = delete;

  /// Mode text to bits: r in, w out, a app, b binary, + nothing; anything else is a logic error.
  static int openmode_to_ios(const char* mode);

  using IFileIO::open;
  bool open(const std::wstring& name, int mode, std::uint64_t size) override;
  void close() override;
  bool is_open() const override;
  std::wstring file_name() const override;
  bool is_mapped() const override;
  bool can_read() const override;
  bool can_write() const override;
  bool is_append() const override;
  bool is_read_write() const override;

  std::uint64_t read(void* buffer, std::uint64_t position, std::uint64_t count) override;
  std::uint64_t read(void* buffer, std::uint64_t count) override;
  std::uint64_t write(const void* data, std::uint64_t count) override;
  int flush() override;

  void seekr(std::int64_t offset, int whence) override;
  void seekw(std::int64_t offset, int whence) override;
  void seek(std::int64_t offset, int whence) override;
  std::uint64_t tellr() override;
  std::uint64_t tellw() override;
  std::uint64_t tell() override;

 private:
  static constexpr std::uint64_t kWindowBytes = 4096;
  /// Reads exactly count bytes at position from the read-only file; false when it cannot.
  bool ReadAt(void* buffer, std::uint64_t position, std::uint64_t count);

  std::wstring name_;
  int mode_ = kModeBinary;
  std::uint64_t size_ = 0;  // bytes of a read-only file that reads may reach
  int fd_ = -1;             // the read-only file
  struct Window {
    std::vector<char> bytes;
    std::uint64_t start = 0;
  };
  Window windows_[2];  // the one used last first
  std::uint64_t read_position_ = 0;
  bool mapped_ = false;  // open read-only (the mode the format calls mapped)
  std::fstream stream_;
};

/// Refuses every transfer and seek with the logic error "CDummyIOProvider: not implemented!".
class CDummyIOProvider : public IIOProvider {
 public:
  std::uint64_t read(void* buffer, std::uint64_t position, std::uint64_t count) override;
  std::uint64_t read(void* buffer, std::uint64_t count) override;
  std::uint64_t write(const void* data, std::uint64_t count) override;
  int flush() override;
  void seekr(std::int64_t offset, int whence) override;
  void seekw(std::int64_t offset, int whence) override;
  void seek(std::int64_t offset, int whence) override;
  std::uint64_t tellr() override;
  std::uint64_t tellw() override;
  std::uint64_t tell() override;
};

}  // namespace c_file_io::internal
