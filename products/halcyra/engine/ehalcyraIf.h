/*
 * Declares the abstract surface through which callers drive the engine: static functions create
 * and destroy an instance, and the work goes through virtual calls on it. Apart from GetParameter,
 * which returns the value itself, those calls return an int. Simple settings travel as an id and a
 * float, while filters, stretch with pitch, and the envelope have calls of their own.
 */
#pragma once

// The convolution engine of the reverb: an impulse response prepared on a control
// thread and convolved with blocks of audio on the audio thread.
class ehalcyraIf
{
public:
    // 1000001 and 5000003 also stand as bare literals in CRingBuffer and the zplfFFT create and
    // destroy functions, so renumbering them here alone would make the codes disagree.
    enum _Results_
    {
        kNoError = 0,
        kMemError = 1000001,
        kNotPossible = 5000002,
        kInvalidArgument = 5000003,
        kInvalidSampleRate = 5000004,
        kInvalidChannelCount = 5000005
    };

    enum _IRPart_
    {
        kEarlyPart = 0,
        kLatePart = 1
    };

    enum _FilterTypes_
    {
        kLowPass = 0,
        kHighPass = 1,
        kBandPass = 2,
        kPeak = 3,
        kLowShelf = 4,
        kHighShelf = 5
    };

    struct _EnvelopePoint_
    {
        // Being in dB, 0 leaves the level unchanged and -6 roughly halves the amplitude.
        float level;    // gain in dB
        float position; // fraction 0..1 of the processed length
    };

    // Parameter ids of SetParameter and GetParameter.
    enum _Parameters_
    {
        kLatency = 1,
        kLoadedDuration = 2,
        kProcessedDuration = 3,
        kDecayTime = 4,
        kProcessedLength = 5,
        kEarlyStretch = 6,
        kEarlyPitch = 7,
        kLateStretch = 8,
        kLatePitch = 9,
        kProcessedLengthToo = 10,
        kIRChannels = 11,

        kSplit = 101,
        kWetMix = 102,
        kPreDelay = 103,
        kNormalize = 104,
        kReverse = 105,
        kTrimThreshold = 106,
        kDryOnly = 107,
        kBlockSize = 108,
        kProcessingRate = 109,
        kMonoInput = 110,
        kCrossfadeTime = 111,
        kReserved1 = 112,
        // Ids 113 and 114 have no name here.
        kReserved4 = 115
    };

    static constexpr int kMaxFrames = 16384;

    static int CreateInstance (ehalcyraIf*& engine);
    static int DestroyInstance (ehalcyraIf*& engine);

    virtual ~ehalcyraIf() = default;
    virtual int Initialize (int sampleRate, int channels, int maxBlockSize) = 0;
    virtual int Process (const float** in, float** out, int frames) = 0;
    virtual int Reset() = 0;
    virtual int SetImpulseResponse (const float** ir, int length, int irChannelCount, int irSampleRate) = 0;
    virtual int GetProcessImpulseResponse (float** out, int* length, int* channelCount) = 0;
    virtual int SetParameter (int id, float value) = 0;
    virtual float GetParameter (int id) = 0;
    virtual int SetStretchnPitch (float stretch, float pitch, _IRPart_ part) = 0;
    virtual int CreateFilter (void** handle, _FilterTypes_ type, _IRPart_ part) = 0;
    virtual int DestroyFilter (void** handle) = 0;
    // Takes the handle itself, whereas CreateFilter and DestroyFilter take its address; passing
    // &handle here would still compile, because void** converts to void*.
    virtual int SetFilterParameter (void* handle, float frequencyHz, float gainDb, float q) = 0;
    virtual int GetFilterParameter (void* handle, float* frequencyHz, float* gainDb, float* q) = 0;
    virtual int SetEnvelope (_EnvelopePoint_** points, int count) = 0;
    virtual int GetEnvelope (_EnvelopePoint_** points) = 0;
    // A plain function pointer cannot carry captured state, hence the separate context argument.
    virtual int ApplyParameterChanges (void (*callback) (void*), void* context) = 0;
};
