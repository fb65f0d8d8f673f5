#include "PluginHost.h"

#include <gtest/gtest.h>

#include <elf.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using namespace brivane::test;

// A host may load one product's binaries in several formats into one process. Nothing of
// ours may bind across them: a symbol a binary exports can be taken by another binary's
// references (where a host opens binaries RTLD_GLOBAL), and g++'s STB_GNU_UNIQUE symbols
// (inline variables, template statics) are shared process-wide even between binaries
// opened RTLD_LOCAL, so the second binary would use the first one's objects.
namespace
{
    struct DynamicSymbol
    {
        std::string name;
        bool unique;
    };

    // The defined dynamic symbols that other objects can bind to; empty with `error` set
    // when the file is not a 64-bit ELF object with a dynamic symbol table.
    std::vector<DynamicSymbol> exportedSymbols (const juce::File& file, std::string& error)
    {
        juce::MemoryBlock data;
        if (! file.loadFileAsData (data) || data.getSize() < sizeof (Elf64_Ehdr))
        {
            error = "cannot read " + file.getFullPathName().toStdString();
            return {};
        }
        const auto* bytes = static_cast<const char*> (data.getData());
        const auto size = data.getSize();
        const auto* header = reinterpret_cast<const Elf64_Ehdr*> (bytes);
        if (std::memcmp (header->e_ident, ELFMAG, SELFMAG) != 0 || header->e_ident[EI_CLASS] != ELFCLASS64
            || header->e_shentsize != sizeof (Elf64_Shdr) || header->e_shoff + header->e_shnum * sizeof (Elf64_Shdr) > size)
        {
            error = "not a 64-bit ELF object";
            return {};
        }

        const auto* sections = reinterpret_cast<const Elf64_Shdr*> (bytes + header->e_shoff);
        for (int s = 0; s < header->e_shnum; ++s)
        {
            const auto& table = sections[s];
            if (table.sh_type != SHT_DYNSYM || table.sh_link >= header->e_shnum)
                continue;
            const auto& strings = sections[table.sh_link];
            if (table.sh_offset + table.sh_size > size || strings.sh_offset + strings.sh_size > size)
                break;

            std::vector<DynamicSymbol> result;
            const auto* symbols = reinterpret_cast<const Elf64_Sym*> (bytes + table.sh_offset);
            for (std::size_t i = 0; i < table.sh_size / sizeof (Elf64_Sym); ++i)
            {
                const auto& symbol = symbols[i];
                const auto binding = ELF64_ST_BIND (symbol.st_info);
                if (symbol.st_shndx == SHN_UNDEF || ELF64_ST_VISIBILITY (symbol.st_other) != STV_DEFAULT
                    || (binding != STB_GLOBAL && binding != STB_WEAK && binding != STB_GNU_UNIQUE)
                    || symbol.st_name >= strings.sh_size)
                    continue;
                const auto* name = bytes + strings.sh_offset + symbol.st_name;
                result.push_back ({ std::string (name, strnlen (name, strings.sh_size - symbol.st_name)),
                                    binding == STB_GNU_UNIQUE });
            }
            return result;
        }
        error = "no dynamic symbol table";
        return {};
    }

    // What each format's host may look up in the binary; the first is the one it needs.
    const std::vector<std::string>& entryPoints (Format format)
    {
        static const std::vector<std::string> vst3 { "GetPluginFactory", "ModuleEntry", "ModuleExit" };
        static const std::vector<std::string> vst2 { "VSTPluginMain", "main" };
        static const std::vector<std::string> lv2 { "lv2_descriptor", "lv2ui_descriptor" };
        return format == Format::vst3 ? vst3 : format == Format::vst2 ? vst2 : lv2;
    }

    // The shared library itself: VST3 and LV2 name the folder it lies in.
    juce::File libraryOf (const PluginBinary& binary)
    {
        const juce::File file (binary.format == Format::lv2 ? binary.lv2Bundle : binary.fileOrIdentifier);
        if (! file.isDirectory())
            return file;
        const auto libraries = file.findChildFiles (juce::File::findFiles, false, "*.so");
        return libraries.isEmpty() ? juce::File() : libraries.getFirst();
    }

    class ExportedSymbols : public ::testing::TestWithParam<PluginBinary> {};
}

TEST_P (ExportedSymbols, OnlyTheFormatsEntryPoints)
{
    const auto library = libraryOf (GetParam());
    ASSERT_TRUE (library.existsAsFile()) << GetParam().fileOrIdentifier;

    std::string error;
    const auto symbols = exportedSymbols (library, error);
    ASSERT_TRUE (error.empty()) << error;

    const auto& entries = entryPoints (GetParam().format);
    std::vector<std::string> foreign, unique;
    bool hasMainEntry = false;
    for (const auto& symbol : symbols)
    {
        hasMainEntry = hasMainEntry || symbol.name == entries.front();
        if (std::find (entries.begin(), entries.end(), symbol.name) == entries.end())
            (symbol.unique ? unique : foreign).push_back (symbol.name);
    }
    EXPECT_TRUE (hasMainEntry) << entries.front();
    EXPECT_TRUE (unique.empty()) << unique.size() << " unique symbols, e.g. " << unique.front();
    EXPECT_TRUE (foreign.empty()) << foreign.size() << " exported symbols besides the entry points, e.g. " << foreign.front();
}

INSTANTIATE_TEST_SUITE_P (Built, ExportedSymbols, ::testing::ValuesIn (allBuiltBinaries()), binaryTestName);
