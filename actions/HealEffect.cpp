/*
 * Restores or takes hit points, cures conditions and, when its flag allows, raises the dead. apply
 * first finds which side the user is on, then which target mode the effect has. A party user can
 * reach one member or the whole party; a monster user can reach itself or its own group. healOne
 * does the cure and the hit-point change for one living creature, and raise first lifts a dead
 * member to 1 HP. The sums are reset on each apply and then gather the count, the hit-point total
 * and the kills.
 */
#include "actions/HealEffect.h"

#include "rules/Action.h"
#include "actions/ActionFile.h"
#include "actions/Targets.h"
#include "rules/Actor.h"
#include "rules/Character.h"
#include "rules/CharEffect.h"
#include "rules/Monster.h"
#include "rules/MonsterList.h"
#include "rules/PartyChar.h"

bl3dHealEffect::bl3dHealEffect(const HealBody_S& body)
    : mode_(body.mode), count_(body.count), sides_(body.sides), fixed_(body.fixed), cure_(body.cure),
      flags_(body.flags) {}

void bl3dHealEffect::cure(bl3dCharacter* who) const {
    bl3dStatBlock* stats = who->getStatBlock();
    // The base condition bits are cleared first, and then each bit in the mask runs its own cure
    // on the stat block; poison also loses its effects.
    who->clearBaseConditions(static_cast<int32_t>(cure_));
    if (cure_ & COND_STUNNED)
        stats->cureStun();
    if (cure_ & COND_POISONED)
        who->removeEffects(EFFECT_POISON);
    if (cure_ & COND_AGED)
        stats->cureAged();
    if (cure_ & COND_SLEEPING)
        stats->cureSleep();
    if (cure_ & COND_BLIND)
        stats->cureBlind();
    if (cure_ & COND_WITHERED)
        stats->cureWithered();
    if (cure_ & COND_STONE)
        stats->cureStone();
}

void bl3dHealEffect::healOne(bl3dCharacter* who, EffectSums_S& sums) const {
    if (cure_ != 0)
        cure(who);
    ++sums.count;
    // With no dice and no fixed amount, the creature is counted and cured, but its hit points are
    // left alone.
    if (count_ == 0 && fixed_ == 0)
        return;
    // A negative fixed amount may outweigh the dice: the heal then takes
    // hit points away, as far as the creature's own bounds let it.
    int64_t amount = static_cast<int64_t>(fixed_) + roll(count_, sides_);
    // The gain is capped at the missing hit points. For example, with a maximum of 20, a current
    // 16 and a total of 7 (fixed 2 plus a roll of 5), only 4 are given. The total sinks by the
    // amount, so healing shows as a negative total.
    const int64_t room = static_cast<int64_t>(who->getMaxHP()) - who->getCurHP();
    if (amount > room)
        amount = room;
    who->changeHP(saturate32(amount));
    sums.total = saturate32(static_cast<int64_t>(sums.total) - amount);
}

int bl3dHealEffect::raise(bl3dCharacter* who, bool healAlways, EffectSums_S& sums) const {
    if (!(flags_ & HEAL_MAY_RAISE))
        return EFFECT_NOTHING_TO_DO;
    // Sets hit points to exactly 1, whatever the negative value was; for example, -3 becomes 1
    // through a change of 4. Each raise lowers the kill count by one.
    who->changeHP(1 - who->getCurHP());
    --sums.kills;
    ++sums.count;
    // A single-member raise heals only when the effect has dice, an amount or a cure; a whole-side
    // raise always calls healOne.
    if (healAlways || !doesNothing())
        healOne(who, sums);
    return EFFECT_APPLIED;
}

int bl3dHealEffect::apply(bl3dActor* actor, void* target, int, EffectSums_S& sums, bool, int32_t) {
    // The sums are reset here, so the caller reads only what this use did.
    sums = EffectSums_S{};
    const Side side = sideOf(actor);
    bl3dCharacter* user = creatureOf(actor);
    if (side == Side::Party) {
        switch (mode_) {
        case TARGET_ONE_MEMBER:
        case TARGET_EVIL_FOES: {
            bl3dCharacter* who = memberOrSelf(mode_, target, user);
            if (!who)
                return EFFECT_TARGET_GONE;
            sums.victim = who;
            // A dead target goes to raise, which returns EFFECT_NOTHING_TO_DO when raising is not
            // allowed.
            if (who->getCurHP() < 1)
                return raise(who, false, sums);
            healOne(who, sums);
            return EFFECT_APPLIED;
        }
        case TARGET_OWN_SIDE:
            // Living members are healed. Dead ones are raised only when the flag is set; otherwise
            // they are skipped.
            for (int i = 0; i < partySize(); ++i) {
                bl3dCharacter* member = partyMemberAt(i);
                if (member->getCurHP() >= 1)
                    healOne(member, sums);
                else if (flags_ & HEAL_MAY_RAISE)
                    raise(member, true, sums);
            }
            return EFFECT_APPLIED;
        default:
            return EFFECT_WRONG_SIDE;
        }
    }
    if (side == Side::Monster) {
        switch (mode_) {
        case TARGET_ONE_MEMBER:
        case TARGET_EVIL_FOES:
            // A monster heals itself; it is never raised.
            if (user->getCurHP() < 1)
                return EFFECT_NOTHING_TO_DO;
            healOne(user, sums);
            return EFFECT_APPLIED;
        case TARGET_OWN_SIDE: {
            // The user's own group, whatever the use was aimed at; its dead
            // stay dead.
            bl3dMonsterList* own = groupHolding(user);
            if (!own)
                return EFFECT_TARGET_GONE;
            // Null slots and monsters at 0 HP or below are skipped.
            for (uint32_t k = 0; k < own->getSize(); ++k) {
                bl3dCharacter* m = own->getMonster(static_cast<int>(k));
                if (m && m->getCurHP() >= 1)
                    healOne(m, sums);
            }
            return EFFECT_APPLIED;
        }
        default:
            return EFFECT_WRONG_SIDE;
        }
    }
    // A user on neither side gets the same result as a mode that does not fit.
    return EFFECT_WRONG_SIDE;
}
