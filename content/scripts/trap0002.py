# A needle on a tripwire: whoever misses the save against poison is poisoned
# for a few minutes, long enough to hurt and to keep a caster from casting,
# too weak to kill anyone unhurt: a point of damage at the next tick and
# another 15 ticks (under four minutes) later, each after a save that may
# end it; gone after 30 ticks (seven and a half minutes). At most 2 points,
# which the frailest new adventurer (5 hit points) outlives; the shrine
# nearby cures it.
import eventAPI as api


def fireEvent(h):
    for i in range(api.getPartyCount(h)):
        if api.savingThrow(h, "poison", i, 0) == 1:
            # No dice, 1 point at every stride of 15, a save at each, for 30.
            api.poison(h, i, 0, 0, 1, 15, 1, 30)
    api.optionInput(h, ["A needle snaps out of the wall! Its tip glistens with venom."],
                    ["(SPACE) to Continue"], [32])
    return 1
