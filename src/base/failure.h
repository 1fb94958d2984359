// Failures are values: a text, the kind of step that failed, and optionally the failure it wraps.
// A wrapping failure's text is its own prefix followed by the cause's text, so callers only ever
// need `Text` to say what happened; its kind is the cause's unless the wrapper names another, so
// a caller that decides by what happened asks `Kind`, never the text.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace base {

// What kind of step failed, set where the failure is made.
enum class FailureKind {
  Other,     // not told: a failure that nothing decides by
  Fetch,     // something could not be fetched: no answer, or not all of it, came
  Parse,     // what came could not be read
  NotFound,  // what came was read, and lacks what was looked for
};

struct Failure {
  std::string Text;
  std::shared_ptr<const Failure> Cause;  // null when the failure wraps nothing
  FailureKind Kind = FailureKind::Other;
};

// A failure with the given text and no cause.
inline Failure NewFailure(std::string text) {
  return Failure{std::move(text), nullptr, FailureKind::Other};
}
inline Failure NewFailure(FailureKind kind, std::string text) {
  return Failure{std::move(text), nullptr, kind};
}

// Wraps `cause` with `format`, in which the first "%w" stands for the cause's text, as a failure
// of `kind`.
inline Failure WrapFailure(FailureKind kind, std::string_view format, Failure cause) {
  std::string text;
  const size_t at = format.find("%w");
  if (at == std::string_view::npos) {
    text = std::string(format);
  } else {
    text.reserve(format.size() + cause.Text.size());
    text.append(format.substr(0, at)).append(cause.Text).append(format.substr(at + 2));
  }
  return Failure{std::move(text), std::make_shared<const Failure>(std::move(cause)), kind};
}

// The same, of the cause's kind.
inline Failure WrapFailure(std::string_view format, Failure cause) {
  const FailureKind kind = cause.Kind;
  return WrapFailure(kind, format, std::move(cause));
}

// A value and, beside it, the failure that produced no value.
template <class T>
struct Result {
  T Value{};
  std::optional<Failure> Error;
  bool Ok() const { return !Error.has_value(); }
};

// An outcome that carries no value: success, or the failure.
template <>
struct Result<void> {
  std::optional<Failure> Error;
  bool Ok() const { return !Error.has_value(); }
};

}  // namespace base
