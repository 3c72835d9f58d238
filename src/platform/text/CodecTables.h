#pragma once

namespace text::detail {
extern const char16_t kCp1251[256];
extern const char16_t kCp866[256];
}  // namespace text::detail
