#include "numeric/bignumber.h"

#include <new>

namespace yz::numeric {

std::size_t BigNumber::firstInvalidDigit(std::string_view digits, int base) {
    if (base < 2 || base > 36) return digits.empty() ? std::string_view::npos : 0;
    const std::string_view allowed = kDigitTable.substr(0, static_cast<std::size_t>(base));
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (allowed.find(digits[i]) == std::string_view::npos) return i;
    }
    return std::string_view::npos;
}

BigNumber BigNumber::fromDigits(std::string_view digits, int base) {
    if (base < 2 || base > 36 || digits.size() > kMaxTextLength) return failed();
    if (firstInvalidDigit(digits, base) != std::string_view::npos) return failed();
    if (digits.empty()) return BigNumber();
    try {
        mpz_class m;
        if (m.set_str(std::string(digits), base) != 0) return failed();
        return BigNumber(std::move(m), 0);
    } catch (const std::bad_alloc&) {
        return failed();
    }
}

std::optional<std::string> BigNumber::toDigits(int base) const {
    if (!valid_ || base < 2 || base > 36 || scale_ != 0 || mantissa_ < 0) return std::nullopt;
    try {
        // A negative base asks GMP for upper-case letters.
        return mantissa_.get_str(-base);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

std::string BigNumber::baseNumeral(int base) {
    static constexpr const char* kDigits[] = {"", "一", "二", "三", "四", "五", "六", "七", "八", "九"};
    if (base < 1 || base > 99) return std::to_string(base);
    const int tens = base / 10;
    const int units = base % 10;
    std::string out;
    if (tens > 0) {
        out += kDigits[tens];
        out += "十";
    }
    if (units > 0) out += kDigits[units];
    return out;
}

}  // namespace yz::numeric
