/*
 * Scores each usable action of a creature into a local candidate list, takes the list's first
 * action and builds its use with useOfPick. A monster's use is queued into the initiative list; a
 * party member's is handed back to the caller. bl3dCombatAI_Generic holds this flow, and
 * bl3dCombatAI_Default supplies the score terms, all but noHealScore drawn by randScore from
 * current IQ. The enemy list is asked by lookup, never through its shared cursor, and every
 * candidate list lives only for one call.
 */
#include "actions/CombatAI.h"

#include "rules/Action.h"
#include "rules/ActionList.h"
#include "actions/Spells.h"
#include "actions/Targets.h"
#include "core/Log.h"
#include "platform/Random.h"
#include "rules/Actor.h"
#include "rules/EnemyList.h"
#include "rules/InitList.h"
#include "rules/Monster.h"
#include "rules/MonsterType.h"
#include "rules/PartyChar.h"

#include <algorithm>
#include <vector>

bl3dCombatAI_Default* masterAIList = nullptr;

void initCombatAI() {
    // A second call keeps the existing object and only installs it again.
    if (!masterAIList)
        masterAIList = new bl3dCombatAI_Default;
    setCombatAIEntry(1, masterAIList);
    VELL_LOG(1, "masterAIList loaded\n");
}

namespace {
// Monsters aim their Attack only at the front ranks.
constexpr int ATTACK_RANKS = 4;
// Party members behind this slot leave drain and attack actions alone.
constexpr int LAST_FRONT_SLOT = 3;

int32_t iq(const bl3dCharacter* who) { return who->getStatBlock()->getCur(STAT_IQ); }

// The use of a pick by the creature: the narration buffer and the second
// value (a pointer to the distance, or the group that Monster Advance
// moves), and a third for the spells that ask for three (Push Foes and Draw
// Foes, which read neither; Magician's Portal, which reads a square from the
// second and third values, gets one no map has and fizzles).
ActionUse_S* useOfPick(bl3dAction* pick, bl3dCharacter* who, void* target, TextBuf_C* text, void* second) {
    // noSquare is local, so its address in context is valid only while makeEntry runs.
    int32_t noSquare = -1;
    void* context[3] = {text, second, &noSquare};
    // Each use gets its own new bl3dActor; contextCountFor decides whether makeEntry sees two
    // values or three.
    return pick->makeEntry(new bl3dActor(who), target, contextCountFor(pick, 2), context);
}
} // namespace

// Example: pct 40, IQ 15, hi 18, lo 10 gives s 15 and x = 40 x 3 / 10 = 12, so gameRandMod(13). At
// IQ 18 or more x is 0.
int bl3dCombatAI::randScore(int pct, int32_t stat, int hi, int lo) const {
    // std::min(lo, hi) keeps clamp's lower bound from passing its upper one when lo exceeds hi.
    const int32_t s = std::clamp(stat, std::min(lo, hi), hi);
    // lo 0 would divide by zero, so x is taken as 0.
    const double x = lo != 0 ? pct * (static_cast<double>(hi - s) / lo) : 0.0;
    return vell::gameRandMod(static_cast<int>(x) + 1);
}

int bl3dCombatAI_Generic::score(bl3dAction* action, int32_t weight, bl3dCharacter* who) {
    VELL_LOG(1, "About to handle action %s...\n", action->name().c_str());
    // The sum is kept in 64 bits and saturated to 32 at the end. Example: weight 3 gives 30, plus
    // a base of 0 to 40 at low IQ.
    int64_t s = static_cast<int64_t>(weight) * 10 + baseScore(who);
    switch (action->aiCategory()) {
    case AI_HEAL: {
        const int32_t maxHP = who->getMaxHP();
        // Low means under a tenth of maximum: 9 of 100 is low, 10 is not. A maximum of 0 counts as
        // not low, so the heal gets noHealScore.
        const bool low = maxHP > 0 && static_cast<double>(who->getCurHP()) / maxHP < 0.1;
        if (!low)
            s += noHealScore(who);
        else if (action->targetKind() & (TARGET_ENEMY_GROUP | TARGET_ALL_ENEMIES | TARGET_OWN_SIDE))
            s += healGroupScore(who);
        else
            s += healOneScore(who);
        break;
    }
    case AI_SUMMON: s += summonScore(who); break;
    case AI_ENTANGLE: s += entangleScore(who); break;
    case AI_DRAIN: s += drainScore(who); break;
    case AI_CATEGORY5: s += category5Score(who); break;
    case AI_ATTACK: s += attackScore(who); break;
    case AI_DEFEND: s += defendScore(who); break;
    default: break;
    }
    VELL_LOG(1, "Just handled action %s\n", action->name().c_str());
    return saturate32(s);
}

bool bl3dCombatAI_Generic::gather(ActionList* from, ActionList& candidates, bl3dCharacter* who, int distance,
                                  bool dropLow, bool rankRule) {
    bool other = false;
    // Walked by its nodes: the list's own cursor belongs to its other users.
    for (const ActionNode_S* n = from ? from->head() : nullptr; n; n = n->next) {
        bl3dAction* a = n->action;
        if (!a || !a->usable(who, distance))
            continue;
        // rankRule leaves drain and attack out before scoring.
        if (rankRule && (a->aiCategory() == AI_DRAIN || a->aiCategory() == AI_ATTACK))
            continue;
        const int s = score(a, n->value, who);
        // Only with dropLow is a zero or negative score left out; otherwise it is still a
        // candidate.
        if (dropLow && s <= 0)
            continue;
        if (a->aiCategory() != AI_DEFEND)
            other = true;
        candidates.add(a, s);
    }
    return other;
}

int bl3dCombatAI_Generic::enqueueAct(bl3dInitList* list, bl3dMonsterList* group, TextBuf_C* text) {
    VELL_LOG(1, "Starting bl3dCombatAI_Generic::enqueueAct()\n");
    // The distance without the enemy list's shared cursor: combat calls this
    // from inside its own walk over the groups.
    int32_t distance = group ? enemyList.distanceOf(group) : -1;
    // A null group gives -1, so this test covers it before group->empty() is called.
    if (!list || distance < 0 || group->empty())
        return 0;
    struct Pick {
        bl3dAction* action;
        ActionUse_S* use;
        uint32_t initiative;
    };
    std::vector<Pick> picks;
    picks.reserve(group->getSize());
    bool onlyDefend = true;
    const int members = partySize();
    for (uint32_t i = 0; i < group->getSize(); ++i) {
        bl3dMonster* m = group->getMonster(static_cast<int>(i));
        ActionList candidates(true);
        if (gather(m->actions(), candidates, m, distance, true, false))
            onlyDefend = false;
        if (m->actions2()->head() && gather(m->actions2(), candidates, m, distance, false, false))
            onlyDefend = false;
        // A monster with no candidate does nothing this round but does not change onlyDefend.
        if (!candidates.first()) {
            VELL_LOG(1, "ERROR: CombatAI_Generic: NO VALID ACTIONS for monster %s(%d)!\n", m->getName(), (int)i);
            continue;
        }
        VELL_LOG(1, "About to pick my action...\n");
        bl3dAction* best = candidates.next();
        VELL_LOG(1, "action is %s...\n", best->name().c_str());
        void* target = group;
        // An action for its own side aims at the monster's own group; any other action aims at a
        // random party member.
        if (!(best->targetKind() & TARGET_OWN_SIDE)) {
            // No one to aim at: the monster waits.
            if (members == 0)
                continue;
            // Attack draws among at most the first four members; anything else draws among all of
            // them.
            const int among = best->actionID() == ACTION_ATTACK ? std::min(ATTACK_RANKS, members) : members;
            target = partyMemberAt(vell::gameRandMod(among));
        }
        // Monster Advance reads the group that closes in where the others
        // read the distance: the monster's own group.
        void* second = best->actionID() == ACTION_MON_ADV ? static_cast<void*>(group) : &distance;
        ActionUse_S* use = useOfPick(best, m, target, text, second);
        // Initiative is current DX plus 0 to 3.
        const uint32_t initiative =
            static_cast<uint32_t>(m->getStatBlock()->getCur(STAT_DX)) + static_cast<uint32_t>(vell::gameRand() % 4);
        VELL_LOG(1, "Monster %s(%d) picked skill %s (initiative %d)\n", m->getName(), (int)i, best->name().c_str(),
                 (int)initiative);
        // A null use is dropped, and that monster does not act.
        if (use)
            picks.push_back(Pick{best, use, initiative});
    }

    // onlyDefend also stays true when no monster found any candidate. The picks made so far are
    // freed, because the group advances instead.
    if (onlyDefend && distance > MELEE_DISTANCE) {
        // Nothing to do from here but close in: the group advances instead.
        for (const Pick& p : picks)
            p.action->freeEntry(p.use);
        bl3dAction* advance = masterActionList.getAction(ACTION_MON_ADV);
        if (!advance)
            return 0;
        void* context[2] = {text, group};
        // The advance has an actor with no creature, target 0, and the narration buffer and group
        // as its two values.
        ActionUse_S* use = advance->enqueue(new bl3dActor(nullptr), 0, 2, context);
        const uint32_t initiative = static_cast<uint32_t>(vell::gameRand() % 4) +
                                    static_cast<uint32_t>(group->getMonster(0)->getStatBlock()->getCur(STAT_DX));
        if (use)
            list->add(advance, use, initiative);
        return 0;
    }
    for (const Pick& p : picks)
        list->add(p.action, p.use, p.initiative);
    return 0;
}

int bl3dCombatAI_Generic::enqueuePartySide(bl3dAction** action, ActionUse_S** use, bl3dPartyChar* member,
                                           TextBuf_C* text) {
    int32_t distance = 0;
    // The performer faces the nearest group, at index 0, and its distance.
    bl3dMonsterList* nearest = enemyList.groupAt(0, &distance);
    if (!action || !use || !member || !nearest)
        return 0;
    const int slot = partySlotOf(member);
    ActionList candidates(true);
    // rankRule keeps a member behind LAST_FRONT_SLOT from drain and attack actions of its first
    // list; the second list is never so filtered.
    gather(member->actions(), candidates, member, distance, false, slot > LAST_FRONT_SLOT);
    gather(member->actions2(), candidates, member, distance, false, false);
    if (!candidates.first())
        return 0;
    bl3dAction* best = candidates.next();
    // An action for one member aims at the performer itself; any other aims at the nearest group.
    void* target = (best->targetKind() & TARGET_ONE_MEMBER) ? static_cast<void*>(member) : nearest;
    // The outputs are written only when a use was made.
    if (ActionUse_S* made = useOfPick(best, member, target, text, &distance)) {
        *action = best;
        *use = made;
    }
    return 0;
}

// --- the game's scores ----------------------------------------------------------

int bl3dCombatAI_Default::baseScore(bl3dCharacter* who) { return randScore(40, iq(who), 20, 10); }
// A group heal and a one-creature heal score alike.
int bl3dCombatAI_Default::healGroupScore(bl3dCharacter* who) { return randScore(40, iq(who), 18, 10); }
int bl3dCombatAI_Default::healOneScore(bl3dCharacter* who) { return randScore(40, iq(who), 18, 10); }
// The fixed -50 outweighs the base term, which is at most 40 here, so a healthy creature's heal
// rarely wins unless its list weight is high.
int bl3dCombatAI_Default::noHealScore(bl3dCharacter*) { return -50; }
// pct falls from 35 for summon to 10 for defend, so at low IQ the category terms favour summoning;
// at IQ 18 or more every one of these terms is 0.
int bl3dCombatAI_Default::summonScore(bl3dCharacter* who) { return randScore(35, iq(who), 18, 10); }
int bl3dCombatAI_Default::entangleScore(bl3dCharacter* who) { return randScore(30, iq(who), 18, 10); }
int bl3dCombatAI_Default::drainScore(bl3dCharacter* who) { return randScore(25, iq(who), 18, 10); }
int bl3dCombatAI_Default::category5Score(bl3dCharacter* who) { return randScore(20, iq(who), 18, 10); }
int bl3dCombatAI_Default::attackScore(bl3dCharacter* who) { return randScore(15, iq(who), 18, 10); }
int bl3dCombatAI_Default::defendScore(bl3dCharacter* who) { return randScore(10, iq(who), 18, 10); }
