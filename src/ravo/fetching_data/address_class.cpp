/*
 * Sorts an IP address into one of four classes and decides from two such classes whether a
 * redirect may go ahead. Both lookups, from a socket address or from numeric text, reduce the
 * address to a host-order integer or sixteen bytes and hand it to the same range tests, so the two
 * agree. IPv6 addresses that carry an IPv4 one are passed on to the IPv4 test. An address that
 * cannot be read gives no class rather than Public, and the caller must handle that case.
 */
#include "ravo/fetching_data/address_class.h"

#if defined(_WIN32)
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#endif

#include <cstdint>
#include <cstring>

namespace ravo::fetching_data {
namespace {

// `address` in host order.
AddressClass ClassOfV4(uint32_t a) {
  const auto in = [a](uint32_t net, int bits) {
    return (a >> (32 - bits)) == (net >> (32 - bits));
  };
  if (in(0x7f000000, 8) || in(0x00000000, 8)) return AddressClass::Loopback;
  if (in(0xa9fe0000, 16)) return AddressClass::LinkLocal;
  if (in(0x0a000000, 8) || in(0xac100000, 12) || in(0xc0a80000, 16) || in(0x64400000, 10))
    return AddressClass::Private;
  return AddressClass::Public;
}

AddressClass ClassOfV6(const unsigned char (&b)[16]) {
  constexpr unsigned char kZero[10] = {};
  const bool v4Inside = std::memcmp(b, kZero, 10) == 0 &&
                        ((b[10] == 0xff && b[11] == 0xff) || (b[10] == 0 && b[11] == 0));
  if (v4Inside) {
    // ::1 and :: have zeros where an IPv4 address would sit after 96 zero bits.
    const bool loopbackOrNone = b[10] == 0 && b[12] == 0 && b[13] == 0 && b[14] == 0 && b[15] <= 1;
    if (loopbackOrNone) return AddressClass::Loopback;
    return ClassOfV4(uint32_t(b[12]) << 24 | uint32_t(b[13]) << 16 | uint32_t(b[14]) << 8 | b[15]);
  }
  if ((b[0] & 0xfe) == 0xfc) return AddressClass::Private;                  // fc00::/7
  if (b[0] == 0xfe && (b[1] & 0xc0) == 0xc0) return AddressClass::Private;  // fec0::/10
  if (b[0] == 0xfe && (b[1] & 0xc0) == 0x80) return AddressClass::LinkLocal;
  return AddressClass::Public;
}

}  // namespace

std::string_view NameOf(AddressClass c) {
  switch (c) {
    case AddressClass::Private:
      return "private";
    case AddressClass::LinkLocal:
      return "link-local";
    case AddressClass::Loopback:
      return "loopback";
    default:
      return "public";
  }
}

std::optional<AddressClass> ClassOf(const sockaddr* address) {
  if (address == nullptr) return std::nullopt;
  if (address->sa_family == AF_INET) {
    sockaddr_in v4;
    // Copied out because a sockaddr pointer need not be aligned for the larger type. The caller
    // must supply a whole sockaddr_in, since no length is passed to check.
    std::memcpy(&v4, address, sizeof v4);
    return ClassOfV4(ntohl(v4.sin_addr.s_addr));
  }
  if (address->sa_family == AF_INET6) {
    sockaddr_in6 v6;
    std::memcpy(&v6, address, sizeof v6);
    unsigned char bytes[16];
    std::memcpy(bytes, &v6.sin6_addr, sizeof bytes);
    return ClassOfV6(bytes);
  }
  return std::nullopt;
}

std::optional<AddressClass> ClassOfIp(const std::string& numeric) {
  in_addr v4;
  if (inet_pton(AF_INET, numeric.c_str(), &v4) == 1) return ClassOfV4(ntohl(v4.s_addr));
  in6_addr v6;
  if (inet_pton(AF_INET6, numeric.c_str(), &v6) == 1) {
    unsigned char bytes[16];
    std::memcpy(bytes, &v6, sizeof bytes);
    return ClassOfV6(bytes);
  }
  return std::nullopt;
}

std::string HopRefusal(AddressClass from, AddressClass to) {
  // Classes are not ranked: private to loopback is refused, and so is loopback to private.
  if (to == AddressClass::Public || to == from) return {};
  std::string text = "redirect from a ";
  text.append(NameOf(from)).append(" address to a ").append(NameOf(to)).append(" address refused");
  return text;
}

}  // namespace ravo::fetching_data
