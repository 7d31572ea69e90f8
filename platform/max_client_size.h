// The largest client area the program draws, each way: ondavel-render's
// scripts and sizes stop at it, and the page gives the window no more, so
// that every picture the page shows has one of ondavel-render's to compare
// with.
#pragma once

namespace ondavel {

inline constexpr int kMaxClientSize = 16384;

}  // namespace ondavel
