// The loopback server for end-to-end scripts.
//
//   loopback_http_server --port-file FILE [--record FILE] [--lifetime SECONDS]
//                        [--trickle MS] [--reply PATH STATUS BODY_FILE]...
//
// Listens on 127.0.0.1, writes its port to the port file once it accepts
// connections, answers PATH with STATUS and the bytes of BODY_FILE as JSON, and
// after every request rewrites the record file as a JSON array of
// {"method", "target", "body"}. With --trickle the replies come in pieces of
// five bytes, one every MS milliseconds (an answer that takes its time). It ends on SIGTERM or SIGINT, or after the
// lifetime (10 s unless given, at most 600).
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "test_support/loopback_server.hpp"

namespace {

volatile std::sig_atomic_t stop_requested = 0;
void on_signal(int) { stop_requested = 1; }

int usage() {
    std::fprintf(stderr,
                 "usage: loopback_http_server --port-file FILE [--record FILE] [--lifetime SECONDS] "
                 "[--trickle MS] [--reply PATH STATUS BODY_FILE]...\n");
    return 2;
}

bool write_whole(const std::string& path, const std::string& text) {
    const std::string temp = path + ".part";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!(out << text)) return false;
    }
    return std::rename(temp.c_str(), path.c_str()) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string port_file;
    std::string record_file;
    long lifetime_s = 10;
    long trickle_ms = 0;
    struct Reply {
        std::string path;
        int status;
        std::string body;
    };
    std::vector<Reply> replies;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--port-file" && i + 1 < argc) {
            port_file = argv[++i];
        } else if (arg == "--record" && i + 1 < argc) {
            record_file = argv[++i];
        } else if (arg == "--lifetime" && i + 1 < argc) {
            lifetime_s = std::strtol(argv[++i], nullptr, 10);
            if (lifetime_s <= 0 || lifetime_s > 600) return usage();
        } else if (arg == "--trickle" && i + 1 < argc) {
            trickle_ms = std::strtol(argv[++i], nullptr, 10);
            if (trickle_ms <= 0 || trickle_ms > 10000) return usage();
        } else if (arg == "--reply" && i + 3 < argc) {
            Reply r;
            r.path = argv[++i];
            r.status = static_cast<int>(std::strtol(argv[++i], nullptr, 10));
            std::ifstream in(argv[++i], std::ios::binary);
            if (!in) {
                std::fprintf(stderr, "loopback_http_server: cannot read %s\n", argv[i]);
                return 1;
            }
            r.body.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            replies.push_back(std::move(r));
        } else {
            return usage();
        }
    }
    if (port_file.empty()) return usage();

    std::signal(SIGTERM, on_signal);
    std::signal(SIGINT, on_signal);
    test_support::LoopbackServer::Options options;
    options.lifetime = std::chrono::seconds(lifetime_s);
    auto started = test_support::LoopbackServer::start(options);
    if (!started) {
        std::fprintf(stderr, "loopback_http_server: %s\n", started.error().message().c_str());
        return 1;
    }
    auto& server = *started.value();
    for (const Reply& r : replies) {
        test_support::ScriptedReply reply = test_support::ScriptedReply::json(r.status, r.body);
        if (trickle_ms > 0) {
            reply.delivery = test_support::ScriptedReply::Delivery::trickled;
            reply.piece_delay = std::chrono::milliseconds(trickle_ms);
        }
        server.reply(r.path, std::move(reply));
    }
    if (!write_whole(port_file, std::to_string(server.port()) + "\n")) {
        std::fprintf(stderr, "loopback_http_server: cannot write %s\n", port_file.c_str());
        return 1;
    }

    const auto deadline = std::chrono::steady_clock::now() + options.lifetime;
    std::size_t recorded = 0;
    while (!stop_requested && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const auto requests = server.requests();
        if (record_file.empty() || requests.size() == recorded) continue;
        recorded = requests.size();
        nlohmann::json all = nlohmann::json::array();
        for (const auto& r : requests)
            all.push_back({{"method", r.method}, {"target", r.target}, {"body", r.body}});
        write_whole(record_file, all.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n");
    }
    server.stop();
    return 0;
}
