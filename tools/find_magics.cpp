// Offline search for the rook and bishop lookup multipliers of board/attacks.cpp.
// Not part of the engine build:
//   g++ -O2 -std=c++17 -o find_magics tools/find_magics.cpp && ./find_magics [seconds]
// It prints the mask, shift and magic tables as C++ initialisers. The optional argument is the
// CPU time in seconds spent on each square that tries for one index bit fewer than its mask
// (c8 and h8 for rooks); when the time runs out, that square keeps the ordinary shift.

#include <chrono>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

using u64 = uint64_t;

namespace {

struct Rng {
    u64 state;
    u64 next() {
        // splitmix64
        u64 z = (state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    u64 sparse() { return next() & next() & next(); }
};

const int ROOK_STEPS[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
const int BISHOP_STEPS[4][2] = {{1, -1}, {1, 1}, {-1, 1}, {-1, -1}};

u64 walk(int s, u64 occupancy, const int (*steps)[2]) {
    u64 result = 0;
    for (int d = 0; d < 4; ++d) {
        int r = s >> 3, f = s & 7;
        for (;;) {
            r += steps[d][0];
            f += steps[d][1];
            if (r < 0 || r > 7 || f < 0 || f > 7)
                break;
            result |= u64{1} << (8 * r + f);
            if (occupancy & (u64{1} << (8 * r + f)))
                break;
        }
    }
    return result;
}

// The squares a slider passes on an empty board, without the edge square of each direction.
u64 relevant_mask(int s, const int (*steps)[2]) {
    u64 result = 0;
    for (int d = 0; d < 4; ++d) {
        int r = s >> 3, f = s & 7;
        for (;;) {
            int nr = r + steps[d][0], nf = f + steps[d][1];
            if (nr < 0 || nr > 7 || nf < 0 || nf > 7)
                break;
            int ar = nr + steps[d][0], af = nf + steps[d][1];
            if (ar < 0 || ar > 7 || af < 0 || af > 7)
                break;
            result |= u64{1} << (8 * nr + nf);
            r = nr;
            f = nf;
        }
    }
    return result;
}

struct Work {
    std::vector<u64> occupancy, attack, slot;
    std::vector<unsigned> stamp;
    unsigned epoch = 0;
};

void fill(Work& w, int s, u64 mask, const int (*steps)[2]) {
    w.occupancy.clear();
    w.attack.clear();
    u64 sub = 0;
    do {
        w.occupancy.push_back(sub);
        w.attack.push_back(walk(s, sub, steps));
        sub = (sub - mask) & mask;
    } while (sub);
}

bool works(Work& w, u64 magic, int shift) {
    size_t size = size_t{1} << (64 - shift);
    if (w.stamp.size() < size) {
        w.stamp.assign(size, 0);
        w.slot.assign(size, 0);
    }
    ++w.epoch;
    for (size_t i = 0; i < w.occupancy.size(); ++i) {
        size_t index = static_cast<size_t>((w.occupancy[i] * magic) >> shift);
        if (w.stamp[index] != w.epoch) {
            w.stamp[index] = w.epoch;
            w.slot[index] = w.attack[i];
        } else if (w.slot[index] != w.attack[i]) {
            return false;
        }
    }
    return true;
}

double cpu_seconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

// Returns 0 when no multiplier turns up within the time limit.
u64 search(Work& w, Rng& rng, u64 mask, int shift, double seconds) {
    double start = cpu_seconds();
    for (u64 tries = 1;; ++tries) {
        u64 magic = rng.sparse();
        if (__builtin_popcountll((mask * magic) & 0xFF00000000000000ULL) < 6)
            continue;
        if (works(w, magic, shift))
            return magic;
        if ((tries & 0xFFFF) == 0 && cpu_seconds() - start > seconds)
            return 0;
    }
}

void print_table(const char* name, const u64* values) {
    std::printf("%s = {\n", name);
    for (int s = 0; s < 64; ++s)
        std::printf("%s0x%016" PRIX64 "ULL,%s", s % 4 ? " " : "    ", values[s], s % 4 == 3 ? "\n" : "");
    std::printf("};\n");
}

void print_ints(const char* name, const int* values) {
    std::printf("%s = {\n", name);
    for (int s = 0; s < 64; ++s)
        std::printf("%s%d,%s", s % 8 ? " " : "    ", values[s], s % 8 == 7 ? "\n" : "");
    std::printf("};\n");
}

}  // namespace

int main(int argc, char** argv) {
    double squeeze_seconds = argc > 1 ? std::atof(argv[1]) : 90.0;
    Rng rng{0x5EED0F0A7DA4B00BULL};
    Work w;

    // Multipliers fixed by design; the search only checks them.
    struct Fixed { int square; u64 magic; int shift; };
    const Fixed fixed_rook[] = {{0, 0x0080001020400080ULL, 52}, {27, 0x0000080080100080ULL, 54},
                                {56, 0x00FFFCDDFCED714AULL, 53}, {57, 0x007FFCDDFCED714AULL, 54}};
    const Fixed fixed_bishop[] = {{0, 0x0002020202020200ULL, 58}, {27, 0x0000404004010200ULL, 55},
                                  {56, 0x0000104104104000ULL, 58}, {57, 0x0000002082082000ULL, 59}};
    // Squares that try for one index bit fewer than their masks have squares.
    const int squeezed_rook[] = {58, 63};

    for (int piece = 0; piece < 2; ++piece) {
        const bool rook = piece == 1;
        const int (*steps)[2] = rook ? ROOK_STEPS : BISHOP_STEPS;
        u64 masks[64], magics[64];
        int shifts[64];
        for (int s = 0; s < 64; ++s) {
            masks[s] = relevant_mask(s, steps);
            fill(w, s, masks[s], steps);
            int shift = 64 - __builtin_popcountll(masks[s]);
            u64 magic = 0;
            for (const Fixed& f : rook ? fixed_rook : fixed_bishop) {
                if (f.square == s) {
                    shift = f.shift;
                    magic = f.magic;
                    if (!works(w, magic, shift)) {
                        std::fprintf(stderr, "fixed magic of square %d fails\n", s);
                        return 1;
                    }
                }
            }
            if (!magic && rook) {
                for (int q : squeezed_rook) {
                    if (q == s) {
                        magic = search(w, rng, masks[s], shift + 1, squeeze_seconds);
                        if (magic)
                            ++shift;
                        else
                            std::fprintf(stderr, "square %d: no magic with shift %d, keeping %d\n", s,
                                         shift + 1, shift);
                    }
                }
            }
            if (!magic)
                magic = search(w, rng, masks[s], shift, 1e9);
            magics[s] = magic;
            shifts[s] = shift;
        }
        const char* name = rook ? "rook" : "bishop";
        char label[64];
        std::snprintf(label, sizeof label, "const Bitboard %s_mask[64]", name);
        print_table(label, masks);
        std::snprintf(label, sizeof label, "const uint64_t %s_magic[64]", name);
        print_table(label, magics);
        std::snprintf(label, sizeof label, "const int %s_shift[64]", name);
        print_ints(label, shifts);
    }
    return 0;
}
