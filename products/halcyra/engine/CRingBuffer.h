#pragma once

#include "zplServices.h"

#include <cstdint>
#include <cstring>
#include <new>

// Power-of-two ring of samples behind the engine's input, dry and output queues.
// It does not track fullness: its users size it so that it never overruns.
template <typename T>
class CRingBuffer
{
public:
    // size = the smallest power of two at or above requested. Allocation failure
    // throws std::bad_alloc with nothing left behind.
    static int CreateInstance (CRingBuffer<T>*& ring, unsigned requested)
    {
        ring = nullptr;
        unsigned size = 1;
        while (size < requested)
            size <<= 1;
        auto* created = new CRingBuffer<T>();
        created->data = static_cast<T*> (zplAllocator::malloc (size * sizeof (T), 64));
        if (created->data == nullptr)
        {
            delete created;
            throw std::bad_alloc();
        }
        created->size = static_cast<int32_t> (size);
        created->mask = created->size - 1;
        created->Clear();
        ring = created;
        return 0;
    }

    static int DestroyInstance (CRingBuffer<T>*& ring)
    {
        if (ring == nullptr)
            return 5000003;
        delete ring;
        ring = nullptr;
        return 0;
    }

    ~CRingBuffer() { zplAllocator::free (data); }

    int Available() const
    {
        const int n = writePos - readPos;
        return n < 0 ? n + size : n;
    }

    void Put (const T* src, int n)
    {
        lastPos = writePos;
        writePos = (writePos + n) & mask;
        copyIn (lastPos, src, n);
        zeroTail = 0;
    }

    // As Put with n zeros (all bits clear); a ring of zeros only moves on.
    void PutZeros (int n)
    {
        lastPos = writePos;
        writePos = (writePos + n) & mask;
        if (zeroTail >= size)
            return;
        copyIn (lastPos, nullptr, n);
        zeroTail = zeroTail + n < size ? zeroTail + n : size;
    }

    // Whether the n samples from position on are known to be zeros (all bits clear).
    bool HoldsZeros (int position, int n) const
    {
        if (zeroTail >= size)
            return true;
        const int age = (writePos - position) & mask;
        const int oldest = age == 0 ? size : age;
        return oldest >= n && oldest <= zeroTail;
    }

    void Get (T* dst, int n)
    {
        lastPos = readPos;
        readPos = (readPos + n) & mask;
        copyOut (lastPos, dst, n);
    }

    // n samples from position on, positions unchanged.
    void CopyFrom (int position, T* dst, int n)
    {
        lastPos = position & mask;
        copyOut (lastPos, dst, n);
    }

    void Skip (int n) { readPos = (readPos + n + size) & mask; }

    // As Get, for samples known to be zeros that nobody reads.
    void Discard (int n)
    {
        lastPos = readPos;
        readPos = (readPos + n) & mask;
    }

    // Empty and zero-filled.
    void Clear()
    {
        readPos = writePos = lastPos = 0;
        zeroTail = size;
        std::memset (data, 0, static_cast<size_t> (size) * sizeof (T));
    }

    int32_t readPos = 0, writePos = 0, lastPos = 0;
    int32_t size = 0, mask = 0;
    // The newest samples known to be zeros, all bits clear (size: the whole ring), so that
    // silence neither writes zeros over zeros nor reads them.
    int32_t zeroTail = 0;
    T* data = nullptr;

private:
    CRingBuffer() = default;

    // src null: zeros.
    void copyIn (int from, const T* src, int n)
    {
        const int first = n < size - from ? n : size - from;
        write (data + from, src, first);
        if (n > first)
            write (data, src == nullptr ? nullptr : src + first, n - first);
    }

    static void write (T* dst, const T* src, int n)
    {
        if (src == nullptr)
            std::memset (dst, 0, static_cast<size_t> (n) * sizeof (T));
        else
            std::memcpy (dst, src, static_cast<size_t> (n) * sizeof (T));
    }

    void copyOut (int from, T* dst, int n) const
    {
        const int first = n < size - from ? n : size - from;
        std::memcpy (dst, data + from, static_cast<size_t> (first) * sizeof (T));
        if (n > first)
            std::memcpy (dst + first, data, static_cast<size_t> (n - first) * sizeof (T));
    }
};
