/*
 * Turns a whole number into text: the pattern is scanned for a minimum digit count and grouping,
 * digits are collected lowest first, then written out in reverse. The separator is one shared
 * variable, read during each call.
 */
#include "platform/ui/number_format.h"

namespace zv {

namespace {
char g_separator = ',';
}

char groupSeparator() {
    return g_separator;
}

void setGroupSeparator(char c) {
    g_separator = c;
}

void formatNumber(std::string& out, int64_t value, std::string_view pattern) {
    int minDigits = 0;
    bool grouped = false, seenPlaceholder = false;
    for (char c : pattern) {
        if (c == '0') ++minDigits;
        if (c == ',' && seenPlaceholder) grouped = true;
        if (c == '0' || c == '#') seenPlaceholder = true;
    }
    // Magnitude as unsigned: the most negative value has no positive counterpart.
    uint64_t m = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    char digits[24];
    int n = 0;
    while (m > 0) {
        digits[n++] = static_cast<char>('0' + m % 10);
        m /= 10;
    }
    while (n < minDigits && n < 20)
        digits[n++] = '0';
    char buf[48];
    int len = 0;
    if (value < 0) buf[len++] = '-';
    for (int i = n - 1; i >= 0; --i) {
        buf[len++] = digits[i];
        // Exactly i digits still follow here, so 1234567 gets separators after i = 6 and i = 3.
        if (grouped && i > 0 && i % 3 == 0) buf[len++] = g_separator;
    }
    out.assign(buf, static_cast<size_t>(len));
}

}  // namespace zv
