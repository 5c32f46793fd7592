/*
 * Builds, aims, runs and narrates a data-defined skill or spell. The constructor derives the
 * third-person phrase and an AI category from the effect list. enqueue resolves a position into a
 * target and hands it to makeEntry, which fills a GenericUse_S with the actor, target, text buffer
 * and distance read from the context values. applyAll then runs every effect against that record,
 * keeping the best result and summed totals. narrate passes those to the party or monster
 * narrator, which writes a head line and then an ending chosen by outcomeOf and a Family_S. The
 * calls must come in that order, since narration reads what applyAll returned.
 */
#include "actions/GenericCore.h"

#include "actions/ActionFile.h"
#include "actions/DamageEffect.h"
#include "actions/Targets.h"
#include "core/Log.h"
#include "core/TextBuf.h"
#include "rules/Actor.h"
#include "rules/Character.h"
#include "rules/EnemyList.h"
#include "rules/Monster.h"
#include "rules/MonsterList.h"
#include "rules/MonsterType.h"
#include "rules/PartyChar.h"

#include <cstdio>

namespace {

// The AI category the effects make: special damage 4 beats damage 6 beats
// stat modifiers 5 beat healing 1; no effect 0.
int categoryOf(const EffectList& effects) {
    // Stays AI_NONE for an empty list or one whose effects are all of other types.
    int category = AI_NONE;
    for (const auto& e : effects) {
        // Once a special-damage effect is seen nothing can outrank it, so the rest of the list is
        // skipped.
        if (category == AI_DRAIN)
            break;
        switch (e->effectType()) {
        case 1:
            // The downcast assumes that every effect reporting type 1 is a bl3dDamageEffect.
            if (static_cast<const bl3dDamageEffect&>(*e).specialFlags() != 0)
                category = AI_DRAIN;
            else
                category = AI_ATTACK;
            break;
        case 2:
            // Type 1 overwrites anything, but types 2 and 3 never replace a higher category. For
            // example, effects of types 3, 2 and plain 1 give heal, then AI_CATEGORY5, then
            // AI_ATTACK, and types 2 then 3 stay at AI_CATEGORY5.
            if (category != AI_ATTACK)
                category = AI_CATEGORY5;
            break;
        case 3:
            if (category != AI_ATTACK && category != AI_CATEGORY5)
                category = AI_HEAL;
            break;
        default:
            break;
        }
    }
    return category;
}

enum class Outcome { NoEffect, Done, Heal, Damage, OutOfRange, Dead, Resists, Silent };

// A zero total splits on count: nothing affected is no effect, and something affected without
// points is Done. The total's sign picks the rest, so a total of -9 is Heal and 9 is Damage.
Outcome outcomeOf(int best, const EffectSums_S& s) {
    switch (best) {
    case EFFECT_APPLIED:
        if (s.total == 0)
            return s.count == 0 ? Outcome::NoEffect : Outcome::Done;
        return s.total < 0 ? Outcome::Heal : Outcome::Damage;
    case EFFECT_OUT_OF_RANGE: return Outcome::OutOfRange;
    case EFFECT_TARGET_GONE: return Outcome::Dead;
    case EFFECT_RESISTED:
    // Resisting and having nothing to do share the resist text.
    case EFFECT_NOTHING_TO_DO: return Outcome::Resists;
    // Any other result gives Silent, which both narrators turn into -1 before writing anything.
    default: return Outcome::Silent;
    }
}

// The endings of one family of texts. A single target's take its pronouns
// (done and the suffix the object form, refusals the subject form); the
// others take counts. A null refusal is written by the caller as a line of
// its own.
struct Family_S {
    bool single;
    const char* done;
    const char* damage;
    const char* heal;
    const char* outOfRange;
    const char* dead;
    const char* resists;
};

// The single-target done and refusal formats take a pronoun, as described above. The damage and
// heal formats take only the number and are followed by a separate gerund clause in writeOutcome.
const Family_S SINGLE = {true,
                         ", %sing %s!\n",
                         ", causing #4%d#0 points of damage",
                         ", healing #2%d#0 points of damage",
                         ", but %s is out of range!\n",
                         ", but %s is already dead!\n",
                         ", but %s resists!\n"};
const Family_S OF_THEM = {false,
                          ", %sing %d of them!\n",
                          ", %sing %d of them and doing a total of #4%d#0 points of damage",
                          ", %sing %d of them and healing a total of #2%d#0 points of damage",
                          ", but they are out of range!\n",
                          ", but they are already dead!\n",
                          ", but they resist!\n"};
// The party narrator writes out-of-range and dead as a "the party..." line before reaching
// writeOutcome, so these two null entries are not looked up from there.
const Family_S COMPANIONS = {false,
                             ", %sing %d companions!\n",
                             ", %sing %d companions and causing a total of #4%d#0 points of damage",
                             ", %sing %d companions and healing a total of #2%d#0 points of damage",
                             nullptr,
                             nullptr,
                             ", but they resist!\n"};
const Family_S ADVENTURERS = {false,
                              ", %sing %d adventurers!\n",
                              ", %sing %d of you and doing a total of #4%d#0 points of damage",
                              ", %sing %d of you and healing a total of #2%d#0 points of damage",
                              ", but they are out of range!\n",
                              ", but you are already dead!\n",
                              ", but the entire party resists!\n"};

// A missing character, such as a one-enemy use with neither victim nor monster, reads as "it".
const char* objectPronoun(const bl3dCharacter* who) { return who ? who->pronoun(1) : "it"; }
const char* subjectPronoun(const bl3dCharacter* who) { return who ? who->pronoun(0) : "it"; }

// Appends the outcome's ending; false when the family leaves it to a line
// of its own.
bool writeOutcome(TextBuf_C& text, const Family_S& f, Outcome outcome, const EffectSums_S& s, const char* ger,
                  const bl3dCharacter* who) {
    // Both damage and healing are shown as a positive number, so a total of -12 prints as 12 under
    // the heal text.
    const int32_t shown = s.total < 0 ? -s.total : s.total;
    switch (outcome) {
    case Outcome::NoEffect:
        text.appendText(", but it has no effect!\n");
        return true;
    case Outcome::Done:
        if (f.single)
            text.append(f.done, ger, objectPronoun(who));
        else
            text.append(f.done, ger, static_cast<int>(s.count));
        return true;
    case Outcome::Damage:
    case Outcome::Heal: {
        const char* format = outcome == Outcome::Damage ? f.damage : f.heal;
        if (f.single) {
            text.append(format, static_cast<int>(shown));
            const char* p1 = objectPronoun(who);
            // kills is a net count in which negative means resurrections. For one target 0 adds
            // the plain gerund clause, below 0 adds resurrecting and above 0 adds killing.
            if (s.kills == 0)
                text.append(", %sing %s!\n", ger, p1);
            else if (s.kills < 0)
                text.append(", %sing %s, and resurrecting %s!\n", ger, p1, p1);
            else
                text.append(", %sing %s, and killing %s!\n", ger, p1, p1);
        } else {
            // The group formats take the gerund, the count affected and the shown total. A kills
            // of -2 then appends ", and resurrecting 2!".
            text.append(format, ger, static_cast<int>(s.count), static_cast<int>(shown));
            if (s.kills == 0)
                text.appendText("!\n");
            else if (s.kills < 0)
                text.append(", and resurrecting %d!\n", static_cast<int>(-s.kills));
            else
                text.append(", and killing %d!\n", static_cast<int>(s.kills));
        }
        return true;
    }
    case Outcome::OutOfRange:
    case Outcome::Dead:
    case Outcome::Resists: {
        const char* format = outcome == Outcome::OutOfRange ? f.outOfRange
                             : outcome == Outcome::Dead     ? f.dead
                                                            : f.resists;
        // A null format means the family has no text for this refusal, and false tells the caller
        // to write the line itself.
        if (!format)
            return false;
        if (f.single)
            text.append(format, subjectPronoun(who));
        else
            text.appendText(format);
        return true;
    }
    case Outcome::Silent:
        break;
    }
    return false;
}

// Kind 0 (no target) and six named kinds are the only ones with texts; narrate returns -2 for any
// other kind before writing.
bool knownKind(uint8_t kind) {
    return kind == 0 || kind == TARGET_ONE_ENEMY || kind == TARGET_ENEMY_GROUP || kind == TARGET_ALL_ENEMIES ||
           kind == TARGET_ONE_MEMBER || kind == TARGET_OWN_SIDE || kind == TARGET_EVIL_FOES;
}

// The type that names a group ("a" and its singular, or its plural).
const bl3dMonsterType* typeOf(const bl3dMonsterList* group) { return group ? group->getType() : nullptr; }
// A missing group or type gives an empty string, so the surrounding format still prints.
const char* singularOf(const bl3dMonsterList* group) {
    const bl3dMonsterType* t = typeOf(group);
    return t ? t->getName(false) : "";
}
const char* pluralOf(const bl3dMonsterList* group) {
    const bl3dMonsterType* t = typeOf(group);
    return t ? t->getName(true) : "";
}
const char* articleOf(const bl3dMonsterList* group) {
    const bl3dMonsterType* t = typeOf(group);
    return t ? t->article(false) : "";
}

} // namespace

// The `spell` flag changes the phrase here, the head formats in narrateParty, and whether a kind-4
// use can lose its target.
bl3dGenericCore::bl3dGenericCore(const ActionDef_S& def, EffectList effects, bool spell)
    : id_(static_cast<int32_t>(def.id)), targetKind_(def.targetKind), range_(def.range), ignoreMask_(def.ignoreMask),
      spell_(spell), verb_(def.verb), preposition_(def.preposition), gerund_(def.gerund),
      effects_(std::move(effects)) {
    // The verb in the third person, as every line prints it: "casts Fire
    // Dart" for a spell, "uses" for a skill.
    phrase_ = verb_ + "s";
    if (spell_)
        phrase_ += " " + def.name;
    VELL_LOG(5, "blah, foo, bar = [%s], [%s], [%s]\n", phrase_.c_str(), preposition_.c_str(), gerund_.c_str());
    // This reads effects_ rather than the parameter, which has been moved from by this point. The
    // category is fixed for the object's life.
    aiCategory_ = categoryOf(effects_);
}

// The row's AI category is left AI_NONE rather than taken from the effects; the first and last
// fields are 0 and null.
ActionRow_S genericRow(const ActionDef_S& def) {
    return ActionRow_S{0,
                       def.name.c_str(),
                       static_cast<int32_t>(def.id),
                       static_cast<int32_t>(def.classMask),
                       def.level,
                       def.targetKind,
                       def.range,
                       AI_NONE,
                       def.description.c_str(),
                       nullptr};
}

// Gives null for a use record that is not a GenericUse_S.
GenericUse_S* bl3dGenericCore::genericUse(ActionUse_S* use) { return dynamic_cast<GenericUse_S*>(use); }

ActionUse_S* bl3dGenericCore::makeEntry(bl3dActor* actor, void* target, int argc, void** argv) const {
    // No use record exists to take the actor over, so it is deleted here to avoid a leak.
    if (argc < 1) {
        delete actor;
        return nullptr;
    }
    auto* use = new GenericUse_S;
    use->layout = SpellLayout::Targeted;
    use->actor = actor;
    use->target = target;
    // A member's skill at all enemies is chosen against the nearest group
    // when no group is named: that group gone, its target is gone.
    const bl3dCharacter* user = actor ? actor->getCreature() : nullptr;
    // Only a party member's skill at all enemies with no target gets one filled in. It takes the
    // first group of the enemy list, which targetGone later checks.
    if (!target && !spell_ && targetKind_ == TARGET_ALL_ENEMIES && user && user->isPartyMember())
        use->target = enemyList.groupAt(0);
    use->text = contextText(argc, argv, 0);
    // A null buffer is replaced by the discard buffer, so the narrators can always write through
    // use->text.
    if (!use->text)
        use->text = &TextBuf_C::discard();
    const bool song = (static_cast<uint32_t>(id_) & ACTION_BARD_SONG) != 0;
    // Song ids never read argv[1]; other actions read it as the distance, falling back to -1.
    use->distance = song ? -1 : contextInt(argc, argv, 1, -1);
    return use;
}

ActionUse_S* bl3dGenericCore::enqueue(bl3dActor* actor, int index, int argc, void** argv) const {
    const bl3dCharacter* user = actor ? actor->getCreature() : nullptr;
    // The user is checked before targetAt dereferences it, and the actor is deleted on refusal
    // just as makeEntry does.
    if (argc < 1 || !user || !(user->isPartyMember() || user->isMonster())) {
        delete actor;
        return nullptr;
    }
    return makeEntry(actor, targetAt(user, index), argc, argv);
}

void* bl3dGenericCore::targetAt(const bl3dCharacter* user, int index) const {
    // A party member's own side gets a null target, which its narrator words as "the party". A
    // monster's own side is the group holding it.
    if (user->isPartyMember()) {
        switch (targetKind_) {
        case TARGET_ONE_MEMBER: return partyMemberAt(index);
        case TARGET_EVIL_FOES: return const_cast<bl3dCharacter*>(user);
        case TARGET_OWN_SIDE: return nullptr;
        default: return enemyList.groupAt(index);
        }
    }
    switch (targetKind_) {
    case TARGET_ONE_MEMBER:
    case TARGET_EVIL_FOES: return const_cast<bl3dCharacter*>(user);
    case TARGET_OWN_SIDE: return groupHolding(user);
    default: return partyMemberAt(index);
    }
}

int bl3dGenericCore::userDistance(const GenericUse_S& use) const {
    const bl3dCharacter* user = use.actor ? use.actor->getCreature() : nullptr;
    int distance = 0;
    // A monster inside a group uses that group's distance, which overrides whatever the use
    // recorded; otherwise the use's value stands, which is -1 when none was given.
    if (user && user->isMonster() && groupHolding(user, &distance))
        return distance;
    return use.distance;
}

int bl3dGenericCore::applyAll(GenericUse_S& use, EffectSums_S& sums, bool fallOff) const {
    // Clearing first lets a caller reuse one sums object across uses.
    sums = EffectSums_S{};
    int best = -100;
    const int distance = userDistance(use);
    for (const auto& e : effects_) {
        EffectSums_S one;
        // Each effect gets the same distance and action id, in list order.
        const int r = e->apply(use.actor, use.target, distance, one, fallOff, id_);
        if (r > best)
            best = r;
        // Each total is added in 64 bits before saturate32, so two large 32-bit totals are not
        // added in 32-bit arithmetic.
        sums.total = saturate32(static_cast<int64_t>(sums.total) + one.total);
        sums.count = saturate32(static_cast<int64_t>(sums.count) + one.count);
        sums.kills = saturate32(static_cast<int64_t>(sums.kills) + one.kills);
        // The last effect to name a victim decides who a single-target line names.
        if (one.victim)
            sums.victim = one.victim;
    }
    return best;
}

bool bl3dGenericCore::targetGone(const GenericUse_S& use) const {
    const bl3dCharacter* user = use.actor ? use.actor->getCreature() : nullptr;
    if (!user)
        return false;
    if (user->isPartyMember()) {
        switch (targetKind_) {
        case TARGET_ONE_ENEMY:
        case TARGET_ENEMY_GROUP: return !asEnemyGroup(use.target);
        // A spell at all enemies has no group to lose, while a skill holds the one makeEntry
        // chose.
        case TARGET_ALL_ENEMIES: return !spell_ && !asEnemyGroup(use.target);
        case TARGET_ONE_MEMBER: return !asPartyMember(use.target);
        default: return false;
        }
    }
    // A monster's own-side use is gone only when the target is no current enemy group and the user
    // belongs to no group.
    if (user->isMonster() && targetKind_ == TARGET_OWN_SIDE)
        return !asEnemyGroup(use.target) && !groupHolding(user);
    return false;
}

int bl3dGenericCore::sayTargetGone(GenericUse_S& use) const {
    const bl3dCharacter* user = use.actor ? use.actor->getCreature() : nullptr;
    if (!user)
        return -1;
    // set replaces anything already in the buffer; the user's side chooses the colour code around
    // its name.
    use.text->set(user->isPartyMember() ? "#2%s#0 %s, but %s target is gone!" : "#4%s#0 %s, but %s target is gone!",
                  user->getName(), phrase_.c_str(), user->pronoun(2));
    return 0;
}

int bl3dGenericCore::narrate(GenericUse_S& use, int best, const EffectSums_S& sums) const {
    bl3dCharacter* user = use.actor ? use.actor->getCreature() : nullptr;
    if (!user)
        return -1;
    // Checked before choosing a side, so an unknown kind returns -2 whoever acts.
    if (!knownKind(targetKind_))
        return -2;
    if (user->isPartyMember())
        return narrateParty(use, user, best, sums);
    if (user->isMonster())
        return narrateMonster(use, user, best, sums);
    return -1;
}

bl3dGenericCore::Words_S bl3dGenericCore::words(const bl3dCharacter* user) const {
    // sep is empty without a preposition, so "uses" is followed by one space and not two. With
    // "at" the line reads "casts X at ...".
    return Words_S{user->getName(), phrase_.c_str(), preposition_.c_str(), preposition_.empty() ? "" : " ",
                   gerund_.c_str()};
}

int bl3dGenericCore::narrateParty(GenericUse_S& use, bl3dCharacter* user, int best, const EffectSums_S& sums) const {
    TextBuf_C& text = *use.text;
    const Words_S w = words(user);
    const char *name = w.name, *phrase = w.phrase, *prep = w.prep, *sep = w.sep, *ger = w.ger;
    // A use with no target prints only the head with "..." and no outcome, whatever the effects
    // did.
    if (targetKind_ == 0) {
        text.set(spell_ ? "#2%s#0 %s...\n" : "%s %s...\n", name, phrase);
        return 0;
    }
    // This runs before the switch, so the group and member pointers read below are valid for the
    // kinds that check them.
    if (targetGone(use))
        return sayTargetGone(use);
    bl3dMonsterList* group = asEnemyGroup(use.target);
    const Outcome outcome = outcomeOf(best, sums);
    if (outcome == Outcome::Silent)
        return -1;
    // Out of range and already dead become a whole line of their own for the party and member
    // kinds, bypassing the family's ending.
    const bool lineOfItsOwn = outcome == Outcome::OutOfRange || outcome == Outcome::Dead;

    const Family_S* family = &SINGLE;
    const bl3dCharacter* who = nullptr;
    switch (targetKind_) {
    case TARGET_ONE_ENEMY:
        // The victim reported by the effects comes first; otherwise the group's first monster is
        // named.
        who = sums.victim ? sums.victim : group->getMonster(0);
        text.set("#2%s#0 %s %s%s%s #4%s#0", name, phrase, prep, sep, articleOf(group), singularOf(group));
        break;
    case TARGET_ENEMY_GROUP:
        family = &OF_THEM;
        text.set("#2%s#0 %s %s%ssome #4%s#0", name, phrase, prep, sep, pluralOf(group));
        break;
    case TARGET_ALL_ENEMIES:
        family = &OF_THEM;
        text.set("#2%s#0 %s %s%sall who face %s", name, phrase, prep, sep, user->pronoun(1));
        break;
    case TARGET_ONE_MEMBER:
    case TARGET_EVIL_FOES: {
        // A member who left the party is a target gone (above).
        who = targetKind_ == TARGET_EVIL_FOES ? user : asPartyMember(use.target);
        // The room past NAME_SIZE covers the "self" suffix; snprintf truncates anything longer.
        char self[NAME_SIZE + 16];
        if (who == user)
            std::snprintf(self, sizeof self, "%sself", user->pronoun(1));
        else
            std::snprintf(self, sizeof self, "%s", who->getName());
        // Spell and skill lines differ here only in which names are coloured.
        if (lineOfItsOwn) {
            text.set(spell_ ? "%s %s %s%s%s...\n" : "#2%s#0 %s %s%s#2%s#0...\n", name, phrase, prep, sep, self);
            return 0;
        }
        text.set("#2%s#0 %s %s%s#2%s#0", name, phrase, prep, sep, self);
        break;
    }
    default: // the own side: the party
        if (lineOfItsOwn) {
            text.set("#2%s#0 %s %s%sthe party...\n", name, phrase, prep, sep);
            return 0;
        }
        family = &COMPANIONS;
        text.set("#2%s#0 %s %s%sthe party", name, phrase, prep, sep);
        break;
    }
    // The head written above has no line end; writeOutcome always completes it for the families
    // used here.
    writeOutcome(text, *family, outcome, sums, ger, who);
    return 0;
}

int bl3dGenericCore::narrateMonster(GenericUse_S& use, bl3dCharacter* user, int best,
                                    const EffectSums_S& sums) const {
    TextBuf_C& text = *use.text;
    const Words_S w = words(user);
    const char *name = w.name, *phrase = w.phrase, *prep = w.prep, *sep = w.sep, *ger = w.ger;
    if (targetKind_ == 0) {
        text.set("%s %s...\n", name, phrase);
        return 0;
    }
    if (targetGone(use))
        return sayTargetGone(use);
    bl3dMonsterList* own = nullptr;
    // The own group is looked up only to name its plural, preferring the group stored in the use.
    if (targetKind_ == TARGET_OWN_SIDE) {
        own = asEnemyGroup(use.target);
        if (!own)
            own = groupHolding(user);
    }
    const Outcome outcome = outcomeOf(best, sums);
    if (outcome == Outcome::Silent)
        return -1;

    const Family_S* family = &SINGLE;
    const bl3dCharacter* who = nullptr;
    switch (targetKind_) {
    case TARGET_ONE_ENEMY: {
        // Falls back from the victim to the targeted member and then to the first party slot; with
        // none at all the name prints empty.
        who = sums.victim ? sums.victim : asPartyMember(use.target);
        if (!who)
            who = partyMemberAt(0);
        text.set("#4%s#0 %s %s%s#2%s#0", name, phrase, prep, sep, who ? who->getName() : "");
        break;
    }
    case TARGET_ENEMY_GROUP:
    case TARGET_ALL_ENEMIES:
        // Both group kinds and all-enemies kinds aim at the whole party, so counts read "of you".
        family = &ADVENTURERS;
        text.set("#4%s#0 %s %s%sthe party", name, phrase, prep, sep);
        break;
    case TARGET_ONE_MEMBER:
    case TARGET_EVIL_FOES:
        who = user;
        // A monster acting on itself is named again with its own article rather than as "itself".
        text.set("#4%s#0 %s %s%s%s #4%s#0", name, phrase, prep, sep, user->article(false), name);
        break;
    default:
        // The remaining kind is the monster's own side, counted as "of them".
        family = &OF_THEM;
        text.set("#4%s#0 %s %s%ssome #4%s#0", name, phrase, prep, sep, pluralOf(own));
        break;
    }
    writeOutcome(text, *family, outcome, sums, ger, who);
    return 0;
}
