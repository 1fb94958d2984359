/*
 * Runs the office table's HTTP servers inside the measuring process, each listening on a thread of
 * its own. Serve swaps a shared pointer to the page under the server's mutex, and a request takes
 * its own reference under the same mutex, so a response under way keeps the old page alive until
 * it ends. Serve, HostOf and UrlOf look servers up by key, so they need StartOfficeServers first.
 */
#include "office_servers.h"

#include <algorithm>
#include <chrono>

namespace ravo::bench {

// On failure, the servers started earlier stay in the list and keep running, so StopOfficeServers
// is still needed: destroying a joinable std::thread ends the process.
base::Result<void> StartOfficeServers(OfficeServers& s, const devkit::ServerCert& cert) {
  for (const utilities::OfficeFacts& office : utilities::kOffices) {
    auto server = std::make_unique<OfficeServer>();
    // Stays valid when the list grows, since the vector moves the unique_ptr and not the server.
    OfficeServer* self = server.get();
    server->Key = office.Key;
    // An empty page, so that a request before the first Serve has no null pointer to follow.
    server->Page = std::make_shared<const std::string>();
    if (office.Scheme == "https")
      server->Server =
          std::make_unique<httplib::SSLServer>(cert.CertFile.c_str(), cert.KeyFile.c_str());
    else
      server->Server = std::make_unique<httplib::Server>();
    if (!server->Server->is_valid())
      return {base::NewFailure("cannot make the TLS server of " + server->Key)};
    server->Server->set_tcp_nodelay(true);
    server->Server->Get(".*", [self](const httplib::Request&, httplib::Response& res) {
      std::shared_ptr<const std::string> page;
      {
        std::lock_guard lock(self->Mu);
        page = self->Page;
      }
      // Sent from the shared page itself: a copy per request of pages up to 16 MB would grow
      // this process for nothing.
      res.set_content_provider(page->size(), "text/html; charset=utf-8",
                               [page](size_t offset, size_t length, httplib::DataSink& sink) {
                                 return sink.write(page->data() + offset,
                                                   std::min(length, page->size() - offset));
                               });
    });
    server->Port = server->Server->bind_to_any_port("127.0.0.1");
    if (server->Port <= 0) return {base::NewFailure("cannot listen on 127.0.0.1")};
    server->Thread = std::thread([srv = server->Server.get()] { srv->listen_after_bind(); });
    while (!server->Server->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    s.List.push_back(std::move(server));
  }
  return {};
}

void StopOfficeServers(OfficeServers& s) {
  for (auto& server : s.List) {
    // Makes a second call harmless.
    if (!server->Thread.joinable()) continue;
    server->Server->stop();
    server->Thread.join();
  }
}

// An unknown key changes nothing, yet the length is still returned.
size_t Serve(OfficeServers& s, std::string_view key, std::string page) {
  const size_t length = page.size();
  auto shared = std::make_shared<const std::string>(std::move(page));
  for (auto& server : s.List) {
    if (server->Key != key) continue;
    std::lock_guard lock(server->Mu);
    server->Page = shared;
  }
  return length;
}

// Gives an empty string for an unknown key.
std::string HostOf(const OfficeServers& s, std::string_view key) {
  for (const auto& server : s.List)
    if (server->Key == key) return "127.0.0.1:" + std::to_string(server->Port);
  return "";
}

std::string UrlOf(const OfficeServers& s, const utilities::OfficeFacts& office) {
  return std::string(office.Scheme) + "://" + HostOf(s, office.Key) + std::string(office.Path);
}

}  // namespace ravo::bench
