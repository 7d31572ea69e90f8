// A backend kept in a module of its own: found beside the program, loaded
// by its first Open, and a module that is not there failing that Open with
// one line.
#include "platform/loaded_backend.h"

#include <gtest/gtest.h>

#include <string>

namespace ondavel {
namespace {

TEST(LoadedBackend, ItsModuleLiesInTheLibFolderBesideTheProgramsBin) {
  const struct {
    const char* program;
    const char* module;
  } cases[] = {
      {"/usr/bin/ondavel", "/usr/bin/../lib/ondavel/ondavel-backend-sdl.so"},
      {"/home/a b/build/bin/ondavel", "/home/a b/build/bin/../lib/ondavel/ondavel-backend-sdl.so"},
      {"ondavel", "./../lib/ondavel/ondavel-backend-sdl.so"},
  };
  for (const auto& c : cases) EXPECT_EQ(BackendModulePath(c.program, "sdl"), c.module);
}

TEST(LoadedBackend, OpensTheModulesBackendOnlyWhenTried) {
  // tests/support/fake_backend_module.cpp, built beside this program's bin/.
  auto backend = LoadBackend("test-fake");
  EXPECT_FALSE(backend->Step(true));  // nothing loaded, nothing to turn
  EXPECT_EQ(backend->ExitCode(), 1);
  EXPECT_EQ(backend->Open(TWindowDescription{}), TOpenResult::Opened);
  EXPECT_EQ(backend->ExitCode(), 42);
}

TEST(LoadedBackend, AModuleThatIsNotThereFailsWithOneLine) {
  auto backend = LoadBackend("not-built");
  testing::internal::CaptureStderr();
  EXPECT_EQ(backend->Open(TWindowDescription{}), TOpenResult::Failed);
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(said.rfind("ondavel: cannot load the not-built window: ", 0), 0u) << said;
  EXPECT_EQ(said.find('\n'), said.size() - 1) << said;
  EXPECT_EQ(backend->ExitCode(), 1);
}

}  // namespace
}  // namespace ondavel
