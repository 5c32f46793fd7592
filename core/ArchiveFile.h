// ArchiveFile_C: the save archive of a quest, itself the root directory.
//
// File layout (little-endian int32 unless said):
//   0  1 (ignored on reading)
//   4  root directory offset (= end of data)
//   8  root directory size
//   12 record data and child directory blobs; holes are free blocks
//   root directory blob: live table, old table, int32 free-block count, then
//   per block int32 offset and int32 size.
// A new archive is 24 bytes: {1, 12, 12} and the empty root {0, 0, 0}.
//
// Saving never writes over anything the header describes: the new root blob
// goes to space that the current tree does not use, is flushed, and only
// then does the 12-byte header switch to it. Space freed by an operation is
// reused only after that switch.
//
// The file may be changed from outside while the archive has it open (a
// copy written over it, another file renamed into its place, the file or
// its folder moved or removed), and the lock that a held archive takes
// stops none of that. The archive names its file by its full path, made
// absolute when it was opened (a later change of the process's working
// folder changes nothing; a change of its root does), keeps the stamp of
// its file as it last left it (which file, its size, its times of
// modification and of change) and the file's bytes as it left them (its
// image), and writes nothing into a file that is not its own.
#pragma once
#include "core/ArchiveDir.h"
#include "platform/FileIO.h"

#include <climits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class ArchiveFile_C : public ArchiveDir_C {
public:
    struct Block {
        int32_t offset;
        int32_t size;
        int32_t end() const { return offset + size; }
        bool operator==(const Block& o) const { return offset == o.offset && size == o.size; }
    };

    // Opens the archive: a new one when the file is absent (made here) or
    // truncate is set (emptied first); otherwise the file as it is, which is
    // read and not written into until a change of the archive: a file of
    // zero bytes is refused as empty and left so (another program may be
    // filling it), never made an archive. A file larger than the format can
    // address (kLargestFile) is refused before anything of it is read. A file
    // that cannot be opened or read is left untouched and isOpen() is false,
    // with the reason in errorText() (the file named by its full path); no
    // allocation that fails while it is read ends the program. What ordinary
    // use leaves in a file is taken as it is: free blocks of no size and
    // empty entries are dropped, blobs may be smaller than their recorded
    // size and bytes may follow the root; every offset, size and count is
    // still checked against the file, and no two blocks may overlap.
    // With hold set the archive is held while it is open (a quest in play):
    // an archive that another open holds is refused before anything is read
    // or written, with the reason "the quest <its full path> is in use by
    // another game".
    // With Absent::Refuse, a file that is not there is refused ("is no longer
    // there") and none is made: a quest is only ever loaded from its file.
    // A file made here that cannot be made a new archive is removed again,
    // so that no empty file is left behind.
    enum class Absent { Create, Refuse };
    ArchiveFile_C(const std::string& path, bool truncate, bool hold = false, Absent absent = Absent::Create);
    ~ArchiveFile_C() override;

    // The archive, or null (with the reason in *error) when it cannot be
    // opened or read.
    static std::unique_ptr<ArchiveFile_C> open(const std::string& path, bool truncate,
                                               std::string* error = nullptr, bool hold = false);
    // The archive of a file that is there (a quest being loaded), held when
    // hold is set; null (the reason in *error) for one that is not, which is
    // not made.
    static std::unique_ptr<ArchiveFile_C> openExisting(const std::string& path, std::string* error, bool hold);

    bool isOpen() const { return fd_ >= 0 && !broken_; }
    // Why the archive could not be opened; once open, why the last change
    // that failed on a write failed ("its file cannot be written: ...", or
    // the file was not its own: checkFile), empty when that change failed
    // for another reason.
    const std::string& errorText() const { return error_; }
    // True after a write failed in a way that could not be undone on disk
    // (the header's, and then its restore): the file may hold the header
    // from before the change or the one being written. The archive then
    // refuses every change until it is opened again or recovered.
    bool isFailed() const { return failed_; }
    // Makes a failed archive take changes again, keeping its working state
    // (the one from before the change that failed). Neither header the file
    // may hold describes anything past the file's end, and each describes
    // its state intact: the working state's root is written there, flushed,
    // and the header switched to it, so that the file holds that state for
    // certain. True when it did, or when the archive had not failed; false
    // when a write failed (the reason in errorText()), the archive still
    // failed and the file still opening to one of the two states.
    bool recover();

    // Whether each save is flushed to the disk (fsync); on by default.
    void setDurable(bool durable) { durable_ = durable; }

    // Forgets what the last commit did not make final (a save cut off
    // midway), as rollback does, but writes nothing: the file keeps it until
    // the next change of the archive writes its state, which no longer holds
    // it. For a quest that is only opened, whose file is not written into
    // until the game saves. False (the reason in errorText()) as rollback.
    bool forgetUncommitted();

    // A save: the changes made while it lives (stores, removes, a commit)
    // take the file as the first of them found it (checkFile), and are not
    // looked at one by one; the commit's looks (see commit) see what another
    // program did to the file meanwhile. A save whose look found the file
    // changed looks again at its next change.
    class SaveScope {
    public:
        explicit SaveScope(ArchiveFile_C& archive);
        ~SaveScope();
        SaveScope(const SaveScope&) = delete;
        SaveScope& operator=(const SaveScope&) = delete;

    private:
        ArchiveFile_C& archive_;
    };

    // --- the file under the archive ------------------------------------------
    // The prefix of the name of a new archive file made beside the one it is
    // to take the place of (a quest's name has no '.'); a program killed
    // before the rename leaves it behind (vell::removeLeftovers).
    static constexpr const char* kNewFilePrefix = ".new-quest-";
    // The largest file the format can address: every offset and size in it
    // is an int32.
    static constexpr long long kLargestFile = INT32_MAX;
    // Why a quest cannot be stored anew when the archive does not know its
    // bytes (knowsItsBytes).
    static constexpr const char* kBytesUnknownText =
        "what the game last wrote into its file is not known (a write into it failed, and it could not be read back)";

    // The file's full path (empty once dropped).
    const std::string& path() const { return place_; }

    enum class FileCheck {
        Ours,      // the file is as the archive last left it, at its place
        Replaced,  // as left, but its place holds another file now
        Gone,      // as left, but its place holds no file (moved or removed)
        NoFolder,  // as left, but the folder of its place is gone too
        NotAFile,  // as left, but something else (a folder, a FIFO, a
                   // device) stands in its place
        Changed,   // the file itself is not as the archive left it
        Unknown,   // the file or its place cannot be looked at (an I/O error)
    };
    // Whether the file is still the archive's: the file it has open is as it
    // last left it, and its path (unless dropped) names that file. The file
    // is as left when its stamp is; when its times moved (touch, the same
    // bytes copied over it, a backup tool) its bytes decide: all of them as
    // the archive left them, and it is the archive's (again). Each look
    // decides anew, so a file changed and then given its own bytes back is
    // the archive's once more. Anything but Ours puts the reason in
    // errorText().
    // Every change (store, remove, openDir making a directory, commit,
    // rollback, recover) checks first, and looks at the file's place again
    // right before the header's write that makes the change the file's.
    // Anything but Ours fails the change (false, as a failed write does)
    // with nothing more written, and the archive as before it. A commit
    // (alone, or the last change of a save) looks at the file itself too,
    // twice: before its header's write the file must hold just what the
    // archive wrote since the change (or the save) began, its size and
    // every byte (the archive's own writes moved its times, which can no
    // longer tell); and once the header is written (and flushed), the file
    // must still hold just that, at its place: otherwise the commit fails
    // as made elsewhere (see ArchiveDir_C::commit). A file found changed so
    // is told by its bytes from then on. Records are read from the image,
    // whatever became of the file. What no check can see: a change made
    // while a change other than a commit runs (from its check to its end,
    // under a millisecond for a store), and one that leaves the size and
    // both times as they were (a write within the file system's tick after
    // the archive's own last write, where the file system keeps coarse
    // times). A change made in the instant between a commit's first look
    // and its header's write is seen after it, with the header (its first
    // 12 bytes) written into the file.
    FileCheck checkFile();
    // After Replaced, Gone or Changed: puts a copy of the file as the archive
    // left it (its image: its working state, changes not yet committed
    // included) at its place, in place of whatever file is there now, which
    // is lost; the archive works on the copy from then on, held when it was
    // opened held. A place that is a symbolic link keeps its link: the copy
    // goes where the link leads (made beside that file, then renamed over
    // it). When the archive is durable, the copy is flushed before the
    // rename and its folder after it. True then, and when the file was its
    // own still. False, with nothing at its place changed, for any other
    // finding (the folder gone, or the folder the link leads into; something
    // not a file in the place; a look that failed), when the file at its
    // place is read-only or held by another game, no place is kept, the image
    // is not known, or the copy cannot be made (the reason in errorText()).
    // False too, with the copy in place and the archive on it, when the
    // folder cannot be flushed (the next flush of a save tries again).
    // Every look is taken when it is called.
    bool storeAnew();
    // Whether storeAnew would go ahead now (the same looks, nothing
    // written): true for a file that is its own too; the reason in
    // errorText() when not.
    bool canStoreAnew();
    // The file has no place to keep (a private copy, removed once opened):
    // only the file itself is checked from now on.
    void dropPath();
    // The file at the archive's place is marked read-only (no write
    // permission bit, or this user may not write it); false when no place is
    // kept or no file is there.
    bool isReadOnly() const;
    // Whether the archive knows the bytes it last left in its file (it does
    // unless a write failed and they could not be read back): what storeAnew
    // needs.
    bool knowsItsBytes() const { return imageKnown_; }

    // Inspection (tests, tools).
    const std::vector<Block>& freeBlocks() const { return free_; }
    int32_t endOfData() const { return endOfData_; }
    Block rootBlock() const { return hdr_; }

protected:
    bool saveSelf(Mark mark) override;

private:
    friend class ArchiveDir_C;

    bool openFile(const std::string& path, bool truncate, bool hold, Absent absent);
    // After a failed open: removes the file that the open made or emptied,
    // when it still stands at its place.
    void removeMadeFile();
    bool readFile(const std::string& path, bool isNew);
    bool readRoot(long fileSize);
    bool validateTree(const ArchiveDir_C& dir, std::map<int32_t, int32_t>& used, int depth);
    bool claim(std::map<int32_t, int32_t>& used, int32_t offset, int32_t size) const;
    // Writes the root blob (at notBelow or past it) and switches the header
    // to it.
    bool writeRoot(int32_t notBelow = 0);
    std::vector<Block> freeAfterSwitch(int32_t rootAt) const;
    bool writeHeader(const Block& b);

    // Space management.
    int32_t allocate(int32_t n);
    static void addFree(std::vector<Block>& list, Block b);
    void release(int32_t offset, int32_t size);
    bool writeAt(int32_t offset, const MemStream_C& bytes);
    // The looks before a header's write (see commit and checkFile); false,
    // with the reason in errorText(), when the header may not be written.
    bool headerMayBeWritten();
    // The looks after a commit's header was written: when the file no
    // longer holds just the archive's writes, or no longer stands at its
    // place, the commit is marked made elsewhere (commitElsewhere_).
    void lookAfterCommit();
    // Whether the open file holds what the archive wrote into it and nothing
    // else: its size, and all its bytes against the image. Changed (with
    // the stamp forgotten), Unknown or Ours (its stamp, taken before its
    // bytes were read, in *seen).
    FileCheck holdsItsWrites(vell::FileStamp* seen = nullptr);
    // The file holds what another program wrote: no stamp is taken as the
    // archive's, and its bytes decide at the next look.
    void forgetStamp();
    bool truncateTo(long size);
    bool readAt(int32_t offset, int32_t size, MemStream_C& out) const;
    // Writes what forgetUncommitted left owed; false when a write failed.
    bool writeOwed();
    // A record's bytes for a load: from the image, or from the file while it
    // is as left.
    bool readRecord(int32_t offset, int32_t size, MemStream_C& out);
    bool flush();
    // Flushes the folder of a rename into place that is not yet on the disk;
    // false (the reason in errorText()) when it cannot be.
    bool syncFolder();
    void noteFolderError();
    // Whether the file is as the archive last left it (see checkFile; within
    // a change, as the change found it): Ours, Changed or Unknown.
    FileCheck fileAsLeft();
    // Whether its bytes, read now, are the ones it left (its image); `size`
    // is its size now. False when they cannot be read.
    bool sameBytes(long size, bool* same);
    // checkFile, with or without looking at the file's place.
    FileCheck check(bool place);
    // Whether the file's place holds the file.
    FileCheck checkPlace();
    // After the archive's writes: the stamp of the file as it left it, and
    // its bytes read again after a write that failed (its image unknown when
    // they cannot be read).
    void settle();
    void noteLeft();
    void readImage();
    // Writes the file's bytes, as the archive left them, into `copy` (held
    // when the archive is).
    bool copyInto(int copy);
    // Keeps errno's text as the reason of the operation under way.
    void noteWriteError();

    // The looks of storeAnew after checkFile found `found`.
    bool anewAllowed(FileCheck found);

    // Operations: the outermost one puts everything back when it fails. It
    // begins only on a file that is the archive's own (false: nothing to
    // end, the reason in errorText()); within a save, the first one looks.
    // `final`: a commit, whose header write makes the change the file's.
    bool beginOp(bool final = false);
    bool endOp(bool ok);
    void noteDir(ArchiveDir_C* dir);
    bool canWrite() const { return isOpen() && !failed_; }

    int fd_ = -1;
    // The file's full path (empty once dropped).
    std::string place_;
    bool held_ = false;
    // The file as the archive last left it: its stamp, and its bytes (the
    // image, unless imageKnown_ is false: a failed write left bytes that
    // could not be read back). written_: written since the stamp was taken;
    // imageStale_: a write failed since the image was right.
    vell::FileStamp stamp_;
    std::string image_;
    bool imageKnown_ = false;
    bool written_ = false;
    bool imageStale_ = false;
    // The open made the file, or emptied it on purpose.
    bool madeHere_ = false;
    // The commit under way was made, but not in the file at its place.
    bool commitElsewhere_ = false;
    std::string error_;
    bool failed_ = false;
    bool durable_ = true;
    // A folder whose flush after a rename failed: the next flush tries again.
    std::string folderToSync_;
    // forgetUncommitted at work: the root is not written, and the blobs of
    // the directories it rolls back are owed to the file (written into
    // space the header does not describe, first thing in the next change);
    // until then they are read from here.
    bool rootDeferred_ = false;
    std::vector<std::pair<int32_t, std::string>> owed_;
    // Save scopes open; whether the first change of the save looked at the
    // file; whether the operation under way is a commit.
    int saving_ = 0;
    bool saveChecked_ = false;
    bool finalOp_ = false;
    int32_t endOfData_ = 12;
    std::vector<Block> free_;
    // Blocks the header still describes but the working state no longer
    // uses; they join the free list when the header switches.
    std::vector<Block> pending_;
    // The root blob the header points at (size 0 before the first save).
    Block hdr_{0, 0};
    long fileSize_ = 0;

    struct DirSnapshot {
        DirHandle_C dir;
        EntryTable_C used;
        EntryTable_C old;
        bool broken;
    };
    int opDepth_ = 0;
    std::vector<DirSnapshot> touched_;
    std::vector<Block> savedFree_, savedPending_;
    int32_t savedEnd_ = 0;
    Block savedHdr_{0, 0};
};
