// Which kind of network an address belongs to, for the rule that a redirect never lowers the
// guard: a page served from a public address may not send the client on to the user's own
// machine or network, where services trust whoever can reach them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

struct sockaddr;

namespace ravo::fetching_data {

enum class AddressClass {
  Public,
  Private,    // 10/8, 172.16/12, 192.168/16, 100.64/10, fc00::/7, fec0::/10
  LinkLocal,  // 169.254/16, fe80::/10
  Loopback,   // 127/8, ::1, and the unspecified 0.0.0.0 and ::, which reach this machine
};

// "public", "private", "link-local" or "loopback".
std::string_view NameOf(AddressClass c);

// The class of an IPv4 or IPv6 socket address; IPv4 addresses mapped into IPv6 (::ffff:a.b.c.d)
// or written there the old way (::a.b.c.d) are judged as the IPv4 address. None for another
// family.
std::optional<AddressClass> ClassOf(const sockaddr* address);
// The same for a numeric address as libcurl writes it ("127.0.0.1", "::1").
std::optional<AddressClass> ClassOfIp(const std::string& numeric);

// Why a request to an address of class `to` may not follow a redirect from an address of class
// `from`, or empty when it may: any hop may reach a public address, and a hop may stay within
// its own class, so an office set up on loopback or a private network can still redirect there.
std::string HopRefusal(AddressClass from, AddressClass to);

}  // namespace ravo::fetching_data
