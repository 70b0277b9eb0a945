#include "numeric/bignumber.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

#include <mpfr.h>

namespace yz::numeric {

namespace {

// Powers of ten are needed again and again at the same few sizes (places of
// a division, scales of operands), so the last few are kept per thread. The
// reference is valid until the next call in the same thread.
const mpz_class& pow10(unsigned long exponent)
{
    constexpr unsigned long kCachedUpTo = 100'000;
    struct Entry {
        unsigned long exponent = 0;
        mpz_class value = 1;
    };
    thread_local Entry cache[4];
    thread_local unsigned next = 0;
    thread_local mpz_class uncached;
    if (exponent > kCachedUpTo) {
        mpz_ui_pow_ui(uncached.get_mpz_t(), 10, exponent);
        return uncached;
    }
    for (const Entry& e : cache)
        if (e.exponent == exponent)
            return e.value;
    Entry& e = cache[next++ % 4];
    mpz_ui_pow_ui(e.value.get_mpz_t(), 10, exponent);
    e.exponent = exponent;
    return e.value;
}

// Upper bound of the decimal digits of |m| (may exceed the truth by one).
std::size_t digitsOf(const mpz_class& m)
{
    return mpz_sizeinbase(m.get_mpz_t(), 10);
}

// log10 |m| for m != 0, accurate enough for size estimates.
double log10Abs(const mpz_class& m)
{
    long exp2 = 0;
    const double d = mpz_get_d_2exp(&exp2, m.get_mpz_t());
    return std::log10(std::fabs(d)) + static_cast<double>(exp2) * std::log10(2.0);
}

// Digit values of the kDigitBlock characters at `text`, or false (and nothing written) when one
// of them is no digit. A block of fixed length without an early exit is tested all at once by
// the compiler's vector code, which keeps reading long texts close to GMP's own cost.
constexpr std::size_t kDigitBlock = 16;

bool digitBlock(const char* text, unsigned char* values)
{
    unsigned char block[kDigitBlock];
    unsigned char bad = 0;
    for (std::size_t k = 0; k < kDigitBlock; ++k) {
        block[k] = static_cast<unsigned char>(text[k] - '0');
        bad |= static_cast<unsigned char>(block[k] > 9);
    }
    if (bad)
        return false;
    std::memcpy(values, block, kDigitBlock);
    return true;
}

} // namespace

BigNumber::BigNumber(mpz_class mantissa, long scale) : mantissa_(std::move(mantissa)), scale_(scale)
{
    normalise();
}

BigNumber BigNumber::failed()
{
    BigNumber n;
    n.valid_ = false;
    return n;
}

void BigNumber::normalise()
{
    if (!valid_)
        return;
    if (mantissa_ == 0) {
        scale_ = 0;
        return;
    }
    if (digitsOf(mantissa_) > kMaxDigits + 1) {
        *this = failed();
        return;
    }
    if (scale_ <= 0) {
        if (scale_ < 0) { // never produced by the operations, kept for safety
            mantissa_ *= pow10(static_cast<unsigned long>(-scale_));
            scale_ = 0;
        }
        return;
    }
    if (!mpz_divisible_ui_p(mantissa_.get_mpz_t(), 10))
        return;
    mpz_class stripped;
    const auto removed =
        static_cast<long>(mpz_remove(stripped.get_mpz_t(), mantissa_.get_mpz_t(), mpz_class(10).get_mpz_t()));
    if (removed > scale_) {
        mantissa_ = stripped * pow10(static_cast<unsigned long>(removed - scale_));
        scale_ = 0;
    } else {
        mantissa_ = std::move(stripped);
        scale_ -= removed;
    }
}

BigNumber BigNumber::fromText(std::string_view text)
{
    if (text.empty())
        return BigNumber();
    if (text.size() > kMaxTextLength)
        return failed();
    std::size_t i = 0;
    bool negative = false;
    if (text[0] == '+' || text[0] == '-') {
        negative = text[0] == '-';
        ++i;
    }
    try {
        // One pass checks the form and turns the characters into digit values, which GMP's
        // low-level reader takes as they are: its text reader would walk the text once more.
        const auto values = std::make_unique_for_overwrite<unsigned char[]>(text.size() - i);
        std::size_t count = 0;
        std::size_t point = std::string_view::npos;
        while (i < text.size()) {
            if (text.size() - i >= kDigitBlock && digitBlock(text.data() + i, values.get() + count)) {
                i += kDigitBlock;
                count += kDigitBlock;
                continue;
            }
            const auto d = static_cast<unsigned char>(text[i] - '0');
            if (d <= 9) {
                values[count++] = d;
            } else if (text[i] == '.' && point == std::string_view::npos) {
                point = count;
            } else {
                return failed();
            }
            ++i;
        }
        if (count == 0)
            return failed();
        const long fraction = point == std::string_view::npos ? 0 : static_cast<long>(count - point);

        std::size_t lead = 0;
        while (lead < count && values[lead] == 0)
            ++lead;
        mpz_class m;
        if (lead < count) {
            // n digits take at most n * log2(10) bits (3.322 is just above it); the reader
            // wants one limb more than the value needs.
            const std::size_t bits = (count - lead) * 3322 / 1000 + 1;
            const auto limbs = static_cast<mp_size_t>(bits / GMP_NUMB_BITS + 2);
            const mp_size_t size =
                mpn_set_str(mpz_limbs_write(m.get_mpz_t(), limbs), values.get() + lead, count - lead, 10);
            mpz_limbs_finish(m.get_mpz_t(), negative ? -size : size);
        }
        return BigNumber(std::move(m), fraction);
    } catch (const std::bad_alloc&) {
        return failed();
    }
}

BigNumber BigNumber::fromValue(long long value)
{
    mpz_class m;
    // mpz has no long long setter; go through the text, which is exact.
    m.set_str(std::to_string(value), 10);
    return BigNumber(std::move(m), 0);
}

BigNumber BigNumber::fromValue(double value)
{
    if (!std::isfinite(value))
        return failed();
    char buffer[64];
    const auto res = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    if (res.ec != std::errc())
        return failed();
    const std::string_view text(buffer, static_cast<std::size_t>(res.ptr - buffer));
    const std::size_t e = text.find('e');
    if (e == std::string_view::npos)
        return failed();
    std::string digits;
    bool negative = false;
    for (char c : text.substr(0, e)) {
        if (c == '-')
            negative = true;
        else if (c >= '0' && c <= '9')
            digits.push_back(c);
    }
    int exponent = 0;
    const std::string_view expText = text.substr(e + 1);
    const char* first = expText.data();
    if (!expText.empty() && expText[0] == '+')
        ++first;
    std::from_chars(first, expText.data() + expText.size(), exponent);
    mpz_class m(digits, 10);
    if (negative)
        m = -m;
    // value = digits * 10^(exponent - (digits - 1))
    const long shift = static_cast<long>(exponent) - static_cast<long>(digits.size() - 1);
    if (shift >= 0)
        return BigNumber(m * pow10(static_cast<unsigned long>(shift)), 0);
    return BigNumber(std::move(m), -shift);
}

std::string BigNumber::toText() const
{
    if (!valid_)
        return "Error";
    // GMP writes the sign and the digits straight into the result, which has room for the
    // point, the zeros a short fraction needs and GMP's closing NUL; nothing is copied twice.
    const mpz_srcptr m = mantissa_.get_mpz_t();
    const std::size_t sign = mpz_sgn(m) < 0 ? 1 : 0;
    const auto scale = static_cast<std::size_t>(scale_);
    const std::size_t room = digitsOf(mantissa_); // may be one more than the digits
    std::string out(sign + std::max(room, scale + 1) + 2, '\0');
    mpz_get_str(out.data(), 10, m);
    std::size_t length = sign + room;
    if (out[length - 1] == '\0')
        --length;
    if (scale > 0) {
        char* const digits = out.data() + sign;
        const std::size_t count = length - sign;
        if (count <= scale) { // "0." and zeros in front
            const std::size_t pad = scale + 1 - count;
            std::memmove(digits + pad, digits, count);
            std::memset(digits, '0', pad);
            length += pad;
        }
        char* const point = out.data() + length - scale;
        std::memmove(point + 1, point, scale);
        *point = '.';
        ++length;
    }
    out.resize(length);
    return out;
}

std::optional<long long> BigNumber::toInteger() const
{
    if (!valid_)
        return std::nullopt;
    const BigNumber whole = integerPart();
    if (!whole.valid_ || !mpz_fits_slong_p(whole.mantissa_.get_mpz_t()))
        return std::nullopt;
    return static_cast<long long>(mpz_get_si(whole.mantissa_.get_mpz_t()));
}

namespace {

// Both mantissas brought to the larger scale; false when that would exceed
// the digit limit.
bool align(const mpz_class& ma, long sa, const mpz_class& mb, long sb, mpz_class& a, mpz_class& b, long& scale)
{
    scale = std::max(sa, sb);
    const auto grow = [&](const mpz_class& m, long s, mpz_class& out) {
        const auto by = static_cast<unsigned long>(scale - s);
        if (by == 0) {
            out = m;
            return true;
        }
        if (m == 0) {
            out = 0;
            return true;
        }
        if (digitsOf(m) + by > BigNumber::kMaxDigits)
            return false;
        out = m * pow10(by);
        return true;
    };
    return grow(ma, sa, a) && grow(mb, sb, b);
}

} // namespace

std::partial_ordering BigNumber::compare(const BigNumber& other) const
{
    if (!valid_ || !other.valid_)
        return std::partial_ordering::unordered;
    const int sa = sgn(mantissa_);
    const int sb = sgn(other.mantissa_);
    if (sa != sb)
        return sa <=> sb;
    if (scale_ == other.scale_)
        return cmp(mantissa_, other.mantissa_) <=> 0;
    mpz_class a, b;
    long scale = 0;
    if (!align(mantissa_, scale_, other.mantissa_, other.scale_, a, b, scale)) {
        // Too far apart to align within the limit: compare through the
        // integer parts, which then differ by many orders of magnitude.
        const double la = log10Abs(mantissa_) - static_cast<double>(scale_);
        const double lb = log10Abs(other.mantissa_) - static_cast<double>(other.scale_);
        return sa > 0 ? (la <=> lb) : (lb <=> la);
    }
    return cmp(a, b) <=> 0;
}

BigNumber BigNumber::add(const BigNumber& b) const
{
    if (!valid_ || !b.valid_)
        return failed();
    try {
        mpz_class x, y;
        long scale = 0;
        if (!align(mantissa_, scale_, b.mantissa_, b.scale_, x, y, scale))
            return failed();
        return BigNumber(x + y, scale);
    } catch (const std::bad_alloc&) {
        return failed();
    }
}

BigNumber BigNumber::subtract(const BigNumber& b) const
{
    if (!valid_ || !b.valid_)
        return failed();
    try {
        mpz_class x, y;
        long scale = 0;
        if (!align(mantissa_, scale_, b.mantissa_, b.scale_, x, y, scale))
            return failed();
        return BigNumber(x - y, scale);
    } catch (const std::bad_alloc&) {
        return failed();
    }
}

BigNumber BigNumber::multiply(const BigNumber& b) const
{
    if (!valid_ || !b.valid_)
        return failed();
    if (mantissa_ == 0 || b.mantissa_ == 0)
        return BigNumber();
    if (digitsOf(mantissa_) + digitsOf(b.mantissa_) > kMaxDigits + 2)
        return failed();
    try {
        mpz_class p;
        mpz_mul(p.get_mpz_t(), mantissa_.get_mpz_t(), b.mantissa_.get_mpz_t());
        return BigNumber(std::move(p), scale_ + b.scale_);
    } catch (const std::bad_alloc&) {
        return failed();
    }
}

BigNumber BigNumber::integerDivide(const BigNumber& b) const
{
    if (!valid_ || !b.valid_ || b.mantissa_ == 0)
        return failed();
    try {
        mpz_class x, y, q;
        long scale = 0;
        if (!align(mantissa_, scale_, b.mantissa_, b.scale_, x, y, scale))
            return failed();
        mpz_tdiv_q(q.get_mpz_t(), x.get_mpz_t(), y.get_mpz_t());
        return BigNumber(std::move(q), 0);
    } catch (const std::bad_alloc&) {
        return failed();
    }
}

BigNumber BigNumber::modulo(const BigNumber& b) const
{
    if (!valid_ || !b.valid_ || b.mantissa_ == 0)
        return failed();
    try {
        mpz_class x, y, r;
        long scale = 0;
        if (!align(mantissa_, scale_, b.mantissa_, b.scale_, x, y, scale))
            return failed();
        mpz_tdiv_r(r.get_mpz_t(), x.get_mpz_t(), y.get_mpz_t());
        return BigNumber(std::move(r), scale);
    } catch (const std::bad_alloc&) {
        return failed();
    }
}

BigNumber BigNumber::divide(const BigNumber& b, long places) const
{
    if (!valid_ || !b.valid_ || b.mantissa_ == 0)
        return failed();
    if (places < 0 || places > kMaxPlaces)
        return failed();
    if (mantissa_ == 0)
        return BigNumber();
    // quotient mantissa = trunc(ma * 10^(places + sb - sa) / mb), scale places
    const long shift = places + b.scale_ - scale_;
    const double estimate = static_cast<double>(digitsOf(mantissa_)) - static_cast<double>(digitsOf(b.mantissa_))
        + static_cast<double>(shift);
    if (estimate > static_cast<double>(kMaxDigits))
        return failed();
    try {
        mpz_class q;
        if (shift >= 0) {
            const mpz_class num = shift == 0 ? mantissa_ : mantissa_ * pow10(static_cast<unsigned long>(shift));
            mpz_tdiv_q(q.get_mpz_t(), num.get_mpz_t(), b.mantissa_.get_mpz_t());
        } else {
            const auto by = static_cast<unsigned long>(-shift);
            // A divisor far longer than the dividend gives 0 at once.
            if (digitsOf(mantissa_) + 1 < digitsOf(b.mantissa_) + by - 1)
                return BigNumber();
            const mpz_class den = b.mantissa_ * pow10(by);
            mpz_tdiv_q(q.get_mpz_t(), mantissa_.get_mpz_t(), den.get_mpz_t());
        }
        return BigNumber(std::move(q), places);
    } catch (const std::bad_alloc&) {
        return failed();
    }
}

BigNumber BigNumber::integerPart() const
{
    if (!valid_)
        return failed();
    if (scale_ == 0)
        return *this;
    try {
        mpz_class q;
        if (digitsOf(mantissa_) < static_cast<std::size_t>(scale_))
            return BigNumber();
        const mpz_class& p = pow10(static_cast<unsigned long>(scale_));
        mpz_tdiv_q(q.get_mpz_t(), mantissa_.get_mpz_t(), p.get_mpz_t());
        return BigNumber(std::move(q), 0);
    } catch (const std::bad_alloc&) {
        return failed();
    }
}

BigNumber BigNumber::absolute() const
{
    if (!valid_)
        return failed();
    BigNumber r = *this;
    r.mantissa_ = abs(r.mantissa_);
    return r;
}

BigNumber BigNumber::power(const BigNumber& exponent) const
{
    if (!valid_ || !exponent.valid_)
        return failed();
    if (exponent.scale_ != 0 || exponent.mantissa_ < 0)
        return failed();
    if (exponent.mantissa_ == 0)
        return fromValue(1LL);
    if (mantissa_ == 0)
        return BigNumber();
    const bool unit = scale_ == 0 && abs(mantissa_) == 1;
    if (unit) {
        if (mantissa_ > 0)
            return *this;
        return mpz_even_p(exponent.mantissa_.get_mpz_t()) ? fromValue(1LL) : *this;
    }
    if (!mpz_fits_ulong_p(exponent.mantissa_.get_mpz_t()))
        return failed();
    const unsigned long k = mpz_get_ui(exponent.mantissa_.get_mpz_t());
    const double kd = static_cast<double>(k);
    const double mantissaDigits = kd * log10Abs(mantissa_);
    const double placeDigits = kd * static_cast<double>(scale_);
    if (mantissaDigits > static_cast<double>(kMaxPowerDigits) + 1 || placeDigits > static_cast<double>(kMaxPowerDigits))
        return failed();
    try {
        mpz_class p;
        mpz_pow_ui(p.get_mpz_t(), mantissa_.get_mpz_t(), k);
        return BigNumber(std::move(p), scale_ * static_cast<long>(k));
    } catch (const std::bad_alloc&) {
        return failed();
    }
}

// --- trigonometry ---------------------------------------------------------

namespace {

struct Mpfr {
    mpfr_t v;
    explicit Mpfr(mpfr_prec_t bits) { mpfr_init2(v, bits); }
    ~Mpfr() { mpfr_clear(v); }
    Mpfr(const Mpfr&) = delete;
    Mpfr& operator=(const Mpfr&) = delete;
};

enum Trig { kSine, kCosine, kTangent, kCotangent };

} // namespace

BigNumber BigNumber::trig(int which, long places) const
{
    if (!valid_ || places < 0 || places > kMaxTrigPlaces)
        return failed();
    long intDigits = std::max<long>(0, static_cast<long>(digitsOf(mantissa_)) - scale_);
    if (intDigits == static_cast<long>(kMaxTrigIntDigits) + 1) {
        // The digit estimate may be one too high; decide the border exactly.
        const std::size_t d = digitsOf(mantissa_);
        const mpz_class& border = pow10(static_cast<unsigned long>(d - 1));
        if (mpz_cmpabs(mantissa_.get_mpz_t(), border.get_mpz_t()) < 0)
            --intDigits;
    }
    if (intDigits > static_cast<long>(kMaxTrigIntDigits))
        return failed();
    if (which == kCotangent && mantissa_ == 0)
        return failed();

    const double log2of10 = std::log2(10.0);
    auto bits = static_cast<mpfr_prec_t>(static_cast<double>(intDigits + places + 10) * log2of10 + 32);
    try {
        for (int attempt = 0;; ++attempt) {
            Mpfr x(bits), y(bits), p(bits);
            mpfr_set_z(x.v, mantissa_.get_mpz_t(), MPFR_RNDN);
            if (scale_ > 0) {
                mpfr_ui_pow_ui(p.v, 10, static_cast<unsigned long>(scale_), MPFR_RNDN);
                mpfr_div(x.v, x.v, p.v, MPFR_RNDN);
            }
            switch (which) {
            case kSine: mpfr_sin(y.v, x.v, MPFR_RNDN); break;
            case kCosine: mpfr_cos(y.v, x.v, MPFR_RNDN); break;
            case kTangent: mpfr_tan(y.v, x.v, MPFR_RNDN); break;
            default: mpfr_cot(y.v, x.v, MPFR_RNDN); break;
            }
            if (!mpfr_number_p(y.v))
                return failed();

            // Error bound of y * 10^places, as a power of two: the argument
            // was rounded (relative 2^-(bits-2)), the function is correctly
            // rounded and the scaling adds one more rounding. The derivative
            // is at most 1 for sine and cosine and 1 + y^2 for tangent and
            // cotangent.
            const double ly = mpfr_zero_p(y.v) ? -1e9 : static_cast<double>(mpfr_get_exp(y.v));
            const double lx = mpfr_zero_p(x.v) ? -1e9 : static_cast<double>(mpfr_get_exp(x.v));
            const double dlog = (which == kTangent || which == kCotangent) ? std::max(0.0, 2 * ly) + 1 : 0.0;
            const double logErr =
                static_cast<double>(places) * log2of10 + std::max({lx + dlog, ly, 0.0}) - static_cast<double>(bits) + 6;
            // A large result (tangent near a pole, cotangent of a tiny
            // argument) needs more bits than the argument suggested; such
            // results are bounded like arguments are.
            if (ly * std::log10(2.0) > static_cast<double>(kMaxTrigIntDigits) + 1)
                return failed();
            if (logErr > -32) {
                const auto needed = static_cast<mpfr_prec_t>(static_cast<double>(bits) + logErr + 40);
                if (needed > bits && attempt == 0) {
                    bits = needed;
                    continue;
                }
            }

            if (places > 0) {
                mpfr_ui_pow_ui(p.v, 10, static_cast<unsigned long>(places), MPFR_RNDN);
                mpfr_mul(y.v, y.v, p.v, MPFR_RNDN);
            }
            // Size of the result before it is made into an integer.
            if (!mpfr_zero_p(y.v)
                && static_cast<double>(mpfr_get_exp(y.v)) * std::log10(2.0) > static_cast<double>(kMaxDigits))
                return failed();
            mpz_class z;
            mpfr_get_z(z.get_mpz_t(), y.v, MPFR_RNDN);
            // Accept when the value lies farther from a rounding boundary
            // (a half-integer) than the error bound: 0.5 - |y - z| > 2^logErr.
            mpfr_sub_z(p.v, y.v, z.get_mpz_t(), MPFR_RNDN);
            mpfr_abs(p.v, p.v, MPFR_RNDN);
            mpfr_ui_sub(p.v, 0, p.v, MPFR_RNDN);
            mpfr_add_d(p.v, p.v, 0.5, MPFR_RNDN);
            const bool safe = logErr < -1e8 || mpfr_cmp_ui_2exp(p.v, 1, static_cast<mpfr_exp_t>(std::ceil(logErr))) > 0;
            if (safe || attempt >= 5)
                return BigNumber(std::move(z), places);
            bits *= 2;
        }
    } catch (const std::bad_alloc&) {
        return failed();
    }
}

BigNumber BigNumber::sine(long places) const
{
    return trig(kSine, places);
}
BigNumber BigNumber::cosine(long places) const
{
    return trig(kCosine, places);
}
BigNumber BigNumber::tangent(long places) const
{
    return trig(kTangent, places);
}
BigNumber BigNumber::cotangent(long places) const
{
    return trig(kCotangent, places);
}

} // namespace yz::numeric
