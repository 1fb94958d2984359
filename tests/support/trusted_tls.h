// A server certificate for 127.0.0.1 from a throw-away certificate authority that the test
// program trusts (SSL_CERT_FILE), for test programs whose servers speak TLS.
#pragma once

#include <string>

#include "devkit/certificates.h"

namespace ravo::testing {

struct TrustedTls {
  std::string Dir;  // the authority's and the certificate's files
  devkit::ServerCert Cert;
};

// Registers a test environment that makes the authority and the certificate, in a new folder
// named from `prefix`, before the first test (and trusts the authority before the first fetch),
// and removes them after the last. The record is filled in by then.
const TrustedTls* AddTrustedTlsEnvironment(const std::string& prefix);

}  // namespace ravo::testing
