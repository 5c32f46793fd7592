/*
 * Reads and writes a picture container that holds a high- and a low-quality JPEG of the same
 * image, each optionally with an alpha plane of one byte per pixel, behind a 32-byte header of
 * eight little-endian 32-bit fields. parseTexContainerHeader only decodes those fields.
 * locateTexContainerPart checks the chosen picture against the buffer size and returns pointers
 * into the caller's buffer, which stay valid only as long as that buffer does. buildTexContainer
 * lays the parts out back to back as high JPEG, high alpha, low JPEG, low alpha and writes a
 * header to match; the gzip helpers store and load whole containers, with a size cap on loading.
 */
#include "core/TexContainer.h"
#include "core/MemStream.h"

#include <zlib.h>

#include <algorithm>

namespace {

// Assembles the value byte by byte, so it reads little-endian on any host and needs no alignment.
uint32_t le32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// True when [offset, offset + len) lies inside size bytes.
bool fits(uint64_t offset, uint64_t len, uint64_t size) {
    // Tested as len <= size - offset only after offset <= size, so the subtraction cannot wrap.
    // Example: offset 30, len 10, size 32 passes the first test and fails the second, as 10 > 2.
    return offset <= size && len <= size - offset;
}

}  // namespace

bool parseTexContainerHeader(const uint8_t* data, size_t size, TexContainerHeader_S& h) {
    // No field is checked here; sizes and offsets are validated by locateTexContainerPart.
    if (!data || size < TexContainerHeader_S::kBytes) return false;
    h.highSize = le32(data + 0);
    h.highAlphaOffset = le32(data + 4);
    h.highJpegBytes = le32(data + 8);
    h.lowSize = le32(data + 12);
    h.lowJpegOffset = le32(data + 16);
    h.lowAlphaOffset = le32(data + 20);
    h.lowJpegBytes = le32(data + 24);
    h.flags = le32(data + 28);
    return true;
}

bool locateTexContainerPart(const uint8_t* data, size_t size, int quality, TexContainerPart_S& out,
                            std::string& error) {
    TexContainerHeader_S h;
    if (!parseTexContainerHeader(data, size, h)) {
        error = "file is shorter than its 32-byte header";
        return false;
    }
    // Only quality 1 selects the high picture; every other value selects the low one.
    const bool high = quality == 1;
    const uint32_t dims = high ? h.highSize : h.lowSize;
    // The high JPEG sits at a fixed offset, while the low JPEG's offset is read from the header.
    const uint64_t jpegOffset = high ? TexContainerHeader_S::kHighJpegOffset : h.lowJpegOffset;
    const uint64_t jpegBytes = high ? h.highJpegBytes : h.lowJpegBytes;
    const uint64_t alphaOffset = high ? h.highAlphaOffset : h.lowAlphaOffset;
    const char* which = high ? "high-quality" : "low-quality";

    // out is reset first, so alpha stays null for a container without the alpha flag and after any
    // failure.
    out = TexContainerPart_S();
    out.width = TexContainerHeader_S::sizeWidth(dims);
    out.height = TexContainerHeader_S::sizeHeight(dims);
    if (out.width <= 0 || out.height <= 0) {
        error = std::string("the ") + which + " picture has no size";
        return false;
    }
    // An empty JPEG is refused as well as one reaching beyond the buffer.
    if (jpegBytes == 0 || !fits(jpegOffset, jpegBytes, size)) {
        error = std::string("the ") + which + " JPEG lies outside the file";
        return false;
    }
    out.jpeg = data + jpegOffset;
    out.jpegBytes = static_cast<size_t>(jpegBytes);
    if (h.hasAlpha()) {
        // Computed in 64 bits so that the product of two 32-bit-sized dimensions cannot overflow.
        const uint64_t planeBytes = static_cast<uint64_t>(out.width) * static_cast<uint64_t>(out.height);
        if (!fits(alphaOffset, planeBytes, size)) {
            error = std::string("the ") + which + " alpha plane lies outside the file";
            return false;
        }
        out.alpha = data + alphaOffset;
    }
    return true;
}

bool buildTexContainer(const TexContainerSource_S& high, const TexContainerSource_S& low,
                       std::vector<uint8_t>& out, std::string& error) {
    for (const TexContainerSource_S* s : {&high, &low}) {
        // Each size must fit the 16-bit halves that packSize stores.
        if (s->width <= 0 || s->height <= 0 || s->width > 0xFFFF || s->height > 0xFFFF) {
            error = "picture size does not fit the container";
            return false;
        }
        if (s->jpeg.empty()) {
            error = "a picture has no JPEG data";
            return false;
        }
    }
    // Alpha is all or nothing: giving one plane requires both, each exactly width times height
    // bytes, since the header has a single flag for both pictures.
    const bool alpha = !high.alpha.empty() || !low.alpha.empty();
    if (alpha) {
        const auto planeOk = [](const TexContainerSource_S& s) {
            return s.alpha.size() == static_cast<size_t>(s.width) * static_cast<size_t>(s.height);
        };
        if (!planeOk(high) || !planeOk(low)) {
            error = "alpha planes must be given for both pictures, width x height bytes each";
            return false;
        }
    }
    // Offsets follow the write order below; a missing alpha plane takes no room, so the low JPEG
    // then follows the high JPEG directly.
    const uint64_t highJpegEnd = TexContainerHeader_S::kHighJpegOffset + high.jpeg.size();
    const uint64_t highAlphaOffset = highJpegEnd;
    const uint64_t lowJpegOffset = highAlphaOffset + (alpha ? high.alpha.size() : 0);
    const uint64_t lowAlphaOffset = lowJpegOffset + low.jpeg.size();
    const uint64_t total = lowAlphaOffset + (alpha ? low.alpha.size() : 0);
    // Keeping the total under 2^31 lets every offset and size fit the 32-bit header fields and the
    // uint32_t lengths passed to MemStream_C.
    if (total > 0x7FFFFFFFu) {
        error = "container too large";
        return false;
    }
    MemStream_C s;
    s.writeUInt32(TexContainerHeader_S::packSize(high.width, high.height));
    // Without alpha both alpha offsets are written as 0.
    s.writeUInt32(alpha ? static_cast<uint32_t>(highAlphaOffset) : 0);
    s.writeUInt32(static_cast<uint32_t>(high.jpeg.size()));
    s.writeUInt32(TexContainerHeader_S::packSize(low.width, low.height));
    s.writeUInt32(static_cast<uint32_t>(lowJpegOffset));
    s.writeUInt32(alpha ? static_cast<uint32_t>(lowAlphaOffset) : 0);
    s.writeUInt32(static_cast<uint32_t>(low.jpeg.size()));
    s.writeUInt32(alpha ? TexContainerHeader_S::kFlagAlpha : 0);
    s.write(high.jpeg.data(), static_cast<uint32_t>(high.jpeg.size()));
    if (alpha) s.write(high.alpha.data(), static_cast<uint32_t>(high.alpha.size()));
    s.write(low.jpeg.data(), static_cast<uint32_t>(low.jpeg.size()));
    if (alpha) s.write(low.alpha.data(), static_cast<uint32_t>(low.alpha.size()));
    out.assign(s.data(), s.data() + s.size());
    return true;
}

bool writeGzipFile(const char* path, const std::vector<uint8_t>& bytes, std::string& error) {
    // The 9 in the mode asks zlib for compression level 9.
    gzFile f = gzopen(path, "wb9e");
    if (!f) {
        error = std::string("cannot create ") + path;
        return false;
    }
    size_t done = 0;
    while (done < bytes.size()) {
        // gzwrite takes an unsigned length and returns an int, so writing at most 1 MiB per call
        // keeps the comparison with chunk exact.
        const unsigned chunk = static_cast<unsigned>(std::min<size_t>(bytes.size() - done, 1u << 20));
        if (gzwrite(f, bytes.data() + done, chunk) != static_cast<int>(chunk)) {
            gzclose(f);
            error = std::string("cannot write ") + path;
            return false;
        }
        done += chunk;
    }
    // gzclose flushes the remaining compressed data, so a failure here means the file is
    // incomplete.
    if (gzclose(f) != Z_OK) {
        error = std::string("cannot finish ") + path;
        return false;
    }
    return true;
}

bool readGzipFile(const char* path, size_t maxBytes, std::vector<uint8_t>& out, std::string& error) {
    // out is cleared on entry; after a failure it holds what was read before it.
    out.clear();
    gzFile f = gzopen(path, "rbe");
    if (!f) {
        error = std::string("cannot open ") + path;
        return false;
    }
    uint8_t chunk[4000];
    int n;
    bool tooLarge = false;
    while ((n = gzread(f, chunk, sizeof chunk)) > 0) {
        // The cap is tested before appending, so out never exceeds maxBytes; a file of exactly
        // maxBytes is accepted.
        if (out.size() + static_cast<size_t>(n) > maxBytes) {
            tooLarge = true;
            break;
        }
        out.insert(out.end(), chunk, chunk + n);
    }
    int errnum = Z_OK;
    // The zlib error number must be fetched before gzclose frees the stream.
    if (n < 0) gzerror(f, &errnum);
    gzclose(f);
    if (tooLarge) {
        error = std::string(path) + " is larger than " + std::to_string(maxBytes) + " bytes";
        return false;
    }
    // n is negative only after a read error; the break for size leaves it positive.
    if (n < 0) {
        error = std::string(path) + " is damaged (" + std::to_string(errnum) + ")";
        return false;
    }
    return true;
}
