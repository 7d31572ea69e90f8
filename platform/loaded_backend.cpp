#include "platform/loaded_backend.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <utility>
#include <vector>

namespace ondavel {

namespace {

// What each module exports (written by the build for its backend's
// factory): a backend made with new, which the caller owns.
using TMakeBackend = TBackend* (*)();
constexpr const char* kEntry = "ondavel_make_backend";

std::string ProgramPath() {
  std::vector<char> path(4096);
  const ssize_t length = readlink("/proc/self/exe", path.data(), path.size() - 1);
  if (length <= 0) return {};
  return std::string(path.data(), static_cast<std::size_t>(length));
}

class TLoadedBackend final : public TBackend {
 public:
  explicit TLoadedBackend(std::string name) : name_(std::move(name)) {}

  TOpenResult Open(const TWindowDescription& window) override {
    if (!backend_ && !Load()) return TOpenResult::Failed;
    return backend_->Open(window);
  }
  bool Step(bool wait) override { return backend_ && backend_->Step(wait); }
  int ExitCode() const override { return backend_ ? backend_->ExitCode() : 1; }

 private:
  bool Load() {
    const std::string path = BackendModulePath(ProgramPath(), name_);
    // Kept loaded until the process ends: the backend's libraries may have
    // left handlers and threads of their own behind.
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    const char* error = module ? nullptr : dlerror();
    auto make = module ? reinterpret_cast<TMakeBackend>(dlsym(module, kEntry)) : nullptr;
    if (module && !make) error = dlerror();
    if (make) backend_.reset(make());
    if (!backend_) {
      std::fprintf(stderr, "ondavel: cannot load the %s window: %s\n", name_.c_str(),
                   error ? error : "its module made no backend");
      return false;
    }
    return true;
  }

  std::string name_;
  std::unique_ptr<TBackend> backend_;
};

}  // namespace

std::string BackendModulePath(const std::string& program, const std::string& name) {
  const std::size_t slash = program.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : program.substr(0, slash);
  return folder + "/../lib/ondavel/ondavel-backend-" + name + ".so";
}

std::unique_ptr<TBackend> LoadBackend(const std::string& name) {
  return std::make_unique<TLoadedBackend>(name);
}

}  // namespace ondavel
