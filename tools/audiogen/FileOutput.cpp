/*
 * Replaces a file on disk only when its bytes differ from the new ones.
 */
#include "FileOutput.h"

#include <cstdio>
#include <fstream>
#include <iterator>

namespace brivane::audiogen
{
    bool writeFileIfDifferent (const std::string& folder, const std::string& fileName, const Bytes& bytes)
    {
        const auto path = folder + "/" + fileName;
        {
            // The inner scope closes this stream before the same path is opened again for
            // truncation.
            std::ifstream in (path, std::ios::binary);
            const Bytes existing ((std::istreambuf_iterator<char> (in)), std::istreambuf_iterator<char>());
            if (existing == bytes)
                return true;
        }

        std::ofstream out (path, std::ios::binary | std::ios::trunc);
        out.write (reinterpret_cast<const char*> (bytes.data()), (std::streamsize) bytes.size());
        // Closing flushes buffered bytes, so an error that shows only then, such as a full disk,
        // is seen by the test below.
        out.close();
        if (! out)
        {
            std::fprintf (stderr, "cannot write %s\n", path.c_str());
            return false;
        }
        return true;
    }
}
