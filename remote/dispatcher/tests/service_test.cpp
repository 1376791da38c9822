// The file service over a real service connection: every request with its errors, paths
// that try to leave the results folder, uploads that stop early, the cleaner, sendfile.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include "wire/tests/dispatcher_fixture.h"

using namespace dispatcher_test;
using namespace ZNQCoreMessageUtils;

namespace {

template <class Body>
std::vector<char> body_of(Body b) {
  CZNQBasicArchive a;
  b.serialize(a);
  return a.bytes();
}
std::vector<char> text_body(const std::wstring& s) { return body_of(text_request{s}); }

// First int32 of a reply body (the result of result-first replies), 3 when absent.
int leading_result(const wire_frame& f) {
  DispatcherResult r;
  decode(f, r);
  return r.result;
}

class ServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    write_file(t.path / "res/a.txt", "alpha");
    write_file(t.path / "res/sub/b.TXT", "bravo!");
    write_file(t.path / "res/sub/b.txt.bak", "x");
    write_file(t.path / "res/sub/empty.txt", "");
    write_file(t.path / "outside/secret.txt", "do not read");
    std::filesystem::create_symlink(t.path / "outside/secret.txt", t.path / "res/sub/escape.txt");
    std::filesystem::create_symlink(t.path / "outside", t.path / "res/linkdir");
    d = std::make_unique<dispatcher_process>(
        t.path / "res",
        std::map<std::string, std::string>{
            {"link_timeout", "1"}, {"Tarnwell 2026_0", "/opt/tarnwell/solver"}, {"HOME_SECRET", "x"}});
    ASSERT_EQ(connect_service(c, d->port()), 0);
  }
  wire_frame ask(int id, const std::vector<char>& body) {
    EXPECT_TRUE(c.send_raw(dispatcher_message_tag(), id, body));
    wire_frame f;
    EXPECT_TRUE(c.receive(f)) << "request " << id << ": " << c.error();
    return f;
  }
  std::filesystem::path res() const { return t.path / "res"; }

  temp_folder t;
  std::unique_ptr<dispatcher_process> d;
  wire_client c;
};

}  // namespace

TEST_F(ServiceTest, RequestsAndTheirResults) {
  struct row {
    const char* what;
    int id;
    std::vector<char> body;
    int reply_id;
    int result;
  };
  const std::vector<row> rows = {
      {"solver path", 31, text_body(L"Tarnwell 2026_0"), 32, 0},
      {"other variable", 31, text_body(L"HOME_SECRET"), 32, 3},
      {"a dispatcher setting", 31, text_body(L"link_timeout"), 32, 0},
      {"an unset dispatcher setting", 31, text_body(L"cluster_job_template"), 32, 3},
      {"list", 35, text_body(L"sub"), 36, 0},
      {"list missing", 35, text_body(L"nope"), 36, 3},
      {"list ..", 35, text_body(L"sub/../.."), 36, 3},
      {"list absolute", 35, text_body(L"/etc"), 36, 3},
      {"list through link", 35, text_body(L"linkdir"), 36, 3},
      {"remove", 37, text_body(L"gone"), 30, 0},
      {"system info", 38, {}, 39, 0},
      {"check folder", 41, text_body(L"sub"), 30, 0},
      {"check missing", 41, text_body(L"missing"), 30, 3},
      {"check ..", 41, text_body(L".."), 30, 3},
      {"run mode", 45, text_body(L"ignored"), 46, 0},
      {"suspend unknown", 52, body_of(dispatcher_transfer_guid<52>{new_guid()}), 30, 3},
      {"resume", 53, body_of(dispatcher_transfer_guid<53>{new_guid()}), 30, 0},
      {"stop unknown", 51, body_of(DispatcherStopClient{new_guid(), false}), 30, 0},
      {"size of missing", 54, text_body(L"none.txt"), 55, 3},
      {"size of ..", 54, text_body(L"..\\outside\\secret.txt"), 55, 3},
      {"size through link", 54, text_body(L"sub/escape.txt"), 55, 3},
      {"size of folder", 54, text_body(L""), 55, 3},
      {"get absolute", 34, body_of(DispatcherGetFile{0, (t.path / "outside/secret.txt").wstring()}), 30, 3},
      {"tree bad mask", 60, body_of(DispatcherRecursiveFileList{L"", L"[abc"}), 36, 3},
      {"tree long mask", 60, body_of(DispatcherRecursiveFileList{L"", std::wstring(300, L'*')}), 36, 3},
      {"tree ..", 60, body_of(DispatcherRecursiveFileList{L"..", L".*"}), 36, 3},
      {"part outside", 61, body_of(DispatcherGetFilePart{0, L"../outside/secret.txt", 0, 1}), 62, 3},
      {"part past end", 61, body_of(DispatcherGetFilePart{0, L"a.txt", 1, 5}), 62, 3},
      {"part overflow", 61, body_of(DispatcherGetFilePart{0, L"a.txt", ~0ULL, 2}), 62, 3},
      {"part no body", 61, {}, 62, 3},
      {"upload ..", 33, body_of(DispatcherCopyFile{L"../x.txt", 1}), 32, 3},
      {"upload absolute", 33, body_of(DispatcherCopyFile{L"/tmp/x.txt", 1}), 32, 3},
      {"upload through link", 33, body_of(DispatcherCopyFile{L"linkdir/x.txt", 1}), 32, 3},
  };
  for (const auto& r : rows) {
    wire_frame f = ask(r.id, r.body);
    EXPECT_EQ(f.id, r.reply_id) << r.what;
    EXPECT_EQ(leading_result(f), r.result) << r.what;
    if (r.reply_id == 62) {
      EXPECT_EQ(f.tag, dispatcher_settings::service_client_guid()) << r.what;
      EXPECT_EQ(f.size, 4u) << r.what;
    }
  }
  EXPECT_FALSE(std::filesystem::exists(t.path / "x.txt"));
  EXPECT_FALSE(std::filesystem::exists(t.path / "outside/x.txt"));
  EXPECT_TRUE(d->log_has("[client:service] can't find solver path for HOME_SECRET"));
  EXPECT_TRUE(d->log_has("[client:service]invalid file mask."));
  EXPECT_TRUE(d->log_has("[client:service] can't open file \""));
}

TEST_F(ServiceTest, ListingsReadsAndParts) {
  DispatcherFileList list;
  decode(ask(35, text_body(L"sub")), list);
  ASSERT_EQ(list.files.size(), 2u);  // b.TXT and b.txt.bak: not the empty file, not the link
  list = {};
  decode(ask(60, body_of(DispatcherRecursiveFileList{L"", L".*\\.txt"})), list);
  std::vector<std::wstring> names;
  for (auto& e : list.files) names.push_back(e.name);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::wstring>{L"/a.txt", L"/sub/b.TXT"}));

  // 54: size then raw bytes; 34: result then raw bytes.
  wire_frame f = ask(54, text_body(L"sub\\b.TXT"));
  DispatcherFileSize size;
  decode(f, size);
  ASSERT_EQ(size.result, 0);
  ASSERT_EQ(size.size, 6u);
  std::string bytes(6, '\0');
  ASSERT_TRUE(c.receive_exact(bytes.data(), 6));
  EXPECT_EQ(bytes, "bravo!");
  f = ask(34, body_of(DispatcherGetFile{0, L"a.txt"}));
  EXPECT_EQ(leading_result(f), 0);
  bytes.assign(5, '\0');
  ASSERT_TRUE(c.receive_exact(bytes.data(), 5));
  EXPECT_EQ(bytes, "alpha");
  // 61: exactly to the end, and length 0.
  f = ask(61, body_of(DispatcherGetFilePart{0, L"a.txt", 2, 3}));
  EXPECT_EQ(f.size, 7u);
  EXPECT_EQ(std::string(f.body.begin() + 4, f.body.end()), "pha");
  f = ask(61, body_of(DispatcherGetFilePart{0, L"a.txt", 5, 0}));
  EXPECT_EQ(f.size, 4u);
  EXPECT_EQ(leading_result(f), 0);
  // 66 with an empty queue, 71 for an unknown client.
  f = ask(66, {});
  EXPECT_EQ(f.id, 67);
  const GUID nobody = new_guid();
  f = ask(71, body_of(dispatcher_transfer_guid<71>{nobody}));
  EXPECT_EQ(f.id, 59);
}

TEST_F(ServiceTest, UploadsAppearWholeOrNotAtAll) {
  // A complete upload into new folders.
  const std::string data(100000, 'u');
  wire_frame f = ask(33, body_of(DispatcherCopyFile{L"new/deep/file.bin", data.size()}));
  DispatcherRemoteFilePath reply;
  decode(f, reply);
  ASSERT_EQ(reply.result, 0);
  EXPECT_EQ(platform::ToUtf8(reply.path), (res() / "new/deep/file.bin").string());
  ASSERT_TRUE(c.send_bytes(data.data(), data.size()));
  EXPECT_EQ(ask(45, {}).id, 46);
  EXPECT_EQ(read_file(res() / "new/deep/file.bin"), data);

  // An upload that stops early keeps the bytes it received; a download of the same path
  // meanwhile sees the previous complete file.
  write_file(res() / "same.txt", "old");
  wire_client up;
  ASSERT_EQ(connect_service(up, d->port()), 0);
  DispatcherCopyFile req{L"same.txt", 1000};
  up.send(33, req);
  ASSERT_TRUE(up.receive(f));
  up.send_bytes("new", 3);
  f = ask(54, text_body(L"same.txt"));
  DispatcherFileSize size;
  decode(f, size);
  ASSERT_EQ(size.size, 3u);
  std::string got(3, '\0');
  ASSERT_TRUE(c.receive_exact(got.data(), 3));
  EXPECT_EQ(got, "old");
  up.close();
  EXPECT_TRUE(eventually([&] {
    for (auto& e : std::filesystem::directory_iterator(res()))
      if (e.path().filename().string().find(".upload-") != std::string::npos) return false;
    return true;
  }));
  EXPECT_TRUE(eventually([&] { return read_file(res() / "same.txt") == "new"; })) << read_file(res() / "same.txt");

  // More bytes than the disk has: refused before any byte.
  f = ask(33, body_of(DispatcherCopyFile{L"huge.bin", 1ULL << 60}));
  EXPECT_EQ(leading_result(f), 3);
  EXPECT_FALSE(std::filesystem::exists(res() / "huge.bin"));
  EXPECT_TRUE(d->log_has("can't create file: "));
  // A refused upload into new folders takes them away again; folders that were there stay.
  f = ask(33, body_of(DispatcherCopyFile{L"fresh/deeper/huge.bin", 1ULL << 60}));
  EXPECT_EQ(leading_result(f), 3);
  EXPECT_FALSE(std::filesystem::exists(res() / "fresh"));
  f = ask(33, body_of(DispatcherCopyFile{L"sub/new/huge.bin", 1ULL << 60}));
  EXPECT_EQ(leading_result(f), 3);
  EXPECT_FALSE(std::filesystem::exists(res() / "sub/new"));
  EXPECT_TRUE(std::filesystem::exists(res() / "sub/b.TXT"));
}

TEST_F(ServiceTest, WriteTestTakesAbsoluteFoldersOnlyBelowTheResultsFolder) {
  const std::string root = std::filesystem::canonical(res()).string();
  struct row {
    std::string folder;
    int result;
  } rows[] = {{root + "/sub", 0},        {root, 0},
              {root + "\\sub", 0},       {"sub", 0},
              {root + "/missing", 3},    {(t.path / "outside").string(), 3},
              {root + "/../outside", 3}, {root + "x/sub", 3},
              {root + "/linkdir", 3}};
  for (const auto& r : rows)
    EXPECT_EQ(leading_result(ask(41, text_body(platform::FromUtf8(r.folder)))), r.result) << r.folder;
}

TEST(ServiceDownload, AClientResettingItsConnectionMidDownloadEndsOnlyThatConnection) {
  temp_folder t;
  write_file(t.path / "big.bin", std::string(32 << 20, 'z'));
  dispatcher_process d(t.path);
  ASSERT_GT(d.port(), 0);
  // Whole-file and part reads, each reset by the client after a few bytes: the dispatcher's
  // next send meets a reset connection.
  for (int id : {34, 54, 61, 34}) {
    wire_client c;
    ASSERT_EQ(connect_service(c, d.port()), 0);
    if (id == 34) {
      DispatcherGetFile req{0, L"big.bin"};
      c.send(34, req);
    } else if (id == 54) {
      text_request req{L"big.bin"};
      c.send(54, req);
    } else {
      DispatcherGetFilePart req{0, L"big.bin", 0, 32 << 20};
      c.send(61, req);
    }
    char some[4096];
    ASSERT_TRUE(c.receive_exact(some, sizeof some));
    linger hard{1, 0};
    ::setsockopt(c.fd(), SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    c.close();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_TRUE(d.log_has(" connection ended: "));
  // Still serving.
  wire_client after;
  EXPECT_EQ(connect_service(after, d.port()), 0);
  EXPECT_EQ(::kill(d.pid(), 0), 0);
}

TEST_F(ServiceTest, CleanerRemovesQueuedFoldersButNothingOutside) {
  write_file(res() / "job/r/1.dat", "1");
  write_file(res() / "job2/x.dat", "2");
  std::filesystem::create_symlink(t.path / "outside", res() / "job2/link");
  EXPECT_EQ(leading_result(ask(37, text_body(L"job"))), 0);
  EXPECT_EQ(leading_result(ask(37, text_body(L"job"))), 0);
  EXPECT_EQ(leading_result(ask(37, text_body(L"job2"))), 0);
  // A folder outside the results folder is refused, and the refusal is answered.
  EXPECT_EQ(leading_result(ask(37, text_body(L"../outside"))), kFailed);
  EXPECT_TRUE(eventually(
      [&] { return !std::filesystem::exists(res() / "job") && !std::filesystem::exists(res() / "job2"); },
      5000));
  EXPECT_EQ(read_file(t.path / "outside/secret.txt"), "do not read");
}

TEST_F(ServiceTest, UnknownIdEndsTheConnection) {
  c.send_empty(30);
  EXPECT_TRUE(c.closed_by_peer(3000));
  EXPECT_TRUE(d->log_has("[client:service] error: invalid message id"));
  EXPECT_TRUE(d->log_has("[connection:internal] error: "));
}

namespace {

// Waits until the link check has swept a record made after the call. A solver's control
// connection for a new client, closed again, leaves a record without connections: one tick
// marks it, a later one removes it and tells the monitors (59), so the marking tick, whose
// cleaner runs after its sweep, has run whole by then.
void await_link_sweep(int port) {
  wire_client mon, control;
  ASSERT_EQ(connect_service(mon, port), 0);
  mon.send_empty(57);
  wire_frame f;
  ASSERT_TRUE(mon.receive(f));
  const dispatcher_transfer_guid<43> client{new_guid()};
  ASSERT_TRUE(control.connect("127.0.0.1", port));
  ASSERT_TRUE(control.send_raw(dispatcher_message_tag(), 43, body_of(client)));
  for (int awaited : {58, 59}) {
    guid_message g;
    do {
      ASSERT_TRUE(mon.receive(f, 60000)) << "notice " << awaited << ": " << mon.error();
      decode(f, g);
    } while (f.id != awaited || !(g.client == client.client));
    control.close();
  }
}

}  // namespace

TEST(ServiceCleaner, DisabledKeepsTheFolder) {
  temp_folder t;
  write_file(t.path / "keep/x", "x");
  dispatcher_process d(t.path, {{"link_timeout", "1"}, {"disable_temp_clean", "1"}});
  wire_client c;
  ASSERT_EQ(connect_service(c, d.port()), 0);
  c.send_raw(dispatcher_message_tag(), 37, text_body(L"keep"));
  wire_frame f;
  ASSERT_TRUE(c.receive(f));
  // The removal will never be made: the answer says so.
  EXPECT_EQ(leading_result(f), kFailed);
  await_link_sweep(d.port());
  EXPECT_TRUE(std::filesystem::exists(t.path / "keep/x"));
}

TEST(ServiceDownload, UsesSendfile) {
  if (std::system("command -v strace >/dev/null 2>&1") != 0) GTEST_SKIP() << "strace is not installed";
  temp_folder t;
  write_file(t.path / "big.bin", std::string(3 << 20, 'z'));
  const auto trace = t.path / "trace.txt";
  dispatcher_process d(t.path);
  ASSERT_GT(d.port(), 0);
  // strace attached to the running dispatcher, detached again before it stops.
  const std::string pid = std::to_string(d.pid());
  const char* argv[] = {"strace", "-f",          "-qq", "-e",        "trace=sendfile",
                        "-o",     trace.c_str(), "-p",  pid.c_str(), nullptr};
  pid_t tracer = 0;
  ASSERT_EQ(posix_spawnp(&tracer, "strace", nullptr, nullptr, const_cast<char**>(argv), environ), 0);
  // The download starts once the tracer holds every thread of the dispatcher, not after a
  // guess at how long attaching takes.
  const auto traced = [&] {
    std::error_code ec;
    bool any = false;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + pid + "/task", ec)) {
      const std::string status = read_file(task.path() / "status");
      const auto at = status.find("TracerPid:");
      if (at == std::string::npos || std::atoi(status.c_str() + at + 10) == 0) return false;
      any = true;
    }
    return any;
  };
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!traced() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_TRUE(traced()) << "strace did not attach to the dispatcher";
  wire_client c;
  ASSERT_EQ(connect_service(c, d.port()), 0);
  c.send_raw(dispatcher_message_tag(), 54, text_body(L"big.bin"));
  wire_frame f;
  ASSERT_TRUE(c.receive(f));
  DispatcherFileSize size;
  decode(f, size);
  ASSERT_EQ(size.size, 3u << 20);
  std::string data(size.size, '\0');
  ASSERT_TRUE(c.receive_exact(data.data(), data.size()));
  EXPECT_EQ(data, std::string(3 << 20, 'z'));
  ::kill(tracer, SIGINT);
  int status = 0;
  ::waitpid(tracer, &status, 0);
  EXPECT_NE(read_file(trace).find("sendfile("), std::string::npos);
}

// A recursive listing is (name, size) entries and nothing after them, and a request 60 with
// bytes after its mask is answered as one without them.
TEST_F(ServiceTest, ARecursiveListingIsNamesAndSizesOnly) {
  const wire_frame plain = ask(60, body_of(DispatcherRecursiveFileList{L"", L".*"}));
  DispatcherFileList list;
  CZNQIArchive in(plain.body.data(), plain.body.size());
  ASSERT_TRUE(list.serialize(in));
  ASSERT_EQ(list.result, 0);
  ASSERT_FALSE(list.files.empty());
  EXPECT_EQ(in.remaining(), 0u);
  std::vector<char> longer = body_of(DispatcherRecursiveFileList{L"", L".*"});
  longer.push_back(1);
  const wire_frame extra = ask(60, longer);
  EXPECT_EQ(extra.body, plain.body);
}
