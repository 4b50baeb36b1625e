/*
 * Tests the archive download against a TLS loopback server: what lands on disk, what progress is
 * reported and what a failure leaves behind. The fixture points TMPDIR at a folder of its own, so
 * the download folders appear there and can be listed before and after a case. A successful result
 * owns its folder, and letting go of it deletes the archive. TMPDIR belongs to the whole process,
 * so two of these fixtures must not overlap on different threads.
 */
#include "org_update/download.hpp"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <chrono>
#include <cstdlib>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <vector>

#include "test_support/loopback_server.hpp"

namespace download_test {

namespace {

using namespace std::chrono_literals;
using test_support::LoopbackServer;
using test_support::ScriptedReply;
using Delivery = ScriptedReply::Delivery;

// Downloads land in a temporary folder of the test's own (TMPDIR), so that
// what a case leaves behind can be seen.
struct ArchiveServer {
    ArchiveServer() : tmp(std::move(platform::fs::TempDir::create("update-download-test")).value()) {
        // Copied into a string because setenv may invalidate the pointer getenv returned. An unset
        // variable is kept apart from an empty one, so the destructor can restore either. The
        // fixture's own folder already exists by now and so lies in the outer temporary folder.
        saved_tmpdir = std::getenv("TMPDIR") ? std::optional<std::string>(std::getenv("TMPDIR")) : std::nullopt;
        ::setenv("TMPDIR", tmp.path().c_str(), 1);
        auto started = LoopbackServer::start({.tls = true, .lifetime = 10'000ms});
        EXPECT_TRUE(started.ok()) << started.error().message();
        server = std::move(started).value();
        options.ca_file = server->ca_file();
        options.timeout = 3000ms;
    }
    ~ArchiveServer() {
        // Runs before the members are destroyed, so TMPDIR stops naming the folder before tmp goes
        // away.
        if (saved_tmpdir) ::setenv("TMPDIR", saved_tmpdir->c_str(), 1);
        else ::unsetenv("TMPDIR");
    }
    // The download folders that exist now.
    std::vector<std::filesystem::path> download_folders() const {
        std::vector<std::filesystem::path> found;
        // Lists one level only: a download's folder counts, the files inside it do not.
        for (const auto& e : std::filesystem::directory_iterator(tmp.path())) found.push_back(e.path());
        return found;
    }
    std::string url(const std::string& path) const { return server->base_url() + path; }
    void serve(const std::string& path, int status, std::string body, Delivery delivery = Delivery::whole) {
        ScriptedReply reply;
        reply.status = status;
        reply.body = std::move(body);
        reply.delivery = delivery;
        // The body is 100,000 bytes in the first test, so pieces of 4096 make it arrive in many
        // parts.
        reply.piece_bytes = 4096;
        server->reply(path, reply);
    }
    platform::fs::TempDir tmp;
    std::optional<std::string> saved_tmpdir;
    std::unique_ptr<LoopbackServer> server;
    update::DownloadOptions options;
};

TEST(UpdateDownload, WritesTheWholeArchiveIntoAPrivateFolder) {
    ArchiveServer s;
    const std::string body(100'000, 'z');
    s.serve("/a.zip", 200, body);
    std::vector<std::pair<std::uint64_t, std::optional<std::uint64_t>>> progress;
    auto got = update::download_update_inner(s.url("/a.zip"), s.options,
                                             [&](std::uint64_t n, std::optional<std::uint64_t> t) { progress.push_back({n, t}); });
    ASSERT_TRUE(got.ok()) << got.error().message();
    EXPECT_EQ(got->zip_path.filename(), "update.zip");
    std::ifstream in(got->zip_path, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), body);
    ASSERT_FALSE(progress.empty());
    // The last report must show the full count, and with a known length the total equals it.
    EXPECT_EQ(progress.back().first, body.size());
    EXPECT_EQ(progress.back().second, body.size());
    const auto folder = got->zip_path.parent_path();
    // The mask keeps the nine permission bits, so the folder must be open to its owner and to
    // nobody else.
    EXPECT_EQ(std::filesystem::status(folder).permissions() & std::filesystem::perms::all, std::filesystem::perms::owner_all);
    // The result owns the folder: releasing it must remove the archive and the folder together.
    got->folder.reset();
    EXPECT_FALSE(std::filesystem::exists(folder));
}

TEST(UpdateDownload, WithoutContentLengthTheTotalIsAbsent) {
    ArchiveServer s;
    const std::string body(20'000, 'q');
    // A chunked reply carries no Content-Length, so the total stays unknown in each progress call,
    // while the byte count still runs up to 20,000.
    s.serve("/c.zip", 200, body, Delivery::chunked);
    std::vector<std::optional<std::uint64_t>> totals;
    std::uint64_t last = 0;
    auto got = update::download_update_inner(s.url("/c.zip"), s.options, [&](std::uint64_t n, std::optional<std::uint64_t> t) {
        totals.push_back(t);
        last = n;
    });
    ASSERT_TRUE(got.ok()) << got.error().message();
    EXPECT_EQ(last, body.size());
    for (const auto& t : totals) EXPECT_FALSE(t);
    EXPECT_EQ(std::filesystem::file_size(got->zip_path), body.size());
}

TEST(UpdateDownload, FailuresLeaveNoFolderBehind) {
    ArchiveServer s;
    s.serve("/missing.zip", 404, "<html>Not Found</html>");
    s.serve("/cut.zip", 200, std::string(50'000, 'c'), Delivery::closed_midway);
    s.serve("/big.zip", 200, std::string(9'000, 'b'));
    s.serve("/big-chunked.zip", 200, std::string(9'000, 'b'), Delivery::chunked);
    s.serve("/silent.zip", 200, "x", Delivery::silent);
    // Taken once, before any download. Each case is compared with this same list, so a folder left
    // by an earlier case would show up in the later ones too.
    const auto before = s.download_folders();
    struct Case {
        const char* path;
        std::uint64_t cap;
        std::chrono::milliseconds timeout;
    };
    // The two "big" rows send 9,000 bytes against a cap of 8,000. One announces its length and the
    // other does not, so the cap must also hold for bytes counted as they arrive. The silent row
    // has a shorter time-out to keep the test quick.
    for (const Case& c : {Case{"/missing.zip", 1 << 20, 3000ms}, Case{"/cut.zip", 1 << 20, 3000ms},
                          Case{"/big.zip", 8'000, 3000ms}, Case{"/big-chunked.zip", 8'000, 3000ms},
                          Case{"/silent.zip", 1 << 20, 200ms}}) {
        update::DownloadOptions options = s.options;
        options.max_bytes = c.cap;
        options.timeout = c.timeout;
        // An empty progress callback is allowed.
        auto got = update::download_update_inner(s.url(c.path), options, {});
        EXPECT_FALSE(got.ok()) << c.path;
        EXPECT_EQ(s.download_folders(), before) << c.path;
    }
    EXPECT_FALSE(update::download_update_inner("http://127.0.0.1:9/a.zip", s.options, {}).ok());
}

TEST(UpdateDownload, AsynchronousDownloadHandsTheFolderOver) {
    ArchiveServer s;
    s.serve("/a.zip", 200, "PK-bytes");
    std::mutex mutex;
    std::condition_variable cv;
    std::optional<update::DownloadResult> answer;
    // The callback runs on another thread, so the answer is moved out under the lock. With it goes
    // the ownership of the folder.
    update::download_update(s.url("/a.zip"), s.options, {}, update::download_channel([&](update::DownloadResult r) {
        std::lock_guard lock(mutex);
        answer = std::move(r);
        cv.notify_all();
    }));
    // Held until the end of the test. It is released before the answer is destroyed, because it is
    // declared after it.
    std::unique_lock lock(mutex);
    ASSERT_TRUE(cv.wait_for(lock, 5s, [&] { return answer.has_value(); }));
    ASSERT_TRUE(*answer);
    // "PK-bytes" is 8 bytes long. The file must still be there after the hand-over, as the answer
    // now owns its folder.
    EXPECT_EQ(std::filesystem::file_size((*answer)->zip_path), 8u);
}

}  // namespace

}  // namespace download_test
