// Finding a short byte string (an end tag, a filter's text) in a longer one, 16 positions at a time with
// SSE2 and 8 at a time with plain words where SSE2 is not available (the i686 builds target a plain i686).
// Each step tests two bytes of the needle at once (its first and last letters, passing over '<', '/', '>'
// and the like), so a text full of tags does not stop the search at every tag the way a search for the
// first byte alone does; only positions where both match are compared in full.
#pragma once

#include <cstddef>
#include <string_view>

namespace quendra {

// The first position at or after `from` where `needle` occurs in `haystack`; npos when there is none. An
// empty needle is found at `from` when `from` is not beyond the end. Same results as std::string_view::find.
std::size_t FindSubstring(std::string_view haystack, std::string_view needle, std::size_t from = 0) noexcept;

}  // namespace quendra
