#pragma once

#include <array>
#include <string>

namespace quarlo {

// The step values a held control climbs through, one every tick of the repeat timer.
inline constexpr std::array<int, 10> RepeatSteps{1, 5, 10, 100, 500, 1000, 5000, 10000, 50000, 100000};
// The step after `step`; the last one stays.
int nextRepeatStep(int step);

// The digit filter of the number boxes: drops a leading zero and every non-digit, one
// character at a time; an empty text becomes "0" (or "1" where 0 is not allowed).
// *caret, when given, is where the caret ends (the position of the last removal).
std::string numericEditFilter(const std::string& text, bool zeroBecomesOne, int* caret = nullptr);

} // namespace quarlo
