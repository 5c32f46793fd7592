/*
 * Builds the data-driven spells and runs three of their kinds. Effect spells set world magic bits
 * for a rolled duration, trap spells spring traps around the party, and summon spells add a
 * creature to the party or a new foe group. Each kind opens its use through the shared frame and
 * goes on only when that returns 1; any other value is handed back as perform's result. makeSpell
 * picks the class by the row's kind and leaves Plain rows to makeIndividualSpell.
 */
#include "actions/Spells.h"

#include "actions/ActionEnv.h"
#include "actions/Attributes.h"
#include "actions/IndividualSpells.h"
#include "actions/Targets.h"
#include "actions/WorldMagic.h"
#include "core/TextBuf.h"
#include "platform/Random.h"
#include "rules/Actor.h"
#include "rules/EnemyList.h"
#include "rules/MonsterList.h"
#include "rules/MonsterType.h"
#include "rules/Party.h"
#include "rules/PartyChar.h"
#include "rules/RulesEnv.h"
#include "rules/TagKeys.h"

#include <algorithm>
#include <cstring>

namespace {
// A summon's lifetime counts in hours.
constexpr uint32_t TICKS_PER_HOUR = 240;
} // namespace

// Kind 1 gives 10 to 12 ticks, 2 gives 120 to 240, 3 gives 480 to 960, 4 gives 1200 to 1920, and 5
// a fixed span. Kind 6 gives the row's own ticks, or 0 when they are not positive, and any other
// kind gives 1 tick.
uint32_t spellDuration(int32_t kind, int32_t ticks) {
    switch (kind) {
    case 1: return static_cast<uint32_t>(vell::gameRand() % 3 + 10);
    case 2: return static_cast<uint32_t>(vell::gameRand() % 121 + 120);
    case 3: return static_cast<uint32_t>(vell::gameRand() % 481 + 480);
    case 4: return static_cast<uint32_t>(vell::gameRand() % 721 + 1200);
    case 5: return 0x3fffffffu;
    case 6: return ticks > 0 ? static_cast<uint32_t>(ticks) : 0u;
    default: break;
    }
    return 1;
}

// --- every built-in spell ---------------------------------------------------------

bl3dBuiltinSpell::bl3dBuiltinSpell(const SpellRow_S& row, SpellEnqueue how, SpellLayout layout)
    : bl3dSpell(row.classMask, row.level, row.name, row.description, row.code), id_(row.id),
      targetKind_(row.targetKind), range_(row.range), path_(row.path), aiCategory_(row.aiCategory),
      kind_(row.kind), how_(how), layout_(layout) {
    spCost_ = row.spCost;
}

ActionUse_S* bl3dBuiltinSpell::makeEntry(bl3dActor* actor, void* target, int argc, void** argv) {
    // makeEntry and enqueue both follow the variant fixed at construction, so a spell's record
    // layout and the context count it demands stay in step.
    return makeEntryAs(layout_, minimumContext(how_), actor, target, argc, argv);
}

ActionUse_S* bl3dBuiltinSpell::enqueue(bl3dActor* actor, int targetIndex, int argc, void** argv) {
    return enqueueAs(how_, actor, targetIndex, argc, argv);
}

// Actions that are not built-in spells keep the given count. A built-in spell raises it to its
// variant's minimum; for example, 2 given for a variant needing 3 yields 3.
int contextCountFor(const bl3dAction* act, int given) {
    if (const auto* spell = dynamic_cast<const bl3dBuiltinSpell*>(act))
        return std::max(given, bl3dSpell::minimumContext(spell->enqueueVariant()));
    return given;
}

// --- effect spells ------------------------------------------------------------------

bl3dEffectSpell::bl3dEffectSpell(const SpellRow_S& row)
    : bl3dBuiltinSpell(row, SpellEnqueue::EffectStyle, SpellLayout::Plain) {
    const int32_t* v = row.values;
    params_ = EffectParams_S{v[0], v[1], v[2], v[3], v[4], v[5]};
}

int bl3dEffectSpell::perform(ActionUse_S* record) {
    SpellUse_S* use = nullptr;
    const int r = openAndPay(record, use);
    if (r != 1)
        return r;
    const uint32_t until = rulesEnv().currentTick() + spellDuration(params_.durationKind, params_.duration);

    int32_t state = 0;
    int32_t encounter = 0;
    // The selector picks which masks are built. Bit 0x01 adds floating, 0x02 shifts the low six
    // bits of stateBits up two places into the state, and 0x04 shifts the low three bits up one
    // place into the encounter state. For example, stateBits 0x05 with selector 0x06 gives state
    // 0x14 and encounter 0x0A.
    if (params_.stateSelector & 0x01)
        state |= MAGSTATE_FLOAT;
    if (params_.stateSelector & 0x02)
        state |= (params_.stateBits & 0x3f) << 2;
    if (params_.stateSelector & 0x04)
        encounter |= (params_.stateBits & 0x07) << 1;

    // All four groups get the same end tick; the light, perception pane and encounter views are
    // then rebuilt.
    extendWorldMagic(MAGIC_LIGHT, params_.lightBits, until);
    extendWorldMagic(MAGIC_PERCEPTION, params_.percepBits, until);
    extendWorldMagic(MAGIC_STATE, state, until);
    extendWorldMagic(MAGIC_ENCOUNTER, encounter, until);
    actionEnv().calcLight();
    actionEnv().buildPercepPane();
    actionEnv().calcXC();
    narrateCast(*use->text, use->caster(), name_.c_str());
    return 0;
}

// --- trap spells ---------------------------------------------------------------------

bl3dTrapSpell::bl3dTrapSpell(const SpellRow_S& row) : bl3dBuiltinSpell(row, SpellEnqueue::EffectStyle, SpellLayout::Plain) {
    params_.radius = row.values[0];
    params_.springTraps = static_cast<uint8_t>(row.values[1]);
    params_.stopSpinners = static_cast<uint8_t>(row.values[2]);
}

int bl3dTrapSpell::perform(ActionUse_S* record) {
    SpellUse_S* use = nullptr;
    const int r = openAndPay(record, use);
    if (r != 1)
        return r;
    const bool spring = params_.springTraps != 0;
    const bool spinners = params_.stopSpinners != 0;
    const int radius = params_.radius;
    int x = 0, y = 0, facing = 0;
    // A radius of 0 or less passes zero and -1 bounds instead of a square. Otherwise the square
    // reaches radius squares from the party; for example, (5,7) with radius 2 gives (3,5) to
    // (7,9). Nothing is sprung when the position cannot be had.
    if (radius <= 0)
        actionEnv().springTraps(spring, spinners, 0, 0, -1, -1);
    else if (actionEnv().partyPosition(x, y, facing))
        actionEnv().springTraps(spring, spinners, x - radius, y - radius, x + radius, y + radius);
    actionEnv().buildPercepPane();
    // Traps are the party's business: whoever casts, the line names the
    // caster as a party member.
    use->text->set("#2%s#0 casts %s...\n", use->caster()->getName(), name_.c_str());
    return 0;
}

// --- summon spells --------------------------------------------------------------------

bl3dSummonSpell::bl3dSummonSpell(const SpellRow_S& row) : bl3dBuiltinSpell(row, SpellEnqueue::NoTarget, SpellLayout::Summon) {
    if (row.monster)
        std::strncpy(params_.monster, row.monster, sizeof params_.monster - 1);
    params_.illusion = static_cast<uint8_t>(row.values[0]);
    params_.chance = row.values[1];
    params_.duration = row.values[2];
}

int bl3dSummonSpell::perform(ActionUse_S* record) {
    SpellUse_S* use = nullptr;
    // openCast, not openAndPay: the cost is paid only once the creature type has been found.
    const int r = openCast(record, use);
    if (r != 1)
        return r;
    bl3dCharacter* caster = use->caster();
    // A caster that is neither a party member nor a monster gets -1 after the cast opened, without
    // paying.
    if (!caster->isPartyMember() && !caster->isMonster())
        return -1;
    TextBuf_C& text = *use->text;
    const char* spell = name_.c_str();
    char shown[NAME_SIZE + 16];
    bl3dMonsterType* type = actionEnv().findMonsterType(params_.monster);
    if (!type) {
        // The bestiary lacks the creature: nothing answers, nothing is paid.
        casterWords(caster, shown, sizeof shown);
        text.set("%s tries to cast %s, but nothing answers the call!\n", shown, spell);
        return 0;
    }
    pay(*use);

    const int32_t magState = worldVar(tagkey::MagState1);
    const int32_t kind = type->getKind();
    // Already paid, the spell can still fizzle under the world's magic state. Illusions, undead
    // and demons each have their own ban, and the summoning ban stops every summon.
    if ((params_.illusion && (magState & MAGSTATE_NO_ILLUSIONS)) ||
        (kind == CREATURE_UNDEAD && (magState & MAGSTATE_NO_UNDEAD)) ||
        (kind == CREATURE_DEMON && (magState & MAGSTATE_NO_DEMONS)) || (magState & MAGSTATE_NO_SUMMONING)) {
        text.set("#2%s#0 tries to cast %s, but the spell fizzles!\n", caster->getName(), spell);
        return 0;
    }

    if (caster->isMonster()) {
        auto* group = new bl3dMonsterList(1, type, params_.illusion);
        // The new one-creature group stands at the distance carried in the use's extra value,
        // never nearer than melee distance.
        enemyList.insertGroup(group, std::max(use->extra, MELEE_DISTANCE));
        text.set("#4%s#0 casts %s, and %s #4%s#0 appears!\n", caster->getName(), spell, type->article(false),
                 type->getName());
        return 0;
    }

    const char* who = caster->getName();
    // A party summon is refused for a creature already present, a full party, or a roll of 1 to
    // 100 above the row's chance. Each refusal keeps the cost paid.
    if (party && (party->hasMember(params_.monster) || party->hasMonsterOf(type))) {
        text.set("#2%s#0 casts %s, but there is already one in the party!\n", who, spell);
        return 0;
    }
    if (partySize() >= MAX_PARTY) {
        text.set("#2%s#0 casts %s, but the party is full!\n", who, spell);
        return 0;
    }
    if (vell::gameRand() % 100 + 1 > params_.chance) {
        text.set("#2%s#0 casts %s, but the spell fizzles!\n", who, spell);
        return 0;
    }
    bl3dPartyChar* member = type->makePartyChar(params_.illusion != 0);
    const uint32_t expire =
        params_.duration ? rulesEnv().currentTick() + static_cast<uint32_t>(params_.duration) * TICKS_PER_HOUR : 0;
    setIntAttribute(member, tagkey::MonExpire, static_cast<int32_t>(expire));
    // addMonster can still refuse, and the made creature is then deleted here.
    if (!party || !party->addMonster(member)) {
        delete member;
        text.set("#2%s#0 casts %s, but the party is full!\n", who, spell);
        return 0;
    }
    text.set("#2%s#0 casts %s...\n", who, spell);
    return 0;
}

// --- making them ------------------------------------------------------------------

bl3dSpell* makeSpell(const SpellRow_S& row) {
    // Plain rows fall through to makeIndividualSpell, which returns null for an id that has no
    // spell.
    switch (row.kind) {
    case SpellKind::Effect: return new bl3dEffectSpell(row);
    case SpellKind::Trap: return new bl3dTrapSpell(row);
    case SpellKind::Summon: return new bl3dSummonSpell(row);
    case SpellKind::Damage: return new bl3dDamageSpell(row);
    case SpellKind::Plain: break;
    }
    return makeIndividualSpell(row);
}
