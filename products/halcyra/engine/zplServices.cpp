#include "zplServices.h"

#include <fftw3.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

namespace
{
    constexpr std::size_t kFloatAlignment = 64;

    // FFTW's planner is not thread-safe; executing a plan is.
    std::mutex& plannerMutex()
    {
        static std::mutex mutex;
        return mutex;
    }

    bool isPowerOfTwo (int n) { return n > 0 && (n & (n - 1)) == 0; }
}

void zplVecLibDispatcher (int) {}

void* zplAllocator::malloc (std::size_t bytes, std::size_t alignment)
{
    if (alignment < sizeof (void*))
        alignment = sizeof (void*);
    void* block = nullptr;
    if (posix_memalign (&block, alignment, bytes == 0 ? 1 : bytes) != 0)
        return nullptr;
    return block;
}

void zplAllocator::free (void* block) { std::free (block); }

float* zplfMalloc (int numFloats)
{
    if (numFloats < 0)
        return nullptr;
    return static_cast<float*> (zplAllocator::malloc (static_cast<std::size_t> (numFloats) * sizeof (float), kFloatAlignment));
}

void zplfFree (float* block) { zplAllocator::free (block); }

void zplfRealMulC_I (float* x, float c, int n)
{
    for (int i = 0; i < n; ++i)
        x[i] *= c;
}

void zplfRealAdd_I (float* x, const float* y, int n)
{
    for (int i = 0; i < n; ++i)
        x[i] += y[i];
}

void zplfSetZero (float* x, int n)
{
    if (n > 0)
        std::memset (x, 0, static_cast<std::size_t> (n) * sizeof (float));
}

void zplfCompMac_I (float* __restrict acc, const float* __restrict a, const float* __restrict b, int n)
{
    if (n <= 0)
        return;
    acc[0] += a[0] * b[0];
    acc[1] += a[1] * b[1];
    for (int k = 1; k < n; ++k)
    {
        const float ar = a[2 * k], ai = a[2 * k + 1];
        const float br = b[2 * k], bi = b[2 * k + 1];
        acc[2 * k] += ar * br - ai * bi;
        acc[2 * k + 1] += ar * bi + ai * br;
    }
}

struct zplfFFTInstance
{
    int size = 0;
    fftwf_plan forward = nullptr;
    fftwf_plan inverse = nullptr;
    float* bins = nullptr;   // size + 2 floats, FFTW's half-complex array
    float* time = nullptr;   // size floats, for callers' arrays of another alignment
    int planAlignment = 0;
};

int zplfFFTCreateInstance (zplfFFTInstance*& fft, int size, int overSampling, int window)
{
    fft = nullptr;
    if (! isPowerOfTwo (size) || size < 2 || overSampling != 1 || window != 0)
        return 5000003;

    auto* instance = new (std::nothrow) zplfFFTInstance;
    if (instance == nullptr)
        return 1000001;
    instance->size = size;
    instance->bins = zplfMalloc (size + 2);
    instance->time = zplfMalloc (size);
    if (instance->bins != nullptr && instance->time != nullptr)
    {
        const std::lock_guard<std::mutex> lock (plannerMutex());
        auto* bins = reinterpret_cast<fftwf_complex*> (instance->bins);
        instance->forward = fftwf_plan_dft_r2c_1d (size, instance->time, bins, FFTW_ESTIMATE);
        instance->inverse = fftwf_plan_dft_c2r_1d (size, bins, instance->time, FFTW_ESTIMATE);
        instance->planAlignment = fftwf_alignment_of (instance->time);
    }
    if (instance->forward == nullptr || instance->inverse == nullptr)
    {
        zplfFFTDestroyInstance (instance);
        return 1000001;
    }
    fft = instance;
    return 0;
}

int zplfFFTDestroyInstance (zplfFFTInstance*& fft)
{
    if (fft == nullptr)
        return 5000003;
    {
        const std::lock_guard<std::mutex> lock (plannerMutex());
        if (fft->forward != nullptr)
            fftwf_destroy_plan (fft->forward);
        if (fft->inverse != nullptr)
            fftwf_destroy_plan (fft->inverse);
    }
    zplfFree (fft->bins);
    zplfFree (fft->time);
    delete fft;
    fft = nullptr;
    return 0;
}

int zplfFFTGetLength (const zplfFFTInstance* fft) { return fft != nullptr ? fft->size : 0; }

void zplfFFT (zplfFFTInstance* fft, float* spectrum, const float* time)
{
    const int n = fft->size;
    auto* bins = reinterpret_cast<fftwf_complex*> (fft->bins);
    // r2c keeps its input; a caller array of another alignment goes through our own copy.
    if (fftwf_alignment_of (const_cast<float*> (time)) == fft->planAlignment)
        fftwf_execute_dft_r2c (fft->forward, const_cast<float*> (time), bins);
    else
    {
        std::memcpy (fft->time, time, static_cast<std::size_t> (n) * sizeof (float));
        fftwf_execute_dft_r2c (fft->forward, fft->time, bins);
    }
    spectrum[0] = fft->bins[0];
    spectrum[1] = fft->bins[n];
    std::memcpy (spectrum + 2, fft->bins + 2, static_cast<std::size_t> (n - 2) * sizeof (float));
}

void zplfIFFT (zplfFFTInstance* fft, float* time, const float* spectrum)
{
    const int n = fft->size;
    float* bins = fft->bins;
    bins[0] = spectrum[0];
    bins[1] = 0.0f;
    std::memcpy (bins + 2, spectrum + 2, static_cast<std::size_t> (n - 2) * sizeof (float));
    bins[n] = spectrum[1];
    bins[n + 1] = 0.0f;
    // c2r overwrites its input, which is our own copy.
    auto* complexBins = reinterpret_cast<fftwf_complex*> (bins);
    if (fftwf_alignment_of (time) == fft->planAlignment)
        fftwf_execute_dft_c2r (fft->inverse, complexBins, time);
    else
    {
        fftwf_execute_dft_c2r (fft->inverse, complexBins, fft->time);
        std::memcpy (time, fft->time, static_cast<std::size_t> (n) * sizeof (float));
    }
}
