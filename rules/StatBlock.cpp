/*
 * Keeps each stat as a base value plus a list of modifiers, and derives the current value from
 * them. combine adds a stat's live modifiers to its base, or ORs them in for the condition stat.
 * applyConditions then floors AC and applies the condition penalties. addModifier and the removals
 * that say so do not recompute, so the caller must call recompute (or setBase) before current
 * values reflect them. save writes only bases and modifiers, and load rebuilds the current values
 * the same way recompute does, except that expired modifiers are kept.
 */
#include "rules/StatBlock.h"

#include "core/MemStream.h"
#include "platform/Random.h"
#include "rules/RulesEnv.h"

#include <algorithm>

bl3dStatBlock creationStats;

namespace {
// Each stored modifier is six 32-bit fields, 4 x 6 = 24 bytes, and read uses this to reject a
// count that the bytes left could not hold.
constexpr uint32_t STORED_MOD_SIZE = 24;

// Subtracts in 64 bits so a value near INT32_MIN cannot wrap, and never goes below 1: ST 5
// penalised by 6 gives 1, ST 14 gives 8.
int32_t penalised(int32_t v, int32_t by) {
    return static_cast<int32_t>(std::max<int64_t>(1, static_cast<int64_t>(v) - by));
}
} // namespace

// --- StatModList ------------------------------------------------------------

void StatModList::dropExpired(uint32_t now) {
    mods_.remove_if([now](const StatMod_S& m) { return m.isExpired(now); });
}

void StatModList::removeType(int32_t type) {
    mods_.remove_if([type](const StatMod_S& m) { return m.type == type; });
}

void StatModList::removeByKey(int32_t key1, int32_t key2) {
    mods_.remove_if([key1, key2](const StatMod_S& m) { return m.key1 == key1 && m.key2 == key2; });
}

void StatModList::removeItemByKey(int32_t key1, int32_t key2) {
    mods_.remove_if([key1, key2](const StatMod_S& m) {
        return m.key1 == key1 && m.key2 == key2 && (m.type == MOD_ITEM || m.type == MOD_SUSPENDED);
    });
}

// Only the first match is rekeyed, and the list runs newest first, so with two identical item
// modifiers only the newer one moves.
bool StatModList::rekeyItem(int32_t value, int32_t oldKey1, int32_t oldKey2, int32_t newKey1, int32_t newKey2) {
    for (StatMod_S& m : mods_) {
        if (m.value == value && m.key1 == oldKey1 && m.key2 == oldKey2 &&
            (m.type == MOD_ITEM || m.type == MOD_SUSPENDED)) {
            m.key1 = newKey1;
            m.key2 = newKey2;
            return true;
        }
    }
    return false;
}

void StatModList::removeValue(int32_t value) {
    mods_.remove_if([value](const StatMod_S& m) { return m.value == value; });
}

// Suspended item modifiers count for nothing. In OR mode the bits are gathered unsigned, so
// modifiers 0x02 and 0x08 give 0x0A. Otherwise the sum is taken in 64 bits and held to the int32
// range.
int32_t StatModList::total(bool orMode) const {
    int64_t t = 0;
    for (const StatMod_S& m : mods_) {
        if (m.type == MOD_SUSPENDED)
            continue;
        if (orMode)
            t |= static_cast<uint32_t>(m.value);
        else
            t += m.value;
    }
    return orMode ? static_cast<int32_t>(static_cast<uint32_t>(t)) : saturate32(t);
}

void StatModList::suspendItems() {
    for (StatMod_S& m : mods_)
        if (m.type == MOD_ITEM)
            m.type = MOD_SUSPENDED;
}

void StatModList::resumeItems() {
    for (StatMod_S& m : mods_)
        if (m.type == MOD_SUSPENDED)
            m.type = MOD_ITEM;
}

// A forward_list keeps no size, so the count walks the whole list each time.
int StatModList::count() const { return static_cast<int>(std::distance(mods_.begin(), mods_.end())); }

void StatModList::write(MemStream_C& s) const {
    s.writeInt32(count());
    for (const StatMod_S& m : mods_) {
        s.writeInt32(m.value);
        s.writeUInt32(m.timeAdded);
        s.writeUInt32(m.duration);
        s.writeInt32(m.type);
        s.writeInt32(m.key1);
        s.writeInt32(m.key2);
    }
}

bool StatModList::read(MemStream_C& s) {
    int32_t n = 0;
    // A negative count, or one needing more than remaining() / 24 records, fails before anything
    // is added to the list.
    if (!s.readInt32(n) || n < 0 || static_cast<uint32_t>(n) > s.remaining() / STORED_MOD_SIZE)
        return false;
    // write emits the list head first and each record read is pushed to the front, so a list read
    // back runs in the reverse of its written order.
    for (int32_t i = 0; i < n; ++i) {
        StatMod_S m;
        if (!s.readInt32(m.value) || !s.readUInt32(m.timeAdded) || !s.readUInt32(m.duration) ||
            !s.readInt32(m.type) || !s.readInt32(m.key1) || !s.readInt32(m.key2))
            return false;
        // Each node goes to the head as it is read.
        mods_.push_front(m);
    }
    return true;
}

// --- bl3dStatBlock ----------------------------------------------------------

bl3dStatBlock::bl3dStatBlock() {
    std::fill(base_, base_ + STAT_COUNT, 0);
    std::fill(current_, current_ + STAT_COUNT, 0);
}

// Only AC is floored at read time; the other stats return the stored current value unchanged.
int32_t bl3dStatBlock::getCur(int index) const {
    if (!validStat(index))
        return 0;
    if (index == STAT_AC)
        return std::max(current_[index], AC_FLOOR);
    return current_[index];
}

int32_t bl3dStatBlock::getBase(int index) const { return validStat(index) ? base_[index] : 0; }

// Example: a base of 10 with modifiers -3 and +2 gives 9. For stat 12 the base bits stay set
// whatever the modifiers are.
void bl3dStatBlock::combine(int index) {
    if (index == STAT_CONDITIONS)
        current_[index] = base_[index] | mods_[index].total(true);
    else
        current_[index] = saturate32(static_cast<int64_t>(base_[index]) + mods_[index].total(false));
}

// Only this stat is recombined: expired modifiers are not dropped and the condition penalties are
// not applied again.
int bl3dStatBlock::setBase(int index, int32_t value) {
    if (!validStat(index))
        return -1;
    base_[index] = value;
    combine(index);
    return index;
}

// Unlike setBase this returns 0, not the index, and leaves the current value as it was.
int bl3dStatBlock::addModifier(int index, int32_t value, uint32_t duration, int32_t type, int32_t key1,
                               int32_t key2) {
    if (!validStat(index))
        return -1;
    StatMod_S m;
    m.value = value;
    m.timeAdded = rulesEnv().currentTick();
    m.duration = duration;
    m.type = type;
    m.key1 = key1;
    m.key2 = key2;
    mods_[index].add(m);
    return 0;
}

// Covers every modifier type of the key on all 22 stats, then recomputes in full.
void bl3dStatBlock::removeModsByKey(int32_t key1, int32_t key2) {
    for (StatModList& l : mods_)
        l.removeByKey(key1, key2);
    recompute();
}

// No recompute here, so current values keep the removed bonuses until the caller recomputes.
void bl3dStatBlock::removeItemModsByKey(int32_t key1, int32_t key2) {
    for (StatModList& l : mods_)
        l.removeItemByKey(key1, key2);
}

bool bl3dStatBlock::rekeyItemMod(int index, int32_t value, int32_t oldKey1, int32_t oldKey2, int32_t newKey1,
                                 int32_t newKey2) {
    return validStat(index) && mods_[index].rekeyItem(value, oldKey1, oldKey2, newKey1, newKey2);
}

// Any mode outside 0..3 returns during the first list, so nothing changes.
void bl3dStatBlock::changeMods(int mode) {
    for (StatModList& l : mods_) {
        switch (mode) {
        case 0:
            l.suspendItems();
            l.removeType(MOD_SONG);
            break;
        case 1:
            l.removeType(MOD_SONG);
            break;
        case 2:
            l.removeType(MOD_TYPE2);
            break;
        case 3:
            l.resumeItems();
            break;
        default:
            return;
        }
    }
}

// The order matters: expired modifiers go first, then each stat is recombined from its base, and
// only then are the penalties applied. Penalties therefore never stack across recomputes.
void bl3dStatBlock::recompute() {
    const uint32_t now = rulesEnv().currentTick();
    for (int i = 0; i < STAT_COUNT; ++i) {
        mods_[i].dropExpired(now);
        combine(i);
    }
    applyConditions();
}

// Runs on the freshly combined current values and later steps see earlier ones: an aged and
// poisoned member has ST set to 1, and penalised(1, 6) keeps it at 1.
void bl3dStatBlock::applyConditions() {
    if (current_[STAT_AC] < AC_FLOOR)
        current_[STAT_AC] = AC_FLOOR;
    const int32_t cond = current_[STAT_CONDITIONS];
    if (cond & (COND_AGED | COND_WITHERED)) {
        for (int i = STAT_ST; i <= STAT_LK; ++i)
            current_[i] = 1;
        current_[STAT_ATTACK] = 0;
        current_[STAT_DAMAGE] = 0;
        current_[STAT_EXTRA_ATTACKS] = 1;
    }
    if (cond & COND_SLEEPING)
        current_[STAT_DX] = 1;
    if (cond & COND_POISONED) {
        current_[STAT_ST] = penalised(current_[STAT_ST], 6);
        current_[STAT_DX] = penalised(current_[STAT_DX], 6);
        current_[STAT_CN] = penalised(current_[STAT_CN], 8);
        current_[STAT_ATTACK] = 0;
        current_[STAT_DAMAGE] = 0;
    }
}

// Removes only the modifiers of stat 12 whose value is exactly this bit. A modifier carrying
// several bits, or the bit set in the base, stays in force.
void bl3dStatBlock::cure(int32_t bit) {
    mods_[STAT_CONDITIONS].removeValue(bit);
    recompute();
}

void bl3dStatBlock::clear() {
    std::fill(base_, base_ + STAT_COUNT, 0);
    std::fill(current_, current_ + STAT_COUNT, 0);
    for (StatModList& l : mods_)
        l.clear();
}

// The copied current values still include the other block's modifier effects until the next
// recompute or setBase rebuilds them from the bases.
void bl3dStatBlock::copyValues(const bl3dStatBlock& other) {
    std::copy(other.base_, other.base_ + STAT_COUNT, base_);
    std::copy(other.current_, other.current_ + STAT_COUNT, current_);
    for (StatModList& l : mods_)
        l.clear();
}

// Each setBase combines that stat at once, so the modifiers already present count in its current
// value before deriveCreation runs.
void bl3dStatBlock::rollCreation(float raceFactor) {
    for (int i = STAT_ST; i <= STAT_CH; ++i) {
        const int a = vell::gameRandMod(6);
        const int b = vell::gameRandMod(6);
        setBase(i, 8 + a + b);
    }
    deriveCreation(raceFactor);
}

// The recompute first puts the race's modifiers into the current values, which the formulas below
// read.
void bl3dStatBlock::deriveCreation(float raceFactor) {
    recompute();
    setBase(STAT_AC, 10);
    // Adding 0.5 before truncating rounds to nearest: IQ 12, WI 10, CN 14, CH 9 and factor 5 give
    // 50 / 5 + 0.5 = 10.5, so CO is 10.
    const float co = (getCur(STAT_IQ) + getCur(STAT_WI) + getCur(STAT_CN) + getCur(STAT_CH) + raceFactor) / 5.0f + 0.5f;
    setBase(STAT_CO, static_cast<int32_t>(co));
    // Integer division truncates: WI 10, DX 16, CN 14 and CO 10 give 50 / 4 = 12.
    setBase(STAT_LK, (getCur(STAT_WI) + getCur(STAT_DX) + getCur(STAT_CN) + getCur(STAT_CO)) / 4);
    setBase(STAT_ATTACK, 0);
    setBase(STAT_DAMAGE, 0);
    setBase(STAT_EXTRA_ATTACKS, 1);
    for (int i : {STAT_CONDITIONS, STAT_FIRE_DMG, STAT_EARTH_DMG, STAT_AIR_DMG, STAT_WATER_DMG, STAT_UNUSED})
        setBase(i, 0);
    for (int i : {STAT_FIRE_HIT, STAT_EARTH_HIT, STAT_AIR_HIT, STAT_WATER_HIT})
        setBase(i, 10);
    // Dropping the earlier roll's key (1, 0) modifiers keeps repeated rolls from stacking armour
    // bonuses.
    removeModsByKey(KEY_CREATION, 0);
    recompute();
    const int32_t dx = getCur(STAT_DX);
    // DX 15 gives an AC modifier of -1 and DX 18 gives -4. It is permanent (duration 0) but typed
    // as an item modifier, so changeMods 0 suspends it too.
    if (dx >= 15)
        addModifier(STAT_AC, 14 - dx, 0, MOD_ITEM, KEY_CREATION, 0);
    recompute();
}

// Current values are not written; load rebuilds them from the bases and the modifiers.
void bl3dStatBlock::save(MemStream_C& s) const {
    for (int32_t v : base_)
        s.writeInt32(v);
    for (const StatModList& l : mods_)
        l.write(s);
}

// The bases are read into a local array, so a short read returns with the block still cleared by
// the first clear().
bool bl3dStatBlock::load(MemStream_C& s) {
    clear();
    int32_t base[STAT_COUNT];
    for (int32_t& v : base)
        if (!s.readInt32(v))
            return false;
    std::copy(base, base + STAT_COUNT, base_);
    for (StatModList& l : mods_) {
        // A failure partway through the lists clears again, so no stat keeps part of its
        // modifiers.
        if (!l.read(s)) {
            clear();
            return false;
        }
    }
    // What the conditions do to the stats holds at once (a poisoned
    // member's sheet, and the first fight after a load), though expired
    // modifiers wait for the clock's next recompute.
    for (int i = 0; i < STAT_COUNT; ++i)
        combine(i);
    applyConditions();
    return true;
}
