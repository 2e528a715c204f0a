/*
 * Answers small questions about host names and IPv4 addresses by asking the system resolver or the
 * kernel. The calls share no state; the route query builds on the forward lookup. Each result is
 * formed in a local buffer first, so the caller's string changes only on success.
 */
#include "quillkit/net.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace quillkit {

bool LocalHostName(std::string& name, int* error) {
    char buffer[256] = {};
    // One byte is held back, so the zeroed buffer stays terminated even when a long name is cut
    // short.
    if (gethostname(buffer, sizeof buffer - 1) != 0) {
        if (error) *error = errno;
        return false;
    }
    name = buffer;
    return true;
}

bool IsDottedAddress(const std::string& text) {
    in_addr a{};
    return inet_pton(AF_INET, text.c_str(), &a) == 1;
}

bool ResolveName(const std::string& name, std::string& address) {
    if (name.empty()) return false;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    // The socket type hint keeps the resolver from listing one address several times, once per
    // type. Only the first result is used.
    if (getaddrinfo(name.c_str(), nullptr, &hints, &found) != 0 || !found) return false;
    char text[INET_ADDRSTRLEN] = {};
    bool ok = inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr, text, sizeof text) != nullptr;
    freeaddrinfo(found);
    if (ok) address = text;
    return ok;
}

bool ReverseLookup(const std::string& address, std::string& name) {
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    if (inet_pton(AF_INET, address.c_str(), &sa.sin_addr) != 1) return false;
    char host[NI_MAXHOST] = {};
    // NI_NAMEREQD turns a missing name into an error; without it the numeric address would come
    // back as if it were a name.
    if (getnameinfo(reinterpret_cast<sockaddr*>(&sa), sizeof sa, host, sizeof host, nullptr, 0, NI_NAMEREQD) != 0)
        return false;
    name = host;
    return true;
}

bool LocalAddressTowards(const std::string& server, std::string& address) {
    std::string target;
    if (!ResolveName(server, target)) return false;
    int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(389);
    // The text came from inet_ntop in ResolveName, so it parses here.
    inet_pton(AF_INET, target.c_str(), &peer.sin_addr);
    sockaddr_in local{};
    socklen_t length = sizeof local;
    // Connecting a datagram socket only picks the route; nothing is sent.
    bool ok = connect(fd, reinterpret_cast<sockaddr*>(&peer), sizeof peer) == 0 &&
              getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) == 0;
    close(fd);
    char text[INET_ADDRSTRLEN] = {};
    if (!ok || !inet_ntop(AF_INET, &local.sin_addr, text, sizeof text)) return false;
    address = text;
    return true;
}

bool FirstInterfaceAddress(std::string& address) {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return false;
    bool found = false;
    for (ifaddrs* i = list; i && !found; i = i->ifa_next) {
        // An interface without an address has a null ifa_addr, so that test must come before the
        // family is read.
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET) continue;
        if (!(i->ifa_flags & IFF_UP) || (i->ifa_flags & IFF_LOOPBACK)) continue;
        char text[INET_ADDRSTRLEN] = {};
        if (inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(i->ifa_addr)->sin_addr, text, sizeof text)) {
            address = text;
            found = true;
        }
    }
    freeifaddrs(list);
    return found;
}

}  // namespace quillkit
