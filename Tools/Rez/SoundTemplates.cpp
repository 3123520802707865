// Sampled sounds from WAV files: a format 1 'snd ' with one sampled-synthesizer entry and one buffer
// command pointing at a standard sound header of 8-bit unsigned samples.
#include "Compiler.h"
#include "Memory.h"

namespace rez {

namespace {

// A recording as the resource needs it: one channel, the rate in whole Hz.
struct Wave {
    Int rate = 0;
    Bytes samples; // unsigned 8-bit, 128 silence
};

// Walks the chunks after the 12-byte RIFF header and skips those it does not know. On failure
// problem holds the reason, which the caller puts into its own message.
std::optional<Wave> parseWav(const Bytes& f, std::string& problem)
{
    // These readers do not check their offsets; the size test before the first tag and the loop
    // condition have to cover them.
    auto le16 = [&](std::size_t o) { return Int{f[o]} | Int{f[o + 1]} << 8; };
    auto le32 = [&](std::size_t o) { return le16(o) | le16(o + 2) << 16; };
    auto tag = [&](std::size_t o, const char* t) { return f[o] == t[0] && f[o + 1] == t[1] && f[o + 2] == t[2] && f[o + 3] == t[3]; };
    if (f.size() < 12 || !tag(0, "RIFF") || !tag(8, "WAVE")) {
        problem = "not a RIFF WAVE file";
        return std::nullopt;
    }
    Int channels = 0, bits = 0, format = 0;
    Wave w;
    bool haveFormat = false, haveData = false;
    std::size_t o = 12;
    while (o + 8 <= f.size()) {
        std::size_t size = static_cast<std::size_t>(le32(o + 4));
        std::size_t body = o + 8;
        // The loop condition guarantees body <= f.size(), so the subtraction cannot wrap, and the
        // clamp keeps the sample reads below inside the file.
        if (size > f.size() - body) size = f.size() - body; // a truncated last chunk: take what is there
        if (tag(o, "fmt ") && size >= 16) {
            format = le16(body);
            channels = le16(body + 2);
            w.rate = le32(body + 4);
            bits = le16(body + 14);
            haveFormat = true;
        } else if (tag(o, "data")) {
            // The samples are converted as soon as they are met, so their format must already be
            // known.
            if (!haveFormat) { problem = "the data chunk comes before the format chunk"; return std::nullopt; }
            if (format != 1) { problem = "not plain PCM (format " + std::to_string(format) + ")"; return std::nullopt; }
            if (channels != 1) { problem = std::to_string(channels) + " channels; only mono is played"; return std::nullopt; }
            if (bits == 8) {
                w.samples.assign(f.begin() + static_cast<std::ptrdiff_t>(body), f.begin() + static_cast<std::ptrdiff_t>(body + size));
            } else if (bits == 16) {
                // i + 1 < size leaves out an odd last byte, which would be half a sample.
                for (std::size_t i = 0; i + 1 < size; i += 2) {
                    auto s = static_cast<std::int16_t>(static_cast<std::uint16_t>(le16(body + i)));
                    // Keeps the high byte and moves signed to unsigned: -32768 becomes 0, 0
                    // becomes 128 and 32767 becomes 255.
                    w.samples.push_back(static_cast<std::uint8_t>((s >> 8) + 128));
                }
            } else {
                problem = std::to_string(bits) + "-bit samples; only 8 and 16 bits are read";
                return std::nullopt;
            }
            haveData = true;
        }
        // Chunks are padded to an even length and the size leaves the pad out: a body at 20 of 5
        // bytes is followed by a chunk at 26.
        o = body + size + (size % 2);
    }
    if (!haveData) {
        problem = "no data chunk";
        return std::nullopt;
    }
    // The rate becomes the upper half of a 32-bit field, so it has to fit 16 bits.
    if (w.rate < 1 || w.rate > 65535) {
        problem = "a sample rate of " + std::to_string(w.rate) + " Hz does not fit the header's 16.16 rate";
        return std::nullopt;
    }
    return w;
}

// Fields: wav (the file), baseNote (MIDI note of the recording, default 60).
std::optional<Bytes> sound(const Node& body, Context& c)
{
    Record r(body, c, {"wav", "baseNote"});
    const Node* path = r.required("wav");
    if (!path) return std::nullopt;
    auto file = c.readFile(*path);
    if (!file) return std::nullopt;
    std::string problem;
    auto wave = parseWav(*file, problem);
    if (!wave) {
        c.error(path->line, "WAV file " + c.resolve(path->bytes) + ": " + problem);
        return std::nullopt;
    }
    constexpr Int kSampledSynth = 5, kInitMono = 0x80, kBufferCmd = 81, kDataOffsetFlag = 0x8000;
    // The bytes written before the sound header: 2 + 2 + 2 + 4 for format and synthesizer, then 2
    // + 2 + 2 + 4 for the command. Adding a command or synthesizer entry changes it.
    constexpr Int kHeaderOffset = 20;
    ByteWriter w;
    w.u16(1);                // format 1
    w.u16(1);                // one synthesizer entry
    w.u16(kSampledSynth);
    w.u32(kInitMono);
    w.u16(1);                // one command
    // The high bit marks the command's last parameter as an offset from the start of the resource,
    // not an address.
    w.u16(kDataOffsetFlag | kBufferCmd);
    w.u16(0);
    w.u32(kHeaderOffset);
    w.u32(0);                // sample pointer: the samples follow the header
    w.u32(static_cast<Int>(wave->samples.size()));
    // 16.16 fixed point with no fraction: 44100 Hz is stored as 0xAC440000.
    w.u32(wave->rate << 16);
    w.u32(0);                // loop start
    w.u32(0);                // loop end
    w.u8(0);                 // standard header
    w.u8(r.integer("baseNote", 60, 0, 127));
    // The header is 22 bytes long, so the samples begin at byte 42.
    w.raw(wave->samples);
    return w.bytes;
}

} // namespace

void registerSoundTemplates(std::vector<std::pair<ResType, TemplateFn>>& out)
{
    out.emplace_back(os("snd "), sound);
}

} // namespace rez
