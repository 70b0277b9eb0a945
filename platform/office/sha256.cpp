#include "office/sha256.h"

#include <algorithm>
#include <cstring>
#include <sodium.h>

#if defined(__x86_64__)
#include <cpuid.h>
#include <immintrin.h>
#define YZ_SHA_NI 1
#endif

namespace yz::office {

namespace {

#ifdef YZ_SHA_NI

alignas(16) constexpr quint32 kRound[64] = {
    0x428a2f98,
    0x71374491,
    0xb5c0fbcf,
    0xe9b5dba5,
    0x3956c25b,
    0x59f111f1,
    0x923f82a4,
    0xab1c5ed5,
    0xd807aa98,
    0x12835b01,
    0x243185be,
    0x550c7dc3,
    0x72be5d74,
    0x80deb1fe,
    0x9bdc06a7,
    0xc19bf174,
    0xe49b69c1,
    0xefbe4786,
    0x0fc19dc6,
    0x240ca1cc,
    0x2de92c6f,
    0x4a7484aa,
    0x5cb0a9dc,
    0x76f988da,
    0x983e5152,
    0xa831c66d,
    0xb00327c8,
    0xbf597fc7,
    0xc6e00bf3,
    0xd5a79147,
    0x06ca6351,
    0x14292967,
    0x27b70a85,
    0x2e1b2138,
    0x4d2c6dfc,
    0x53380d13,
    0x650a7354,
    0x766a0abb,
    0x81c2c92e,
    0x92722c85,
    0xa2bfe8a1,
    0xa81a664b,
    0xc24b8b70,
    0xc76c51a3,
    0xd192e819,
    0xd6990624,
    0xf40e3585,
    0x106aa070,
    0x19a4c116,
    0x1e376c08,
    0x2748774c,
    0x34b0bcb5,
    0x391c0cb3,
    0x4ed8aa4a,
    0x5b9cca4f,
    0x682e6ff3,
    0x748f82ee,
    0x78a5636f,
    0x84c87814,
    0x8cc70208,
    0x90befffa,
    0xa4506ceb,
    0xbef9a3f7,
    0xc67178f2,
};

bool cpuHasSha()
{
    unsigned a, b, c, d;
    if (!__get_cpuid(1, &a, &b, &c, &d))
        return false;
    const bool sse = (c & bit_SSSE3) && (c & bit_SSE4_1);
    if (!__get_cpuid_count(7, 0, &a, &b, &c, &d))
        return false;
    return sse && (b & bit_SHA);
}

// AVX in use: the processor has it and the system saves its registers.
bool cpuHasAvx()
{
    unsigned a, b, c, d;
    if (!__get_cpuid(1, &a, &b, &c, &d) || !(c & bit_AVX) || !(c & bit_OSXSAVE))
        return false;
    unsigned lo, hi;
    asm("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
    return (lo & 6) == 6;
}

// Code built for AVX elsewhere (some of Qt's string functions) may return with the upper halves
// of the vector registers still in use; the SHA instructions have only the older SSE form, and
// after such code every one of them waited on those halves: hashing took 70% longer right after
// Qt had imported some HTML. vzeroupper clears them (where AVX exists at all).
void clearUpperHalves()
{
    static const bool avx = cpuHasAvx();
    if (avx)
        asm volatile("vzeroupper" ::: "memory");
}

#define YZ_SHA_TARGET __attribute__((target("sha,sse4.1,ssse3")))

// The instructions keep the state as ABEF and CDGH.
YZ_SHA_TARGET inline void loadState(const quint32 state[8], __m128i& abef, __m128i& cdgh)
{
    __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(state));
    cdgh = _mm_loadu_si128(reinterpret_cast<const __m128i*>(state + 4));
    t = _mm_shuffle_epi32(t, 0xb1);
    cdgh = _mm_shuffle_epi32(cdgh, 0x1b);
    abef = _mm_alignr_epi8(t, cdgh, 8);
    cdgh = _mm_blend_epi16(cdgh, t, 0xf0);
}

YZ_SHA_TARGET inline void storeState(quint32 state[8], __m128i abef, __m128i cdgh)
{
    const __m128i t = _mm_shuffle_epi32(abef, 0x1b);
    cdgh = _mm_shuffle_epi32(cdgh, 0xb1);
    abef = _mm_blend_epi16(t, cdgh, 0xf0);
    cdgh = _mm_alignr_epi8(cdgh, t, 8);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(state), abef);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(state + 4), cdgh);
}

// Four rounds of one block: message words 4i..4i+3 of `w` (computed here), state updated.
YZ_SHA_TARGET inline void fourRounds(int i, __m128i w[4], const unsigned char* p, __m128i& abef, __m128i& cdgh)
{
    const __m128i swap = _mm_set_epi64x(0x0c0d0e0f08090a0bll, 0x0405060700010203ll);
    __m128i& x = w[i & 3];
    if (i < 4) {
        x = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i)), swap);
    } else {
        // W[t] = s1(W[t-2]) + W[t-7] + s0(W[t-15]) + W[t-16], four at a time.
        const __m128i &x1 = w[(i - 3) & 3], &x2 = w[(i - 2) & 3], &x3 = w[(i - 1) & 3];
        x = _mm_add_epi32(_mm_sha256msg1_epu32(x, x1), _mm_alignr_epi8(x3, x2, 4));
        x = _mm_sha256msg2_epu32(x, x3);
    }
    __m128i m = _mm_add_epi32(x, _mm_load_si128(reinterpret_cast<const __m128i*>(kRound + 4 * i)));
    cdgh = _mm_sha256rnds2_epu32(cdgh, abef, m);
    m = _mm_shuffle_epi32(m, 0x0e);
    abef = _mm_sha256rnds2_epu32(abef, cdgh, m);
}

// Whole 64-byte blocks.
YZ_SHA_TARGET void blocksNi(quint32 state[8], const unsigned char* p, size_t n)
{
    __m128i abef, cdgh;
    loadState(state, abef, cdgh);
    for (; n > 0; --n, p += 64) {
        const __m128i abefSaved = abef, cdghSaved = cdgh;
        __m128i w[4];
        // Unrolled, the message words stay in registers.
#pragma GCC unroll 16
        for (int i = 0; i < 16; ++i)
            fourRounds(i, w, p, abef, cdgh);
        abef = _mm_add_epi32(abef, abefSaved);
        cdgh = _mm_add_epi32(cdgh, cdghSaved);
    }
    storeState(state, abef, cdgh);
}

// Whole blocks of two messages at once. Each round waits for the one before it, so one
// message leaves the unit idle most of the time; two in turns keep it about twice as busy.
YZ_SHA_TARGET void blocksNiPair(quint32 a[8], const unsigned char* pa, quint32 b[8], const unsigned char* pb, size_t n)
{
    __m128i abefA, cdghA, abefB, cdghB;
    loadState(a, abefA, cdghA);
    loadState(b, abefB, cdghB);
    for (; n > 0; --n, pa += 64, pb += 64) {
        const __m128i savedA0 = abefA, savedA1 = cdghA, savedB0 = abefB, savedB1 = cdghB;
        __m128i wa[4], wb[4];
#pragma GCC unroll 16
        for (int i = 0; i < 16; ++i) {
            fourRounds(i, wa, pa, abefA, cdghA);
            fourRounds(i, wb, pb, abefB, cdghB);
        }
        abefA = _mm_add_epi32(abefA, savedA0);
        cdghA = _mm_add_epi32(cdghA, savedA1);
        abefB = _mm_add_epi32(abefB, savedB0);
        cdghB = _mm_add_epi32(cdghB, savedB1);
    }
    storeState(a, abefA, cdghA);
    storeState(b, abefB, cdghB);
}

constexpr quint32 kInitial[8] = {
    0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};

// The blocks after the first `done`, the tail, the 0x80 marker and the length in bits.
QByteArray finishNi(quint32 state[8], const QByteArray& bytes, size_t done)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const size_t n = size_t(bytes.size());
    blocksNi(state, p + 64 * done, n / 64 - done);
    unsigned char last[128] = {};
    const size_t rest = n % 64;
    std::memcpy(last, p + n - rest, rest);
    last[rest] = 0x80;
    const size_t tail = rest < 56 ? 64 : 128;
    const quint64 bits = quint64(n) * 8;
    for (int i = 0; i < 8; ++i)
        last[tail - 1 - i] = static_cast<unsigned char>(bits >> (8 * i));
    blocksNi(state, last, tail / 64);
    QByteArray out(32, Qt::Uninitialized);
    for (int i = 0; i < 8; ++i)
        for (int k = 0; k < 4; ++k)
            out[4 * i + k] = char(state[i] >> (24 - 8 * k));
    return out;
}

QByteArray sha256Ni(const QByteArray& bytes)
{
    clearUpperHalves();
    quint32 state[8];
    std::memcpy(state, kInitial, sizeof state);
    return finishNi(state, bytes, 0);
}

void sha256NiPair(const QByteArray& a, const QByteArray& b, QByteArray& digestA, QByteArray& digestB)
{
    clearUpperHalves();
    quint32 sa[8], sb[8];
    std::memcpy(sa, kInitial, sizeof sa);
    std::memcpy(sb, kInitial, sizeof sb);
    const size_t common = size_t(std::min(a.size(), b.size()) / 64);
    blocksNiPair(sa, reinterpret_cast<const unsigned char*>(a.constData()), sb,
        reinterpret_cast<const unsigned char*>(b.constData()), common);
    digestA = finishNi(sa, a, common);
    digestB = finishNi(sb, b, common);
}

#endif

} // namespace

bool sha256UsesCpuInstructions()
{
#ifdef YZ_SHA_NI
    static const bool has = cpuHasSha();
    return has;
#else
    return false;
#endif
}

QByteArray sha256Portable(const QByteArray& bytes)
{
    QByteArray out(crypto_hash_sha256_BYTES, Qt::Uninitialized);
    crypto_hash_sha256(reinterpret_cast<unsigned char*>(out.data()),
        reinterpret_cast<const unsigned char*>(bytes.constData()), quint64(bytes.size()));
    return out;
}

QByteArray sha256(const QByteArray& bytes)
{
#ifdef YZ_SHA_NI
    if (sha256UsesCpuInstructions())
        return sha256Ni(bytes);
#endif
    return sha256Portable(bytes);
}

void sha256Pair(const QByteArray& a, const QByteArray& b, QByteArray& digestA, QByteArray& digestB)
{
#ifdef YZ_SHA_NI
    if (sha256UsesCpuInstructions()) {
        sha256NiPair(a, b, digestA, digestB);
        return;
    }
#endif
    digestA = sha256Portable(a);
    digestB = sha256Portable(b);
}

} // namespace yz::office
