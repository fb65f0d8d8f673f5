#pragma once

#include <cstddef>

// Memory, vector and FFT services the convolution engine is written against.
// Float blocks are 64-byte aligned so that every spectrum and segment the engine
// hands to the FFT keeps the alignment its plans were made for.

// Selects the routine set once per process; every engine object calls it first.
void zplVecLibDispatcher (int selection);

float* zplfMalloc (int numFloats);
void zplfFree (float* block);

struct zplAllocator
{
    static void* malloc (std::size_t bytes, std::size_t alignment);
    static void free (void* block);
};

void zplfRealMulC_I (float* x, float c, int n);
void zplfRealAdd_I (float* x, const float* y, int n);
void zplfSetZero (float* x, int n);
// acc += a * b over n bins of packed real spectra (bin 0 holds DC and Nyquist).
void zplfCompMac_I (float* acc, const float* a, const float* b, int n);

// Real FFT of a power-of-two size N. The spectrum takes N floats: [DC, Nyquist,
// re1, im1, re2, im2, ...]. Plans are made at creation, outside the audio thread;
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
