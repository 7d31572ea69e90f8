// Counts the paints each drawing area of the main window receives, by the
// area's name, from its construction on: wraps every area's OnPaint handler
// and passes each paint on.
#pragma once

#include <map>
#include <string>

#include "app/main_window.h"

namespace ondavel::test_support {

class TPaintCounter {
 public:
  using TCounts = std::map<std::string, int>;

  explicit TPaintCounter(TForm1& form) {
    for (TPaintBox* area : form.DrawingAreas()) {
      area->OnPaint = [this, area, inner = area->OnPaint](TObject* sender) {
        ++counts_[area->Name];
        inner(sender);
      };
    }
  }
  // Must outlive the form's paints: the handlers point to it.
  TPaintCounter(const TPaintCounter&) = delete;
  TPaintCounter& operator=(const TPaintCounter&) = delete;

  // The paints of area since the last Clear, and all of them by name (areas
  // never painted are left out).
  int operator[](const TPaintBox* area) const {
    const auto it = counts_.find(area->Name);
    return it == counts_.end() ? 0 : it->second;
  }
  const TCounts& Counts() const { return counts_; }
  void Clear() { counts_.clear(); }

 private:
  TCounts counts_;
};

}  // namespace ondavel::test_support
