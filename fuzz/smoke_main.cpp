// Runs a libFuzzer target without libFuzzer: every file of a corpus folder,
// then deterministic pseudo-random mutations of them (cut short, bytes set,
// bits flipped, bytes put in or taken out, a block copied over another), so
// that a sanitizer build runs the target as a test.
//   smoke_main CORPUS_DIR [MUTATIONS]
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

using Bytes = std::vector<uint8_t>;

// A small generator of its own, so that every run sees the same inputs.
struct Random {
    uint64_t state;
    uint32_t next()
    {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<uint32_t>(state >> 33);
    }
    size_t below(size_t bound)
    {
        return bound == 0 ? 0 : next() % bound;
    }
};

static void mutate(Random& random, Bytes& bytes)
{
    const int changes = 1 + static_cast<int>(random.below(4));
    for (int i = 0; i < changes; ++i) {
        const size_t at = random.below(bytes.size());
        switch (random.below(6)) {
        case 0: bytes.resize(at); break;
        case 1:
            if (!bytes.empty())
                bytes[at] = static_cast<uint8_t>(random.next());
            break;
        case 2:
            if (!bytes.empty())
                bytes[at] ^= static_cast<uint8_t>(1u << random.below(8));
            break;
        case 3:
            bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at), static_cast<uint8_t>(random.next()));
            break;
        case 4:
            if (!bytes.empty())
                bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(at));
            break;
        default: {
            const size_t from = random.below(bytes.size()), length = random.below(16);
            for (size_t k = 0; k < length && from + k < bytes.size() && at + k < bytes.size(); ++k)
                bytes[at + k] = bytes[from + k];
        }
        }
    }
}

static void run(const Bytes& bytes)
{
    // an exact-size copy, so that the sanitizers see any read past the input
    Bytes input(bytes);
    LLVMFuzzerTestOneInput(input.data(), input.size());
}

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: %s CORPUS_DIR [MUTATIONS]\n", argv[0]);
        return 2;
    }
    std::vector<Bytes> corpus;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(argv[1], error)) {
        if (!entry.is_regular_file())
            continue;
        std::ifstream file(entry.path(), std::ios::binary);
        corpus.emplace_back(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    if (error || corpus.empty()) {
        std::fprintf(stderr, "%s: no inputs in %s\n", argv[0], argv[1]);
        return 1;
    }
    const long mutations = argc == 3 ? std::strtol(argv[2], nullptr, 10) : 5000;
    for (const Bytes& bytes : corpus)
        run(bytes);
    Random random{20240614};
    for (long i = 0; i < mutations; ++i) {
        Bytes bytes = corpus[random.below(corpus.size())];
        mutate(random, bytes);
        run(bytes);
    }
    std::printf("%zu inputs and %ld mutations run\n", corpus.size(), mutations);
    return 0;
}
