#pragma once

#include <cstddef>

// Memory, vector and FFT services the convolution engine is written against.
// Float blocks are 64-byte aligned so that every spectrum and segment the engine
// hands to the FFT keeps the alignment its plans were made for.

// Routine sets for the vector arithmetic. One binary runs everywhere: the set is
// chosen at run time from what the processor offers.
enum zplVecLibSet : int
{
    kZplVecLibBest = -1,     // the fastest set this processor runs (chosen once)
    kZplVecLibBaseline = 0,  // plain x86-64 (SSE2)
    kZplVecLibAvx2Fma = 1,   // AVX2 with fused multiply-add
    kZplVecLibAvx512 = 2     // AVX-512 (foundation)
};

// Every engine object calls it with kZplVecLibBest before any other call: the first
// such call picks the set for the process. A named set replaces the current one when
// the processor runs it (tests and benchmarks compare the sets this way) and returns
// false when it does not. Call it only while no engine processes.
bool zplVecLibDispatcher (int selection);
// The set in use.
zplVecLibSet zplVecLibSelected();

float* zplfMalloc (int numFloats);
// The same, every float 0 (large blocks cost no clearing pass of their own).
float* zplfCalloc (int numFloats);
void zplfFree (float* block);

struct zplAllocator
{
    static void* malloc (std::size_t bytes, std::size_t alignment);
    static void free (void* block);
};

void zplfRealMulC_I (float* x, float c, int n);
void zplfRealAdd_I (float* x, const float* y, int n);
void zplfSetZero (float* x, int n);
// acc += a * b over n bins of real spectra in the FFT's layout (below).
void zplfCompMac_I (float* acc, const float* a, const float* b, int n);

// A block of a uniformly partitioned convolution: for r below hCount and k below
// accCount, acc[k] += x[r + accCount - 1 - k] * h[r] (as zplfCompMac_I, r in order),
// so that each spectrum is read once for all the accumulators it feeds. accCount is at
// most 8.
void zplfCompMacBlock_I (float* const* acc, int accCount, const float* const* x, const float* const* h, int hCount, int n);

// Real FFT of a power-of-two size N. The spectrum takes N floats, split: the real
// parts of bins 0 .. N/2 - 1 (DC first), then their imaginary parts, where bin 0's
// place holds the Nyquist value: [DC, re1, .., re(N/2-1), Nyquist, im1, .., im(N/2-1)]. Plans are made at creation, outside the audio thread;
// the transforms themselves allocate nothing.
struct zplfFFTInstance;

// overSampling must be 1 and window 0; result 0, 5000003 for a bad size, 1000001.
int zplfFFTCreateInstance (zplfFFTInstance*& fft, int size, int overSampling, int window);
int zplfFFTDestroyInstance (zplfFFTInstance*& fft);
int zplfFFTGetLength (const zplfFFTInstance* fft);
// Unscaled forward transform of size time samples.
void zplfFFT (zplfFFTInstance* fft, float* spectrum, const float* time);
// Inverse transform: returns size times the signal.
void zplfIFFT (zplfFFTInstance* fft, float* time, const float* spectrum);
