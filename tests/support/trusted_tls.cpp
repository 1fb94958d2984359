/*
 * Makes TLS files once per test program through a gtest global environment: SetUp fills a record
 * whose address was already handed out at registration.
 */
#include "support/trusted_tls.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "devkit/process.h"

namespace ravo::testing {
namespace {

struct Environment : ::testing::Environment {
  std::string Prefix;
  TrustedTls Tls;
  explicit Environment(std::string prefix) : Prefix(std::move(prefix)) {}
  void SetUp() override {
    Tls.Dir = devkit::MakeTempDir(Prefix);
    const base::Result<devkit::CertAuthority> ca = devkit::MakeCertAuthority(Tls.Dir, "ca", 2);
    ASSERT_TRUE(ca.Ok()) << ca.Error->Text;
    const base::Result<devkit::ServerCert> cert =
        devkit::IssueServerCert(ca.Value, Tls.Dir, "server", {"IP:127.0.0.1"}, 2);
    ASSERT_TRUE(cert.Ok()) << cert.Error->Text;
    Tls.Cert = cert.Value;
    // Programs the tests start later inherit this setting too; the last argument replaces a value
    // already there.
    setenv("SSL_CERT_FILE", ca.Value.CertFile.c_str(), 1);
  }
  // gtest calls this even after a failed assertion in SetUp.
  void TearDown() override { devkit::RemoveTree(Tls.Dir); }
};

}  // namespace

const TrustedTls* AddTrustedTlsEnvironment(const std::string& prefix) {
  auto* environment = new Environment(prefix);
  ::testing::AddGlobalTestEnvironment(environment);  // which owns it from now on
  // The environment lives on the heap, so this pointer stays good while gtest keeps it; the fields
  // are empty until SetUp.
  return &environment->Tls;
}

}  // namespace ravo::testing
