// The members of ActionList that know the kinds of actions (the list itself
// is part of the rules model, rules/ActionList.h): load, the action data
// file into a list of actions; getSpellByCode, which reads a spell's code.
#include "actions/ActionFile.h"
#include "rules/ActionList.h"
#include "actions/DamageEffect.h"
#include "actions/GenericSong.h"
#include "actions/GenericSkill.h"
#include "actions/GenericSpell.h"
#include "actions/HealEffect.h"
#include "actions/Spell.h"
#include "actions/StatEffect.h"
#include "core/Log.h"
#include "platform/Files.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The effects of a usable record, in file order; bodies of other types are
// passed over.
EffectList effectsOf(const ActionRecord_S& rec) {
    EffectList effects;
    for (const EffectRecord_S& e : rec.effects) {
        switch (e.header.type) {
        // Each kind of effect is built from its decoded body; a stat effect also gets every pair
        // by its index.
        case EFFECT_DAMAGE: effects.push_back(std::make_unique<bl3dDamageEffect>(e.damage)); break;
        case EFFECT_STAT: {
            auto stat = std::make_unique<bl3dStatEffect>(e.stat);
            for (size_t i = 0; i < e.pairs.size(); ++i)
                stat->setPair(static_cast<int>(i), e.pairs[i].stat, e.pairs[i].amount);
            effects.push_back(std::move(stat));
            break;
        }
        case EFFECT_HEAL: effects.push_back(std::make_unique<bl3dHealEffect>(e.heal)); break;
        // fault() lets unknown types through, so they are logged and skipped here rather than
        // refusing the record.
        default: VELL_LOG(1, "ERROR: Unknown generic action type %d!\n", e.header.type); break;
        }
    }
    return effects;
}

// The caller owns the new action. A spell is checked first, so the song bit in the id only picks
// between song and skill.
bl3dAction* makeAction(const ActionRecord_S& rec) {
    if (rec.def.isSpell())
        return new bl3dGenericSpell(rec.def, effectsOf(rec));
    // A song plays through the frame of every song.
    if (rec.def.id & ACTION_BARD_SONG)
        return new bl3dGenericSong(rec.def, effectsOf(rec));
    return new bl3dGenericSkill(rec.def, effectsOf(rec));
}

} // namespace

// Returns the number of actions added; a null path or an open failure gives 0.
int ActionList::load(const char* path) {
    gzFile f = path ? gzopen(vell::resolvePath(path).c_str(), "rbe") : nullptr;
    if (!f) {
        VELL_LOG(1, "ERROR: Failed to load ActionList %s!\n", path ? path : "(null)");
        return 0;
    }
    int added = 0;
    // index counts every record read, refused ones included, so messages name the record's place
    // in the file.
    for (int index = 1;; ++index) {
        ActionRecord_S rec;
        std::string why;
        const int r = rec.read(f, &why);
        if (r == 0)
            break;
        // A cut record ends the load; the records added before it stay in the list.
        if (r < 0) {
            std::fprintf(stderr, "ERROR: action file %s: record %d: %s; no further record is read\n", path, index,
                         why.c_str());
            break;
        }
        const std::string fault = rec.fault();
        if (!fault.empty()) {
            std::fprintf(stderr, "ERROR: action file %s: record %d (0x%08x \"%s\") refused: %s\n", path, index,
                         rec.def.id, rec.def.name.c_str(), fault.c_str());
            // A refused record was read whole, so the next read starts at the following record.
            continue;
        }
        const std::string warning = rec.warning();
        if (!warning.empty())
            std::fprintf(stderr, "WARNING: action file %s: record %d (0x%08x \"%s\"): %s\n", path, index, rec.def.id,
                         rec.def.name.c_str(), warning.c_str());
        bl3dAction* action = makeAction(rec);
        // add returning 0 keeps the pointer; any other result leaves the action with this loop,
        // which deletes it.
        if (add(action, 0) == 0)
            ++added;
        else
            delete action;
    }
    gzclose(f);
    return added;
}

// Walks the list from its head and returns the first spell whose code matches exactly, case
// included.
bl3dAction* ActionList::getSpellByCode(const char* code) const {
    if (!code)
        return nullptr;
    for (ActionNode_S* n = head_; n; n = n->next) {
        if (!n->action->isSpell())
            continue;
        const char* c = static_cast<const bl3dSpell*>(n->action)->code();
        if (c && std::strcmp(c, code) == 0)
            return n->action;
    }
    return nullptr;
}
