// A certificate authority made for one test run with the openssl command-line tool, and server
// certificates that it signs. Point SSL_CERT_FILE at `CertFile` to make clients trust it.
#pragma once

#include <string>
#include <vector>

namespace ravo::testing {

struct TestCa {
  std::string CertFile;  // PEM
  std::string KeyFile;   // PEM
};

struct ServerCert {
  std::string CertFile;  // PEM, the leaf only
  std::string KeyFile;   // PEM, unencrypted
};

// Makes a CA named `name` in `dir` (files name.pem and name.key). Aborts when openssl fails.
TestCa MakeTestCa(const std::string& dir, const std::string& name);

// Issues a server certificate named `name` in `dir` for the given subject alternative names,
// written as openssl expects them ("DNS:localhost", "IP:127.0.0.1").
ServerCert IssueServerCert(const TestCa& ca, const std::string& dir, const std::string& name,
                           const std::vector<std::string>& altNames);

}  // namespace ravo::testing
