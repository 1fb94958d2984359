/*
 * Runs openssl as a child process for each step and returns the paths of the PEM files it wrote,
 * not their contents. The authority comes first, because signing a server certificate reads both
 * its certificate and its key. Runs in the same folder share one log file, so they have to follow
 * one another.
 */
#include "devkit/certificates.h"

#include "devkit/process.h"

namespace ravo::devkit {
namespace {

// Runs openssl with `args`; its output, kept in dir/openssl.log, becomes the failure's text.
base::Result<void> Openssl(std::vector<std::string> args, const std::string& dir) {
  args.insert(args.begin(), "openssl");
  const std::string log = dir + "/openssl.log";
  // The log is emptied at each start, so the failure text quotes this run alone. A program that
  // could not start or was killed at the time limit gives -1 and fails here too.
  if (RunCommand(args, log) == 0) return {};
  std::string text = "openssl " + args[1] + " failed";
  const std::string output = ReadFile(log);
  if (!output.empty()) text.append(":\n").append(output);
  return {base::NewFailure(std::move(text))};
}

}  // namespace

base::Result<CertAuthority> MakeCertAuthority(const std::string& dir, const std::string& name,
                                              int days) {
  CertAuthority ca{dir + "/" + name + ".pem", dir + "/" + name + ".key"};
  // With -x509, req writes a self-signed certificate instead of a request; -nodes leaves the key
  // unencrypted, so no passphrase is asked for.
  base::Result<void> made =
      Openssl({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes",
               "-days", std::to_string(days), "-subj", "/CN=" + name, "-keyout", ca.KeyFile, "-out",
               ca.CertFile, "-addext", "basicConstraints=critical,CA:TRUE", "-addext",
               "keyUsage=critical,keyCertSign,cRLSign"},
              dir);
  if (!made.Ok()) return {{}, std::move(made.Error)};
  return {std::move(ca), std::nullopt};
}

base::Result<ServerCert> IssueServerCert(const CertAuthority& ca, const std::string& dir,
                                         const std::string& name,
                                         const std::vector<std::string>& altNames, int days) {
  // In the authority's own folder `name` must differ from the authority's, or the new key would
  // overwrite the signing key.
  ServerCert cert{dir + "/" + name + ".pem", dir + "/" + name + ".key"};
  const std::string request = dir + "/" + name + ".csr";
  const std::string extensions = dir + "/" + name + ".ext";
  std::string sans;
  for (const std::string& n : altNames) sans += (sans.empty() ? "" : ",") + n;
  // Written before signing, which takes the extensions from this file and not from the request.
  WriteFile(extensions,
            "basicConstraints=CA:FALSE\nkeyUsage=digitalSignature\n"
            "extendedKeyUsage=serverAuth\nsubjectAltName=" +
                sans + "\n");
  base::Result<void> made =
      Openssl({"req", "-new", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes",
               "-subj", "/CN=" + name, "-keyout", cert.KeyFile, "-out", request},
              dir);
  // Signing needs the request from the step before; if that failed, its error stays in `made` and
  // is returned below.
  if (made.Ok()) {
    made = Openssl({"x509", "-req", "-in", request, "-CA", ca.CertFile, "-CAkey", ca.KeyFile,
                    "-CAcreateserial", "-days", std::to_string(days), "-extfile", extensions,
                    "-out", cert.CertFile},
                   dir);
  }
  if (!made.Ok()) return {{}, std::move(made.Error)};
  return {std::move(cert), std::nullopt};
}

}  // namespace ravo::devkit
