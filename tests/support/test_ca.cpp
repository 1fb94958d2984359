/*
 * Makes short-lived certificates by running the openssl program: first a self-signed authority,
 * then server certificates signed with its key. The results are file paths inside the caller's
 * folder, which must exist and outlast their use.
 */
#include "support/test_ca.h"

#include <cstdio>
#include <cstdlib>

#include "support/process.h"

namespace ravo::testing {
namespace {

void MustRun(const std::vector<std::string>& argv, const std::string& dir) {
  // Each run truncates the log, so what is printed comes from the failed command alone.
  const std::string log = dir + "/openssl.log";
  if (RunCommand(argv, log) != 0) {
    std::fprintf(stderr, "openssl failed:\n%s\n", ReadFile(log).c_str());
    std::abort();
  }
}

}  // namespace

TestCa MakeTestCa(const std::string& dir, const std::string& name) {
  TestCa ca{dir + "/" + name + ".pem", dir + "/" + name + ".key"};
  // -nodes leaves the key unencrypted, so nothing asks for a passphrase. The extensions mark the
  // certificate as an authority that may sign others.
  MustRun({"openssl",
           "req",
           "-x509",
           "-newkey",
           "ec",
           "-pkeyopt",
           "ec_paramgen_curve:P-256",
           "-nodes",
           "-days",
           "2",
           "-subj",
           "/CN=" + name,
           "-keyout",
           ca.KeyFile,
           "-out",
           ca.CertFile,
           "-addext",
           "basicConstraints=critical,CA:TRUE",
           "-addext",
           "keyUsage=critical,keyCertSign,cRLSign"},
          dir);
  return ca;
}

ServerCert IssueServerCert(const TestCa& ca, const std::string& dir, const std::string& name,
                           const std::vector<std::string>& altNames) {
  // In a shared folder `name` must differ from the authority's, or its certificate and key would
  // be overwritten.
  ServerCert cert{dir + "/" + name + ".pem", dir + "/" + name + ".key"};
  const std::string request = dir + "/" + name + ".csr";
  const std::string extensions = dir + "/" + name + ".ext";
  std::string sans;
  for (const std::string& n : altNames) sans += (sans.empty() ? "" : ",") + n;
  // The extensions go in a file for the signing step, because the request made below does not
  // carry them.
  WriteFile(extensions,
            "basicConstraints=CA:FALSE\nkeyUsage=digitalSignature\n"
            "extendedKeyUsage=serverAuth\nsubjectAltName=" +
                sans + "\n");
  MustRun({"openssl", "req", "-new", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256",
           "-nodes", "-subj", "/CN=" + name, "-keyout", cert.KeyFile, "-out", request},
          dir);
  // Signs the request with the authority's key; -CAcreateserial creates the serial number file
  // when there is none yet.
  MustRun({"openssl", "x509", "-req", "-in", request, "-CA", ca.CertFile, "-CAkey", ca.KeyFile,
           "-CAcreateserial", "-days", "2", "-extfile", extensions, "-out", cert.CertFile},
          dir);
  return cert;
}

}  // namespace ravo::testing
