// MD5 (RFC 1321) of a byte string, in every build. Names asserts only: not for anything that needs a
// secure hash.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace GVCore::Debugging {

std::array<std::uint8_t, 16> Md5(std::string_view bytes);

} // namespace GVCore::Debugging
