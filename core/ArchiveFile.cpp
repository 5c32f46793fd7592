#include "core/ArchiveFile.h"

#include "core/MemStream.h"
#include "platform/FileIO.h"
#include "platform/Files.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <new>
#include <stdexcept>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr int32_t HEADER_SIZE = 12;
constexpr int MAX_DEPTH = 64;
constexpr const char* CHANGED_TEXT = "its file was changed since the archive last wrote it";
constexpr const char* CHANGED_MEANWHILE_TEXT = "its file was changed by another program while the archive wrote it";
// Bytes compared at a time when the file is read against its image.
constexpr long COMPARE_CHUNK = 64 * 1024;

bool fitsInt32(int64_t v) { return v >= 0 && v <= INT32_MAX; }
} // namespace

ArchiveFile_C::ArchiveFile_C(const std::string& path, bool truncate, bool hold, Absent absent)
    : ArchiveDir_C(RefStr_C("root"), this, DirHandle_C()) {
    refCount_ = 1; // the root holds itself; its owner deletes it
    if (!openFile(path, truncate, hold, absent)) {
        if (fd_ >= 0) {
            removeMadeFile();
            vell::ioClose(fd_);
        }
        fd_ = -1;
        used_.clear();
        old_.clear();
        free_.clear();
    }
}

ArchiveFile_C::~ArchiveFile_C() {
    // Directories still held by handles (or by their own children, which
    // hold their parent) let go of this and refuse everything from now on.
    cachedChild_ = DirHandle_C();
    std::vector<DirHandle_C> live;
    for (const auto& c : children_)
        live.emplace_back(c.second);
    children_.clear();
    for (DirHandle_C& c : live) {
        c->orphan();
        c->parent_ = DirHandle_C();
    }
    live.clear();
    if (fd_ >= 0)
        vell::ioClose(fd_);
}

namespace {
// The archive when it is open; null (the reason in *error) otherwise.
std::unique_ptr<ArchiveFile_C> whenOpen(std::unique_ptr<ArchiveFile_C> archive, std::string* error) {
    if (archive->isOpen())
        return archive;
    if (error)
        *error = archive->errorText();
    return nullptr;
}
} // namespace

std::unique_ptr<ArchiveFile_C> ArchiveFile_C::open(const std::string& path, bool truncate, std::string* error,
                                                   bool hold) {
    return whenOpen(std::make_unique<ArchiveFile_C>(path, truncate, hold), error);
}

std::unique_ptr<ArchiveFile_C> ArchiveFile_C::openExisting(const std::string& path, std::string* error, bool hold) {
    return whenOpen(std::make_unique<ArchiveFile_C>(path, false, hold, Absent::Refuse), error);
}

// ---------------------------------------------------------------- opening

bool ArchiveFile_C::openFile(const std::string& path, bool truncate, bool hold, Absent absent) {
    held_ = hold;
    // The file's place is its full path, fixed now: whatever becomes of the
    // process's working folder later, the place is the one the quest was
    // opened at, where the next open of it looks.
    place_ = vell::absolutePath(path);
    if (place_.empty()) {
        error_ = "cannot open save archive " + path + ": the current folder cannot be named: " + std::strerror(errno);
        return false;
    }
    const std::string& named = place_;
    // Held archives are opened without emptying them first: a held one
    // belongs to another game and must stay as it is.
    bool created = false;
    if (absent == Absent::Refuse) {
        // Only a file that is there: one that went away is not made again.
        fd_ = vell::openRegularFile(place_.c_str(), O_RDWR);
        if (fd_ < 0 && (errno == ENOENT || errno == ENOTDIR)) {
            error_ = "save archive " + named + " is no longer there; nothing was made in its place";
            return false;
        }
    } else {
        fd_ = vell::ioOpen(place_.c_str(), truncate && !hold, &created);
    }
    if (fd_ < 0) {
        error_ = "cannot open save archive " + named + ": " +
                 (errno == EINVAL ? std::string("it is not a regular file") : std::strerror(errno));
        return false;
    }
    madeHere_ = created || (truncate && !hold);
    if (hold) {
        if (!vell::ioHold(fd_)) {
            error_ = "the quest " + named + " is in use by another game";
            return false;
        }
        if (truncate && !vell::ioTruncate(fd_, 0)) {
            error_ = "cannot empty save archive " + named + ": " + std::strerror(errno);
            return false;
        }
        madeHere_ = created || truncate;
    }
    if (!vell::ioStamp(fd_, &stamp_)) {
        error_ = "cannot read save archive " + named + ": " + std::strerror(errno);
        return false;
    }
    if (stamp_.size > kLargestFile) {
        error_ = "save archive " + named + " cannot be read: " + vell::tooLargeText(stamp_.size, kLargestFile) +
                 "; it was left untouched";
        return false;
    }
    // Reading needs memory in proportion to the file; when there is not
    // enough, the open fails like any other.
    try {
        return readFile(named, created || truncate);
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
    error_ = "save archive " + named + " cannot be read: there is not enough memory for it; it was left untouched";
    return false;
}

void ArchiveFile_C::removeMadeFile() {
    // Only the very file this open made or emptied, where it stands (not a
    // link to it, nor a file another program has put there since).
    vell::FileStamp mine, there;
    struct stat st {};
    if (madeHere_ && !place_.empty() && vell::ioStamp(fd_, &mine) && ::lstat(place_.c_str(), &st) == 0 &&
        S_ISREG(st.st_mode) && vell::ioStampPath(place_, &there) && there.sameFile(mine))
        ::unlink(place_.c_str());
}

bool ArchiveFile_C::readFile(const std::string& named, bool isNew) {
    fileSize_ = static_cast<long>(stamp_.size);
    // What another program does to the file later is told from what the
    // archive left by these bytes (a file that cannot be read whole fails
    // below).
    readImage();
    if (fileSize_ == 0) {
        // Only a file made for a new archive becomes one. Any other was
        // there before: an empty one may be a copy another program is about
        // to write, and is no quest.
        if (!isNew) {
            error_ = "save archive " + named + " is empty (0 bytes): it holds no quest; it was left as it is";
            return false;
        }
        endOfData_ = HEADER_SIZE;
        const bool written = writeRoot();
        settle();
        if (!written) {
            error_ = "cannot write the new save archive " + named;
            return false;
        }
        return true;
    }
    if (!readRoot(fileSize_)) {
        error_ = "save archive " + named + " is damaged (" + error_ + "); it was left untouched";
        return false;
    }
    return true;
}

bool ArchiveFile_C::readRoot(long fileSize) {
    MemStream_C head;
    int32_t magic = 0, rootAt = 0, rootSize = 0;
    if (fileSize < 2 * HEADER_SIZE || !readAt(0, HEADER_SIZE, head) || !head.readInt32(magic) ||
        !head.readInt32(rootAt) || !head.readInt32(rootSize)) {
        error_ = "too short for its header";
        return false;
    }
    if (rootAt < HEADER_SIZE || rootSize < HEADER_SIZE || int64_t(rootAt) + rootSize > fileSize) {
        error_ = "the root directory lies outside the file";
        return false;
    }
    MemStream_C blob;
    if (!readAt(rootAt, rootSize, blob)) {
        error_ = "the root directory cannot be read";
        return false;
    }
    int32_t n = 0;
    if (!ArchiveDir_C::read(1, blob) || !blob.readInt32(n) || n < 0 ||
        static_cast<uint64_t>(n) * 8 > blob.remaining()) {
        error_ = "the root directory is malformed";
        return false;
    }
    endOfData_ = rootAt;
    std::map<int32_t, int32_t> claimed;
    std::vector<Block> blocks;
    for (int32_t i = 0; i < n; ++i) {
        Block b{0, 0};
        blob.readInt32(b.offset);
        blob.readInt32(b.size);
        // Committing a name that was new frees its empty old copy, which
        // leaves a block of no size in the list for good.
        if (b.size == 0)
            continue;
        if (b.size < 0 || (!blocks.empty() && b.offset < blocks.back().end()) || !claim(claimed, b.offset, b.size)) {
            error_ = "the free list is malformed";
            return false;
        }
        blocks.push_back(b);
    }
    if (!validateTree(*this, claimed, 0)) {
        error_ = "a directory or entry is malformed or overlaps another";
        return false;
    }
    free_ = blocks;
    hdr_ = Block{rootAt, rootSize};
    return true;
}

bool ArchiveFile_C::claim(std::map<int32_t, int32_t>& used, int32_t offset, int32_t size) const {
    if (offset < 0 || size < 0 || int64_t(offset) + size > endOfData_)
        return false;
    if (size == 0)
        return true;
    if (offset < HEADER_SIZE)
        return false;
    auto next = used.upper_bound(offset);
    if (next != used.end() && next->first < offset + size)
        return false;
    if (next != used.begin() && std::prev(next)->second > offset)
        return false;
    used[offset] = offset + size;
    return true;
}

bool ArchiveFile_C::validateTree(const ArchiveDir_C& dir, std::map<int32_t, int32_t>& used, int depth) {
    if (depth > MAX_DEPTH)
        return false;
    for (int i = 0; i < dir.old_.count(); ++i) {
        const ArchiveEntry_S& e = dir.old_.at(i);
        if (e.isDir() || !claim(used, e.offset, e.size))
            return false;
    }
    for (int i = 0; i < dir.used_.count(); ++i) {
        const ArchiveEntry_S& e = dir.used_.at(i);
        if (!claim(used, e.offset, e.size))
            return false;
        if (!e.isDir())
            continue;
        if (e.typeId != TYPE_ARCHIVE_DIR)
            return false;
        MemStream_C blob;
        ArchiveDir_C child(e.name, this, DirHandle_C());
        if (!readAt(e.offset, e.size, blob) || !child.read(e.version, blob) ||
            !validateTree(child, used, depth + 1))
            return false;
    }
    return true;
}

// ---------------------------------------------------------------- space

int32_t ArchiveFile_C::allocate(int32_t n) {
    if (n < 0)
        return -1;
    if (n == 0)
        return 0;
    for (size_t i = 0; i < free_.size(); ++i) {
        Block& b = free_[i];
        if (b.size < n)
            continue;
        int32_t at = b.offset;
        if (b.size == n) {
            free_.erase(free_.begin() + static_cast<long>(i));
        } else {
            b.offset += n;
            b.size -= n;
        }
        return at;
    }
    if (!free_.empty() && free_.back().end() == endOfData_) {
        endOfData_ = free_.back().offset;
        free_.pop_back();
    }
    int32_t at = endOfData_;
    // Never into the root blob the header points at.
    if (hdr_.size > 0 && at < hdr_.end() && hdr_.offset < int64_t(at) + n) {
        if (hdr_.offset > at)
            addFree(free_, Block{at, hdr_.offset - at});
        at = hdr_.end();
    }
    if (!fitsInt32(int64_t(at) + n))
        return -1;
    endOfData_ = at + n;
    return at;
}

void ArchiveFile_C::addFree(std::vector<Block>& list, Block b) {
    if (b.size <= 0)
        return;
    auto pos = std::lower_bound(list.begin(), list.end(), b,
                                [](const Block& x, const Block& y) { return x.offset < y.offset; });
    list.insert(pos, b);
    // Merge blocks that touch or overlap.
    std::vector<Block> merged;
    for (const Block& x : list) {
        if (!merged.empty() && x.offset <= merged.back().end()) {
            int32_t end = std::max(merged.back().end(), x.end());
            merged.back().size = end - merged.back().offset;
        } else {
            merged.push_back(x);
        }
    }
    list.swap(merged);
}

void ArchiveFile_C::release(int32_t offset, int32_t size) {
    if (size > 0)
        pending_.push_back(Block{offset, size});
}

bool ArchiveFile_C::writeAt(int32_t offset, const MemStream_C& bytes) {
    if (bytes.size() == 0)
        return true;
    if (rootDeferred_) {
        owed_.emplace_back(offset, std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        return true;
    }
    written_ = true;
    if (!vell::ioWriteAt(fd_, bytes.data(), bytes.size(), offset)) {
        noteWriteError();
        imageStale_ = true;
        return false;
    }
    const size_t end = size_t(offset) + bytes.size();
    if (image_.size() < end)
        image_.resize(end);
    std::memcpy(&image_[size_t(offset)], bytes.data(), bytes.size());
    fileSize_ = std::max<long>(fileSize_, long(end));
    return true;
}

bool ArchiveFile_C::truncateTo(long size) {
    written_ = true;
    if (!vell::ioTruncate(fd_, size)) {
        imageStale_ = true;
        return false;
    }
    image_.resize(size_t(size));
    fileSize_ = size;
    return true;
}

bool ArchiveFile_C::readAt(int32_t offset, int32_t size, MemStream_C& out) const {
    for (const auto& w : owed_)
        if (w.first == offset && w.second.size() == size_t(size) && size > 0)
            return out.write(w.second.data(), static_cast<uint32_t>(size));
    if (fd_ < 0 || offset < 0 || size < 0 || int64_t(offset) + size > fileSize_)
        return false;
    if (size == 0)
        return true;
    // The file's bytes as the archive left them (checked by its callers to
    // be the file's still): what another program writes into the file after
    // that look is never read.
    if (imageKnown_)
        return int64_t(offset) + size <= int64_t(image_.size()) &&
               out.write(image_.data() + offset, static_cast<uint32_t>(size));
    return vell::ioSeek(fd_, offset) && out.readFromFile(fd_, static_cast<uint32_t>(size));
}

bool ArchiveFile_C::readRecord(int32_t offset, int32_t size, MemStream_C& out) {
    // The image is the archive's own: whatever another program did to the
    // file since, the session reads what the archive wrote. Without one, the
    // file is read only while it is as the archive left it.
    return (imageKnown_ || fileAsLeft() == FileCheck::Ours) && readAt(offset, size, out);
}

bool ArchiveFile_C::flush() {
    if (!durable_)
        return true;
    if (!vell::ioSync(fd_)) {
        noteWriteError();
        return false;
    }
    return syncFolder();
}

void ArchiveFile_C::settle() {
    // A save takes the stamp once, at its end.
    if (written_ && saving_ == 0) {
        noteLeft();
        written_ = false;
    }
    if (imageStale_)
        readImage();
}

void ArchiveFile_C::noteLeft() {
    vell::FileStamp now;
    if (fd_ >= 0 && vell::ioStamp(fd_, &now))
        stamp_ = now;
}

void ArchiveFile_C::readImage() {
    // The file's bytes as they are now are the archive's (at its opening, and
    // after a write that failed: what that write left is the archive's too).
    imageStale_ = false;
    const long size = fd_ < 0 ? -1 : vell::ioFileSize(fd_);
    try {
        imageKnown_ = size >= 0 && size <= kLargestFile && vell::ioReadWhole(fd_, size, &image_);
    } catch (const std::bad_alloc&) {
        imageKnown_ = false;
    }
    if (!imageKnown_)
        image_.clear();
}

ArchiveFile_C::FileCheck ArchiveFile_C::fileAsLeft() {
    // Within a change, and within a save once its first change looked, the
    // file was checked as it began; its own writes since move the stamp.
    if (opDepth_ > 0 || (saving_ > 0 && saveChecked_))
        return FileCheck::Ours;
    auto fail = [this](FileCheck found, const std::string& why) {
        if (error_.empty())
            error_ = why;
        return found;
    };
    vell::FileStamp now;
    if (fd_ < 0 || !vell::ioStamp(fd_, &now))
        return fail(FileCheck::Unknown, std::string("its file cannot be looked at: ") + std::strerror(errno));
    if (now == stamp_)
        return FileCheck::Ours;
    // Its times moved (touched, its own bytes copied over it, or put back
    // after another program's change): its bytes decide, at every look (a
    // file of another size is not as left, whatever they are). Whatever
    // changes after this look moves the change time past the one taken
    // here, and the next look sees it.
    if (now.size == stamp_.size && imageKnown_) {
        bool same = false;
        if (!sameBytes(static_cast<long>(now.size), &same))
            return fail(FileCheck::Unknown, std::string("its file cannot be read: ") + std::strerror(errno));
        if (same) {
            stamp_ = now;
            return FileCheck::Ours;
        }
    }
    return fail(FileCheck::Changed, CHANGED_TEXT);
}

bool ArchiveFile_C::sameBytes(long size, bool* same) {
    *same = size == static_cast<long>(image_.size());
    if (!*same)
        return true;
    if (!vell::ioSeek(fd_, 0))
        return false;
    // A piece at a time: a quest of many megabytes is compared without a
    // second copy of it in memory.
    std::unique_ptr<char[]> piece(new char[COMPARE_CHUNK]);
    for (long done = 0; done < size;) {
        const long got = vell::ioRead(fd_, piece.get(), static_cast<size_t>(std::min(COMPARE_CHUNK, size - done)));
        if (got < 0)
            return false;
        // Shorter than it was a moment ago: not as left.
        if (got == 0 || std::memcmp(piece.get(), image_.data() + done, static_cast<size_t>(got)) != 0) {
            *same = false;
            return true;
        }
        done += got;
    }
    return true;
}

ArchiveFile_C::FileCheck ArchiveFile_C::holdsItsWrites(vell::FileStamp* seen) {
    vell::FileStamp now;
    if (!vell::ioStamp(fd_, &now)) {
        error_ = std::string("its file cannot be looked at: ") + std::strerror(errno);
        return FileCheck::Unknown;
    }
    // Without its image only the size can tell.
    bool same = now.size == (imageKnown_ ? static_cast<long long>(image_.size()) : static_cast<long long>(fileSize_));
    if (same && imageKnown_ && !sameBytes(static_cast<long>(now.size), &same)) {
        error_ = std::string("its file cannot be read: ") + std::strerror(errno);
        return FileCheck::Unknown;
    }
    if (same) {
        if (seen)
            *seen = now;
        return FileCheck::Ours;
    }
    forgetStamp();
    error_ = CHANGED_MEANWHILE_TEXT;
    return FileCheck::Changed;
}

void ArchiveFile_C::forgetStamp() {
    // No stamp tells this file from the archive's own any more: from now on
    // its bytes decide at every look (the file is the archive's again only
    // once it holds the archive's bytes), and the save looks again.
    stamp_.size = static_cast<long long>(image_.size());
    stamp_.modifiedSec = stamp_.changedSec = -1;
    stamp_.modifiedNsec = stamp_.changedNsec = -1;
    written_ = false;
    saveChecked_ = false;
}

bool ArchiveFile_C::headerMayBeWritten() {
    // The change began on the file as left (beginOp). The header makes it
    // the file's (what goes elsewhere before it only fills space that the
    // header does not describe): a commit's header goes only into a file
    // that holds the archive's writes and nothing else, and every header
    // outside a save, and the commit's within one, only into the file at
    // its place.
    if (finalOp_ && holdsItsWrites() != FileCheck::Ours)
        return false;
    return (saving_ > 0 && !finalOp_) || checkPlace() == FileCheck::Ours;
}

void ArchiveFile_C::lookAfterCommit() {
    // A change made in the instant before the header's write, or another
    // file put in its place meanwhile: the commit holds in the archive's own
    // file, which is no longer the one at its place.
    vell::FileStamp seen;
    if (holdsItsWrites(&seen) == FileCheck::Ours && checkPlace() == FileCheck::Ours) {
        // The file as the commit leaves it is the one just looked at (its
        // stamp taken before its bytes were read): whatever changes it from
        // here on moves its stamp.
        stamp_ = seen;
        written_ = false;
        return;
    }
    if (error_.empty())
        error_ = CHANGED_MEANWHILE_TEXT;
    commitElsewhere_ = true;
}

ArchiveFile_C::FileCheck ArchiveFile_C::checkFile() { return check(true); }

ArchiveFile_C::FileCheck ArchiveFile_C::check(bool place) {
    if (opDepth_ == 0)
        error_.clear();
    // One look at its place usually tells it all: the file there is the
    // archive's (the one it holds open: no other file can have its number),
    // with its stamp as left.
    vell::FileStamp there;
    if (place && !place_.empty() && opDepth_ == 0 && vell::ioStampPath(place_, &there) && there == stamp_)
        return FileCheck::Ours;
    const FileCheck file = fileAsLeft();
    if (file != FileCheck::Ours)
        return file;
    return place ? checkPlace() : FileCheck::Ours;
}

ArchiveFile_C::FileCheck ArchiveFile_C::checkPlace() {
    if (place_.empty())
        return FileCheck::Ours;
    vell::FileStamp there;
    bool regular = true;
    if (!vell::ioStampPath(place_, &there, &regular)) {
        const int e = errno;
        if (e != ENOENT && e != ENOTDIR) {
            error_ = std::string("its file's place cannot be looked at: ") + std::strerror(e);
            return FileCheck::Unknown;
        }
        // A link whose target's folder is gone is a folder gone.
        if (!vell::isDir(vell::folderOf(vell::linkTarget(place_)))) {
            error_ = "the folder of its file was moved or removed";
            return FileCheck::NoFolder;
        }
        error_ = "its file was moved or removed";
        return FileCheck::Gone;
    }
    if (!regular) {
        error_ = "something that is not a file stands in its file's place";
        return FileCheck::NotAFile;
    }
    if (!there.sameFile(stamp_)) {
        error_ = "another file has taken its file's place";
        return FileCheck::Replaced;
    }
    return FileCheck::Ours;
}

void ArchiveFile_C::dropPath() { place_.clear(); }

bool ArchiveFile_C::isReadOnly() const { return !place_.empty() && vell::isReadOnlyFile(place_); }

bool ArchiveFile_C::canStoreAnew() {
    if (opDepth_ > 0 || fd_ < 0 || broken_)
        return false;
    const FileCheck found = checkFile();
    return found == FileCheck::Ours || anewAllowed(found);
}

bool ArchiveFile_C::anewAllowed(FileCheck found) {
    if (found != FileCheck::Changed && found != FileCheck::Replaced && found != FileCheck::Gone)
        return false;
    // A file changed where it stands is replaced like any other; what stands
    // at the place decides where the copy may go.
    const FileCheck place = found == FileCheck::Changed ? checkPlace() : found;
    if (place != FileCheck::Ours && place != FileCheck::Replaced && place != FileCheck::Gone)
        return false;
    error_.clear();
    if (!imageKnown_) {
        error_ = kBytesUnknownText;
        return false;
    }
    // What its owner marked read-only is never replaced by a writable file.
    if (place != FileCheck::Gone && vell::isReadOnlyFile(place_)) {
        error_ = "the file at its place is read-only, and stays as it is";
        return false;
    }
    // The archive's own file, changed or not, is held by this open only.
    if (place == FileCheck::Replaced && vell::isHeld(place_.c_str())) {
        error_ = "the file in its place is in use by another game";
        return false;
    }
    return true;
}

bool ArchiveFile_C::storeAnew() {
    if (opDepth_ > 0 || fd_ < 0 || broken_)
        return false;
    const FileCheck found = checkFile();
    if (found == FileCheck::Ours)
        return true;
    if (!anewAllowed(found))
        return false;
    // Where its place leads: a link stays a link, and the file it leads to
    // is replaced, beside itself.
    const vell::Replacement made =
        vell::replaceFile(place_, kNewFilePrefix, durable_, [this](int copy) { return copyInto(copy); });
    if (made.fd < 0) {
        const char* what = made.failed == vell::Replacement::Make   ? "a new file cannot be made for it: "
                           : made.failed == vell::Replacement::Fill ? "its new file cannot be written: "
                                                                    : "its new file cannot be put in place: ";
        if (error_.empty())
            error_ = what + std::string(std::strerror(made.error));
        return false;
    }
    vell::ioClose(fd_);
    fd_ = made.fd;
    noteLeft();
    // The rename is the folder's: until the folder is flushed, a power cut
    // may bring back the file that was there. The next save tries again.
    if (made.failed == vell::Replacement::FlushFolder) {
        folderToSync_ = made.folder;
        errno = made.error;
        noteFolderError();
        return false;
    }
    return true;
}

bool ArchiveFile_C::syncFolder() {
    if (folderToSync_.empty())
        return true;
    if (!vell::ioSyncFolder(folderToSync_)) {
        noteFolderError();
        return false;
    }
    folderToSync_.clear();
    return true;
}

void ArchiveFile_C::noteFolderError() {
    if (error_.empty())
        error_ = "its new file is in place, but its folder " + folderToSync_ + " cannot be written to the disk: " +
                 std::strerror(errno);
}

bool ArchiveFile_C::copyInto(int copy) {
    // The bytes as the archive left them: its image of the file.
    if (!vell::ioWriteAt(copy, image_.data(), image_.size(), 0)) {
        error_ = std::string("its new file cannot be written: ") + std::strerror(errno);
        return false;
    }
    if (held_ && !vell::ioHold(copy)) {
        error_ = "its new file cannot be held";
        return false;
    }
    return true;
}

void ArchiveFile_C::noteWriteError() {
    // The first failure of an operation is its reason: a restore that fails
    // after it tells nothing new.
    if (error_.empty())
        error_ = std::string("its file cannot be written: ") + std::strerror(errno);
}

// ---------------------------------------------------------------- the root

bool ArchiveFile_C::saveSelf(Mark /*mark*/) { return rootDeferred_ || writeRoot(); }

bool ArchiveFile_C::forgetUncommitted() {
    rootDeferred_ = true;
    const bool ok = rollback();
    rootDeferred_ = false;
    if (!ok)
        owed_.clear();
    return ok;
}

ArchiveFile_C::SaveScope::SaveScope(ArchiveFile_C& archive) : archive_(archive) {
    if (archive_.saving_++ == 0)
        archive_.saveChecked_ = false;
}

ArchiveFile_C::SaveScope::~SaveScope() {
    if (--archive_.saving_ > 0)
        return;
    archive_.saveChecked_ = false;
    if (archive_.opDepth_ == 0)
        archive_.settle();
}

std::vector<ArchiveFile_C::Block> ArchiveFile_C::freeAfterSwitch(int32_t rootAt) const {
    std::vector<Block> all = free_;
    for (const Block& b : pending_)
        addFree(all, b);
    if (hdr_.size > 0 && hdr_.end() <= rootAt)
        addFree(all, hdr_);
    if (endOfData_ < rootAt)
        addFree(all, Block{endOfData_, rootAt - endOfData_});
    std::vector<Block> out;
    for (Block b : all) {
        if (b.offset >= rootAt)
            continue;
        if (b.end() > rootAt)
            b.size = rootAt - b.offset;
        out.push_back(b);
    }
    return out;
}

bool ArchiveFile_C::writeHeader(const Block& b) {
    MemStream_C head;
    head.writeInt32(1);
    head.writeInt32(b.offset);
    head.writeInt32(b.size);
    return writeAt(0, head);
}

bool ArchiveFile_C::writeRoot(int32_t notBelow) {
    // The new root goes after every block in use, clear of the root the
    // header points at now.
    int32_t dataEnd = endOfData_;
    if (!free_.empty() && free_.back().end() == endOfData_)
        dataEnd = free_.back().offset;
    dataEnd = std::max(dataEnd, notBelow);
    std::vector<Block> freeList;
    MemStream_C blob;
    auto build = [&](int32_t at) {
        freeList = freeAfterSwitch(at);
        blob.clear();
        ArchiveDir_C::write(blob);
        blob.writeInt32(static_cast<int32_t>(freeList.size()));
        for (const Block& b : freeList) {
            blob.writeInt32(b.offset);
            blob.writeInt32(b.size);
        }
    };
    int32_t at = dataEnd;
    build(at);
    if (hdr_.size > 0 && at < hdr_.end() && hdr_.offset < int64_t(at) + blob.size()) {
        at = hdr_.end();
        build(at);
    }
    if (!fitsInt32(int64_t(at) + blob.size()))
        return false;
    if (!writeAt(at, blob) || !flush())
        return false;
    Block fresh{at, static_cast<int32_t>(blob.size())};
    if (!headerMayBeWritten())
        return false; // nothing more is written: the file is not the archive's
    const bool written = writeHeader(fresh);
    if (!written || !flush()) {
        // Put the old header back; when even that fails the file may hold
        // either header, so nothing more is written until it is reopened.
        if (hdr_.size > 0 ? !(writeHeader(hdr_) && flush()) : !truncateTo(0))
            failed_ = true;
        return false;
    }
    free_ = freeList;
    pending_.clear();
    endOfData_ = at;
    hdr_ = fresh;
    // What lies past the root is nobody's.
    if (fileSize_ > fresh.end())
        truncateTo(fresh.end());
    if (finalOp_)
        lookAfterCommit();
    return true;
}

bool ArchiveFile_C::recover() {
    if (!failed_)
        return true;
    if (fd_ < 0 || broken_)
        return false;
    error_.clear();
    const long size = vell::ioFileSize(fd_);
    if (size < 0) {
        error_ = std::string("its file cannot be read: ") + std::strerror(errno);
        return false;
    }
    const long end = std::max(size, fileSize_);
    if (!fitsInt32(end)) {
        error_ = "its file is too large";
        return false;
    }
    // The working state is the one from before the operation that failed:
    // endOp put it back. Its root goes where neither header points.
    failed_ = false;
    if (!beginOp()) {
        failed_ = true;
        return false;
    }
    const bool ok = endOp(writeRoot(static_cast<int32_t>(end)));
    if (!ok)
        failed_ = true;
    return ok;
}

// ---------------------------------------------------------------- operations

bool ArchiveFile_C::beginOp(bool final) {
    if (opDepth_ > 0) {
        ++opDepth_;
        return true;
    }
    error_.clear();
    if (saving_ == 0 || !saveChecked_) {
        if (checkFile() != FileCheck::Ours)
            return false;
        saveChecked_ = saving_ > 0;
    }
    finalOp_ = final;
    opDepth_ = 1;
    touched_.clear();
    savedFree_ = free_;
    savedPending_ = pending_;
    savedEnd_ = endOfData_;
    savedHdr_ = hdr_;
    if (!writeOwed()) {
        endOp(false);
        return false;
    }
    return true;
}

bool ArchiveFile_C::writeOwed() {
    for (const auto& w : owed_) {
        MemStream_C bytes;
        if (!bytes.write(w.second.data(), static_cast<uint32_t>(w.second.size())) || !writeAt(w.first, bytes))
            return false;
    }
    owed_.clear();
    return true;
}

void ArchiveFile_C::noteDir(ArchiveDir_C* dir) {
    if (opDepth_ == 0)
        return;
    for (const DirSnapshot& s : touched_)
        if (s.dir.get() == dir)
            return;
    touched_.push_back(DirSnapshot{DirHandle_C(dir), dir->used_, dir->old_, dir->broken_});
}

bool ArchiveFile_C::endOp(bool ok) {
    if (--opDepth_ > 0)
        return ok;
    finalOp_ = false;
    // A commit made, but not at the archive's place: it stands.
    const bool elsewhere = commitElsewhere_;
    commitElsewhere_ = false;
    settle();
    if (!ok) {
        for (DirSnapshot& s : touched_) {
            ArchiveDir_C* d = s.dir.get();
            d->used_ = s.used;
            d->old_ = s.old;
            if (d->broken_ != s.broken) {
                d->broken_ = s.broken;
                if (d->parent_)
                    d->parent_->children_.emplace(d->getName().c_str(), d);
            }
        }
        free_ = savedFree_;
        pending_ = savedPending_;
        endOfData_ = savedEnd_;
        hdr_ = savedHdr_;
    }
    touched_.clear();
    return ok && !elsewhere;
}
