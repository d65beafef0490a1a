// A real HTTP server on loopback for the tests, started and stopped by the test: python3's own
// server over a folder, plus a few addresses for exact replies:
//   /status/CODE          that status, with a JSON body of the catalogue's form
//   /slow/MS/REST         REST served after MS milliseconds
//   /big/BYTES            a body of BYTES bytes
//   /loop                 a redirect to itself
//   /redirect?TARGET      a redirect to TARGET (any scheme)
//   anything else         the file under the folder ("index" for a path ending in '/'), or 404
#pragma once

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace testing_support {

inline constexpr const char* kHttpServerScript = R"PY(
import http.server, os, sys, time, urllib.parse
root = sys.argv[1]
class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    def log_message(self, *args):
        pass
    def reply(self, code, body=b"", location=None):
        self.send_response(code)
        if location is not None:
            self.send_header("Location", location)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)
    def do_GET(self):
        path, _, query = self.path.partition("?")
        parts = path.strip("/").split("/")
        if parts[0] == "status":
            return self.reply(int(parts[1]), b'{"ID":"x","List":[{"Name":"A","MarketUrl":"https://m"}]}')
        if parts[0] == "slow":
            time.sleep(int(parts[1]) / 1000)
            path = "/" + "/".join(parts[2:]) + ("/" if path.endswith("/") else "")
        elif parts[0] == "big":
            return self.reply(200, b"x" * int(parts[1]))
        elif parts[0] == "loop":
            return self.reply(302, location="/loop")
        elif parts[0] == "redirect":
            return self.reply(302, location=urllib.parse.unquote(query))
        file = os.path.join(root, path.lstrip("/")) + ("index" if path.endswith("/") else "")
        if not os.path.isfile(file):
            return self.reply(404, b"not found")
        with open(file, "rb") as f:
            self.reply(200, f.read())
class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True
    def handle_error(self, request, client_address):
        pass  # a client that hangs up early (a size limit reached) is no fault here
server = Server(("127.0.0.1", 0), Handler)
print(server.server_address[1], flush=True)
server.serve_forever()
)PY";

class LocalHttpServer {
public:
    explicit LocalHttpServer(std::filesystem::path folder) : folder_(std::move(folder)) {
        int out[2];
        if (::pipe(out) != 0) {
            ADD_FAILURE() << "no pipe";
            return;
        }
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(out[1], 1);
            ::close(out[0]);
            ::close(out[1]);
            ::execlp("python3", "python3", "-c", kHttpServerScript, folder_.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(out[1]);
        FILE* from = ::fdopen(out[0], "r");
        int port = 0;
        if (from == nullptr || std::fscanf(from, "%d", &port) != 1) ADD_FAILURE() << "the test server did not start";
        if (from) std::fclose(from);
        base_ = "http://127.0.0.1:" + std::to_string(port);
    }
    ~LocalHttpServer() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    // "http://127.0.0.1:PORT", without a slash at the end.
    const std::string& Base() const { return base_; }
    std::string Url(const std::string& path) const { return base_ + path; }
    const std::filesystem::path& Folder() const { return folder_; }

private:
    std::filesystem::path folder_;
    std::string base_;
    pid_t pid_ = -1;
};

}  // namespace testing_support
