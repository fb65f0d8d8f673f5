// Stands in for the desktop opener in the launcher's tests: writes its arguments, each
// followed by a zero byte, to the file named by BRIVANE_RECORD_FILE. The file appears
// whole (written beside it, then renamed), so a test can wait for it to exist.
#include <cstdio>
#include <cstdlib>
#include <string>

int main (int argc, char** argv)
{
    const char* target = std::getenv ("BRIVANE_RECORD_FILE");
    if (target == nullptr)
        return 2;
    const std::string partial = std::string (target) + ".partial";
    std::FILE* out = std::fopen (partial.c_str(), "wb");
    if (out == nullptr)
        return 3;
    for (int i = 1; i < argc; ++i)
        std::fwrite (argv[i], 1, std::char_traits<char>::length (argv[i]) + 1, out);
    std::fclose (out);
    return std::rename (partial.c_str(), target) == 0 ? 0 : 4;
}
