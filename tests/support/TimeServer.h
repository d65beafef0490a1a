// A time server for tests: UDP on 127.0.0.1 at a port of the system's choosing, answering
// every request with the exact bytes it was given (or never), and the reply a server sends
// for a given transmit time.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace testing_support {

// 48 bytes of a server's reply: version 3, mode 4, the transmit time big-endian at 40 and 44.
inline std::vector<std::uint8_t> NtpReply(std::uint32_t seconds, std::uint32_t fraction) {
    std::vector<std::uint8_t> r(48, 0);
    r[0] = 0x1C;
    for (int i = 0; i < 4; ++i) {
        r[40 + i] = static_cast<std::uint8_t>(seconds >> (24 - 8 * i));
        r[44 + i] = static_cast<std::uint8_t>(fraction >> (24 - 8 * i));
    }
    return r;
}

// Answers every request with `reply`, or not at all while `reply` is unset; keeps what it was sent.
class TimeServer {
public:
    explicit TimeServer(std::optional<std::vector<std::uint8_t>> reply) : reply_(std::move(reply)) {
        fd_ = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof at;
        timeval tick{0, 50000};
        setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tick, sizeof tick);
        if (bind(fd_, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 ||
            getsockname(fd_, reinterpret_cast<sockaddr*>(&at), &size) != 0)
            ADD_FAILURE() << "cannot bind a UDP socket on loopback";
        port = ntohs(at.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    ~TimeServer() {
        stop_ = true;
        thread_.join();
        close(fd_);
    }
    std::vector<std::vector<std::uint8_t>> Requests() {
        std::lock_guard lock(mutex_);
        return requests_;
    }

    int port = 0;

private:
    void Serve() {
        while (!stop_) {
            std::uint8_t buffer[512];
            sockaddr_in from{};
            socklen_t size = sizeof from;
            ssize_t got = recvfrom(fd_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &size);
            if (got < 0) continue;
            {
                std::lock_guard lock(mutex_);
                requests_.emplace_back(buffer, buffer + got);
            }
            if (reply_) sendto(fd_, reply_->data(), reply_->size(), 0, reinterpret_cast<sockaddr*>(&from), size);
        }
    }

    std::optional<std::vector<std::uint8_t>> reply_;
    int fd_ = -1;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::vector<std::vector<std::uint8_t>> requests_;
    std::thread thread_;
};

}  // namespace testing_support
