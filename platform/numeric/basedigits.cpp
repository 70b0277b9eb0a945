#include "numeric/bignumber.h"

#include <new>

namespace yz::numeric {

std::string BigNumber::normaliseDigitText(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto b0 = static_cast<unsigned char>(text[i]);
        if (b0 >= 'a' && b0 <= 'z') {
            out.push_back(static_cast<char>(b0 - 'a' + 'A'));
            continue;
        }
        if ((b0 == 0xEF || b0 == 0xE3) && i + 2 < text.size()) {
            const auto b1 = static_cast<unsigned char>(text[i + 1]);
            const auto b2 = static_cast<unsigned char>(text[i + 2]);
            if ((b1 & 0xC0) == 0x80 && (b2 & 0xC0) == 0x80) {
                const unsigned cp = ((b0 & 0x0Fu) << 12) | ((b1 & 0x3Fu) << 6) | (b2 & 0x3Fu);
                char ascii = 0;
                if (cp >= 0xFF01 && cp <= 0xFF5E)
                    ascii = static_cast<char>(cp - 0xFEE0);
                else if (cp == 0x3000)
                    ascii = ' ';
                if (ascii) {
                    if (ascii >= 'a' && ascii <= 'z')
                        ascii = static_cast<char>(ascii - 'a' + 'A');
                    out.push_back(ascii);
                    i += 2;
                    continue;
                }
            }
        }
        out.push_back(static_cast<char>(b0));
    }
    return out;
}

std::size_t BigNumber::firstInvalidDigit(std::string_view digits, int base)
{
    if (base < 2 || base > 36)
        return digits.empty() ? std::string_view::npos : 0;
    const std::string_view allowed = kDigitTable.substr(0, static_cast<std::size_t>(base));
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (allowed.find(digits[i]) == std::string_view::npos)
            return i;
    }
    return std::string_view::npos;
}

BigNumber BigNumber::fromDigits(std::string_view digits, int base)
{
    if (base < 2 || base > 36 || digits.size() > kMaxTextLength)
        return failed();
    if (firstInvalidDigit(digits, base) != std::string_view::npos)
        return failed();
    if (digits.empty())
        return BigNumber();
    try {
        mpz_class m;
        if (m.set_str(std::string(digits), base) != 0)
            return failed();
        return BigNumber(std::move(m), 0);
    } catch (const std::bad_alloc&) {
        return failed();
    }
}

std::optional<std::string> BigNumber::toDigits(int base) const
{
    if (!valid_ || base < 2 || base > 36 || scale_ != 0 || mantissa_ < 0)
        return std::nullopt;
    try {
        // A negative base asks GMP for upper-case letters.
        return mantissa_.get_str(-base);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

std::string BigNumber::baseNumeral(int base)
{
    static constexpr const char* kDigits[] = {"", "一", "二", "三", "四", "五", "六", "七", "八", "九"};
    if (base < 1 || base > 99)
        return std::to_string(base);
    const int tens = base / 10;
    const int units = base % 10;
    std::string out;
    if (tens > 0) {
        out += kDigits[tens];
        out += "十";
    }
    if (units > 0)
        out += kDigits[units];
    return out;
}

} // namespace yz::numeric
