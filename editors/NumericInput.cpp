/*
 * Climbs a fixed ladder of step values for a held control, and reduces the text of a number box to
 * plain digits; neither function keeps state between calls.
 */
#include "NumericInput.h"

namespace quarlo {

int nextRepeatStep(int step)
{
    for (int s : RepeatSteps) {
        if (s > step)
            return s;
    }
    return RepeatSteps.back();
}

std::string numericEditFilter(const std::string& input, bool zeroBecomesOne, int* caret)
{
    std::string text = input;
    // Each pass removes one character and scans again: "00a7" becomes "0a7", "a7", then "7", with
    // the caret at 0.
    for (;;) {
        size_t offending = std::string::npos;
        if (text.size() >= 2 && text[0] == '0') {
            offending = 0;
        } else {
            for (size_t i = 0; i < text.size(); ++i) {
                if (text[i] < '0' || text[i] > '9') {
                    offending = i;
                    break;
                }
            }
        }
        if (offending == std::string::npos)
            break;
        text.erase(offending, 1);
        if (caret)
            *caret = static_cast<int>(offending);
    }
    if (text.empty())
        text.assign(1, '0');
    if (zeroBecomesOne && text == "0")
        text.assign(1, '1');
    return text;
}

} // namespace quarlo
