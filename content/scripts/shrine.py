# A shrine in the mossy hall of the catacombs: once a day it restores spell
# points, a bard's songs and a little health to the living, and cures
# poison; the prayer takes five minutes.
# ShrineDay (a world tag): the day of the last prayer (days counted from 1);
# on that day the shrine is quiet.
import eventAPI as api
import squares

DAY = 5760   # ticks


def curePoison(h, i):
    """Ends member i's poison with the next tick of the clock: a harmless
    poison that is over at once takes the poisoned condition with it when it
    goes, and a poison left without that condition does no more harm (it
    runs out in its time, or wakes if the member is poisoned again first)."""
    api.poison(h, i, 0, 0, 0, 1, 0, 0)


def fireEvent(h):
    today = api.getGameTime(h) // DAY + 1
    if api.getTag(h, "ShrineDay") == today or squares.turnedOnly(h):
        return 1
    api.showPicture(h, "Shrine")
    api.playSpecAudio(h, "Shrine")
    key = api.optionInput(h, ["A small shrine glows in the moss. Candles burn before it though no one tends them."],
                          ["(P)ray", "(L)eave"], [ord('p'), ord('l')])
    if key == ord('p'):
        api.setTag(h, "ShrineDay", today)
        for i in range(api.getPartyCount(h)):
            curePoison(h, i)
        api.tickGame(h, 20)
        for i in range(api.getPartyCount(h)):
            # Health, spell points and songs come back to the living only:
            # modifyHP leaves the dead as they are and answers whether the
            # member lives (a joined monster that died has left the party).
            if api.modifyHP(h, i, 5):
                api.modifySP(h, i, 10)
                api.modifyBP(h, i, 1)
        squares.say(h, "Warmth fills you: spell points, songs and health return, and the venom leaves your blood.")
    api.stopSpecAudio(h)
    api.clearPicture(h)
    return 1
