#include "ravo/fetching_data/stream_resets.h"

#include <atomic>

#if defined(__ELF__)
#include <dlfcn.h>
#include <nghttp2/nghttp2.h>

#include <cstdlib>
#endif

namespace ravo::fetching_data {
namespace {

std::atomic<StreamResetNote> note{nullptr};

}  // namespace

void NoteStreamResets(StreamResetNote n) {
  note.store(n);
}

}  // namespace ravo::fetching_data

#if defined(__ELF__)
namespace {

using SetFrameCallback = void (*)(nghttp2_session_callbacks*, nghttp2_on_frame_recv_callback);
using StreamUserData = void* (*)(nghttp2_session*, int32_t);

// nghttp2's own function `name`. libnghttp2 is loaded by then, as libcurl's dependency, either
// with the program or with libcurl when the program loads it on demand (and then privately, so
// only a look-up through the library itself finds it).
template <typename Function>
Function Real(const char* name) {
  void* library = dlopen("libnghttp2.so.14", RTLD_LAZY | RTLD_NOLOAD);
  void* found = library ? dlsym(library, name) : dlsym(RTLD_NEXT, name);
  if (found == nullptr) std::abort();  // libcurl called into a library that is not there
  return reinterpret_cast<Function>(found);
}

// libcurl's callback, the one that every session of the process registers.
std::atomic<nghttp2_on_frame_recv_callback> libcurls{nullptr};

int OnFrame(nghttp2_session* session, const nghttp2_frame* frame, void* user) {
  // A reset with an error code libcurl reports itself, or answers by sending the request again
  // (REFUSED_STREAM); the reset without an error is the one it reads as an end.
  if (frame->hd.type == NGHTTP2_RST_STREAM && frame->hd.stream_id != 0 &&
      frame->rst_stream.error_code == NGHTTP2_NO_ERROR) {
    static const auto userData = Real<StreamUserData>("nghttp2_session_get_stream_user_data");
    const ravo::fetching_data::StreamResetNote n = ravo::fetching_data::note.load();
    if (void* easy = userData(session, frame->hd.stream_id); easy != nullptr && n != nullptr)
      n(easy);
  }
  const nghttp2_on_frame_recv_callback next = libcurls.load();
  return next != nullptr ? next(session, frame, user) : 0;
}

}  // namespace

// Takes the place of nghttp2's setter (see stream_resets.h). A caller with a callback other than
// the first one registered gets it set unwrapped.
extern "C" void nghttp2_session_callbacks_set_on_frame_recv_callback(
    nghttp2_session_callbacks* callbacks, nghttp2_on_frame_recv_callback onFrame) {
  static const auto set =
      Real<SetFrameCallback>("nghttp2_session_callbacks_set_on_frame_recv_callback");
  nghttp2_on_frame_recv_callback expected = nullptr;
  if (onFrame != nullptr &&
      (libcurls.compare_exchange_strong(expected, onFrame) || expected == onFrame))
    return set(callbacks, OnFrame);
  set(callbacks, onFrame);
}
#endif
