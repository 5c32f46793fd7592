/*
 * Lays a stat effect's (stat, amount) pairs and condition bits as timed modifiers of kind
 * MOD_SONG, choosing the creatures by the effect's target mode and the user's side. apply rolls
 * one duration, resolves the targets and hands each creature to applyTo, through affectFoes for
 * foes that must fail a save. Armour pairs that a party member lays on the party first pass
 * through personalArmour or partyArmour. These read and rewrite the current-AC attributes (the
 * member's own tags, or the world's for the shield) and tell applyTo which armour pairs to lay and
 * which old spell's modifiers to drop.
 */
#include "actions/StatEffect.h"

#include "rules/Action.h"
#include "actions/ActionEnv.h"
#include "actions/ActionFile.h"
#include "actions/Attributes.h"
#include "actions/Targets.h"
#include "core/TagList.h"
#include "platform/Random.h"
#include "rules/Actor.h"
#include "rules/EnemyList.h"
#include "rules/Monster.h"
#include "rules/MonsterList.h"
#include "rules/PartyChar.h"
#include "rules/RulesEnv.h"
#include "rules/SavingThrow.h"
#include "rules/TagKeys.h"

#include <algorithm>

namespace {

// The timed event that ends the party shield.
constexpr int SHIELD_EXPIRY_EVENT = 9012;
// The shield's bit in "MagState1", whose end is "MagExp32". Event 9012 above is the magic-state
// family's expiry event in actions/WorldMagic.cpp, so that event clears this bit once its end has
// come.
constexpr int32_t SHIELD_BIT = 0x02;

// An integer of the other kind ("CurACMod" is stored as kind 1); 0 when
// absent. Reading adds nothing.
int32_t kind1Value(const TagList_C* tags, const char* key) {
    const TagNode_S* n = tags ? tags->find(key) : nullptr;
    return n && n->value.kind == 1 ? n->value.getInt() : 0;
}

// Writes the value as kind 1. When the first write returns a negative result, the key is removed
// and written again. Nothing happens without a tag list.
void setKind1(TagList_C* tags, const char* key, int32_t value) {
    if (!tags)
        return;
    if (tags->setIntKind1(key, value) < 0) {
        tags->removeKey(key);
        tags->setIntKind1(key, value);
    }
}

// The amount held so that current AC + amount is not below the floor; never
// raised above 0 by the hold.
int32_t heldArmour(const bl3dCharacter* who, int32_t amount) {
    const int64_t ac = who->getStatBlock()->getCur(STAT_AC);
    // Example with the floor F: current AC F+3 and amount -5 would reach F-2, so -(F+3-F) = -3 is
    // held and AC stops at F. With AC already below the floor (F-1) the hold is +1, which is
    // returned as 0.
    if (ac + amount < AC_FLOOR) {
        const int64_t held = -(ac - AC_FLOOR);
        return held > 0 ? 0 : static_cast<int32_t>(held);
    }
    return amount;
}

} // namespace

bl3dStatEffect::bl3dStatEffect(const StatBody_S& body)
    : range_(body.range), mode_(body.mode), durationKind_(body.durationKind), duration_(body.duration),
      saveIndex_(body.saveIndex), conditions_(body.conditions) {
    // A negative pair count gives no pairs. Both vectors always keep the same size, so an index
    // into stats_ is also valid in amounts_.
    const size_t n = body.pairCount > 0 ? static_cast<size_t>(body.pairCount) : 0;
    stats_.assign(n, 0);
    amounts_.assign(n, 0);
}

void bl3dStatEffect::setPair(int index, int32_t stat, int32_t amount) {
    if (index < 0 || static_cast<size_t>(index) >= stats_.size())
        return;
    stats_[static_cast<size_t>(index)] = stat;
    amounts_[static_cast<size_t>(index)] = amount;
}

uint32_t bl3dStatEffect::rollDuration() const {
    switch (durationKind_) {
    // Kind 1 gives 10..12 (a remainder of 0..2); kinds 2 to 4 likewise give 120..240, 480..960 and
    // 1200..1920.
    case 1: return 10 + static_cast<uint32_t>(vell::gameRand() % 3);
    case 2: return 120 + static_cast<uint32_t>(vell::gameRand() % 121);
    case 3: return 480 + static_cast<uint32_t>(vell::gameRand() % 481);
    case 4: return 1200 + static_cast<uint32_t>(vell::gameRand() % 721);
    // The same 0x3fffffff that spellDuration uses for kind 5.
    case 5: return 1073741823u;
    // The given count, converted to unsigned as it stands.
    case 6: return static_cast<uint32_t>(duration_);
    default: return 1;
    }
}

std::vector<size_t> bl3dStatEffect::armourPairs() const {
    std::vector<size_t> armour;
    for (size_t i = 0; i < stats_.size(); ++i)
        if (stats_[i] == STAT_AC)
            armour.push_back(i);
    return armour;
}

void bl3dStatEffect::applyTo(bl3dCharacter* who, uint32_t duration, const std::vector<size_t>* armour,
                             int32_t actionId, int32_t oldSpell) {
    bl3dStatBlock* stats = who->getStatBlock();
    // The old spell's modifiers are dropped only when armour pairs are to be laid and an old spell
    // is named. personalArmour drops its own and passes 0 here, so only the party shield path
    // removes anything.
    if (armour && !armour->empty() && oldSpell != 0)
        stats->removeModsByKey(oldSpell, -1);
    for (size_t i = 0; i < stats_.size(); ++i) {
        // With an armour list, an AC pair not on it is skipped. With nullptr (foes, monsters) AC
        // pairs are laid like any other stat: not held at the floor and not keyed.
        if (armour && stats_[i] == STAT_AC) {
            if (std::find(armour->begin(), armour->end(), i) == armour->end())
                continue;
            // Keyed by the action id so that a later spell can drop it through removeModsByKey.
            // Recomputing at once lets the next armour pair's hold see the AC this one made.
            stats->addModifier(STAT_AC, heldArmour(who, amounts_[i]), duration, MOD_SONG, actionId, -1);
            stats->recompute();
            continue;
        }
        stats->addModifier(stats_[i], amounts_[i], duration, MOD_SONG, 0, 0);
    }
    // The condition bits ride as one more modifier on STAT_CONDITIONS, with the same duration.
    if (conditions_ != 0)
        stats->addModifier(STAT_CONDITIONS, conditions_, duration, MOD_SONG, 0, 0);
    stats->recompute();
}

bool bl3dStatEffect::personalArmour(bl3dCharacter* who, int32_t actionId, uint32_t duration,
                                    int32_t& oldSpell) const {
    const std::vector<size_t> armour = armourPairs();
    if (armour.empty())
        return false;
    // The strongest armour is the lowest amount among the armour pairs; it is what is compared and
    // stored.
    int32_t amount = amounts_[armour.front()];
    for (size_t i : armour)
        amount = std::min(amount, amounts_[i]);
    TagList_C* tags = who->getTagList();
    const uint32_t now = rulesEnv().currentTick();
    oldSpell = intAttribute(tags, tagkey::CurACSpell);
    const uint32_t expires = static_cast<uint32_t>(intAttribute(tags, tagkey::CurACExpire));
    // The slot is free when no spell is named or its end is not after now. Otherwise the new
    // amount must be at or below the stored one: stored -4 refuses -3 but takes -4 or -5.
    const bool free = oldSpell == 0 || !(expires > now);
    if (!free && amount > kind1Value(tags, tagkey::CurACMod))
        return false;
    // What is stored is what is laid: the amount held above the AC floor,
    // once the old spell's modifiers are gone.
    if (oldSpell != 0)
        who->getStatBlock()->removeModsByKey(oldSpell, -1);
    // Zeroed so that applyTo does not remove the old spell's modifiers again.
    oldSpell = 0;
    setIntAttribute(tags, tagkey::CurACSpell, actionId);
    setIntAttribute(tags, tagkey::CurACExpire, static_cast<int32_t>(now + duration));
    setKind1(tags, tagkey::CurACMod, heldArmour(who, amount));
    return true;
}

std::vector<size_t> bl3dStatEffect::partyArmour(int32_t actionId, uint32_t duration, int32_t& oldSpell) const {
    std::vector<size_t> armour = armourPairs();
    if (armour.empty())
        return armour;
    TagList_C* world = rulesEnv().worldTags();
    const uint32_t now = rulesEnv().currentTick();
    oldSpell = intAttribute(world, tagkey::CurACSpell);
    // The shield is up while now is before its end in "MagExp32". "CurACSpell" is read either way,
    // so its modifiers go whenever armour pairs are laid.
    const bool active = now < static_cast<uint32_t>(intAttribute(world, tagkey::MagExp32));
    size_t chosen = armour.front();
    if (active) {
        // Only a shield at least as strong as the one up replaces it.
        const int32_t held = kind1Value(world, tagkey::CurACMod);
        // Of the pairs at or below the held amount only the lowest is kept (the first on ties), so
        // over a standing shield at most one armour pair is laid. Held -3 with pairs -2, -4 and -6
        // keeps the -6 pair alone.
        std::vector<size_t> stronger;
        for (size_t i : armour)
            if (amounts_[i] <= held && (stronger.empty() || amounts_[i] < amounts_[stronger.front()]))
                stronger.assign(1, i);
        armour = stronger;
        // When none is as strong, nothing is written and no armour pair is laid, though the other
        // pairs still are.
        if (armour.empty())
            return armour;
        chosen = armour.front();
    } else {
        // With no shield up, every armour pair is laid, and the lowest amount is the one stored as
        // the shield's strength.
        for (size_t i : armour)
            if (amounts_[i] < amounts_[chosen])
                chosen = i;
    }
    setIntAttribute(world, tagkey::CurACSpell, actionId);
    setKind1(world, tagkey::CurACMod, amounts_[chosen]);
    setIntAttribute(world, tagkey::MagExp32, static_cast<int32_t>(now + duration));
    // The end is written directly as now + duration, and the shield bit is switched on in the same
    // variable the magic-state family uses.
    setIntAttribute(world, tagkey::MagState1, intAttribute(world, tagkey::MagState1) | SHIELD_BIT);
    return armour;
}

int bl3dStatEffect::affectFoes(const std::vector<bl3dCharacter*>& foes, bool livingOnly, uint32_t duration,
                                int32_t actionId) {
    int affected = 0;
    for (bl3dCharacter* foe : foes) {
        // Null entries, the dead when livingOnly is set, and every foe that makes its save are
        // passed over without counting.
        if (!foe || (livingOnly && foe->getCurHP() < 1) || rollSavingThrow(foe, saveIndex_, 0))
            continue;
        // The chance of being spared grows by 3 percent for each foe already affected. The first
        // is never spared, the second 3 percent of the time, the eleventh 30; once 34 are affected
        // (3*34 = 102) every remaining foe is spared.
        if (vell::gameRand() % 100 < 3 * affected)
            continue;
        applyTo(foe, duration, nullptr, actionId, 0);
        ++affected;
    }
    return affected;
}

namespace {
// An absent group gives an empty list. Entries the group returns as null stay in the list and are
// skipped by the callers.
std::vector<bl3dCharacter*> monstersOf(bl3dMonsterList* group) {
    std::vector<bl3dCharacter*> out;
    for (uint32_t k = 0; group && k < group->getSize(); ++k)
        out.push_back(group->getMonster(static_cast<int>(k)));
    return out;
}

std::vector<bl3dCharacter*> partyMembers() {
    std::vector<bl3dCharacter*> out;
    for (int i = 0; i < partySize(); ++i)
        out.push_back(partyMemberAt(i));
    return out;
}
} // namespace

int bl3dStatEffect::apply(bl3dActor* actor, void* target, int distance, EffectSums_S& sums, bool, int32_t actionId) {
    // Cleared first so that early returns leave the sums empty, apart from a victim recorded
    // before its saving throw.
    sums = EffectSums_S{};
    const Side side = sideOf(actor);
    bl3dCharacter* user = creatureOf(actor);
    if (side == Side::None)
        return EFFECT_WRONG_SIDE;
    // One roll serves every creature struck by this use.
    const uint32_t duration = rollDuration();

    if (mode_ == TARGET_ONE_ENEMY) {
        // A party member's curse finds a living monster of the group; a
        // monster's lands on the member it was aimed at, whoever that is.
        bl3dCharacter* victim = nullptr;
        if (side == Side::Party) {
            // singleTarget is handed the range and the distance; any result but EFFECT_APPLIED is
            // passed back unchanged.
            const int found = singleTarget(side, target, range_, distance, victim);
            if (found != EFFECT_APPLIED)
                return found;
        } else {
            if (beyond(range_, distance))
                return EFFECT_OUT_OF_RANGE;
            victim = asPartyMember(target);
            if (!victim)
                return EFFECT_TARGET_GONE;
        }
        // Recorded before the save, so a resisted curse still names its victim in the sums.
        sums.victim = victim;
        if (rollSavingThrow(victim, saveIndex_, 0))
            return EFFECT_RESISTED;
        applyTo(victim, duration, nullptr, actionId, 0);
        sums.count = 1;
        return EFFECT_APPLIED;
    }
    if (side == Side::Party) {
        switch (mode_) {
        case TARGET_ENEMY_GROUP: {
            bl3dMonsterList* group = nullptr;
            const int found = groupInRange(target, range_, group);
            if (found != EFFECT_APPLIED)
                return found;
            sums.count = affectFoes(monstersOf(group), true, duration, actionId);
            return EFFECT_APPLIED;
        }
        case TARGET_ALL_ENEMIES: {
            std::vector<bl3dCharacter*> foes;
            int d = 0;
            bool inRange = false;
            // Each group is checked against its own distance from groupAt, not the use's distance;
            // the walk ends at the first null group.
            for (int i = 0; bl3dMonsterList* g = enemyList.groupAt(i, &d); ++i)
                if (!beyond(range_, d)) {
                    inRange = true;
                    const std::vector<bl3dCharacter*> more = monstersOf(g);
                    foes.insert(foes.end(), more.begin(), more.end());
                }
            // The use is out of range only when no group at all is within reach; groups beyond it
            // are just left out.
            if (!inRange)
                return EFFECT_OUT_OF_RANGE;
            sums.count = affectFoes(foes, true, duration, actionId);
            return EFFECT_APPLIED;
        }
        case TARGET_ONE_MEMBER:
        case TARGET_EVIL_FOES: {
            bl3dCharacter* who = memberOrSelf(mode_, target, user);
            if (!who)
                return EFFECT_TARGET_GONE;
            sums.victim = who;
            int32_t oldSpell = 0;
            // A member gets its armour pairs only when personalArmour lays them. Otherwise the
            // empty list keeps every AC pair off, while the other pairs and the conditions still
            // land.
            const std::vector<size_t> laid =
                personalArmour(who, actionId, duration, oldSpell) ? armourPairs() : std::vector<size_t>{};
            applyTo(who, duration, &laid, actionId, oldSpell);
            sums.count = 1;
            return EFFECT_APPLIED;
        }
        case TARGET_OWN_SIDE: {
            int32_t oldSpell = 0;
            // The list partyArmour returns is shared by every member, together with the old shield
            // to drop.
            const std::vector<size_t> armour = partyArmour(actionId, duration, oldSpell);
            for (bl3dCharacter* member : partyMembers())
                applyTo(member, duration, &armour, actionId, oldSpell);
            // Queued for any shield cast, laid or not: the expiry ends only
            // a shield whose time is up, so a stronger one standing stays.
            if (!armourPairs().empty())
                actionEnv().queueTimedEvent(SHIELD_EXPIRY_EVENT, rulesEnv().currentTick() + duration);
            // The count is the party size, whether or not armour was laid.
            sums.count = partySize();
            return EFFECT_APPLIED;
        }
        default:
            return EFFECT_WRONG_SIDE;
        }
    }

    switch (mode_) {
    case TARGET_ENEMY_GROUP:
    case TARGET_ALL_ENEMIES:
        // On the monster side, one range check on the use's distance covers the whole party, for
        // both group modes.
        if (beyond(range_, distance))
            return EFFECT_OUT_OF_RANGE;
        // Every member, the dead among them, as the party stands.
        sums.count = affectFoes(partyMembers(), false, duration, actionId);
        return EFFECT_APPLIED;
    case TARGET_ONE_MEMBER:
    case TARGET_EVIL_FOES:
        // A monster's effect aimed at one member or at evil foes lands on the monster itself, with
        // no save and no armour rules.
        applyTo(user, duration, nullptr, actionId, 0);
        sums.count = 1;
        return EFFECT_APPLIED;
    case TARGET_OWN_SIDE: {
        // The user's own group, whatever the use was aimed at.
        bl3dMonsterList* own = groupHolding(user);
        // A user in no group gets EFFECT_TARGET_GONE. Otherwise every living monster of its group
        // is affected, with no save.
        if (!own)
            return EFFECT_TARGET_GONE;
        for (bl3dCharacter* m : monstersOf(own))
            if (m && m->getCurHP() >= 1) {
                applyTo(m, duration, nullptr, actionId, 0);
                ++sums.count;
            }
        return EFFECT_APPLIED;
    }
    default:
        return EFFECT_WRONG_SIDE;
    }
}
