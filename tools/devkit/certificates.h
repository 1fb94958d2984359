// A certificate authority made with the openssl command-line tool, and server certificates that
// it signs, for the TLS servers of the tests, the demo offices and the measuring programs. Point
// SSL_CERT_FILE at the authority's `CertFile` to make clients trust it.
#pragma once

#include <string>
#include <vector>

#include "base/failure.h"

namespace ravo::devkit {

struct CertAuthority {
  std::string CertFile;  // PEM
  std::string KeyFile;   // PEM
};

struct ServerCert {
  std::string CertFile;  // PEM, the leaf only
  std::string KeyFile;   // PEM, unencrypted
};

// Makes a CA named `name` in `dir` (files name.pem and name.key), valid for `days`. Fails with
// openssl's output when openssl fails.
base::Result<CertAuthority> MakeCertAuthority(const std::string& dir, const std::string& name,
                                              int days);

// Issues a server certificate named `name` in `dir`, valid for `days`, for the given subject
// alternative names, written as openssl expects them ("DNS:localhost", "IP:127.0.0.1"). Fails
// with openssl's output when openssl fails.
base::Result<ServerCert> IssueServerCert(const CertAuthority& ca, const std::string& dir,
                                         const std::string& name,
                                         const std::vector<std::string>& altNames, int days);

}  // namespace ravo::devkit
