/*
 * Keeps the stored state of a quest's world: a base record with the game clock, item serial
 * counter, tagged world variables and item limits, and a derived record adding the party's
 * position, facing, song, current and previous maps and timed event queue. The derived record is
 * written and read in one fixed order: its own fields, the map path and the queue, then the base
 * fields through writeBase/readBase. newMap keeps one previous map for a walk back. A dropped map
 * whose event is still running is set aside until releaseRetired finds it idle. Both record types
 * and map info are registered with the type registry during static initialization.
 */
#include "world/GameWorld.h"

#include "audio/MasterAudio.h"
#include "core/MemStream.h"
#include "platform/Files.h"
#include "rules/TagKeys.h"
#include "world/Event.h"
#include "world/Interface.h"
#include "world/Map.h"
#include "world/MapInfo.h"
#include "world/Movement.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Cleared by the destructor only when it points at the world being destroyed, so deleting some
// other world leaves the one in play reachable.
ra2dGameWorld* gameworld = nullptr;

namespace {
constexpr int32_t NEW_WEATHER = 0x30003;

// One map however its path is spelled (a link, /proc/self/cwd): a second
// copy of a map in play would start from its last saved state.
bool sameMapFile(const std::string& a, const std::string& b)
{
    // Plain string equality is tried first; vell::sameFile then catches two spellings of one file.
    return a == b || vell::sameFile(a, b);
}
} // namespace

// --- bl3dGameWorld -------------------------------------------------------------

bl3dGameWorld::bl3dGameWorld(const RefStr_C& name) : Storable_C(name), tags_(name) {}

bl3dGameWorld::~bl3dGameWorld() = default;

std::unique_ptr<Storable_C> bl3dGameWorld::create(const RefStr_C& name, int version, MemStream_C& s)
{
    auto w = std::make_unique<bl3dGameWorld>(name);
    // A record that fails to read yields null, so the registry never hands out a half-read world.
    if (!w->read(version, s))
        return nullptr;
    return w;
}

void bl3dGameWorld::write(MemStream_C& s) const
{
    writeBase(s);
}

bool bl3dGameWorld::read(int version, MemStream_C& s)
{
    return readBase(version, s);
}

void bl3dGameWorld::writeBase(MemStream_C& s) const
{
    // This field order is the stored format; readBase must read the same fields in the same order.
    clock_.write(s);
    s.writeUInt64(itemSerial_);
    tags_.write(s);
    s.writeInt32(maxPack_);
    s.writeInt32(maxItems_);
}

bool bl3dGameWorld::readBase(int version, MemStream_C& s)
{
    GameClock_C clock;
    uint64_t serial = 0;
    TagList_C tags(getName());
    int32_t maxPack = 0;
    int32_t maxItems = 0;
    // Everything is read into locals first, so a short or bad stream returns false and leaves the
    // world as it was.
    if (!clock.read(s) || !s.readUInt64(serial) || !tags.read(version, s) || !s.readInt32(maxPack) ||
        !s.readInt32(maxItems))
        return false;
    clock_.setTicks(clock.getTicks());
    itemSerial_ = serial;
    tags_ = tags;
    maxPack_ = maxPack;
    maxItems_ = maxItems;
    return true;
}

int32_t bl3dGameWorld::getVar(const char* key) const
{
    int32_t v = 0;
    if (const TagNode_S* node = tags_.find(key)) {
        // getInt is called through a non-const reference; any result other than 1 is treated as
        // absent and gives 0.
        TagList_C& tags = const_cast<TagList_C&>(tags_);
        if (tags.getInt(node->key.c_str(), v) != 1)
            v = 0;
    }
    return v;
}

void bl3dGameWorld::setVar(const char* key, int32_t value)
{
    tags_.setInt(key, value);
}

// --- ra2dGameWorld -------------------------------------------------------------

ra2dGameWorld::ra2dGameWorld(const RefStr_C& name) : bl3dGameWorld(name), queue_(&getClock()) {}

ra2dGameWorld::~ra2dGameWorld()
{
    previous_.reset();
    current_.reset();
    retired_.clear();
    queue_.clear();
    if (gameworld == this)
        gameworld = nullptr;
}

std::unique_ptr<Storable_C> ra2dGameWorld::create(const RefStr_C& name, int version, MemStream_C& s)
{
    auto w = std::make_unique<ra2dGameWorld>(name);
    if (!w->read(version, s))
        return nullptr;
    return w;
}

int ra2dGameWorld::getSquareX() const
{
    // The cast truncates toward zero, so CurX 13.7 is square 13.
    return static_cast<int>(CurX);
}

int ra2dGameWorld::getSquareY() const
{
    // Squares grow along negative Z: CurZ -24.0 gives square row 24.
    return static_cast<int>(-CurZ);
}

namespace {
// Floats are stored as their 4 IEEE bytes, little-endian.
void writeFloat(MemStream_C& s, float f)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &f, 4);
    s.writeUInt32(bits);
}
} // namespace

void ra2dGameWorld::write(MemStream_C& s) const
{
    writeFloat(s, CurX);
    writeFloat(s, CurZ);
    s.writeInt32(facing);
    s.writeInt32(songBits);
    s.writeInt32(songID);
    // An empty path is written when there is no current map.
    RefStr_C(current_ ? current_->getFileName() : "").write(s);
    queue_.write(s);
    writeBase(s);
    // storeState is called before the && test, so the previous map is still stored when the
    // current one failed; the flag only records whether every store worked.
    mapStatesStored_ = true;
    if (current_)
        mapStatesStored_ = storeState(*current_) && mapStatesStored_;
    if (previous_)
        mapStatesStored_ = storeState(*previous_) && mapStatesStored_;
}

namespace {
bool readFloat(MemStream_C& s, float& f)
{
    uint32_t bits = 0;
    if (!s.readUInt32(bits))
        return false;
    std::memcpy(&f, &bits, 4);
    return true;
}

// Why the last read refused the stored map; empty when it did not.
std::string& refusedMap()
{
    static std::string why;
    return why;
}

// A position that cannot be a square of any map.
bool badPosition(float x, float z)
{
    // Squares lie at x >= 0 and z <= 0 (the row is -z); NaN, infinities and magnitudes beyond 1e6
    // are refused before any cast to int.
    return !std::isfinite(x) || !std::isfinite(z) || x < 0.0f || z > 0.0f || x > 1.0e6f || z < -1.0e6f;
}
} // namespace

bool ra2dGameWorld::read(int version, MemStream_C& s)
{
    float x = 0.0f;
    float z = 0.0f;
    int32_t f = 0;
    int32_t bits = 0;
    int32_t song = 0;
    RefStr_C path;
    if (!readFloat(s, x) || !readFloat(s, z) || !s.readInt32(f) || !s.readInt32(bits) || !s.readInt32(song) ||
        !path.read(s))
        return false;
    if (!queue_.read(s) || !readBase(version, s))
        return false;

    // The stored map is opened only when it is a regular file of the game's
    // folder: a device or a FIFO would be read for ever.
    std::string refused;
    // An empty result means the path was refused, and `refused` holds why.
    const std::string mapFile = vell::gameFile(path.c_str(), &refused);
    if (mapFile.empty()) {
        refusedMap() = std::string("the map it stands on, ") + path.c_str() + ", is " + refused;
        return false;
    }
    auto map = std::make_unique<Map_C>(mapFile.c_str());
    // Set before the check, so getMapError reports why this read failed.
    mapError_ = map->getLoadError();
    if (mapError_ != Map_C::LOAD_OK)
        return false;
    // A stored position off the map is put back on it.
    if (badPosition(x, z) || !map->inGrid(static_cast<int>(x), static_cast<int>(-z))) {
        std::fprintf(stderr, "ERROR: stored position (%g, %g) is off map %s\n", x, z, path.c_str());
        // Clamped into the grid: on a 20 x 30 map, x 25.7 becomes 19 and x NaN becomes 0; z 5
        // gives -z -5, clamped to 0.
        x = std::fmin(std::fmax(std::isfinite(x) ? x : 0.0f, 0.0f), static_cast<float>(map->getWidth() - 1));
        z = -std::fmin(std::fmax(std::isfinite(z) ? -z : 0.0f, 0.0f), static_cast<float>(map->getHeight() - 1));
        x = std::floor(x);
        // Flooring -z keeps z a whole non-positive number, such as -3.6 becoming -3.
        z = -std::floor(-z);
    }
    // A facing that movement::isFacing rejects falls back to 0.
    if (!movement::isFacing(f))
        f = 0;
    // The view starts exactly on the stored square and facing.
    CurX = viewX = x;
    CurZ = viewZ = z;
    facing = viewFacing = f;
    songBits = bits;
    songID = song;
    // A world just read has no previous map to walk back to.
    previous_.reset();
    current_ = std::move(map);
    // The nightly and hourly upkeep each queue their next run; a world
    // stored when one of them had stopped doing so gets it back.
    if (ensureUpkeepEvents())
        std::fprintf(stderr, "WARNING: the stored world lacked its nightly or hourly upkeep; queued again\n");
    return true;
}

std::string ra2dGameWorld::takeRefusedMap()
{
    std::string why;
    // The swap hands over the reason and leaves the stored one empty.
    why.swap(refusedMap());
    return why;
}

bool ra2dGameWorld::newWorld()
{
    // Square (13, 24) of START_MAP; carryToHall puts the party on the same square.
    CurX = viewX = 13.0f;
    CurZ = viewZ = -24.0f;
    facing = viewFacing = 0;
    previous_.reset();
    current_ = std::make_unique<Map_C>(START_MAP);
    mapError_ = current_->getLoadError();
    const uint32_t now = getClock().getTicks();
    setVar(tagkey::Weather, NEW_WEATHER);
    // One tick before now marks the weather as due at its next check.
    setVar(tagkey::WCalc, static_cast<int32_t>(now - 1));
    setVar(tagkey::Light, 0);
    // release hands ownership of each event to the queue.
    queue_.enqueue(nextDayStart(), createTimedEvent(EVENT_NIGHTLY).release());
    queue_.enqueue(nextHourStart(), createTimedEvent(EVENT_HOURLY).release());
    return mapError_ == 0;
}

uint32_t ra2dGameWorld::nextHourStart() const
{
    const GameClock_C& c = getClock();
    // The elapsed part of the hour comes off (seconds at 15 per tick, then whole minutes), and one
    // hour is added: at 10:20:30 it subtracts 2 ticks and 20 minutes' ticks to reach 10:00, then
    // gives 11:00.
    return c.getTicks() - c.getSecond() / 15 - c.getMinute() * GameClock_C::TICKS_PER_MINUTE +
           GameClock_C::TICKS_PER_HOUR;
}

uint32_t ra2dGameWorld::nextDayStart() const
{
    const uint32_t hourStart = nextHourStart() - GameClock_C::TICKS_PER_HOUR;
    // From this hour's start, the elapsed hours come off to reach midnight, and a day is added: at
    // 10:20 this is the next midnight.
    return hourStart - getClock().getHour() * GameClock_C::TICKS_PER_HOUR + GameClock_C::TICKS_PER_DAY;
}

bool ra2dGameWorld::ensureUpkeepEvents()
{
    bool nightly = false;
    bool hourly = false;
    // The whole queue is scanned; one event of each type is enough.
    for (const QueueNode_S* n = queue_.head(); n; n = n->next) {
        nightly = nightly || n->event->typeId() == EVENT_NIGHTLY;
        hourly = hourly || n->event->typeId() == EVENT_HOURLY;
    }
    if (!nightly)
        queue_.enqueue(nextDayStart(), createTimedEvent(EVENT_NIGHTLY).release());
    if (!hourly)
        queue_.enqueue(nextHourStart(), createTimedEvent(EVENT_HOURLY).release());
    return !nightly || !hourly;
}

bool ra2dGameWorld::storeState(const Map_C& map)
{
    // A map without map info stores nothing and counts as a failed store.
    return map.getMapInfo() && storeMapState(*map.getMapInfo());
}

void ra2dGameWorld::releaseRetired()
{
    for (auto it = retired_.begin(); it != retired_.end();) {
        // A map whose event still runs stays set aside until a later call.
        if (it->map->isBusy()) {
            ++it;
            continue;
        }
        // A superseded map stores nothing: a newer object of that map holds the newer state.
        if (!it->superseded)
            storeState(*it->map);
        // erase returns the next element, so no element is skipped.
        it = retired_.erase(it);
    }
}

void ra2dGameWorld::supersedeRetired(const char* path, bool built)
{
    for (Retired_S& r : retired_) {
        if (r.superseded || !sameMapFile(r.map->getFileName(), path))
            continue;
        if (built)
            r.superseded = true;
        else
            storeState(*r.map);
    }
}

bool ra2dGameWorld::newMap(const char* given)
{
    // A null path fails without touching mapError_.
    if (!given)
        return false;
    const std::string normal = vell::normalPath(given);
    const char* path = normal.c_str();
    // Idle set-aside maps store their state first, so a new object of one of them reads that
    // state.
    releaseRetired();
    // Another spelling of the current map's path also counts as already there.
    if (current_ && sameMapFile(current_->getFileName(), path))
        return true; // already there: nothing is rebuilt or dropped
    if (previous_ && sameMapFile(previous_->getFileName(), path)) {
        // A walk back to the previous map builds and stores nothing.
        std::swap(current_, previous_);
    } else {
        // The new object starts from the latest state of a set-aside copy.
        supersedeRetired(path, false);
        auto map = std::make_unique<Map_C>(path);
        // On a load error current and previous stay as they were.
        if (map->getLoadError() != Map_C::LOAD_OK) {
            mapError_ = map->getLoadError();
            std::fprintf(stderr, "ERROR: map %s cannot be loaded (%d)\n", path, map->getLoadError());
            return false;
        }
        // From now on the set-aside copy must not overwrite the new object's state.
        supersedeRetired(path, true);
        if (previous_) {
            storeState(*previous_);
            if (previous_->isBusy())
                retired_.push_back(Retired_S{std::move(previous_), false}); // its event is still running
            previous_.reset();
        }
        previous_ = std::move(current_);
        current_ = std::move(map);
    }
    afterMapChange();
    return true;
}

bool ra2dGameWorld::canStand(const char* given, int x, int y, std::string* why) const
{
    // A null path is looked up as an empty one.
    const std::string path = vell::normalPath(given ? given : "");
    const Map_C* map = nullptr;
    std::unique_ptr<Map_C> look;
    if (current_ && sameMapFile(current_->getFileName(), path))
        map = current_.get();
    else if (previous_ && sameMapFile(previous_->getFileName(), path))
        map = previous_.get();
    else
        map = (look = Map_C::gridOnly(path.c_str())).get();
    const char* reason = nullptr;
    // Checks run in order, so only the first failing reason is given; why is written only on
    // failure.
    if (map->getLoadError() != Map_C::LOAD_OK)
        reason = "that map cannot be read";
    else if (!map->inGrid(x, y))
        reason = "the square is off the map";
    else if (!map->canStand(x, y))
        reason = "the square cannot be entered";
    if (reason && why)
        *why = reason;
    return !reason;
}

void ra2dGameWorld::afterMapChange()
{
    // The weather is computed afresh at the next check.
    setVar(tagkey::WCalc, static_cast<int32_t>(getClock().getTicks() - 1));
    maserAudio.mapChange(current_->getFileName());
    current_->wetherCheck(*this);
    // The light is recalculated only when the interface shows this world.
    if (iface.getWorld() == this)
        iface.calcLight();
}

void registerWorldTypes()
{
    TypeRegistry_C& reg = getTypeRegistry();
    reg.add(TYPE_GAME_WORLD, &bl3dGameWorld::create);
    reg.add(TYPE_RA2D_WORLD, &ra2dGameWorld::create);
    reg.add(TYPE_MAP_INFO, &mapInfo::create);
}

namespace {
// The world's records are known to the type registry as soon as the world is
// part of the program, so that a quest can be read whoever starts it.
const bool worldTypesRegistered = (registerWorldTypes(), true);
} // namespace
