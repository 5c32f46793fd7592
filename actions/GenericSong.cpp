/*
 * Fits a song built from an action definition into the song interface, with the effects held by a
 * shared core. Out of combat, a song aimed at foes only announces itself, and any other song
 * applies its effects at once. In combat, every song applies them. applyEffects builds a use
 * record for the core on the spot, picking the target from the core's target kind, then lets the
 * core apply the effects and narrate.
 */
#include "actions/GenericSong.h"

#include "actions/ActionEnv.h"
#include "actions/ActionFile.h"
#include "actions/WorldMagic.h"
#include "core/TextBuf.h"
#include "rules/Actor.h"
#include "rules/Character.h"
#include "rules/EnemyList.h"

bl3dGenericSong::bl3dGenericSong(const ActionDef_S& def, EffectList effects)
    : bl3dSong(genericRow(def)), core_(def, std::move(effects), false) {}

bool bl3dGenericSong::aimsAtFoes() const {
    switch (core_.targetKind()) {
    case TARGET_ONE_ENEMY:
    case TARGET_ENEMY_GROUP:
    case TARGET_ALL_ENEMIES: return true;
    default: return false;
    }
}

// Self-targeted kinds aim at the performer, and enemy kinds aim at group 0 at its distance. Any
// other kind leaves the target as the record's default.
void bl3dGenericSong::applyEffects(SongUse_S& use) const {
    GenericUse_S g;
    g.layout = SpellLayout::Targeted;
    g.actor = new bl3dActor(use.performer);
    g.text = use.text;
    switch (core_.targetKind()) {
    case TARGET_ONE_MEMBER:
    case TARGET_EVIL_FOES: g.target = use.performer; break;
    case TARGET_ONE_ENEMY:
    case TARGET_ENEMY_GROUP:
    case TARGET_ALL_ENEMIES: {
        // The nearest group.
        int distance = 0;
        g.target = enemyList.groupAt(0, &distance);
        g.distance = distance;
        break;
    }
    default: break;
    }
    EffectSums_S sums;
    const int best = core_.applyAll(g, sums, false);
    // When the core's narration returns non-zero, a plain "plays" line is written in place of its
    // text.
    if (core_.narrate(g, best, sums) != 0)
        use.text->set("#2%s#0 plays %s...\n", use.performer->getName(), name().c_str());
}

void bl3dGenericSong::startOutside(SongUse_S& use, uint32_t end) {
    // The light song also extends the world's light magic up to `end` and has the light worked out
    // again before any text is written.
    if (actionID() == SONG_DATA_LIGHT) {
        extendWorldMagic(MAGIC_LIGHT, 0x01, end);
        actionEnv().calcLight();
    }
    if (aimsAtFoes())
        use.text->set("%s plays %s...\n", use.performer->getName(), name().c_str());
    else
        applyEffects(use);
}

void bl3dGenericSong::startInCombat(SongUse_S& use) { applyEffects(use); }
