/*
 * Builds complete stereo sound files in memory: WAVE with 8 or 24 bits and AIFC with 24 bits. Each
 * writer checks its two channels, works out the chunk sizes from the number of frames, appends the
 * headers and then the samples, left before right in each frame. Nothing is patched afterwards, so
 * the size constants must match the bytes appended, and the order of the calls is the file's
 * layout. WAVE fields go out lowest byte first, AIFC fields highest byte first.
 */
#include "AudioFileWriter.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace brivane::audiogen
{
    namespace
    {
        // Reads exactly four characters, so shorter text must not be passed.
        void tag (Bytes& out, const char* fourCC)
        {
            for (int i = 0; i < 4; ++i)
                out.push_back ((std::uint8_t) fourCC[i]);
        }

        // Keeps only the low 16 bits; the casts drop the rest.
        void le16 (Bytes& out, std::uint32_t v)
        {
            out.push_back ((std::uint8_t) v);
            out.push_back ((std::uint8_t) (v >> 8));
        }

        void le32 (Bytes& out, std::uint32_t v)
        {
            le16 (out, v & 0xffff);
            le16 (out, v >> 16);
        }

        void be16 (Bytes& out, std::uint32_t v)
        {
            out.push_back ((std::uint8_t) (v >> 8));
            out.push_back ((std::uint8_t) v);
        }

        void be32 (Bytes& out, std::uint32_t v)
        {
            be16 (out, v >> 16);
            be16 (out, v & 0xffff);
        }

        // Rounds first and clamps after. The limit is the same on both sides, so full scale is
        // symmetric: in 24 bits, 1.0 gives 8388607 and -1.0 gives -8388607.
        long quantise (double x, double scale, long limit)
        {
            return std::clamp (std::lround (x * scale), -limit, limit);
        }

        long to24 (double x) { return quantise (x, 8388608.0, 8388607); }

        // The sample loops index both channels by the length of the left one, so this has to run
        // before them.
        void checkChannels (const std::vector<double>& left, const std::vector<double>& right)
        {
            if (left.size() != right.size() || left.empty())
                throw std::invalid_argument ("both channels need the same, non-zero length");
        }

        // Appends 36 bytes. riffSize is the length of the whole file less the first 8 bytes.
        void wavHeader (Bytes& out, std::uint32_t riffSize, int sampleRate, int bits)
        {
            // Bytes in one frame of two channels: 2 for 8 bits, 6 for 24 bits.
            const auto blockAlign = (std::uint32_t) (2 * bits / 8);
            tag (out, "RIFF");
            le32 (out, riffSize);
            tag (out, "WAVE");
            tag (out, "fmt ");
            le32 (out, 16);
            le16 (out, 1);
            le16 (out, 2);
            le32 (out, (std::uint32_t) sampleRate);
            le32 (out, (std::uint32_t) sampleRate * blockAlign);
            le16 (out, blockAlign);
            le16 (out, (std::uint32_t) bits);
        }

        // The 80-bit extended float that AIFF uses for the sample rate.
        void extended80 (Bytes& out, int sampleRate)
        {
            // Shifts the rate up until its highest set bit is bit 63, lowering the exponent once
            // per shift; the rate must therefore be positive. 44100 (0xAC44) takes 48 shifts,
            // giving exponent 16398 and a mantissa that starts with AC 44.
            auto mantissa = (std::uint64_t) sampleRate;
            int exponent = 16383 + 63;
            while ((mantissa & (1ull << 63)) == 0)
            {
                mantissa <<= 1;
                --exponent;
            }
            be16 (out, (std::uint32_t) exponent);
            be32 (out, (std::uint32_t) (mantissa >> 32));
            be32 (out, (std::uint32_t) (mantissa & 0xffffffffu));
        }
    }

    Bytes writeWav8 (const std::vector<double>& left, const std::vector<double>& right,
                     int sampleRate, const std::string& software)
    {
        checkChannels (left, right);
        // The sizes below are fixed for this length: 13 characters and a closing zero make the 14
        // bytes of ISFT, an even number that needs no padding.
        if (software.size() != 13)
            throw std::invalid_argument ("the software text must be 13 characters");

        const auto dataBytes = (std::uint32_t) (2 * left.size());
        Bytes out;
        // 36 bytes of header, 34 of LIST and 8 to open the data chunk make 78; the RIFF size
        // leaves out the first 8, hence 70.
        out.reserve (78 + dataBytes);
        wavHeader (out, 70 + dataBytes, sampleRate, 8);
        tag (out, "LIST");
        // INFO (4), the ISFT tag and size (8) and its 14 bytes of text.
        le32 (out, 26);
        tag (out, "INFO");
        tag (out, "ISFT");
        le32 (out, 14);
        for (auto c : software)
            out.push_back ((std::uint8_t) c);
        out.push_back (0);
        tag (out, "data");
        le32 (out, dataBytes);

        // 8-bit WAVE data is unsigned with its zero at 128.
        for (std::size_t i = 0; i < left.size(); ++i)
        {
            // Stored values run from 1 to 255: silence is 128 and 0.5 becomes 192.
            out.push_back ((std::uint8_t) (128 + quantise (left[i], 128.0, 127)));
            out.push_back ((std::uint8_t) (128 + quantise (right[i], 128.0, 127)));
        }
        return out;
    }

    Bytes writeWav24 (const std::vector<double>& left, const std::vector<double>& right, int sampleRate)
    {
        checkChannels (left, right);
        const auto dataBytes = (std::uint32_t) (6 * left.size());
        Bytes out;
        out.reserve (44 + dataBytes);
        wavHeader (out, 36 + dataBytes, sampleRate, 24);
        tag (out, "data");
        le32 (out, dataBytes);

        for (std::size_t i = 0; i < left.size(); ++i)
            for (auto x : { left[i], right[i] })
            {
                // The unsigned cast keeps the two's complement bits, so the low three bytes are
                // the signed 24-bit sample: -1 becomes FF FF FF.
                const auto v = (std::uint32_t) to24 (x);
                out.push_back ((std::uint8_t) v);
                out.push_back ((std::uint8_t) (v >> 8));
                out.push_back ((std::uint8_t) (v >> 16));
            }
        return out;
    }

    Bytes writeAifc24 (const std::vector<double>& left, const std::vector<double>& right, int sampleRate)
    {
        checkChannels (left, right);
        const auto frames = (std::uint32_t) left.size();
        const auto dataBytes = 6 * frames;
        Bytes out;
        out.reserve (86 + dataBytes);

        tag (out, "FORM");
        // AIFC (4), FVER (12), COMM (46) and the start of SSND (16) make 78; the FORM tag and this
        // size add the other 8 of the 86 reserved.
        be32 (out, 78 + dataBytes);
        tag (out, "AIFC");

        tag (out, "FVER");
        be32 (out, 4);
        be32 (out, 0xA2805140u); // AIFC version 1

        tag (out, "COMM");
        // 22 bytes up to and including the NONE tag, then 16 for the name: its length byte, 14
        // characters and the pad byte, which is counted here.
        be32 (out, 38);
        be16 (out, 2);
        be32 (out, frames);
        be16 (out, 24);
        extended80 (out, sampleRate);
        tag (out, "NONE");
        const char name[] = "not compressed"; // Pascal string, padded to an even length
        out.push_back ((std::uint8_t) (sizeof (name) - 1));
        for (std::size_t i = 0; i + 1 < sizeof (name); ++i)
            out.push_back ((std::uint8_t) name[i]);
        out.push_back (0);

        tag (out, "SSND");
        // The 8 are the two zero words that follow, offset and block size, ahead of the samples.
        be32 (out, 8 + dataBytes);
        be32 (out, 0);
        be32 (out, 0);

        for (std::size_t i = 0; i < left.size(); ++i)
            for (auto x : { left[i], right[i] })
            {
                const auto v = (std::uint32_t) to24 (x);
                out.push_back ((std::uint8_t) (v >> 16));
                out.push_back ((std::uint8_t) (v >> 8));
                out.push_back ((std::uint8_t) v);
            }
        return out;
    }
}
