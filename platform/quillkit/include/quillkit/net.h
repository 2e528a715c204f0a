// Host names and addresses, as the login library and the wizard look them up (IPv4, the
// system resolver).
#pragma once

#include <string>

namespace quillkit {

// The local host's name; false on failure with *error set to errno.
bool LocalHostName(std::string& name, int* error);
// The dotted address this machine uses towards `server` (no packet is sent); false when there
// is no route or the name does not resolve.
bool LocalAddressTowards(const std::string& server, std::string& address);
// The first non-loopback IPv4 address of an interface that is up, or false.
bool FirstInterfaceAddress(std::string& address);
// True when `text` is a dotted IPv4 address.
bool IsDottedAddress(const std::string& text);
// A name's first IPv4 address in dotted form; false when it does not resolve.
bool ResolveName(const std::string& name, std::string& address);
// The host name of a dotted address; false when it has none.
bool ReverseLookup(const std::string& address, std::string& name);

}  // namespace quillkit
