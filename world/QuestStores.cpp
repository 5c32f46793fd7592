/*
 * Keeps a quest's records in a save archive, reading and writing typed records in its "hall" and
 * "map" directories through the two store classes, which share the loadAs and storeIn helpers.
 * installQuestStores makes one of each as file-wide objects and hands them to the party and the
 * map-state hook. Records that could not be stored wait in gWaiting as their written bytes, at
 * most one per directory and name. storeUnstored writes them to the archive in the order they were
 * kept.
 */
#include "world/QuestStores.h"

#include "core/ArchiveFile.h"
#include "core/MemStream.h"
#include "rules/PartyChar.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// Null when the archive, the name or the directory is missing, the directory is broken, or the
// loaded record is not a T.
template <class T>
std::unique_ptr<T> loadAs(ArchiveFile_C* archive, const char* dir, const char* name)
{
    // Reading never makes a directory: the file stays as it is until a
    // store needs one.
    if (!archive || !name || !archive->hasEntry(dir))
        return nullptr;
    DirHandle_C d = archive->openDir(dir);
    if (!d || d->isBroken())
        return nullptr;
    // rec still owns the record while the cast is tried, so a record of another type is deleted on
    // return; release comes only after the cast succeeds, so the object is not freed twice.
    std::unique_ptr<Storable_C> rec = d->load(name);
    auto* typed = dynamic_cast<T*>(rec.get());
    if (!typed)
        return nullptr;
    rec.release();
    return std::unique_ptr<T>(typed);
}

bool storeIn(ArchiveFile_C* archive, const char* dir, const Storable_C& record)
{
    if (!archive)
        return false;
    // No hasEntry check comes first, unlike loading, so a store opens the directory even when the
    // archive does not hold it yet.
    DirHandle_C d = archive->openDir(dir);
    return d && !d->isBroken() && d->store(record);
}

std::unique_ptr<ArchiveHall_C> gHall;
std::unique_ptr<ArchiveMapStore_C> gMaps;

// A record that waits for the next save, as the archive would hold it.
class WaitingRecord_C : public Storable_C {
public:
    // The record's bytes are written out here, so later changes to the record do not reach the
    // waiting copy.
    WaitingRecord_C(std::string dir, const Storable_C& record)
        : Storable_C(record.getName()), dir_(std::move(dir)), type_(record.typeId()), version_(record.version())
    {
        record.write(bytes_);
    }
    int typeId() const override { return type_; }
    int version() const override { return version_; }
    void write(MemStream_C& s) const override { s.write(bytes_.data(), bytes_.size()); }
    bool read(int, MemStream_C&) override { return false; }

    bool is(const char* dir, const char* name) const { return dir_ == dir && std::strcmp(getName().c_str(), name) == 0; }
    const std::string& dir() const { return dir_; }
    // Makes a fresh object of the kept type and version from a copy of the bytes through the type
    // registry; the waiting copy itself stays unchanged.
    std::unique_ptr<Storable_C> rebuild() const
    {
        MemStream_C s;
        s.write(bytes_.data(), bytes_.size());
        return getTypeRegistry().create(type_, getName(), version_, s);
    }

private:
    std::string dir_;
    int type_;
    int version_;
    MemStream_C bytes_;
};

std::vector<std::unique_ptr<WaitingRecord_C>> gWaiting;

} // namespace

bool ArchiveHall_C::storeMember(const bl3dPartyChar& member)
{
    return storeIn(archive_, "hall", member);
}

std::unique_ptr<bl3dPartyChar> ArchiveHall_C::loadMember(const char* name)
{
    return loadAs<bl3dPartyChar>(archive_, "hall", name);
}

bool ArchiveHall_C::hasEntry(const char* name)
{
    if (!archive_ || !name || !archive_->hasEntry("hall"))
        return false;
    // (A hall that cannot be read takes no record either: nothing can be
    // stored over what it holds.)
    DirHandle_C d = archive_->openDir("hall");
    return d && !d->isBroken() && d->hasEntry(name);
}

bool ArchiveHall_C::removeMember(const char* name)
{
    // The hasEntry check keeps a missing or broken hall from being opened just to fail. A remove
    // result of zero or more counts as success.
    if (!hasEntry(name))
        return false;
    DirHandle_C d = archive_->openDir("hall");
    return d && !d->isBroken() && d->remove(name) >= 0;
}

std::unique_ptr<mapInfo> ArchiveMapStore_C::load(const char* name)
{
    return loadAs<mapInfo>(archive_, "map", name);
}

bool ArchiveMapStore_C::store(const mapInfo& info)
{
    return storeIn(archive_, "map", info);
}

void installQuestStores(ArchiveFile_C* archive)
{
    // The waiting records belong to the quest that was open, so they are dropped whichever archive
    // comes next.
    gWaiting.clear();
    if (!archive) {
        // The party and the map hook are cleared before the objects they point at are destroyed.
        bl3dParty::setHall(nullptr);
        setMapStateStore(nullptr);
        gHall.reset();
        gMaps.reset();
        return;
    }
    gHall = std::make_unique<ArchiveHall_C>(archive);
    gMaps = std::make_unique<ArchiveMapStore_C>(archive);
    bl3dParty::setHall(gHall.get());
    setMapStateStore(gMaps.get());
}

void forgetUnstored(const char* dir, const char* name)
{
    gWaiting.erase(std::remove_if(gWaiting.begin(), gWaiting.end(),
                                  [&](const std::unique_ptr<WaitingRecord_C>& w) { return w->is(dir, name); }),
                   gWaiting.end());
}

void keepUnstored(const char* dir, const Storable_C& record)
{
    // Dropping the old copy first keeps one copy per directory and name, with the newest at the
    // end.
    forgetUnstored(dir, record.getName().c_str());
    gWaiting.push_back(std::make_unique<WaitingRecord_C>(dir, record));
}

std::unique_ptr<Storable_C> loadUnstored(const char* dir, const char* name)
{
    for (const auto& w : gWaiting)
        if (w->is(dir, name))
            return w->rebuild();
    return nullptr;
}

bool storeUnstored(ArchiveFile_C* archive, std::string* failed)
{
    // A record is erased only once it is stored. On a failure, it and all records after it keep
    // waiting in order. For example, with three waiting and the second failing, one is stored, two
    // remain, and *failed names the second.
    while (!gWaiting.empty()) {
        const WaitingRecord_C& w = *gWaiting.front();
        if (!storeIn(archive, w.dir().c_str(), w)) {
            if (failed)
                *failed = w.dir() + "/" + w.getName().c_str();
            return false;
        }
        gWaiting.erase(gWaiting.begin());
    }
    return true;
}
