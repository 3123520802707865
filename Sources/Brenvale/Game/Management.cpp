// The management area: password, legends dialog, time and network settings.
#include "Game/Management.h"

#include "Game/Config.h"

#include "MacToolbox/Misc.h"

#include <array>
#include <cstdint>
#include <random>

Boolean gManagement = false;

// MARK: Stored passwords

namespace {

// The stored form: length 10, a marker no password can hold (the fields take only characters 33 to 126),
// two bytes of salt and the first seven bytes of PBKDF2-HMAC-SHA256 over the capitalised password.
constexpr std::uint8_t kHashedMarker = 0x01;
constexpr std::size_t kSaltSize = 2;
constexpr std::size_t kHashSize = 7;
constexpr std::size_t kStoredLength = 1 + kSaltSize + kHashSize;
constexpr int kIterations = 20000;

using Digest = std::array<std::uint8_t, 32>;

class Sha256 {
public:
    void add(const std::uint8_t* p, std::size_t n)
    {
        for (std::size_t i = 0; i < n; ++i) {
            block_[used_++] = p[i];
            if (used_ == 64) {
                compress();
                used_ = 0;
            }
        }
        length_ += n;
    }
    void add(const Bytes& b) { add(b.data(), b.size()); }

    Digest finish()
    {
        std::uint64_t bits = length_ * 8;
        std::uint8_t one = 0x80, zero = 0;
        add(&one, 1);
        while (used_ != 56) add(&zero, 1);
        for (int i = 7; i >= 0; --i) {
            std::uint8_t b = static_cast<std::uint8_t>(bits >> (8 * i));
            add(&b, 1);
        }
        Digest out{};
        for (std::size_t i = 0; i < 8; ++i)
            for (std::size_t j = 0; j < 4; ++j) out[4 * i + j] = static_cast<std::uint8_t>(h_[i] >> (24 - 8 * j));
        return out;
    }

private:
    static std::uint32_t rotr(std::uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

    void compress()
    {
        static constexpr std::uint32_t k[64] = {
            0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
            0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
            0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
            0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
            0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
            0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
            0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
            0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};
        std::uint32_t w[64];
        for (int i = 0; i < 16; ++i)
            w[i] = std::uint32_t{block_[4 * i]} << 24 | std::uint32_t{block_[4 * i + 1]} << 16 |
                   std::uint32_t{block_[4 * i + 2]} << 8 | block_[4 * i + 3];
        for (int i = 16; i < 64; ++i) {
            std::uint32_t s0 = rotr(w[i - 15], 7) ^ rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
            std::uint32_t s1 = rotr(w[i - 2], 17) ^ rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
            w[i] = w[i - 16] + s0 + w[i - 7] + s1;
        }
        std::uint32_t a = h_[0], b = h_[1], c = h_[2], d = h_[3], e = h_[4], f = h_[5], g = h_[6], h = h_[7];
        for (int i = 0; i < 64; ++i) {
            std::uint32_t t1 = h + (rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25)) + ((e & f) ^ (~e & g)) + k[i] + w[i];
            std::uint32_t t2 = (rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
            h = g;
            g = f;
            f = e;
            e = d + t1;
            d = c;
            c = b;
            b = a;
            a = t1 + t2;
        }
        h_[0] += a; h_[1] += b; h_[2] += c; h_[3] += d; h_[4] += e; h_[5] += f; h_[6] += g; h_[7] += h;
    }

    std::uint32_t h_[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    std::uint8_t block_[64]{};
    std::size_t used_ = 0;
    std::uint64_t length_ = 0;
};

Digest hmac(const Bytes& key, const std::uint8_t* message, std::size_t n)
{
    std::array<std::uint8_t, 64> pad{};
    std::copy(key.begin(), key.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(key.size(), 64)), pad.begin());
    Sha256 inner, outer;
    for (auto& b : pad) b ^= 0x36;
    inner.add(pad.data(), pad.size());
    inner.add(message, n);
    Digest innerDigest = inner.finish();
    for (auto& b : pad) b ^= 0x36 ^ 0x5c;
    outer.add(pad.data(), pad.size());
    outer.add(innerDigest.data(), innerDigest.size());
    return outer.finish();
}

// The first block of PBKDF2-HMAC-SHA256; passwords are at most 10 characters, so the key never needs hashing.
Digest pbkdf2(const Bytes& password, const std::uint8_t* salt, std::size_t saltSize)
{
    Bytes first(salt, salt + saltSize);
    first.insert(first.end(), {0, 0, 0, 1});
    Digest u = hmac(password, first.data(), first.size());
    Digest out = u;
    for (int i = 1; i < kIterations; ++i) {
        u = hmac(password, u.data(), u.size());
        for (std::size_t j = 0; j < out.size(); ++j) out[j] ^= u[j];
    }
    return out;
}

// The characters with a to z as capitals, as the case-blind comparison sees them.
Bytes capitals(const Bytes& pascal)
{
    Bytes chars = pstrChars(pascal);
    for (auto& c : chars)
        if (c >= 'a' && c <= 'z') c = static_cast<std::uint8_t>(c - 'a' + 'A');
    return chars;
}

bool isHashed(const Bytes& stored)
{
    return stored.size() >= kStoredLength + 1 && stored[0] == kStoredLength && stored[1] == kHashedMarker;
}

Bytes hashedForm(const Bytes& typed, const std::uint8_t* salt)
{
    Digest key = pbkdf2(capitals(typed), salt, kSaltSize);
    Bytes out{static_cast<std::uint8_t>(kStoredLength), kHashedMarker};
    out.insert(out.end(), salt, salt + kSaltSize);
    out.insert(out.end(), key.begin(), key.begin() + kHashSize);
    return out;
}

} // namespace

Bytes EncodePassword(const Bytes& typed)
{
    if (typed.empty() || typed[0] == 0) return Bytes{0};
    std::random_device random;
    std::uint8_t salt[kSaltSize];
    for (auto& b : salt) b = static_cast<std::uint8_t>(random());
    return hashedForm(typed, salt);
}

Boolean PasswordMatches(const Bytes& typed, const Bytes& stored)
{
    if (!isHashed(stored)) return EqualString(typed, stored, false, true);
    Bytes again = hashedForm(typed, stored.data() + 2);
    // Every byte is compared, so the time taken does not tell how much of a guess was right.
    std::uint8_t difference = 0;
    for (std::size_t i = 0; i < again.size(); ++i) difference |= static_cast<std::uint8_t>(again[i] ^ stored[i]);
    return difference == 0 && typed.size() > 0 && typed[0] != 0;
}
