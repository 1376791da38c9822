// C_file_io reads and writes block files: a two-byte format word, then blocks of
// (int32 id, length, payload), closed by a free-block table (-100) and a block
// directory (-101) with a trailer. Blocks are found by id; payloads are read and
// written through typed transfers, optionally inside compressed (zlib) regions.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/base/guid.h"
#include "fileio/file_io_errors.h"
#include "fileio/file_transports.h"

namespace c_file_io::internal {
class CZEngine;
}

/// One block file. Open it through the IFileIO operations, then read blocks by id
/// (dft_begin_r + typed reads) or write blocks (dft_begin_w + writes + dft_end), then Close.
/// Errors are exceptions: c_QJ_io_error for short transfers and unusable content,
/// c_QJ_io_error_logic for misuse. One object serves one file and one thread.
class C_file_io : public c_file_io::internal::ISeekProvider, public c_file_io::internal::IFileIO {
 public:
  using BlockExtent = std::pair<std::uint64_t, std::uint64_t>;  // (position, size)

  /// Service block ids: block directory, free-block table, dead space.
  static const std::vector<std::int32_t> m_dft_service_ids;
  static constexpr std::int32_t kDirectoryId = -101;
  static constexpr std::int32_t kFreeTableId = -100;
  static constexpr std::int32_t kDeadSpaceId = -99;

  /// wide: 64-bit block lengths and 12-byte headers; otherwise int32 lengths and 8-byte headers.
  explicit C_file_io(bool wide);
  /// Ends an open compressed region and closes the file; errors are reported, never thrown.
  ~C_file_io() override;
  C_file_io(const C_file_io&) = delete;
  C_file_io& operator=(const C_file_io&) = delete;

  // ---- IFileIO: forwarded to the file transport; close is Close ----
  using IFileIO::open;
  bool open(const std::wstring& name, int mode, std::uint64_t size) override;
  void close() override { Close(); }
  bool is_open() const override;
  std::wstring file_name() const override;
  bool is_mapped() const override;
  bool can_read() const override;
  bool can_write() const override;
  bool is_append() const override;
  bool is_read_write() const override;

  // ---- ISeekProvider: forwarded to the current seek transport (refused inside compressed regions) ----
  void seekr(std::int64_t offset, int whence) override;
  void seekw(std::int64_t offset, int whence) override;
  void seek(std::int64_t offset, int whence) override;
  std::uint64_t tellr() override;
  std::uint64_t tellw() override;
  std::uint64_t tell() override;

  // ---- own virtual operations ----
  virtual c_file_io::internal::IRWProvider& current_rw();
  virtual c_file_io::internal::ISeekProvider& current_seek();
  virtual c_file_io::internal::IFileIO& current_file();
  /// Flushes the current read/write transport (inside a writing region: finishes the stream).
  virtual int flush();
  /// Starts a reading compressed region at the read position.
  virtual void begin_read_ZFILE();

  /// Starts a writing compressed region at the write position.
  void begin_write_ZFILE();
  /// Ends the compressed region; a logic error when none is open.
  void end_ZFILE();

  /// Marks the file as byte-swapped: typed reads of 16/32/64-bit elements outside
  /// compressed regions reverse their bytes.
  void set_swapped(bool swapped) { m_swapped = swapped; }
  bool swapped() const { return m_swapped; }
  bool wide() const { return m_wide; }
  std::uint32_t header_size() const { return m_wide ? 12u : 8u; }

  /// Positions the read position at the payload of block id. False when the block is
  /// absent or the header found there carries another id. Service ids are a logic error.
  bool dft_begin_r(std::int32_t id);
  /// Starts block id at the write position. In a file opened for update (one position
  /// shared by reads and writes) a block the caller has not placed with seekw/seek
  /// goes after the live blocks, over the old tables, and the next ones follow it;
  /// reads in between do not move it. Service ids are a logic error.
  bool dft_begin_w(std::int32_t id);
  /// Ends the block started last, patching its length; false when no block is open.
  /// A narrow block longer than an int32 can say is a c_QJ_io_error.
  bool dft_end();

  // Typed reads; each returns the number of elements read or throws c_QJ_io_error.
  std::size_t read(std::int32_t* values, std::size_t n);
  std::size_t read(std::int64_t* values, std::size_t n);
  std::size_t read(std::uint64_t* values, std::size_t n);
  std::size_t read(double* values, std::size_t n);
  std::size_t read(std::int16_t& value);
  std::size_t read(GUID& value);  // 16 bytes in the Windows layout, never swapped
  // Never swapped: the container's own 8-byte fields, and settings records' raw data.
  std::size_t read_raw64(std::uint64_t& value);
  std::size_t read(std::uint32_t* values, std::size_t n);
  std::size_t read(std::uint8_t* values, std::size_t n);

  // Typed writes, never swapped; each returns the number of elements written or throws.
  std::size_t write(const std::int32_t* values, std::size_t n);
  std::size_t write(const std::uint32_t* values, std::size_t n);
  std::size_t write(const std::uint64_t* values, std::size_t n);
  std::size_t write(const std::int64_t* values, std::size_t n);
  std::size_t write(const double* values, std::size_t n);
  std::size_t write(const std::uint8_t* values, std::size_t n);
  std::size_t write_raw64(std::uint64_t value);

  /// Writes the free-block table and the directory of a writable file, closes it, and
  /// cuts off whatever an earlier, longer version of the file left behind.
  void Close();

  /// Live blocks by id, (position, size); built on the first dft_begin_r.
  const std::unordered_map<std::int32_t, BlockExtent>& block_index() const { return m_block_index; }
  /// Dead extents, position to size.
  const std::map<std::uint64_t, std::uint64_t>& free_blocks() const { return m_free_blocks; }

 protected:
  /// Reads a service block; ids outside m_dft_service_ids are a logic error.
  bool dft_begin_r_service(std::int32_t id);
  /// Writes a service block; ids outside m_dft_service_ids are a logic error.
  bool dft_begin_w_service(std::int32_t id);

 private:
  bool dft_begin_r_impl(std::int32_t id);
  bool dft_begin_w_impl(std::int32_t id);
  void BuildBlockIndex();
  /// Throws, before anything is written, when an update in place would lose a block.
  void RefuseUpdateOverCutBlock();
  bool ReadBlockDirectory();
  bool ReadNextBlockHeader(std::int32_t& id, std::uint64_t& size, std::uint64_t file_size);
  bool ReadServiceTable();
  void WriteServiceTable();
  void WriteBlockDirectory();
  void CloseWritingTail();
  /// Where an update of an existing file writes: over its old tables, after its live blocks.
  std::uint64_t UpdateStart(bool over_directory);
  /// Takes every data block that does not end by tail_start out of the index (an update).
  void DropBlocksPast(std::uint64_t tail_start);
  /// Moves the write position for the object's own needs (not the caller's placing).
  void MoveWritePosition(std::uint64_t position);
  std::uint64_t ReadLength();
  void WriteLength(std::uint64_t length);
  std::uint64_t FileSize();
  void ReadBytes(void* dst, std::size_t bytes);
  void WriteBytes(const void* src, std::size_t bytes);
  template <class T>
  std::size_t ReadSwapped(T* values, std::size_t n);

  using Key = std::pair<int, int>;
  bool m_wide;
  bool m_swapped = false;
  std::uint64_t m_first_block_offset = 2;
  int m_zstate = 0;
  int m_transport_id = 0;
  std::map<Key, c_file_io::internal::IRWProvider*> m_rw;
  std::map<Key, c_file_io::internal::ISeekProvider*> m_seekers;
  std::map<Key, c_file_io::internal::IFileIO*> m_files;
  c_file_io::internal::CInternalIO m_file;
  c_file_io::internal::CDummyIOProvider m_dummy;
  std::unique_ptr<c_file_io::internal::CZEngine> m_engine;
  std::uint64_t m_block_position = 0;
  std::unordered_map<std::int32_t, BlockExtent> m_block_index;
  std::map<std::uint64_t, std::uint64_t> m_free_blocks;
  bool m_indexing = true;
  std::int32_t m_open_block_id = -1;
  bool m_block_open = false;
  bool m_wrote_blocks = false;       // a data block was ended since open (update mode)
  bool m_caller_positioned = false;  // the caller moved the write position since the last block
  std::uint64_t m_append_end = 0;

  friend class C_file_DFT_scope;
  friend class C_file_seek_scope;
};

/// Opens a block for reading or writing; a written block is ended when the scope ends.
class C_file_DFT_scope {
 public:
  /// service: the block is one of m_dft_service_ids (the file's own tables).
  C_file_DFT_scope(C_file_io& file, std::int32_t id, bool read, bool service = false);
  ~C_file_DFT_scope();
  C_file_DFT_scope(const C_file_DFT_scope&) = delete;
  C_file_DFT_scope& operator=(const C_file_DFT_scope&) = delete;
  /// True when the block was found (read) or started (write).
  bool opened() const { return m_opened; }
  explicit operator bool() const { return m_opened; }
  /// The block id this scope was opened for.
  std::int32_t id() const { return m_id; }

 private:
  bool m_opened = false;
  bool m_read;
  std::int32_t m_id;
  C_file_io& m_file;
};

/// A compressed region for the scope's lifetime; its end is reported, never thrown.
class C_file_ZIP_scope {
 public:
  C_file_ZIP_scope(C_file_io& file, bool reading);
  virtual ~C_file_ZIP_scope();
  /// Ends the region now and lets its errors reach the caller (a failed final write,
  /// a truncated stream); the destructor then does nothing.
  void end();
  C_file_ZIP_scope(const C_file_ZIP_scope&) = delete;
  C_file_ZIP_scope& operator=(const C_file_ZIP_scope&) = delete;

 private:
  bool m_read;
  bool m_ended = false;
  C_file_io& m_file;
};

/// Saves the read and write positions and restores them when the scope ends.
class C_file_seek_scope {
 public:
  explicit C_file_seek_scope(C_file_io& file);
  ~C_file_seek_scope();
  C_file_seek_scope(const C_file_seek_scope&) = delete;
  C_file_seek_scope& operator=(const C_file_seek_scope&) = delete;

 private:
  C_file_io& m_file;
  bool m_restore_read = false;
  bool m_restore_write = false;
  std::uint64_t m_read_position = 0;
  std::uint64_t m_write_position = 0;
};
