// Which HTTP/2 streams the server reset before their end.
//
// libcurl 7.88 reads a stream that the server resets with NO_ERROR before END_STREAM as ended:
// the body, cut at any byte, comes back as if whole, and so does an empty one. To see the reset,
// the process defines nghttp2's setter of the frame callback itself: libcurl registers its own
// callback through it, and the process passes on a callback of its own that notes every
// RST_STREAM(NO_ERROR) frame on a stream that is still open, then calls libcurl's. nghttp2
// closes a stream at its END_STREAM and libcurl drops the stream's handle then, so a reset that
// follows a whole response is not noted. Where the setter cannot be defined in its place (not an
// ELF program), no reset is noted and a reset stream still reads as ended.
#pragma once

namespace ravo::fetching_data {

// Called on the client thread, inside libcurl, with the easy handle whose stream was reset.
using StreamResetNote = void (*)(void* easy);

// Sets the function that hears of resets; called before the first transfer.
void NoteStreamResets(StreamResetNote note);

}  // namespace ravo::fetching_data
