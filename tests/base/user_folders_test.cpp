// The user's folders of settings and data from the environment, by the XDG base directory rule.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

#include "base/user_folders.h"

namespace base {
namespace {

using Environment = std::map<std::string, std::string>;

TEST(UserFolder, TheKindsVariableWhenAbsoluteElseUnderHomeElseNone) {
  // "VAR" stands for the kind's own variable.
  const struct {
    Environment Env;
    const char* Want;  // null: none
    bool UnderHome;    // the kind's folder under Want
  } cases[] = {
      {{{"VAR", "/x/own"}, {"HOME", "/home/ola"}}, "/x/own", false},
      {{{"VAR", "/x/own/"}}, "/x/own/", false},
      {{{"HOME", "/home/ola"}}, "/home/ola", true},
      {{{"VAR", ""}, {"HOME", "/home/ola"}}, "/home/ola", true},
      {{{"VAR", "own"}, {"HOME", "/home/ola"}}, "/home/ola", true},
      {{{"VAR", "own"}}, nullptr, false},
      {{}, nullptr, false},
      {{{"HOME", ""}}, nullptr, false},
      {{{"HOME", "ola"}}, nullptr, false},
  };
  for (const UserFolderKind& kind : {kConfigFolder, kDataFolder}) {
    for (const auto& c : cases) {
      Environment env;
      std::string trace = kind.Variable;
      for (const auto& [name, value] : c.Env) {
        env[name == "VAR" ? kind.Variable : name] = value;
        trace += " " + name + "=" + value;
      }
      SCOPED_TRACE(trace);
      std::optional<std::filesystem::path> want;
      if (c.Want) want = c.UnderHome ? std::filesystem::path(c.Want) / kind.UnderHome : c.Want;
      EXPECT_EQ(UserFolder(kind,
                           [&](const char* name) {
                             const auto found = env.find(name);
                             return found == env.end() ? nullptr : found->second.c_str();
                           }),
                want);
    }
  }
}

}  // namespace
}  // namespace base
