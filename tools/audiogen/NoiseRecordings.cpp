/*
 * Builds looping noise recordings by layering synthetic parts into one stereo buffer.
 * makeNoiseRecording takes the info and the recipe at one index, adds the continuous parts and
 * then the vinyl events, limits the sum and encodes it as 8-bit audio. Continuous parts are made
 * in a buffer of their own, closed into a loop and scaled to an RMS level by addScaled; events are
 * normalised to peak 1 and added with a gain. The parts share one random generator, so reordering
 * them or their draws changes the result.
 */
#include "NoiseRecordings.h"

#include "Filters.h"
#include "Random.h"

#include <algorithm>
#include <cmath>

namespace brivane::audiogen
{
    namespace
    {
        constexpr double twoPi = 6.28318530717958648;

        // What one recording is made of. Levels are dBFS: RMS for the continuous parts,
        // peak for the events.
        struct Recipe
        {
            std::uint64_t seed;
            // hissDb holds after filtering and wobble. The shelf above tiltHz brightens with a
            // positive tiltDb and darkens with a negative one. stereoShare, from 0 to 1, is the
            // amplitude of the noise common to both channels.
            double hissDb, lowCutHz, highCutHz, tiltHz, tiltDb, stereoShare;
            double wobbleHz, wobbleDb, flutterHz, flutterDb; // tape level and contact
            double humHz, humDb;
            int humHarmonics;
            double whineHz, whineDb;                         // capstan motor
            // Zero crackles per second also means no pops and no scratch, since one condition in
            // makeNoiseRecording guards all three.
            double cracklesPerSecond, crackleDb, popsPerSecond, popDb, rumbleDb, scratchDb;
        };

        // Runs parallel to recipes: an entry inserted, removed or moved here needs the same change
        // there. Frames divided by rate give the length, such as 121251 / 11025, about 11 s.
        const std::array<NoiseRecordingInfo, numNoiseRecordings> infos { {
            { "Cassette 1", 16000, 191828 },
            { "Cassette 2", 16000, 104197 },
            { "Cassette 3", 16000, 83056 },
            { "Cassette 4", 16000, 190904 },
            { "Microcassette", 16000, 210515 },
            { "Reel To Reel 1", 16000, 176000 },
            { "Reel To Reel 2", 16000, 155061 },
            { "Vinyl 1", 11025, 121251 },
            { "Vinyl 2", 16000, 371572 },
            { "Vinyl 3", 16000, 237177 },
            { "Vinyl 4", 11025, 280165 },
            { "Vinyl 5", 11025, 311294 },
            { "Vinyl 6", 16000, 285144 },
        } };

        // Marks a part as absent: hum, whine, rumble and scratch are tested against it and
        // skipped.
        constexpr double none = -200.0;

        const std::array<Recipe, numNoiseRecordings> recipes { {
            // seed  hiss  lowcut highcut tiltHz tiltDb share  wobble     flutter    hum                whine        crackle      pops        rumble scratch
            { 101, -30.0,  60, 6500, 2500,  6.0, 0.12,  0.35, 0.8,  0.0, 0.0,   0, none, 0,    0, none,      0, none, 0,   none, none, none },
            { 102, -29.0,  80, 5500, 2000,  7.0, 0.12,  0.50, 1.0,  0.0, 0.0,  50, -50,  6,    0, none,      0, none, 0,   none, none, none },
            { 103, -31.0,  70, 6000, 3000,  5.0, 0.10,  0.80, 0.6,  0.0, 0.0,   0, none, 0, 1750, -52,       0, none, 0,   none, none, none },
            { 104, -28.0,  90, 5000, 1800,  8.0, 0.15,  0.25, 1.2,  6.0, 0.4,  60, -54,  4,    0, none,      0, none, 0,   none, none, none },
            { 105, -25.0, 300, 3800, 1500,  6.0, 0.20,  0.90, 1.5,  9.0, 0.8,   0, none, 0, 2400, -44,       0, none, 0,   none, none, none },
            { 106, -37.0,  40, 7500, 2500,  5.0, 0.05,  0.15, 0.4,  0.0, 0.0,   0, none, 0,    0, none,      0, none, 0,   none, none, none },
            { 107, -35.0,  40, 7200, 2500,  6.0, 0.05,  0.20, 0.5,  0.0, 0.0,  50, -58,  3,    0, none,      0, none, 0,   none, none, none },
            { 108, -42.0,  30, 4800, 2000, -3.0, 0.30,  0.00, 0.0,  0.0, 0.0,   0, none, 0,    0, none,     40, -22, 0.40,  -8, -40, none },
            { 109, -40.0,  30, 7000, 2500, -2.0, 0.30,  0.00, 0.0,  0.0, 0.0,   0, none, 0,    0, none,     90, -24, 0.25, -10, -42, -14 },
            { 110, -44.0,  30, 7000, 2500, -4.0, 0.30,  0.00, 0.0,  0.0, 0.0,   0, none, 0,    0, none,     25, -20, 0.60,  -6, -38, none },
            { 111, -38.0,  30, 4500, 2000, -2.0, 0.30,  0.00, 0.0,  0.0, 0.0,   0, none, 0,    0, none,    150, -26, 0.80,  -9, -36, -12 },
            { 112, -41.0,  30, 4800, 2000, -3.0, 0.30,  0.00, 0.0,  0.0, 0.0,   0, none, 0,    0, none,     60, -23, 0.30,  -7, -44, none },
            { 113, -43.0,  30, 7500, 3000, -3.0, 0.30,  0.00, 0.0,  0.0, 0.0,   0, none, 0,    0, none,     15, -21, 0.15,  -9, -40, -16 },
        } };

        struct Stereo
        {
            std::vector<double> left, right;
        };

        double gainOf (double db) { return std::pow (10.0, db / 20.0); }

        // One figure over both channels, hence the 2 in the divisor; the buffers must not be
        // empty.
        double rms (const Stereo& s)
        {
            double sum = 0;
            for (std::size_t i = 0; i < s.left.size(); ++i)
                sum += s.left[i] * s.left[i] + s.right[i] * s.right[i];
            return std::sqrt (sum / (2.0 * (double) s.left.size()));
        }

        // Periodic parts make a whole number of cycles per loop, so the loop has no seam.
        struct LoopClock
        {
            int rate, frames;

            std::int64_t cycles (double hz) const
            {
                // At least one whole cycle: 0.8 Hz over 83056 frames at 16000 is 4.15, so 4 cycles
                // and in effect 0.77 Hz. A frequency of 0 also yields 1 cycle, which has no effect
                // where the depth in dB is 0.
                return std::max<std::int64_t> (1, std::llround (hz * frames / rate));
            }

            double phase (std::int64_t cycles, int n) const
            {
                // The remainder is taken in 64-bit integers, so the phase stays exact late in the
                // file. A 2400 Hz tone over 210515 frames has 31577 cycles, and its product with n
                // reaches 6.6 billion, beyond 32 bits.
                return twoPi * (double) ((cycles * n) % frames) / frames;
            }
        };

        // Independent noise per channel with a shared part, filtered as a loop.
        Stereo loopedNoise (Random& random, int frames, double share, FilterChain chain)
        {
            Stereo s { std::vector<double> ((std::size_t) frames), std::vector<double> ((std::size_t) frames) };
            // Makes the squares of the two weights add up to 1, so share changes how alike the
            // channels are and not their level: 0.3 goes with 0.954.
            const auto own = std::sqrt (1.0 - share * share);
            for (int i = 0; i < frames; ++i)
            {
                const auto common = share * random.gaussian();
                s.left[(std::size_t) i] = own * random.gaussian() + common;
                s.right[(std::size_t) i] = own * random.gaussian() + common;
            }
            // Each channel needs its own filter state, so the design is copied before either one
            // runs.
            auto other = chain;
            chain.processCyclic (s.left);
            other.processCyclic (s.right);
            return s;
        }

        // Brings the part's RMS over both channels to targetRms, so a part's shape and balance
        // count but its own level doesn't. The lower bound avoids a division by zero for a silent
        // part, which then adds nothing.
        void addScaled (Stereo& out, const Stereo& part, double targetRms)
        {
            const auto scale = targetRms / std::max (rms (part), 1e-30);
            for (std::size_t i = 0; i < out.left.size(); ++i)
            {
                out.left[i] += scale * part.left[i];
                out.right[i] += scale * part.right[i];
            }
        }

        // Filters looped noise, modulates its level in dB and only then scales it, so that the
        // wobble doesn't shift the final RMS.
        void addHiss (Stereo& out, const Recipe& r, const LoopClock& clock, Random& random)
        {
            FilterChain chain;
            chain.highPass (r.lowCutHz, clock.rate)
                 .add (Biquad::highShelf (r.tiltHz, clock.rate, r.tiltDb))
                 .lowPass (r.highCutHz, clock.rate, 4);
            auto hiss = loopedNoise (random, clock.frames, r.stereoShare, chain);

            // Level wobble of the tape against the head: slow, and a faster flutter.
            const auto wobble = clock.cycles (r.wobbleHz), flutter = clock.cycles (r.flutterHz);
            // Offsets the right channel's wobble by up to 0.6 radians, and its flutter by twice
            // that, so the sides don't move in step.
            const auto skew = random.uniform (0.0, 0.6);
            for (int n = 0; n < clock.frames; ++n)
            {
                const auto i = (std::size_t) n;
                const auto slow = clock.phase (wobble, n), fast = clock.phase (flutter, n);
                const auto dbLeft = r.wobbleDb * std::sin (slow) + r.flutterDb * std::sin (fast);
                const auto dbRight = r.wobbleDb * std::sin (slow + skew) + r.flutterDb * std::sin (fast + 2 * skew);
                hiss.left[i] *= gainOf (dbLeft);
                hiss.right[i] *= gainOf (dbRight);
            }
            addScaled (out, hiss, gainOf (r.hissDb));
        }

        // Mains hum with the odd-heavy harmonics of a buzz; the same on both tracks.
        void addHum (Stereo& out, const Recipe& r, const LoopClock& clock)
        {
            if (r.humDb <= none)
                return;
            // Harmonics multiply this whole number, so each of them closes at the loop point too.
            const auto fundamental = clock.cycles (r.humHz);
            Stereo hum { std::vector<double> (out.left.size()), std::vector<double> (out.left.size()) };
            for (int n = 0; n < clock.frames; ++n)
            {
                double sum = 0;
                // Odd harmonics weigh 1 / h and even ones 0.4 / h, so the first four get 1, 0.2,
                // 0.333 and 0.1. The offset 0.7 * h keeps them from all crossing zero together at
                // frame 0.
                for (int h = 1; h <= r.humHarmonics; ++h)
                    sum += (h % 2 == 1 ? 1.0 : 0.4) / h * std::sin (clock.phase (fundamental * h, n) + 0.7 * h);
                hum.left[(std::size_t) n] = hum.right[(std::size_t) n] = sum;
            }
            addScaled (out, hum, gainOf (r.humDb));
        }

        // Motor whine: a tone with its second harmonic, swaying a little in pitch.
        void addWhine (Stereo& out, const Recipe& r, const LoopClock& clock)
        {
            if (r.whineDb <= none)
                return;
            const auto tone = clock.cycles (r.whineHz), sway = clock.cycles (3.0);
            Stereo whine { std::vector<double> (out.left.size()), std::vector<double> (out.left.size()) };
            for (int n = 0; n < clock.frames; ++n)
            {
                // The sway bends the phase by up to 0.8 radians about three times a second, which
                // moves the pitch by roughly 2.4 Hz at most. It makes whole cycles as well, so the
                // bent tone still closes.
                const auto phase = clock.phase (tone, n) + 0.8 * std::sin (clock.phase (sway, n));
                const auto x = std::sin (phase) + 0.3 * std::sin (2 * phase);
                whine.left[(std::size_t) n] = x;
                whine.right[(std::size_t) n] = 0.9 * x;
            }
            addScaled (out, whine, gainOf (r.whineDb));
        }

        // Turntable rumble: very low noise, swelling once per revolution.
        void addRumble (Stereo& out, const Recipe& r, const LoopClock& clock, Random& random)
        {
            if (r.rumbleDb <= none)
                return;
            FilterChain chain;
            chain.highPass (4.0, clock.rate).lowPass (28.0, clock.rate, 4);
            auto rumble = loopedNoise (random, clock.frames, 0.3, chain);
            // 100 / 180 turns a second is 33 1/3 a minute; 371572 frames at 16000 give 12.9,
            // rounded to 13 turns.
            const auto turn = clock.cycles (100.0 / 180.0);
            for (int n = 0; n < clock.frames; ++n)
            {
                // Swings between 0.6 and 1.4, before addScaled, so that rumbleDb stays the level
                // of the whole.
                const auto swell = 1.0 + 0.4 * std::sin (clock.phase (turn, n));
                rumble.left[(std::size_t) n] *= swell;
                rumble.right[(std::size_t) n] *= swell;
            }
            addScaled (out, rumble, gainOf (r.rumbleDb));
        }

        // One event, peak 1, ending at exactly zero.
        std::vector<double> finishEvent (std::vector<double> shape)
        {
            // Only the second half fades, so the attack keeps its shape.
            const auto half = shape.size() / 2;
            for (std::size_t k = half; k < shape.size(); ++k)
            {
                const auto c = std::cos (0.5 * 3.14159265358979323846 * (double) (k - half) / (double) (shape.size() - half));
                shape[k] *= c * c;
            }
            // Measured after the fade, so that a caller's gain is the peak the event really adds.
            double peak = 0;
            for (auto x : shape)
                peak = std::max (peak, std::abs (x));
            for (auto& x : shape)
                x /= std::max (peak, 1e-30);
            return shape;
        }

        // A crackle: a short ring of the groove wall, a few milliseconds.
        std::vector<double> crackle (Random& random, int rate)
        {
            // The upper limit stays below half the sample rate: at 11025 it is 4630 Hz instead of
            // 5200.
            auto ring = Biquad::bandPass (random.uniform (1200.0, std::min (5200.0, 0.42 * rate)), rate,
                                          random.uniform (0.8, 2.5));
            std::vector<double> shape ((std::size_t) (rate * random.uniform (0.0015, 0.004)));
            for (std::size_t k = 0; k < shape.size(); ++k)
                shape[k] = ring.process (k == 0 ? 1.0 : 0.0);
            return finishEvent (shape);
        }

        // A pop: a dull thump of the stylus with a click on its front.
        std::vector<double> pop (Random& random, int rate)
        {
            // decay is in samples: 3 to 9 ms are 48 to 144 at 16000. The shape lasts five of them,
            // by which time the thump has fallen to e^-5, under 1%.
            const auto hz = random.uniform (60.0, 220.0), decay = random.uniform (0.003, 0.009) * rate;
            auto click = Biquad::bandPass (random.uniform (900.0, 2500.0), rate, 1.0);
            std::vector<double> shape ((std::size_t) (5 * decay));
            for (std::size_t k = 0; k < shape.size(); ++k)
            {
                const auto t = (double) k;
                shape[k] = std::sin (twoPi * hz * t / rate) * std::exp (-t / decay)
                         + 0.6 * click.process (k == 0 ? 1.0 : 0.0);
            }
            return finishEvent (shape);
        }

        // Events stay clear of the loop point so the wrap always falls on plain surface noise.
        void addEvent (std::vector<double>& channel, const std::vector<double>& shape, int position, double gain)
        {
            // Nothing checks bounds here: position must not be negative, and position +
            // shape.size() must not exceed the channel's size. Callers get this from eventPosition
            // or, for scratches, from a test of their own.
            for (std::size_t k = 0; k < shape.size(); ++k)
                channel[(std::size_t) position + k] += gain * shape[k];
        }

        void addEvent (Stereo& out, const std::vector<double>& shape, int position, double gainLeft, double gainRight)
        {
            addEvent (out.left, shape, position, gainLeft);
            addEvent (out.right, shape, position, gainRight);
        }

        int eventPosition (Random& random, const LoopClock& clock, std::size_t length)
        {
            // Leaves 20 ms free at the start and 50 ms after the event's end: an event of 40
            // samples in 121251 frames at 11025 starts between 220 and 120660. The file must be
            // longer than the event plus both margins.
            const auto first = clock.rate / 50, last = clock.frames - clock.rate / 20 - (int) length;
            return first + (int) (random.uniform() * (last - first));
        }

        void addVinylEvents (Stereo& out, const Recipe& r, const LoopClock& clock, Random& random)
        {
            const auto seconds = (double) clock.frames / clock.rate;

            // Crackles mostly on one groove wall; their sizes spread widely.
            const auto crackles = (int) std::llround (r.cracklesPerSecond * seconds);
            for (int i = 0; i < crackles; ++i)
            {
                const auto shape = crackle (random, clock.rate);
                const auto u = random.uniform();
                // The cube favours small crackles: u = 0.5 gives 0.195 of the full size, u = 1 all
                // of it.
                const auto size = gainOf (r.crackleDb) * (0.08 + 0.92 * u * u * u) * random.sign();
                // Over a quarter circle the squares of cosine and sine add up to 1, so a crackle's
                // power doesn't depend on its place between the walls.
                const auto angle = random.uniform (0.0, 1.5707963267948966);
                addEvent (out, shape, eventPosition (random, clock, shape.size()), size * std::cos (angle), size * std::sin (angle));
            }

            // Pops reach both walls, each wall with its own thump and click.
            const auto pops = (int) std::llround (r.popsPerSecond * seconds);
            for (int i = 0; i < pops; ++i)
            {
                auto shapeLeft = pop (random, clock.rate), shapeRight = pop (random, clock.rate);
                const auto length = std::max (shapeLeft.size(), shapeRight.size());
                // The shorter shape is padded with zeros, so that one position, chosen for the
                // longer, fits both.
                shapeLeft.resize (length);
                shapeRight.resize (length);
                const auto position = eventPosition (random, clock, length);
                const auto size = gainOf (r.popDb) * random.uniform (0.4, 1.0) * random.sign();
                const auto balance = random.uniform (-0.3, 0.3);
                addEvent (out.left, shapeLeft, position, size * (1 - balance));
                addEvent (out.right, shapeRight, position, size * (1 + balance));
            }

            // A scratch that comes round with every revolution of the record.
            if (r.scratchDb > none)
            {
                const auto turns = clock.cycles (100.0 / 180.0);
                // Made once for all turns, so that the same sound comes back; only its level
                // varies a little.
                const auto shape = crackle (random, clock.rate);
                const auto offset = random.uniform (0.2, 0.8) * clock.frames / (double) turns;
                for (std::int64_t t = 0; t < turns; ++t)
                {
                    const auto position = (int) (offset + (double) t * clock.frames / (double) turns);
                    // The same margins as in eventPosition; a turn that breaks them is dropped
                    // rather than moved, which keeps the spacing even.
                    if (position < clock.rate / 50 || position + (int) shape.size() > clock.frames - clock.rate / 20)
                        continue;
                    const auto size = gainOf (r.scratchDb) * random.uniform (0.8, 1.0);
                    addEvent (out, shape, position, size, 0.7 * size);
                }
            }
        }

        // Only the loudest pops reach the knee; the file never clips.
        double softLimit (double x)
        {
            constexpr double knee = 0.7, ceiling = 0.89;
            const auto a = std::abs (x);
            if (a <= knee)
                return x;
            // Leaves the straight part with slope 1 and approaches the ceiling without passing it:
            // an input of 0.89 gives u = 1 and comes out as 0.795.
            const auto u = (a - knee) / (ceiling - knee);
            return std::copysign (knee + (ceiling - knee) * u / (1.0 + u), x);
        }
    }

    const std::array<NoiseRecordingInfo, numNoiseRecordings>& noiseRecordings() { return infos; }

    std::string noiseRecordingFileName (int index)
    {
        return std::string (infos.at ((std::size_t) index).name) + ".wav";
    }

    Bytes makeNoiseRecording (int index)
    {
        // at throws std::out_of_range for a bad index, which also covers the unchecked access to
        // recipes, an array of the same size.
        const auto& info = infos.at ((std::size_t) index);
        const auto& recipe = recipes[(std::size_t) index];
        const LoopClock clock { info.sampleRate, info.frames };
        Random random (recipe.seed);

        Stereo out { std::vector<double> ((std::size_t) info.frames), std::vector<double> ((std::size_t) info.frames) };
        // Hum and whine take no random numbers, so switching them on or off leaves the later
        // parts' draws as they are.
        addHiss (out, recipe, clock, random);
        addHum (out, recipe, clock);
        addWhine (out, recipe, clock);
        addRumble (out, recipe, clock, random);
        if (recipe.cracklesPerSecond > 0)
            addVinylEvents (out, recipe, clock, random);

        // Limits the finished sum and not the parts, since peaks of several parts can coincide.
        for (std::size_t i = 0; i < out.left.size(); ++i)
        {
            out.left[i] = softLimit (out.left[i]);
            out.right[i] = softLimit (out.right[i]);
        }
        // The text has the 13 characters that writeWav8 requires; a replacement must be as long.
        return writeWav8 (out.left, out.right, info.sampleRate, "Brivane tools");
    }
}
