/*
 * Loads, saves and rasterises a bitmap font whose file holds a 32-bit glyph count, a row count
 * that must be 17, and then one record per glyph: a width byte, a code byte and three 17-row
 * planes of 2 bytes per row. load reads the whole file into a MemStream_C, unpacks each plane into
 * the wider rows of Glyph_S, indexes the glyphs by code and then calls buildAtlas. buildAtlas
 * copies every indexed glyph's three planes into cells of a single alpha atlas and records each
 * plane's tight box. save writes the same layout from whatever glyph list it is given.
 */
#include "core/BitmapFont.h"
#include "core/MemStream.h"
#include "platform/Files.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kFileRows = 17;
constexpr int kFileRowBytes = 2;
constexpr int kPlaneBytes = kFileRows * kFileRowBytes;   // 34
constexpr int kHeaderBytes = 8;

// Appends the file in 4096-byte chunks; on a read error the bytes read so far stay in out, but the
// result is false.
bool readWholeFile(const char* path, std::vector<uint8_t>& out) {
    FILE* f = vell::openFile(path, "rb");
    if (!f) return false;
    uint8_t chunk[4096];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) out.insert(out.end(), chunk, chunk + n);
    const bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

// Widens each 2-byte file row to a stored row and zeroes bytes 2 and 3, so pixel columns 16 and up
// are always blank.
void unpackPlane(const uint8_t* src, uint8_t* dst) {
    for (int r = 0; r < kFileRows; ++r) {
        dst[r * Glyph_S::kRowBytes + 0] = src[r * kFileRowBytes + 0];
        dst[r * Glyph_S::kRowBytes + 1] = src[r * kFileRowBytes + 1];
        dst[r * Glyph_S::kRowBytes + 2] = 0;
        dst[r * Glyph_S::kRowBytes + 3] = 0;
    }
}

// Writes only the first two bytes of each stored row, so anything in columns 16 and up is dropped.
void packPlane(const uint8_t* src, MemStream_C& out) {
    for (int r = 0; r < kFileRows; ++r) {
        out.writeByte(src[r * Glyph_S::kRowBytes + 0]);
        out.writeByte(src[r * Glyph_S::kRowBytes + 1]);
    }
}

}  // namespace

BitmapFont_C::BitmapFont_C() {
    clearFont();
}

BitmapFont_C::~BitmapFont_C() = default;

void BitmapFont_C::clearFont() {
    atlas_ = FontAtlas_S();
    glyphs_.clear();
    glyphs_.shrink_to_fit();
    for (auto& p : index_) p = nullptr;
    glyphCount_ = 0;
    glyphHeight_ = 0;
}

// The pen step is the glyph width plus 2 pixels of spacing; a character with no glyph takes 0.
int BitmapFont_C::advance(unsigned char c) const {
    const Glyph_S* g = glyph(c);
    return g ? g->width + 2 : 0;
}

bool BitmapFont_C::load(const char* path) {
    // Clearing first means any failure below leaves an empty font rather than the previous one.
    clearFont();
    std::vector<uint8_t> bytes;
    if (!path || !readWholeFile(path, bytes)) {
        std::fprintf(stderr, "ERROR: Could not open font file: %s\n", path ? path : "(null)");
        return false;
    }
    MemStream_C in;
    in.write(bytes.data(), static_cast<uint32_t>(bytes.size()));
    int32_t count = 0, height = 0;
    if (!in.readInt32(count) || !in.readInt32(height)) {
        std::fprintf(stderr, "ERROR: Font file %s is too short\n", path);
        return false;
    }
    if (height != kFileRows) {
        std::fprintf(stderr, "ERROR: Font file %s has glyphs of %d rows (expected %d)\n", path, height, kFileRows);
        return false;
    }
    // Both header ints were read, so the size is at least 8 and this cannot wrap; integer division
    // ignores a trailing partial record.
    const uint64_t available = (bytes.size() - kHeaderBytes) / kFileGlyphBytes;
    if (count < 0 || static_cast<uint64_t>(count) > available) {
        std::fprintf(stderr, "ERROR: Font file %s names %d glyphs but holds %llu\n", path, count,
                     static_cast<unsigned long long>(available));
        return false;
    }
    glyphs_.resize(static_cast<size_t>(count));
    for (Glyph_S& g : glyphs_) {
        uint8_t rec[kFileGlyphBytes];
        in.read(rec, kFileGlyphBytes);   // size checked above
        g.width = rec[0];
        g.code = rec[1];
        unpackPlane(rec + 2, g.faint);
        unpackPlane(rec + 2 + kPlaneBytes, g.middle);
        unpackPlane(rec + 2 + 2 * kPlaneBytes, g.solid);
    }
    // index_ points into glyphs_, so it is built only after the resize, and glyphs_ must not be
    // resized again without rebuilding it. A glyph whose code is out of range is kept but
    // unreachable; when two glyphs share a code, the later one wins.
    for (const Glyph_S& g : glyphs_)
        if (g.code < kIndexSize) index_[g.code] = &g;
    glyphCount_ = count;
    glyphHeight_ = height;
    buildAtlas();
    return true;
}

namespace {

// Bits are read MSB first: column 0 is 0x80 of a row's first byte, and column 9 is 0x40 of its
// second.
bool bitSet(const uint8_t* plane, int row, int col) {
    return (plane[row * Glyph_S::kRowBytes + col / 8] & (0x80u >> (col % 8))) != 0;
}

}  // namespace

void BitmapFont_C::buildAtlas() {
    atlas_ = FontAtlas_S();
    // Each indexed glyph takes three consecutive cells (faint, middle, solid) in code order,
    // filled left to right and then row by row.
    const int perRow = FontAtlas_S::kWidth / FontAtlas_S::kCellWidth;
    int cells = 0;
    for (int c = 0; c < kIndexSize; ++c)
        if (index_[c]) cells += FontAtlas_S::kLayers;
    if (cells == 0) return;
    const int rows = (cells + perRow - 1) / perRow;
    int height = 1;
    while (height < rows * FontAtlas_S::kCellHeight) height *= 2;
    atlas_.height = height;
    atlas_.alpha.assign(static_cast<size_t>(FontAtlas_S::kWidth) * height, 0);
    int cell = 0;
    for (int c = 0; c < kIndexSize; ++c) {
        const Glyph_S* g = index_[c];
        if (!g) continue;
        const uint8_t* planes[FontAtlas_S::kLayers] = {g->faint, g->middle, g->solid};
        for (int layer = 0; layer < FontAtlas_S::kLayers; ++layer, ++cell) {
            const int cx = (cell % perRow) * FontAtlas_S::kCellWidth;
            const int cy = (cell / perRow) * FontAtlas_S::kCellHeight;
            // The box starts inverted so that the first set bit moves all four edges; x1 stays -1
            // when the layer has no set bit.
            int x0 = 16, y0 = kFileRows, x1 = -1, y1 = -1;
            for (int row = 0; row < kFileRows; ++row)
                for (int col = 0; col < 16; ++col) {
                    if (!bitSet(planes[layer], row, col)) continue;
                    atlas_.alpha[static_cast<size_t>(cy + row) * FontAtlas_S::kWidth + cx + col] = 255;
                    x0 = std::min(x0, col);
                    x1 = std::max(x1, col);
                    y0 = std::min(y0, row);
                    y1 = std::max(y1, row);
                }
            AtlasBox_S& box = atlas_.boxes[c][layer];
            // An empty layer keeps the box left by the reset at the top, while its cell stays
            // consumed.
            if (x1 < 0) continue;
            box.x = static_cast<int16_t>(x0);
            box.y = static_cast<int16_t>(y0);
            box.w = static_cast<int16_t>(x1 - x0 + 1);
            box.h = static_cast<int16_t>(y1 - y0 + 1);
            box.texX = static_cast<int16_t>(cx + x0);
            box.texY = static_cast<int16_t>(cy + y0);
        }
    }
}

// Writes the given list, not the loaded font, with the row count fixed at 17; on failure, error
// (if given) names the path.
bool BitmapFont_C::save(const char* path, const std::vector<Glyph_S>& glyphs, std::string* error) {
    MemStream_C out;
    out.writeInt32(static_cast<int32_t>(glyphs.size()));
    out.writeInt32(kFileRows);
    for (const Glyph_S& g : glyphs) {
        out.writeByte(g.width);
        out.writeByte(g.code);
        packPlane(g.faint, out);
        packPlane(g.middle, out);
        packPlane(g.solid, out);
    }
    FILE* f = std::fopen(path, "wbe");
    if (!f) {
        if (error) *error = std::string("cannot create ") + path;
        return false;
    }
    const bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
    // fclose flushes the buffered data, so its result counts toward success along with the full
    // fwrite.
    const bool closed = std::fclose(f) == 0;
    if (!(ok && closed)) {
        if (error) *error = std::string("cannot write ") + path;
        return false;
    }
    return true;
}
