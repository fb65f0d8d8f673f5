/*
 * Synthesises stereo impulse responses sample by sample and packs them as 24-bit audio files. A
 * room is built up in one buffer from direct pulses, reflections and a tail; the tank is the
 * answer of simulated springs to a single impulse. Both then get a noise floor and end in finish,
 * which must come last because it fades and scales everything added before. One random generator,
 * seeded by the recipe, passes by reference through the steps, so inserting or reordering draws
 * changes what follows.
 */
#include "ImpulseResponses.h"

#include "Filters.h"
#include "Random.h"

#include <algorithm>
#include <cmath>

namespace brivane::audiogen
{
    namespace
    {
        constexpr double pi = 3.14159265358979323846;
        constexpr double rate = impulseResponseRate;
        constexpr double ln1000 = 6.90775527898213705; // 60 dB of amplitude

        // The frame counts fix each response's length: 219395 frames at 44100 per second last
        // about 4.97 s.
        const std::array<ImpulseResponseInfo, numImpulseResponses> infos { {
            { "Halcyra", "Halcyra.wav", 219395 },
            { "Hall Long", "Hall Long.aif", 1157192 },
            { "Spring 1", "Spring 1.wav", 143156 },
        } };

        struct Stereo
        {
            std::vector<double> left, right;

            explicit Stereo (int frames) : left ((std::size_t) frames), right ((std::size_t) frames) {}
        };

        int samplesOf (double ms) { return (int) std::lround (ms * 0.001 * rate); }

        // A band-limited unit pulse centred on a fractional position (windowed sinc).
        void addPulse (std::vector<double>& out, double position, double gain)
        {
            // The Hann window reaches zero 9 samples from the centre, so 18 samples are visited.
            // For position 132.3 they run from 124 to 141; for a whole-number position the last
            // one falls on the window's zero.
            constexpr int halfWidth = 8;
            const auto centre = (int) std::floor (position);
            for (int k = -halfWidth; k <= halfWidth + 1; ++k)
            {
                const auto index = centre + k;
                // A pulse near either end of the buffer is cut off there instead of writing
                // outside it.
                if (index < 0 || index >= (int) out.size())
                    continue;
                const auto x = (double) index - position;
                // Avoids 0 / 0 when a sample falls on the pulse's centre.
                const auto sinc = std::abs (x) < 1e-12 ? 1.0 : std::sin (pi * x) / (pi * x);
                const auto window = std::abs (x) >= halfWidth + 1 ? 0.0 : 0.5 + 0.5 * std::cos (pi * x / (halfWidth + 1));
                out[(std::size_t) index] += gain * sinc * window;
            }
        }

        //==============================================================================
        // Rooms: a direct sound, discrete early reflections and a diffuse tail whose bands
        // decay at their own rates.
        struct RoomRecipe
        {
            std::uint64_t seed;
            double directMs;
            int reflections;
            // reflectionLevel is the gain at firstReflectionMs, before the random factors; a
            // reflectionToneHz of 0 turns the low-pass off.
            double firstReflectionMs, lastReflectionMs, reflectionLevel, reflectionToneHz;
            double tailStartMs, tailFullMs, tailLevel;
            // Must rise: a band is high-passed at the crossovers below it and low-passed at its
            // own, so three crossovers bound four bands.
            std::array<double, 3> crossoversHz;
            std::array<double, 4> bandLevels, bandRt60;
            // Relative to tailLevel: -80 dB under a tail level of 0.10 is a noise level of
            // 0.00001.
            double floorDb;
        };

        // A large bright room: early reflections that stand apart, highs that last.
        const RoomRecipe halcyraRoom { 201, 3.0, 28, 8.0, 110.0, 0.8, 0.0, 15.0, 140.0, 0.10,
                                       { 300.0, 2500.0, 8000.0 }, { 1.0, 0.8, 0.5, 0.3 }, { 3.3, 3.0, 2.6, 2.0 }, -80.0 };

        // A very long hall: later, darker reflections, and highs that die long before the lows.
        const RoomRecipe longHall { 202, 3.0, 40, 24.0, 220.0, 0.4, 7000.0, 25.0, 280.0, 0.08,
                                    { 250.0, 1500.0, 5000.0 }, { 1.0, 0.7, 0.35, 0.15 }, { 13.5, 12.0, 7.0, 3.5 }, -85.0 };

        void addReflections (Stereo& out, const RoomRecipe& r, Random& random)
        {
            // Collected apart from the output so that the low-pass below acts on the reflections
            // alone and leaves the direct sound untouched.
            Stereo reflections ((int) out.left.size());
            for (int i = 0; i < r.reflections; ++i)
            {
                // Image sources grow denser with time, so draw arrival times with rising density.
                const auto ms = r.firstReflectionMs + (r.lastReflectionMs - r.firstReflectionMs) * std::sqrt (random.uniform());
                // Falls with the arrival time: with a level of 0.8 and a first reflection at 8 ms,
                // one at 59 ms starts from 0.8 * 8 / 59, about 0.108.
                const auto gain = r.reflectionLevel * (r.firstReflectionMs / ms) * random.uniform (0.5, 1.0) * random.sign();
                const auto lateral = random.uniform() < 0.5;
                const auto quieterLeft = random.uniform() < 0.5;
                for (auto* channel : { &reflections.left, &reflections.right })
                {
                    // Separate draws per channel move the two arrivals up to 1 ms apart.
                    const auto jitter = random.uniform (-0.5, 0.5);
                    auto g = gain * random.uniform (0.6, 1.0);
                    // For a lateral reflection exactly one channel matches quieterLeft and is
                    // turned down.
                    if (lateral && (channel == &reflections.left) == quieterLeft)
                        g *= 0.4;
                    addPulse (*channel, (ms + jitter) * 0.001 * rate, g);
                }
            }

            // Air absorption of a long path: a gentle one-pole low-pass.
            const auto alpha = r.reflectionToneHz > 0 ? 1.0 - std::exp (-2 * pi * r.reflectionToneHz / rate) : 1.0;
            for (auto [from, to] : { std::pair { &reflections.left, &out.left }, std::pair { &reflections.right, &out.right } })
            {
                double state = 0;
                for (std::size_t i = 0; i < from->size(); ++i)
                {
                    // With alpha 1 the state equals the input, so the reflections pass unchanged;
                    // 7000 Hz gives about 0.63.
                    state += alpha * ((*from)[i] - state);
                    (*to)[i] += state;
                }
            }
        }

        // Each band is its own noise (so the band powers add up to a flat spectrum through
        // the power-complementary Butterworth splits) under its own exponential decay.
        void addTail (Stereo& out, const RoomRecipe& r, Random& random)
        {
            const auto frames = (int) out.left.size();
            const auto start = samplesOf (r.tailStartMs), full = samplesOf (r.tailFullMs);

            for (auto* channel : { &out.left, &out.right })
                for (std::size_t band = 0; band < r.bandLevels.size(); ++band)
                {
                    // A fresh chain per channel and band starts with cleared state, so no band
                    // rings into the next.
                    FilterChain chain;
                    for (std::size_t k = 0; k < band; ++k)
                        chain.highPass (r.crossoversHz[k], rate, 4);
                    if (band < r.crossoversHz.size())
                        chain.lowPass (r.crossoversHz[band], rate, 4);

                    // Per-sample factor that brings the envelope to 1/1000 after the band's RT60:
                    // 2.0 s take 88200 samples.
                    const auto step = std::exp (-ln1000 / (r.bandRt60[band] * rate));
                    auto envelope = r.tailLevel * r.bandLevels[band];
                    for (int n = 0; n < frames; ++n, envelope *= step)
                    {
                        // Runs before the tail's start too, so that the filters have settled by
                        // then and the number of draws doesn't depend on tailStartMs. The envelope
                        // likewise decays from sample 0.
                        const auto x = chain.process (random.gaussian());
                        if (n < start)
                            continue;
                        // The echo density builds up before the tail is fully diffuse.
                        auto build = 1.0;
                        if (n < full)
                        {
                            // Rises from 0 at start to 1 at full: between 15 and 140 ms, the
                            // middle at 77.5 ms gives 0.5. Here start <= n < full holds, so the
                            // divisor isn't zero.
                            const auto s = std::sin (0.5 * pi * (n - start) / (double) (full - start));
                            build = s * s;
                        }
                        (*channel)[(std::size_t) n] += envelope * build * x;
                    }
                }
        }

        //==============================================================================
        // The spring tank: each spring is a loop of a delay and a chain of first-order
        // all-passes. The all-passes delay low frequencies more than high ones, so every
        // round trip arrives as a falling chirp, longer than the one before.
        struct SpringRecipe
        {
            double loopMs;
            int stages;
            // allpass must lie between -1 and 1 for the sections to be stable, and be negative for
            // lows to lag behind highs. At -0.72 a stage delays 0 Hz by 1.72 / 0.28, about 6.1
            // samples, and the highest frequencies by about 0.16.
            double allpass, dampingHz, level;
        };

        struct TankRecipe
        {
            std::uint64_t seed;
            std::array<SpringRecipe, 2> left, right;
            // floorDb is relative to the RMS of the tank's first 200 ms, unlike the room's, which
            // follows tailLevel.
            double rt60, lowHz, highHz, floorDb;
        };

        // Two springs per side of slightly different lengths. The loops' damping brings the
        // nominal 2.3 s down to a measured decay of about 2 s.
        const TankRecipe springTank { 203,
                                      { { { 37.0, 80, -0.72, 4500.0, 1.0 }, { 41.5, 75, -0.68, 4000.0, 0.5 } } },
                                      { { { 40.5, 85, -0.74, 4500.0, 1.0 }, { 44.0, 70, -0.66, 3800.0, 0.5 } } },
                                      2.3, 90.0, 5000.0, -70.0 };

        // One spring as a feedback loop: the delay line's oldest sample is damped, freed of DC,
        // scaled and added to the input, and the sum goes through the all-passes both to the
        // output and back into the line. The n-th echo after the first arrival has therefore
        // passed the chain n + 1 times, which stretches its chirp further.
        class Spring
        {
        public:
            // feedback is chosen so that the round trips within rt60 add up to a loss of 60 dB: a
            // 37 ms loop and 2.3 s give about 0.895 per trip.
            Spring (const SpringRecipe& recipe, double rt60)
                : a (recipe.allpass),
                  sections ((std::size_t) recipe.stages),
                  feedback (std::pow (10.0, -3.0 * recipe.loopMs * 0.001 / rt60)),
                  damping (1.0 - std::exp (-2 * pi * recipe.dampingHz / rate)),
                  dcBlock (std::exp (-2 * pi * 40.0 / rate))
            {
                // The loop time counts the chain's own delay at 1 kHz.
                const auto w = 2 * pi * 1000.0 / rate;
                const auto groupDelay = (1 - a * a) / (1 + 2 * a * std::cos (w) + a * a);
                // For 37 ms, 80 stages at -0.72 delay 1 kHz by about 414 of the loop's 1631.7
                // samples, leaving 1217 for the line. The minimum of 1 keeps the line from being
                // empty, which process relies on for its index and modulo.
                const auto delaySamples = std::max (1.0, recipe.loopMs * 0.001 * rate - recipe.stages * groupDelay);
                line.assign ((std::size_t) std::lround (delaySamples), 0.0);
            }

            double process (double input) noexcept
            {
                auto back = line[position];
                lowPassed += damping * (back - lowPassed);
                // A one-pole high-pass at 40 Hz: the difference of successive inputs cancels a
                // constant, so DC doesn't circulate in the loop.
                const auto blocked = lowPassed - lastIn + dcBlock * lastOut;
                lastIn = lowPassed;
                lastOut = blocked;

                auto x = input + feedback * blocked;
                for (auto& s : sections)
                {
                    // An all-pass changes phase and not level, so the decay is left to the
                    // feedback and the filters above.
                    const auto y = a * x + s.x1 - a * s.y1;
                    s.x1 = x;
                    s.y1 = y;
                    x = y;
                }
                // Overwrites the sample read at the top, which makes the delay exactly line.size()
                // samples.
                line[position] = x;
                position = (position + 1) % line.size();
                return x;
            }

        private:
            struct Section
            {
                double x1 = 0, y1 = 0;
            };

            double a;
            std::vector<Section> sections;
            std::vector<double> line;
            std::size_t position = 0;
            double feedback, damping, dcBlock;
            double lowPassed = 0, lastIn = 0, lastOut = 0;
        };

        void addTank (Stereo& out, const TankRecipe& r)
        {
            const auto frames = (int) out.left.size();
            FilterChain drive;
            drive.highPass (150.0, rate).lowPass (4000.0, rate);

            for (auto [channel, springs] : { std::pair { &out.left, &r.left }, std::pair { &out.right, &r.right } })
            {
                std::vector<Spring> tank;
                for (const auto& s : *springs)
                    tank.emplace_back (s, r.rt60);
                // Both channels share the drive chain, so the state left by the first must go
                // before the second starts.
                drive.reset();
                FilterChain pickup;
                pickup.highPass (r.lowHz, rate).lowPass (r.highHz, rate, 4);

                // Writes the channel instead of adding to it, so the tank must run before anything
                // else is mixed in.
                for (int n = 0; n < frames; ++n)
                {
                    // A single unit sample at index 44, which is 1 ms rounded, excites the
                    // springs.
                    const auto in = drive.process (n == samplesOf (1.0) ? 1.0 : 0.0);
                    double sum = 0;
                    for (std::size_t k = 0; k < tank.size(); ++k)
                        sum += (*springs)[k].level * tank[k].process (in);
                    (*channel)[(std::size_t) n] = pickup.process (sum);
                }
            }
        }

        //==============================================================================
        double rmsOf (const Stereo& s, int from, int to)
        {
            double sum = 0;
            for (int i = from; i < to; ++i)
                sum += s.left[(std::size_t) i] * s.left[(std::size_t) i] + s.right[(std::size_t) i] * s.right[(std::size_t) i];
            // The 2 averages over both channels; the minimum of 1 keeps an empty range from
            // dividing by zero.
            return std::sqrt (sum / (2.0 * std::max (1, to - from)));
        }

        // The measurement noise a real response ends in, from the start to the end of the file.
        void addNoiseFloor (Stereo& out, double level, Random& random)
        {
            for (auto* channel : { &out.left, &out.right })
            {
                FilterChain tone;
                tone.lowPass (12000.0, rate);
                for (auto& x : *channel)
                    x += level * tone.process (random.gaussian());
            }
        }

        // Removes DC, fades the last 50 ms to exactly zero and sets the peak to -1 dBFS.
        void finish (Stereo& out)
        {
            const auto fade = samplesOf (50.0);
            double peak = 0;
            for (auto* channel : { &out.left, &out.right })
            {
                // Goes before the fade, because filtering afterwards would lift the faded end off
                // zero again.
                FilterChain dc;
                dc.highPass (20.0, rate);
                dc.processInPlace (*channel);
                const auto size = (int) channel->size();
                for (int k = 0; k < fade; ++k)
                {
                    // k + 1 makes the last of the 2205 factors the cosine of 90 degrees, zero
                    // apart from rounding. The channel must be at least that long.
                    const auto c = std::cos (0.5 * pi * (k + 1) / fade);
                    (*channel)[(std::size_t) (size - fade + k)] *= c * c;
                }
                for (auto x : *channel)
                    peak = std::max (peak, std::abs (x));
            }
            // The constant is 10^(-1 / 20). One peak over both channels keeps their balance; it is
            // the divisor, so the signal must not be silent.
            const auto scale = 0.8912509381337456 / peak;
            for (auto* channel : { &out.left, &out.right })
                for (auto& x : *channel)
                    x *= scale;
        }

        Stereo makeRoom (const RoomRecipe& r, int frames)
        {
            Random random (r.seed);
            Stereo out (frames);
            // The right pulse comes 0.15 ms later and a little weaker. The positions, 132.3 and
            // about 138.9, fall between samples, hence addPulse.
            addPulse (out.left, r.directMs * 0.001 * rate, 1.0);
            addPulse (out.right, (r.directMs + 0.15) * 0.001 * rate, 0.95);
            addReflections (out, r, random);
            addTail (out, r, random);
            addNoiseFloor (out, r.tailLevel * std::pow (10.0, r.floorDb / 20.0), random);
            finish (out);
            return out;
        }

        Stereo makeTank (const TankRecipe& r, int frames)
        {
            Random random (r.seed);
            Stereo out (frames);
            addTank (out, r);
            // The RMS is taken before the noise goes in; -70 dB makes the noise level about
            // 0.000316 of it.
            addNoiseFloor (out, rmsOf (out, 0, samplesOf (200.0)) * std::pow (10.0, r.floorDb / 20.0), random);
            finish (out);
            return out;
        }
    }

    const std::array<ImpulseResponseInfo, numImpulseResponses>& impulseResponses() { return infos; }

    Bytes makeImpulseResponse (int index)
    {
        // at throws std::out_of_range for an index outside the table, a negative one included, so
        // the default case stands only for index 2.
        const auto frames = infos.at ((std::size_t) index).frames;
        switch (index)
        {
            case 0:  { const auto s = makeRoom (halcyraRoom, frames); return writeWav24 (s.left, s.right, (int) rate); }
            case 1:  { const auto s = makeRoom (longHall, frames);    return writeAifc24 (s.left, s.right, (int) rate); }
            default: { const auto s = makeTank (springTank, frames);  return writeWav24 (s.left, s.right, (int) rate); }
        }
    }
}
