/*
 * Asks a time server over UDP with one 48-byte datagram and hands the reply's bytes to the
 * configured reader. Each query first registers its deadline on the calling thread, then runs on a
 * detached thread that does the lookup, the send and the wait. Its result goes back only through
 * the shared part, so the thread may outlive the service.
 */
#include "platform/net/DesktopNetworkTimeShared.h"

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <set>
#include <thread>

#include <fmt/format.h>

#include "engine/log/Log.h"

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

// Closes the descriptor on every way out of AskServer; -1, which socket() returns on failure, is
// left alone.
struct Socket {
    int fd = -1;
    ~Socket() {
        if (fd >= 0) close(fd);
    }
};

// On the worker: touches nothing but its arguments.
NetworkTimeReply AskServer(const DesktopNetworkTimeConfig& config, Clock::time_point deadline, std::string& why) {
    NetworkTimeReply failed;
    addrinfo hints{};
    hints.ai_family = AF_INET;  // the socket is IPv4: "localhost" must not answer ::1
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    std::string port = std::to_string(config.port);
    if (int error = getaddrinfo(config.host.c_str(), port.c_str(), &hints, &found); error != 0 || !found) {
        why = fmt::format("no address for {}: {}", config.host, gai_strerror(error));
        failed.failure = NetworkTimeFailure::Lookup;
        return failed;
    }
    sockaddr_in address{};
    // Copied out so that the list can be freed at once; only the first address found is tried.
    std::memcpy(&address, found->ai_addr, std::min<std::size_t>(found->ai_addrlen, sizeof address));
    freeaddrinfo(found);

    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    // The lookup may have used up part of the bound, so the wait gets the smaller of the two: with
    // a 3 s bound and a lookup of 1.2 s, 1800 ms remain and win over a 3000 ms receive time-out.
    long timeoutMs = std::min<long>(config.receiveTimeoutMs, static_cast<long>(left));
    // Zero must not reach the socket, where a receive time-out of 0 means waiting without end.
    if (timeoutMs <= 0) {
        failed.failure = NetworkTimeFailure::NoReply;
        return failed;
    }
    Socket s{socket(AF_INET, SOCK_DGRAM, 0)};
    // Split into seconds and microseconds: 1800 ms gives 1 and 800000.
    timeval timeout{timeoutMs / 1000, static_cast<suseconds_t>((timeoutMs % 1000) * 1000)};
    std::array<std::uint8_t, 48> buffer{};
    buffer[0] = 0x1B;  // leap 0, version 3, client
    // Connecting a UDP socket sends nothing; it fixes the peer, so send needs no address and recv
    // takes datagrams from that server alone.
    if (s.fd < 0 || connect(s.fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        setsockopt(s.fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout) != 0 ||
        send(s.fd, buffer.data(), buffer.size(), 0) != static_cast<ssize_t>(buffer.size())) {
        why = fmt::format("cannot ask {}:{}: {}", config.host, config.port, std::strerror(errno));
        failed.failure = NetworkTimeFailure::Socket;
        return failed;
    }
    // The reply lands in the request's buffer: what a short reply leaves keeps the request's bytes.
    ssize_t got = recv(s.fd, buffer.data(), buffer.size(), 0);
    // A receive time-out also ends here, as recv then returns -1.
    if (got < 0) {
        why = fmt::format("no reply from {}:{}: {}", config.host, config.port, std::strerror(errno));
        failed.failure = NetworkTimeFailure::NoReply;
        return failed;
    }
    // The reader runs on this worker thread, not on the main loop, and is given the length
    // actually received.
    return {config.readReply(buffer.data(), static_cast<std::size_t>(got)), NetworkTimeFailure::None};
}

}  // namespace

void DesktopNetworkTime::Ask(std::int64_t handle) {
    if (config_.host.empty() || !config_.readReply) {
        AnswerFailure(handle, NetworkTimeFailure::NoServer);
        return;
    }
    // Registered before the thread starts, so even an immediate reply finds its handle waiting.
    Clock::time_point deadline = Wait(handle);
    // The worker holds the shared part and its own copy of the settings, nothing of the service.
    std::thread([shared = shared_, config = config_, handle, deadline] {
        std::string why;
        NetworkTimeReply reply = AskServer(config, deadline, why);
        shared->Finish(handle, reply, why);
    }).detach();
}

const std::string& DesktopNetworkTime::Source() const { return config_.host; }

}  // namespace platform
