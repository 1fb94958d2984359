// A bare TLS server on 127.0.0.1 that speaks HTTP/2 frame by frame, for answers that a real
// HTTP/2 server never sends: a body cut by a reset, floods of frames that carry no page bytes.
// It also serves plain HTTP/1.1 over TLS when ALPN names no h2, for a body delimited by a close
// that comes without TLS close_notify. Frames are written by hand; the one header block it
// sends is ":status: 200". Built on RawServer: each connection runs on a thread of its own.
#pragma once

#include <openssl/ssl.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "support/raw_server.h"

namespace ravo::testing {

// Frame types (RFC 9113, section 6).
enum class H2Frame : uint8_t {
  Data = 0,
  Headers = 1,
  Priority = 2,
  RstStream = 3,
  Settings = 4,
  Ping = 6,
  GoAway = 7,
  WindowUpdate = 8,
};
inline constexpr uint8_t kEndStream = 0x1;
inline constexpr uint8_t kEndHeaders = 0x4;

// One accepted TLS connection, owned by its handler's thread.
struct TlsLink {
  const RawServer& Server;
  int Fd;
  SSL* Tls;
};

// Serves one request on a connection that negotiated h2: called with the stream of the
// client's first request, after the preface and the settings have been exchanged.
using H2Responder = std::function<void(TlsLink& link, uint32_t stream)>;
// Serves one connection that negotiated HTTP/1.1 (or nothing) over TLS.
using TlsHandler = std::function<void(TlsLink& link)>;

// Start a TLS server with the certificate and key files given: the first picks h2 when the
// client offers it (and serves nothing over another protocol), the second always HTTP/1.1.
// Abort when they cannot listen or read the files.
std::unique_ptr<RawServer> StartH2Server(const std::string& certFile, const std::string& keyFile,
                                         H2Responder respond);
std::unique_ptr<RawServer> StartTlsServer(const std::string& certFile, const std::string& keyFile,
                                          TlsHandler handle);

// Frames that carry no page bytes, which a client reads and drops: empty DATA frames after the
// response headers, PRIORITY frames on the request's stream, or frames of a type that the
// protocol does not define (which a client must ignore), before any headers.
enum class H2Flood { EmptyData, Priority, UnknownType };
// Answers the request on `stream` with `flood`, as fast as it can, for `lasting` at most or
// until the client goes away.
void SendH2Flood(TlsLink& link, uint32_t stream, H2Flood flood, std::chrono::seconds lasting);
// A server that answers each request so.
std::unique_ptr<RawServer> StartH2Flood(const std::string& certFile, const std::string& keyFile,
                                        H2Flood flood, std::chrono::seconds lasting);

// Writes one frame; false once the peer has gone.
bool SendFrame(TlsLink& link, H2Frame type, uint8_t flags, uint32_t stream,
               std::string_view payload = {});
// The response headers (":status: 200") on `stream`, ending the stream when `endStream`.
bool SendStatus200(TlsLink& link, uint32_t stream, bool endStream = false);
// `body` as DATA frames of at most 16 KiB, the last one ending the stream when `endStream`.
bool SendBody(TlsLink& link, uint32_t stream, std::string_view body, bool endStream);
// Reads and drops whatever the client has sent by now, without waiting; false once it has gone.
bool DrainClient(TlsLink& link);
// Writes all of `data` over TLS; false once the peer has gone.
bool SendTls(TlsLink& link, std::string_view data);
// Reads the request head over TLS (up to a blank line) and returns it.
std::string ReadTlsRequestHead(TlsLink& link);

}  // namespace ravo::testing
