// A backend kept in a module of its own (ondavel-backend-<name>.so beside
// the program, in ../lib/ondavel/) and loaded only when the program comes to
// try it: a program that shows its window on an earlier backend of its list
// never loads the libraries this one links (SDL and its fifty libraries, for
// a native Wayland window). cmake/backends.cmake builds the module for a
// backend that asks for it (ondavel_backend(... LOADED)).
#pragma once

#include <memory>
#include <string>

#include "platform/backend.h"

namespace ondavel {

// The backend named `name`, loaded by its first Open. A module that cannot
// be loaded fails that Open with one line on standard error.
std::unique_ptr<TBackend> LoadBackend(const std::string& name);

// Where the module of the backend `name` is, for a program at `program`:
// its folder's ../lib/ondavel/ondavel-backend-<name>.so.
std::string BackendModulePath(const std::string& program, const std::string& name);

}  // namespace ondavel
