// The shipped bestiary holds every creature that a spell or a song calls,
// so that every summon of the game works; and every monster that strikes
// only in reach closes in from afar.
#include "ActionTest.h"

#include "actions/Catalogue.h"
#include "actions/CombatRound.h"
#include "actions/Spells.h"
#include "rules/EnemyList.h"
#include "rules/MonsterList.h"
#include "rules/MonsterType.h"

#include <algorithm>
#include <set>
#include <string>

namespace {

class ShippedBestiaryTest : public ActionTest {
protected:
    static std::string gameFile(const char* name) { return std::string(VELL_GAME_DIR) + "/data/" + name; }
};

TEST_F(ShippedBestiaryTest, EverySummonedOrCalledCreatureIsInTheBestiary) {
    ASSERT_GT(masterMTL.load(gameFile("monsters.dat")), 0);
    std::set<std::string> names = {"Wolf", "Bear"}; // Beasty Skirl, Animal Talk
    size_t n = 0;
    const SpellRow_S* rows = spellRows(&n);
    for (size_t i = 0; i < n; ++i)
        if (rows[i].kind == SpellKind::Summon)
            names.insert(rows[i].monster);
    EXPECT_EQ(names.size(), 22u);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const bl3dMonsterType* type = masterMTL.findByName(name.c_str());
        ASSERT_NE(type, nullptr);
        EXPECT_GT(type->rollHP(), 0);
    }
    // The demons are demons, for Preclude Demons to know them.
    for (const char* demon : {"Dactyl", "Yevil", "Demon Lord"})
        EXPECT_EQ(masterMTL.findByName(demon)->getKind(), 22) << demon;
}

// Whether the action moves the fighters rather than striking.
bool isMove(const bl3dAction* a) {
    const int32_t id = a->actionID();
    return id == ACTION_MON_ADV || id == ACTION_PARTY_ADV || id == ACTION_DEFEND || id == ACTION_ADVANCE ||
           id == ACTION_RETREAT;
}

// How near the type must stand to strike with anything it has: the longest
// range of what it strikes with; 0 when something of it reaches any
// distance (a range of 0) or 90 feet.
int reachOf(bl3dMonsterType& t) {
    int reach = 0;
    for (ActionList* list : {t.actions(), t.actions2()})
        for (const ActionNode_S* n = list->head(); n; n = n->next) {
            if (isMove(n->action))
                continue;
            const int range = n->action->range();
            if (range == 0 || range >= 90)
                return 0;
            reach = std::max(reach, range);
        }
    return reach;
}

// A spell that pushes foes back leaves them at 90 feet: those that strike
// only nearer come back within reach in a few rounds, against a party that
// only defends (seeded).
TEST_F(ShippedBestiaryTest, MonstersThatStrikeOnlyNearCloseInFromNinetyFeet) {
    ASSERT_GT(masterActionList.load(gameFile("actions.dat").c_str()), 0);
    ASSERT_GT(masterMTL.load(gameFile("monsters.dat")), 0);
    for (const char* name : {"Ada", "Bo", "Cy", "Di"}) {
        MemberSpec_S m;
        m.name = name;
        m.hp = 1000;
        kit->addMember(m);
    }
    int near = 0;
    for (int i = 0; i < masterMTL.count(); ++i) {
        bl3dMonsterType& type = *masterMTL.at(i);
        const int reach = reachOf(type);
        if (reach == 0)
            continue;
        SCOPED_TRACE(type.getName());
        ++near;
        enemyList.clear();
        bl3dMonsterList* group = kit->addGroup(&type, 3, 90);
        CombatRound_C round;
        RoundOrder_S defend;
        defend.action = action(ACTION_DEFEND);
        for (int slot = 0; slot < 4; ++slot)
            round.setOrder(slot, defend);
        round.setRoundEnd([this] { kit->tick(); });
        int rounds = 0;
        while (rounds < 8 && enemyList.distanceOf(group) > reach) {
            round.runRound();
            ++rounds;
        }
        EXPECT_LE(enemyList.distanceOf(group), reach) << "after " << rounds << " rounds";
    }
    EXPECT_GE(near, 10) << "most of the bestiary strikes only near";
}

} // namespace
