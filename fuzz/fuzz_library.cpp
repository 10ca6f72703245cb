// libFuzzer target: the library file reader. Any bytes must be refused or
// read without fault; a file that is read must save and read back the same,
// and every frame must decode and export.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include <memory>

#include "core/encode.h"
#include "core/flows.h"
#include "core/libfile.h"
#include "core/library.h"
#include "tools/tlbtool.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::span<const uint8_t> bytes(data, size);
    std::vector<LibraryFault> faults;
    find_library_faults(bytes, faults);

    auto owned_work = std::make_unique<Workspace>();
    auto owned_staged = std::make_unique<TileLibrary>();
    Workspace& work = *owned_work;
    TileLibrary& staged = *owned_staged;
    CoreResult result = parse_library(bytes, "fuzz.tlb", staged);
    bool fatal = false;
    for (const LibraryFault& fault : faults)
        fatal |= fault.fatal;
    if (result.ok() == fatal)
        std::abort();  // the fault list and the reader disagree
    if (!result.ok())
        return 0;
    commit_library(work.library, work.settings, staged);

    std::vector<uint8_t> pixels;
    for (int index = 0; index < work.library.frame_count; index++) {
        FrameRecord shown{};
        decode_library_frame(work.library, index, pixels, shown);
        export_image(work.library, work.settings, index, false);
        export_image(work.library, work.settings, index, true);
    }
    format_info(work.library, "fuzz.tlb");

    std::vector<uint8_t> saved, saved_again;
    SavedLayout layout{};
    serialize_library(work.library, saved, layout);
    if (!parse_library(saved, "saved.tlb", staged).ok())
        std::abort();  // what we save, we must read
    serialize_library(staged, saved_again, layout);
    if (saved != saved_again)
        std::abort();  // saving what was read back changes it
    return 0;
}
