#include "fileio/c_file_io.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <limits>
#include <system_error>

#include "platform/base/text.h"
#include "fileio/internal/zengine.h"
#include "fileio/report_printf.h"

using c_file_io::internal::CZEngine;
using c_file_io::internal::IFileIO;
using c_file_io::internal::IRWProvider;
using c_file_io::internal::ISeekProvider;
using c_file_io::internal::kSeekBegin;
using c_file_io::internal::kSeekCurrent;
using c_file_io::internal::kSeekEnd;

const std::vector<std::int32_t> C_file_io::m_dft_service_ids = {-101, -100, -99};

namespace {

bool IsServiceId(std::int32_t id) {
  const auto& ids = C_file_io::m_dft_service_ids;
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

template <class T>
void ReverseBytes(T& value) {
  auto* b = reinterpret_cast<unsigned char*>(&value);
  std::reverse(b, b + sizeof(T));
}

}  // namespace

C_file_io::C_file_io(bool wide) : m_wide(wide) {
  m_files[{0, 0}] = &m_file;
  m_files[{2, 0}] = &m_file;
  m_seekers[{0, 0}] = &m_file;
  m_seekers[{2, 0}] = &m_dummy;
  m_rw[{0, 0}] = &m_file;
}

C_file_io::~C_file_io() {
  try {
    if (is_open() && m_engine && m_zstate != 0) end_ZFILE();
  } catch (const std::exception& e) {
    ReportPrintf("ERROR: C_file_io::dtor: %s %s(%d)\n", e.what(), __FILE__, __LINE__);
  }
  try {
    Close();
  } catch (const std::exception& e) {
    ReportPrintf("ERROR: C_file_io::dtor: %s %s(%d)\n", e.what(), __FILE__, __LINE__);
  }
}

// ---- channel look-ups ----

IRWProvider& C_file_io::current_rw() {
  auto it = m_rw.find({m_zstate, m_transport_id});
  if (it == m_rw.end() || it->second == nullptr)
    throw c_QJ_io_error_logic("CDummyIOProvider: not implemented!");
  return *it->second;
}
ISeekProvider& C_file_io::current_seek() { return *m_seekers.at({m_zstate, m_transport_id}); }
IFileIO& C_file_io::current_file() { return *m_files.at({m_zstate, m_transport_id}); }
int C_file_io::flush() { return current_rw().flush(); }

// ---- IFileIO ----

bool C_file_io::open(const std::wstring& name, int mode, std::uint64_t size) {
  if (is_open()) return false;  // one object serves one file
  m_wrote_blocks = false;
  m_caller_positioned = false;
  return current_file().open(name, mode, size);
}
bool C_file_io::is_open() const { return m_file.is_open(); }
std::wstring C_file_io::file_name() const { return m_file.file_name(); }
bool C_file_io::is_mapped() const { return m_file.is_mapped(); }
bool C_file_io::can_read() const { return m_file.can_read(); }
bool C_file_io::can_write() const { return m_file.can_write(); }
bool C_file_io::is_append() const { return m_file.is_append(); }
bool C_file_io::is_read_write() const { return m_file.is_read_write(); }

// ---- ISeekProvider ----

void C_file_io::seekr(std::int64_t offset, int whence) { current_seek().seekr(offset, whence); }
void C_file_io::seekw(std::int64_t offset, int whence) {
  current_seek().seekw(offset, whence);
  m_caller_positioned = true;
}
void C_file_io::seek(std::int64_t offset, int whence) {
  current_seek().seek(offset, whence);
  if (!is_mapped()) m_caller_positioned = true;  // a stream's seek moves its write position
}
std::uint64_t C_file_io::tellr() { return current_seek().tellr(); }
std::uint64_t C_file_io::tellw() { return current_seek().tellw(); }
std::uint64_t C_file_io::tell() { return current_seek().tell(); }

// ---- typed transfers ----

void C_file_io::ReadBytes(void* dst, std::size_t bytes) {
  if (bytes == 0) return;
  if (current_rw().read(dst, bytes) < bytes)
    throw c_QJ_io_error(m_zstate != 0 ? "C_file_io::read_zengine_impl: unable to read requested size"
                                      : "C_file_io::read_nozengine_impl: unable to read requested size");
}

void C_file_io::WriteBytes(const void* src, std::size_t bytes) {
  if (bytes == 0) return;
  if (current_rw().write(src, bytes) < bytes)
    throw c_QJ_io_error(m_zstate != 0 ? "C_file_io::write_zengine_impl: unable to write requested size"
                                      : "C_file_io::write_nozengine_impl: unable to write requested size");
}

template <class T>
std::size_t C_file_io::ReadSwapped(T* values, std::size_t n) {
  if (n == 0) return 0;
  if (n > std::numeric_limits<std::size_t>::max() / sizeof(T))
    throw c_QJ_io_error("C_file_io::read_nozengine_impl: unable to read requested size");
  ReadBytes(values, n * sizeof(T));
  if (m_zstate == 0 && m_swapped)
    for (std::size_t i = 0; i < n; ++i) ReverseBytes(values[i]);
  return n;
}

std::size_t C_file_io::read(std::int32_t* values, std::size_t n) { return ReadSwapped(values, n); }
std::size_t C_file_io::read(std::int64_t* values, std::size_t n) { return ReadSwapped(values, n); }
std::size_t C_file_io::read(std::uint64_t* values, std::size_t n) { return ReadSwapped(values, n); }
std::size_t C_file_io::read(double* values, std::size_t n) { return ReadSwapped(values, n); }
std::size_t C_file_io::read(std::int16_t& value) { return ReadSwapped(&value, 1); }

std::size_t C_file_io::read(GUID& value) {
  std::uint8_t bytes[16];
  ReadBytes(bytes, sizeof bytes);
  value = platform::GuidFromBytes(bytes);
  return 1;
}

std::size_t C_file_io::read_raw64(std::uint64_t& value) {
  ReadBytes(&value, sizeof value);
  return 1;
}

std::size_t C_file_io::read(std::uint32_t* values, std::size_t n) {
  if (n == 0) return 0;
  ReadBytes(values, n * sizeof *values);
  return n;
}

std::size_t C_file_io::read(std::uint8_t* values, std::size_t n) {
  if (n == 0) return 0;
  ReadBytes(values, n);
  return n;
}

#define TARNWELL_PLAIN_WRITE(T)                                  \
  std::size_t C_file_io::write(const T* values, std::size_t n) { \
    if (n == 0) return 0;                                        \
    WriteBytes(values, n * sizeof(T));                           \
    return n;                                                    \
  }
TARNWELL_PLAIN_WRITE(std::int32_t)
TARNWELL_PLAIN_WRITE(std::uint32_t)
TARNWELL_PLAIN_WRITE(std::uint64_t)
TARNWELL_PLAIN_WRITE(std::int64_t)
TARNWELL_PLAIN_WRITE(double)
TARNWELL_PLAIN_WRITE(std::uint8_t)
#undef TARNWELL_PLAIN_WRITE

std::size_t C_file_io::write_raw64(std::uint64_t value) {
  WriteBytes(&value, sizeof value);
  return 1;
}

std::uint64_t C_file_io::ReadLength() {
  if (m_wide) {
    std::uint64_t length = 0;
    read_raw64(length);
    return length;
  }
  std::int32_t length = 0;
  read(&length, 1);
  return static_cast<std::uint64_t>(static_cast<std::int64_t>(length));  // sign-extended
}

void C_file_io::WriteLength(std::uint64_t length) {
  if (m_wide) {
    write_raw64(length);
  } else {
    const std::int32_t narrow = static_cast<std::int32_t>(length);
    write(&narrow, 1);
  }
}

std::uint64_t C_file_io::FileSize() {
  C_file_seek_scope keep(*this);
  seekr(0, kSeekEnd);
  return tellr();
}

// ---- compressed regions ----

void C_file_io::begin_write_ZFILE() {
  if (m_zstate != 0) throw c_QJ_io_error_logic("begin_write_ZFILE is called twice");
  m_engine = std::make_unique<CZEngine>(2);
  m_engine->set_write_FILE(*m_rw.at({0, m_transport_id}), *m_seekers.at({0, m_transport_id}));
  m_rw[{2, m_transport_id}] = m_engine.get();
  m_zstate = 2;
}

void C_file_io::begin_read_ZFILE() {
  if (m_zstate != 0) throw c_QJ_io_error_logic("begin_read_ZFILE is called twice");
  m_engine = std::make_unique<CZEngine>(0);
  m_engine->set_read_FILE(*m_rw.at({0, m_transport_id}), *m_seekers.at({0, m_transport_id}));
  m_rw[{2, m_transport_id}] = m_engine.get();
  m_zstate = 2;
}

void C_file_io::end_ZFILE() {
  if (m_zstate == 0) throw c_QJ_io_error_logic("ZEngine is not initialized");
  m_zstate = 0;
  m_rw.erase({2, m_transport_id});
  if (m_engine) {
    m_engine->close();  // an error leaves the closed engine owned until the next begin
    m_engine.reset();
  }
}

// ---- blocks ----

bool C_file_io::dft_begin_r(std::int32_t id) {
  if (IsServiceId(id))
    throw c_QJ_io_error_logic(
        "C_file_io::dft_begin_r(protected): This block id is already taken by a service block. If you are "
        "trying to read a service block, use C_file_io interface functions regarding required block "
        "instead.");
  return dft_begin_r_impl(id);
}

bool C_file_io::dft_begin_r_service(std::int32_t id) {
  if (!IsServiceId(id))
    throw c_QJ_io_error_logic(
        "C_file_io::dft_begin_r(protected): reading unregistered service block! Please register the block id "
        "in m_dft_service_ids.");
  return dft_begin_r_impl(id);
}

bool C_file_io::dft_begin_r_impl(std::int32_t id) {
  if (m_block_index.empty()) BuildBlockIndex();
  const auto it = m_block_index.find(id);
  if (it == m_block_index.end()) return false;
  seekr(static_cast<std::int64_t>(it->second.first), kSeekBegin);
  m_block_position = tellr();
  std::int32_t found = 0;
  read(&found, 1);
  if (found != id) {
    seekr(-4, kSeekCurrent);
    return false;
  }
  ReadLength();
  return true;
}

bool C_file_io::dft_begin_w(std::int32_t id) {
  if (IsServiceId(id))
    throw c_QJ_io_error_logic("C_file_io::dft_begin_w: This block id is already taken by a service block.");
  // A file opened for update has one position for reading and writing, so where it
  // stands says nothing about where the caller wants to write: unless the caller
  // placed the write position since the last block, the first new block goes where
  // the old free-block table and directory stood (after the live blocks), and each
  // further one after the block written last. Close writes the new tables after them.
  if (is_read_write() && m_indexing && !m_wrote_blocks) {
    if (m_block_index.empty()) BuildBlockIndex();
    RefuseUpdateOverCutBlock();
  }
  if (is_read_write() && m_zstate == 0 && !m_caller_positioned) {
    std::uint64_t at = m_append_end;
    if (!m_wrote_blocks) at = UpdateStart(true);
    MoveWritePosition(at);
  }
  m_caller_positioned = false;
  return dft_begin_w_impl(id);
}

bool C_file_io::dft_begin_w_service(std::int32_t id) {
  if (!IsServiceId(id))
    throw c_QJ_io_error_logic(
        "C_file_io::dft_begin_w(protected): writing unregistered service block! Please register the block id "
        "in m_dft_service_ids.");
  return dft_begin_w_impl(id);
}

bool C_file_io::dft_begin_w_impl(std::int32_t id) {
  write(&id, 1);
  m_block_position = tellw();
  WriteLength(std::numeric_limits<std::uint64_t>::max());
  if (m_indexing) m_open_block_id = id;
  m_block_open = true;
  return true;
}

bool C_file_io::dft_end() {
  if (!m_block_open) return false;
  const std::uint64_t p = tellw();
  const std::uint64_t length = p - m_block_position - (m_wide ? 8 : 4);
  // A narrow header holds an int32: a longer block would be written with a wrong length.
  if (!m_wide && length > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()))
    throw c_QJ_io_error("C_file_io::dft_end: block too long for a narrow file");
  MoveWritePosition(m_block_position);
  WriteLength(length);
  current_seek().seekw(static_cast<std::int64_t>(length), kSeekCurrent);
  m_block_open = false;
  if (m_indexing && m_open_block_id != kDeadSpaceId) {
    const BlockExtent extent{m_block_position - 4, length + header_size()};
    auto it = m_block_index.find(m_open_block_id);
    if (it != m_block_index.end() && !IsServiceId(m_open_block_id) && it->second.first != extent.first)
      m_free_blocks[it->second.first] = it->second.second;  // the old copy is dead space now
    m_block_index[m_open_block_id] = extent;
    if (!IsServiceId(m_open_block_id)) {
      m_wrote_blocks = true;
      m_append_end = p;
    }
  }
  m_open_block_id = -1;
  return true;
}

void C_file_io::RefuseUpdateOverCutBlock() {
  // A block that runs past the end of the file (cut short, or a length no writer gave) still
  // reads as far as the file goes; a new tail would have to drop it. The file is left as it is.
  const std::uint64_t file_size = FileSize();
  for (const auto& [id, extent] : m_block_index) {
    if (IsServiceId(id)) continue;
    if (extent.first > file_size || extent.second > file_size - extent.first)
      throw c_QJ_io_error("C_file_io: the file holds a block that runs past its end; it is not updated in place");
  }
}

std::uint64_t C_file_io::UpdateStart(bool over_directory) {
  const std::uint64_t file_size = FileSize();
  const auto table = m_block_index.find(kFreeTableId);
  const auto directory = m_block_index.find(kDirectoryId);
  std::uint64_t start = file_size;
  if (table != m_block_index.end())
    start = table->second.first;
  else if (over_directory && directory != m_block_index.end())
    start = directory->second.first;
  // A file from another writer may keep live blocks after its tables: they must
  // survive the update, so what is written goes after the last of them.
  for (const auto& [id, extent] : m_block_index) {
    if (IsServiceId(id)) continue;
    const std::uint64_t end = extent.second > file_size - std::min(extent.first, file_size)
                                  ? file_size
                                  : extent.first + extent.second;
    start = std::max(start, end);
  }
  start = std::min(start, file_size);
  if (table != m_block_index.end() && table->second.first < start)
    m_free_blocks[table->second.first] = table->second.second;  // the old table is dead space now
  return start;
}

void C_file_io::DropBlocksPast(std::uint64_t tail_start) {
  // A block that was cut short (or never ended) reaches into the new tail or past the
  // end of the file: a directory must not promise its bytes. What the file holds of
  // it becomes dead space; the bytes themselves stay where they are.
  for (auto it = m_block_index.begin(); it != m_block_index.end();) {
    const auto [position, size] = it->second;
    if (IsServiceId(it->first) || (position <= tail_start && size <= tail_start - position)) {
      ++it;
      continue;
    }
    if (position < tail_start) m_free_blocks[position] = tail_start - position;
    it = m_block_index.erase(it);
  }
}

void C_file_io::MoveWritePosition(std::uint64_t position) {
  current_seek().seekw(static_cast<std::int64_t>(position), kSeekBegin);
}

// ---- block index ----

void C_file_io::BuildBlockIndex() {
  m_block_index.clear();
  bool have_directory = false;
  try {
    have_directory = ReadBlockDirectory();
  } catch (...) {
    // A directory that breaks off part-way must not leave a partial index behind:
    // the next look-up would find some blocks and silently miss the rest.
    m_block_index.clear();
    throw;
  }
  if (have_directory) {
    try {
      ReadServiceTable();
    } catch (const std::exception&) {
      // A damaged free-block table only costs free space, never the blocks.
    }
    return;
  }
  C_file_seek_scope keep(*this);
  const std::uint64_t file_size = FileSize();
  seekr(static_cast<std::int64_t>(m_first_block_offset), kSeekBegin);
  std::int32_t id = 0;
  std::uint64_t size = 0;
  bool more = true;
  while (more) {
    const std::uint64_t position = tellr();
    if (!ReadNextBlockHeader(id, size, file_size)) break;
    // A block that reaches past the end of the file is kept (its header is whole)
    // but ends the walk: nothing after it can be trusted.
    more = size <= file_size - position;
    if (id == kDeadSpaceId) {
      m_free_blocks[position] = size;
      continue;
    }
    const auto it = m_block_index.find(id);
    if (it != m_block_index.end()) m_free_blocks[it->second.first] = it->second.second;
    m_block_index[id] = {position, size};
  }
}

bool C_file_io::ReadNextBlockHeader(std::int32_t& id, std::uint64_t& size, std::uint64_t file_size) {
  try {
    m_block_position = tellr();
    if (m_block_position >= file_size) return false;
    read(&id, 1);
    const std::uint64_t length = ReadLength();
    // A negative narrow length would step backwards and loop forever: stop here.
    if (!m_wide && static_cast<std::int64_t>(length) < 0) return false;
    // A block cut short (or never ended) keeps the size its header gives; only a
    // length too large to add the header to is held at the largest size.
    const std::uint64_t h = header_size();
    size = length > std::numeric_limits<std::uint64_t>::max() - h ? std::numeric_limits<std::uint64_t>::max()
                                                                  : length + h;
    if (length > file_size) return true;  // past any end: the walk stops here
    seekr(static_cast<std::int64_t>(m_block_position + size), kSeekBegin);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool C_file_io::ReadBlockDirectory() {
  C_file_seek_scope keep(*this);
  const std::uint64_t h = header_size();
  seekr(static_cast<std::int64_t>(h), kSeekEnd);
  const std::uint64_t trailer_size = ReadLength();
  std::int32_t trailer_id = 0;
  read(&trailer_id, 1);
  if (trailer_id != kDirectoryId) return false;
  const std::uint64_t file_size = tellr();
  // The smallest directory block is a header, the version word and a trailer.
  if (trailer_size >= file_size) return false;
  const std::uint64_t block_bytes = trailer_size + h;
  if (block_bytes >= file_size || block_bytes < 2 * h + 8) return false;
  seekr(-static_cast<std::int64_t>(block_bytes), kSeekCurrent);
  const std::uint64_t directory_position = tellr();
  std::int32_t id = 0;
  read(&id, 1);
  if (id != kDirectoryId) return false;
  const std::uint64_t length = ReadLength();
  std::uint64_t version = 1;
  read_raw64(version);
  if (version != 0) return false;
  {
    C_file_ZIP_scope zip(*this, true);
    std::uint32_t count = 0;
    ReadBytes(&count, 4);
    // Every listed block takes at least one header of the file: a larger count is damage.
    if (count > file_size / h)
      throw c_QJ_io_error("C_file_io::ReadBlockDirectory: block count exceeds the file size");
    for (std::uint32_t i = 0; i < count; ++i) {
      std::int32_t entry_id = 0;
      std::uint64_t position = 0;
      std::uint64_t size = 0;
      read(&entry_id, 1);
      read_raw64(position);
      read_raw64(size);
      m_block_index[entry_id] = {position, size};
    }
  }
  m_block_index[kDirectoryId] = {directory_position, length + h};
  return true;
}

bool C_file_io::ReadServiceTable() {
  if (!dft_begin_r_service(kFreeTableId)) return false;
  const std::uint64_t file_size = FileSize();
  C_file_ZIP_scope zip(*this, true);
  std::uint64_t version = 1;
  read_raw64(version);
  if (version != 0) return false;
  std::uint64_t count = 0;
  read_raw64(count);
  if (count > file_size / header_size())
    throw c_QJ_io_error("C_file_io::ReadServiceTable: free-block count exceeds the file size");
  for (std::uint64_t i = 0; i < count; ++i) {
    std::uint64_t position = 0;
    std::uint64_t size = 0;
    read_raw64(position);
    read_raw64(size);
    m_free_blocks[position] = size;
  }
  return true;
}

void C_file_io::WriteServiceTable() {
  C_file_DFT_scope block(*this, kFreeTableId, false, true);
  C_file_ZIP_scope zip(*this, false);
  write_raw64(0);
  write_raw64(m_free_blocks.size());
  for (const auto& [position, size] : m_free_blocks) {
    write_raw64(position);
    write_raw64(size);
  }
  zip.end();  // a table that could not be written must not pass for written
}

void C_file_io::WriteBlockDirectory() {
  C_file_DFT_scope block(*this, kDirectoryId, false, true);
  const std::uint64_t payload_start = tellw();
  write_raw64(0);
  {
    C_file_ZIP_scope zip(*this, false);
    // The directory lists every live block but itself; readers add it from the trailer.
    std::uint32_t count = 0;
    for (const auto& entry : m_block_index)
      if (entry.first != kDirectoryId) ++count;
    WriteBytes(&count, 4);
    for (const auto& [id, extent] : m_block_index) {
      if (id == kDirectoryId) continue;
      write(&id, 1);
      write_raw64(extent.first);
      write_raw64(extent.second);
    }
    zip.end();
  }
  const std::uint64_t trailer_size = tellw() + header_size() - payload_start;
  WriteLength(trailer_size);
  const std::int32_t trailer_id = kDirectoryId;
  write(&trailer_id, 1);
}

void C_file_io::Close() {
  if (!is_open()) return;
  try {
    CloseWritingTail();
  } catch (...) {
    // The file is closed whatever happened; the caller learns what went wrong.
    if (m_zstate != 0) m_zstate = 0;
    m_engine.reset();
    m_rw.erase({2, m_transport_id});
    current_file().close();
    throw;
  }
}

void C_file_io::CloseWritingTail() {
  std::uint64_t end = 0;
  bool wrote_tail = false;
  if (can_write() && m_indexing) {
    if (can_read()) {
      // An update must keep the blocks already in the file in its new directory.
      // A file whose index cannot be read is left as it is rather than given a
      // directory that would hide its blocks.
      if (m_block_index.empty()) BuildBlockIndex();
      if (!m_wrote_blocks) RefuseUpdateOverCutBlock();
      if (m_wrote_blocks) {
        seekw(static_cast<std::int64_t>(m_append_end), kSeekBegin);
      } else {
        seekw(static_cast<std::int64_t>(UpdateStart(false)), kSeekBegin);
      }
      // Extents in the region about to be rewritten stop existing with the old tail.
      const std::uint64_t tail_start = tellw();
      m_free_blocks.erase(m_free_blocks.lower_bound(tail_start), m_free_blocks.end());
      DropBlocksPast(tail_start);
    }
    WriteServiceTable();
    WriteBlockDirectory();
    end = tellw();
    if (current_rw().flush() != 0) throw c_QJ_io_error("C_file_io::Close: unable to write the file");
    wrote_tail = true;
  }
  const std::wstring name = file_name();
  const bool may_truncate = wrote_tail && !is_append();
  current_file().close();
  if (may_truncate) {
    // A file rewritten shorter must not keep its old tail: a stale trailer would
    // point readers at a directory that no longer exists.
    const std::filesystem::path path = platform::PathFromWide(name);
    std::error_code ec;
    if (std::filesystem::is_regular_file(path, ec)) {
      const auto size = std::filesystem::file_size(path, ec);
      if (!ec && size > end) std::filesystem::resize_file(path, end, ec);
      if (ec) throw c_QJ_io_error("C_file_io::Close: unable to truncate the file");
    }
  }
}

// ---- scopes ----

C_file_DFT_scope::C_file_DFT_scope(C_file_io& file, std::int32_t id, bool read, bool service)
    : m_read(read), m_id(id), m_file(file) {
  if (service)
    m_opened = read ? file.dft_begin_r_service(id) : file.dft_begin_w_service(id);
  else
    m_opened = read ? file.dft_begin_r(id) : file.dft_begin_w(id);
}

C_file_DFT_scope::~C_file_DFT_scope() {
  try {
    if (m_opened && !m_read) m_file.dft_end();
  } catch (const std::exception& e) {
    ReportPrintf("ERROR: C_file_DFT_scope_impl::dtor: %s %s(%d)\n", e.what(), __FILE__, __LINE__);
  }
}

C_file_ZIP_scope::C_file_ZIP_scope(C_file_io& file, bool reading) : m_read(reading), m_file(file) {
  if (m_read)
    file.begin_read_ZFILE();
  else
    file.begin_write_ZFILE();
}

void C_file_ZIP_scope::end() {
  m_ended = true;
  m_file.end_ZFILE();
}

C_file_ZIP_scope::~C_file_ZIP_scope() {
  if (m_ended) return;
  try {
    m_file.end_ZFILE();
  } catch (const std::exception& e) {
    ReportPrintf("ERROR: C_file_ZIP_scope::dtor: %s %s(%d)\n", e.what(), __FILE__, __LINE__);
  }
}

C_file_seek_scope::C_file_seek_scope(C_file_io& file) : m_file(file) {
  if (file.is_mapped() || file.is_read_write()) {
    m_restore_read = true;
    m_read_position = file.tellr();
  }
  if (file.can_write() || file.is_read_write()) {
    m_restore_write = true;
    m_write_position = file.tellw();
  }
}

C_file_seek_scope::~C_file_seek_scope() {
  try {
    if (m_restore_read) m_file.seekr(static_cast<std::int64_t>(m_read_position), kSeekBegin);
    if (m_restore_write) m_file.MoveWritePosition(m_write_position);
  } catch (const std::exception& e) {
    ReportPrintf("ERROR: C_file_seek_scope::dtor: %s %s(%d)\n", e.what(), __FILE__, __LINE__);
  }
}
