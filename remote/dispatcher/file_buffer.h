// Files of the file service: `file_buffer`, an open file with a byte range that a TCP
// connection sends with sendfile; `file_writer`, the target of an upload, which becomes
// visible under its name only once every announced byte has arrived.
#pragma once

#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <exception>
#include <functional>
#include <string>

/// Thrown when the target folder has less free space than the upload announces.
class not_enough_space : public std::exception {};
/// Thrown when the upload's file cannot be created.
class cant_create_file : public std::exception {};

/// An open file and the range [position, end) still to send.
class file_buffer {
 public:
  ~file_buffer();
  file_buffer(const file_buffer&) = delete;
  file_buffer& operator=(const file_buffer&) = delete;

  /// The whole file; not open when the path cannot be opened for reading.
  static boost::shared_ptr<file_buffer> open_file(const std::string& path);
  /// Takes an open descriptor of a regular file (whole file); closes it on destruction.
  static boost::shared_ptr<file_buffer> from_fd(int fd);
  /// Bytes [offset, offset + length) of the descriptor's file (opened beneath the results
  /// folder by the caller); not open when the range does not lie inside the file (overflow
  /// included) or the size cannot be read.
  static boost::shared_ptr<file_buffer> open_file_part(int fd, std::uint64_t length, std::uint64_t offset);

  bool is_open() const { return fd_ >= 0; }
  int handle() const { return fd_; }
  std::uint64_t position() const { return position_; }
  std::uint64_t end_offset() const { return end_; }
  /// Length of the next piece to send: the rest, at most 1 GiB.
  std::int32_t next_chunk() const;
  bool at_end() const { return fd_ < 0 || next_chunk() == 0; }
  void advance(std::uint64_t n) { position_ += n; }
  /// The end offset: for a whole file its size.
  std::uint64_t size() const { return end_; }

 private:
  file_buffer() = default;
  int fd_ = -1;
  std::uint64_t end_ = 0;
  std::uint64_t position_ = 0;
};

/// Receives the raw bytes of an upload into a hidden file beside the target and renames it
/// to the target name when the announced size is complete, or, when the upload stops early,
/// when the writer goes (the bytes received so far are kept). A failed write or rename
/// removes the file, and then its folder when that holds nothing else.
class file_writer {
 public:
  /// `dirfd` (taken over) is the target's folder, `name` the file name in it, `display` the
  /// full path for replies and logs. Throws not_enough_space or cant_create_file.
  file_writer(int dirfd, std::string name, std::string display, std::uint64_t expected_size,
              bool check_space);
  ~file_writer();
  file_writer(const file_writer&) = delete;
  file_writer& operator=(const file_writer&) = delete;

  /// Writes n bytes; false once the file has failed (later bytes are dropped, still counted).
  bool write(const char* data, std::size_t n);
  std::uint64_t expected_size() const { return expected_; }
  std::uint64_t remaining() const { return expected_ - received_; }
  const std::string& path() const { return display_; }
  /// True once the whole file has been written and renamed into place.
  bool completed() const { return completed_; }
  /// Removes the target's folder when it is empty; called once after a failed write or rename.
  void set_folder_cleanup(std::function<void()> cleanup) { folder_cleanup_ = std::move(cleanup); }

 private:
  void finish();
  void discard();

  int dirfd_ = -1;
  int fd_ = -1;
  std::string name_;
  std::string temp_name_;
  std::string display_;
  std::uint64_t expected_ = 0;
  std::uint64_t received_ = 0;
  bool failed_ = false;
  std::function<void()> folder_cleanup_;
  bool completed_ = false;
};
