// One loopback server per office for the memory measurements, each answering every request with
// the page set for it, over the office's own scheme: HTTPS (HTTP/1.1, with a certificate of the
// run's authority) or plain HTTP.
#pragma once

#include <httplib.h>

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "base/failure.h"
#include "devkit/certificates.h"
#include "ravo/utilities/office_table.h"

namespace ravo::bench {

struct OfficeServer {
  std::string Key;
  std::unique_ptr<httplib::Server> Server;  // an httplib::SSLServer for an HTTPS office
  std::thread Thread;
  int Port = 0;
  std::mutex Mu;
  std::shared_ptr<const std::string> Page;  // under Mu
};

struct OfficeServers {
  std::vector<std::unique_ptr<OfficeServer>> List;  // in the office table's order
};

// Starts a server for every office of the table on a free port of 127.0.0.1.
base::Result<void> StartOfficeServers(OfficeServers& s, const devkit::ServerCert& cert);
void StopOfficeServers(OfficeServers& s);

// Sets what the office's server answers from now on; returns the page's length.
size_t Serve(OfficeServers& s, std::string_view key, std::string page);

// "127.0.0.1:PORT" of the office's server: the value of its host setting.
std::string HostOf(const OfficeServers& s, std::string_view key);
// The office's page address on its server, as the programs build it from the host setting.
std::string UrlOf(const OfficeServers& s, const utilities::OfficeFacts& office);

}  // namespace ravo::bench
