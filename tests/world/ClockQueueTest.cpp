// The game clock's calendar and the timed event queue: due order, refusal of
// past ticks, events that touch the queue while they run, and stored bytes.
#include "core/MemStream.h"
#include "world/Event.h"
#include "world/EventQueue.h"
#include "world/GameClock.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// The calendar fields and month name that the clock must report for one tick count. Year, month
// and day count from 1, so tick 0 is the 1st of the first month of year 1.
struct CalendarCase {
    uint32_t ticks;
    unsigned year, month, day, hour, minute, second;
    const char* monthName;
};

TEST(GameClock, CalendarAtChosenTicks)
{
    // The rows imply these units: 4 ticks a minute (15 seconds each), 240 an hour, 5760 a day,
    // 161280 a 28-day month and 2096640 a 13-month year. For example, 2096639 is the last tick of
    // year 1, and the fifth row adds 7 months, 27 days, 23 hours, 59 minutes and 3 ticks to reach
    // the 28th of month 8 at 23:59:45. setTicks takes the raw count even past the last tick that
    // advance reaches, so 0xFFFFFFFF reads as a day in year 2049.
    const CalendarCase cases[] = {
        {GameClock_C::START_TICKS, 152, 3, 6, 9, 30, 0, "Riuros"},
        {0, 1, 1, 1, 0, 0, 0, "Samonios"},
        {2096639, 1, 13, 28, 23, 59, 45, "Ruis"},
        {2096640, 2, 1, 1, 0, 0, 0, "Samonios"},
        {161280 * 7 + 5760 * 27 + 240 * 23 + 4 * 59 + 3, 1, 8, 28, 23, 59, 45, "Simivisionios"},
        {0xFFFFFFFFu, 2049, 7, 15, 1, 3, 45, "Giamonios"},
    };
    for (const CalendarCase& c : cases) {
        // Each row gets a fresh clock, so setTicks is the only input that row depends on.
        GameClock_C clock;
        clock.setTicks(c.ticks);
        // A failure inside the loop is reported with the tick count of the row being checked.
        SCOPED_TRACE(c.ticks);
        EXPECT_EQ(clock.getYear(), c.year);
        EXPECT_EQ(clock.getMonth(), c.month);
        EXPECT_EQ(clock.getDay(), c.day);
        EXPECT_EQ(clock.getHour(), c.hour);
        EXPECT_EQ(clock.getMinute(), c.minute);
        EXPECT_EQ(clock.getSecond(), c.second);
        EXPECT_STREQ(clock.getMonthName(), c.monthName);
    }
}

TEST(GameClock, NewClockStartsInRiuros)
{
    GameClock_C clock;
    // This literal pins START_TICKS: 151 years of 2096640, 2 months of 161280, 5 days of 5760, 9
    // hours of 240 and 30 minutes of 4 ticks sum to 316946280. That is the 6th of Riuros in year
    // 152 at 9:30, matching the first calendar row.
    EXPECT_EQ(clock.getTicks(), 316946280u);
}

// Records each tickAction argument and the clock's count at that moment. Comparing the two shows
// whether the listener runs before or after the count moves.
struct CountingListener : TickListener_C {
    std::vector<int> calls;
    std::vector<uint32_t> seen;
    const GameClock_C* clock = nullptr;
    void tickAction(int ticks) override
    {
        calls.push_back(ticks);
        seen.push_back(clock->getTicks());
    }
};

TEST(GameClock, AdvanceTellsTheListenerOnceAfterMoving)
{
    GameClock_C clock;
    clock.advance(5); // no listener: only the count moves
    EXPECT_EQ(clock.getTicks(), GameClock_C::START_TICKS + 5);

    CountingListener l;
    l.clock = &clock;
    clock.setListener(&l);
    clock.advance(30);
    ASSERT_EQ(l.calls.size(), 1u);
    EXPECT_EQ(l.calls[0], 30);
    // START+35 (the earlier 5 plus 30) proves the count had already moved when the listener ran,
    // and that there was one call for the whole advance.
    EXPECT_EQ(l.seen[0], GameClock_C::START_TICKS + 35);
}

// Time never goes back, nor past the clock's last tick, where the 32-bit
// count would wrap to year 1 (and the events queued for later would never
// come due again); the listener is told what really passed.
TEST(GameClock, AdvanceStopsAtTheLastTickAndNeverGoesBack)
{
    GameClock_C clock;
    CountingListener l;
    l.clock = &clock;
    clock.setListener(&l);
    // A negative advance leaves the count alone, but the listener is still called, with 0.
    clock.advance(-100);
    EXPECT_EQ(clock.getTicks(), GameClock_C::START_TICKS);
    clock.advance(INT32_MAX);
    clock.advance(INT32_MAX);
    EXPECT_EQ(clock.getTicks(), GameClock_C::MAX_TICKS);
    // The first INT32_MAX fits below MAX_TICKS. The second is cut short, so the listener receives
    // only the remainder up to MAX_TICKS, not the amount that was asked for.
    EXPECT_EQ(l.calls, (std::vector<int>{0, INT32_MAX, int(GameClock_C::MAX_TICKS - GameClock_C::START_TICKS - INT32_MAX)}));
    EXPECT_EQ(clock.ticksLeft(), 0u);
    // The last tick ends year 2048.
    EXPECT_EQ(clock.getYear(), 2048u);
    EXPECT_EQ(clock.getMonth(), 13u);
    EXPECT_EQ(clock.getDay(), 28u);
    EXPECT_EQ(clock.getHour(), 23u);
}

TEST(GameClock, WriteReadKeepsTicksAndListener)
{
    GameClock_C a;
    a.setTicks(123456789);
    MemStream_C s;
    // Only the bare 4-byte count is written; the listener is not stored.
    a.write(s);
    ASSERT_EQ(s.size(), 4u);
    EXPECT_EQ(s.data()[0], 0x15); // 123456789 = 0x075BCD15, little-endian
    EXPECT_EQ(s.data()[3], 0x07);

    CountingListener l;
    GameClock_C b;
    l.clock = &b;
    b.setListener(&l);
    // read replaces the count but keeps the listener that was already set on the clock.
    ASSERT_TRUE(b.read(s));
    EXPECT_EQ(b.getTicks(), 123456789u);
    EXPECT_EQ(b.getListener(), &l);

    MemStream_C shortStream;
    shortStream.writeUInt16(7);
    // Two bytes are too few for the count, so read fails and the clock keeps the value it had.
    EXPECT_FALSE(b.read(shortStream));
    EXPECT_EQ(b.getTicks(), 123456789u);
}

// --- the queue ------------------------------------------------------------------

// A timed event whose run is a test's function; it records its own runs.
class ProbeEvent : public Event_C {
public:
    // deaths, when given, counts destructor calls. This lets a test tell whether, and how many
    // times, the queue freed its events.
    ProbeEvent(int type, std::vector<std::string>* log, std::string tag, std::function<void()> action = nullptr,
               int* deaths = nullptr)
        : type_(type), log_(log), tag_(std::move(tag)), action_(std::move(action)), deaths_(deaths)
    {
    }
    ~ProbeEvent() override
    {
        if (deaths_)
            ++*deaths_;
    }
    int typeId() const override { return type_; }
    // The tag is logged before the action runs. The log therefore shows run order even when the
    // action goes back into the queue or the clock.
    int invoke(Interface_C*) override
    {
        log_->push_back(tag_);
        if (action_)
            action_();
        return 0;
    }

private:
    int type_;
    std::vector<std::string>* log_;
    std::string tag_;
    std::function<void()> action_;
    int* deaths_;
};

// The clock is set to 1000, which is "now" for every queue test. TearDown drops the event makers
// that the read tests register; otherwise they would carry into later tests.
struct QueueTest : ::testing::Test {
    GameClock_C clock;
    EventQueue_C queue{&clock};
    std::vector<std::string> log;

    void SetUp() override { clock.setTicks(1000); }
    void TearDown() override { clearEventMakers(); }

    // Returns a raw new event. The queue owns it once enqueue accepts it and frees it after it
    // runs; a refused event stays with the caller.
    ProbeEvent* probe(const std::string& tag, std::function<void()> action = nullptr, int* deaths = nullptr)
    {
        return new ProbeEvent(EVENT_HOURLY, &log, tag, std::move(action), deaths);
    }
    // Pops until popDue reports that nothing is due at the clock's current tick.
    void runDue()
    {
        while (queue.popDue(nullptr)) {
        }
    }
};

TEST_F(QueueTest, DueOrderIsStableForEqualTicks)
{
    // Serials are issued 1, 2, 3, … in enqueue order, whatever the due tick.
    EXPECT_EQ(queue.enqueue(1010, probe("c")), 1);
    EXPECT_EQ(queue.enqueue(1005, probe("a")), 2);
    EXPECT_EQ(queue.enqueue(1010, probe("d")), 3);
    EXPECT_EQ(queue.enqueue(1005, probe("b")), 4);
    EXPECT_EQ(queue.enqueue(1020, probe("e")), 5);

    // At 1009 only the two 1005 entries are due, and they run in the order they were enqueued.
    clock.setTicks(1009);
    runDue();
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));
    clock.setTicks(1010);
    runDue();
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_EQ(queue.count(), 1);
}

TEST_F(QueueTest, PastTicksAreRefusedAndNowIsAccepted)
{
    int deaths = 0;
    ProbeEvent* late = probe("late", nullptr, &deaths);
    // A tick before now is refused with serial 0, and the event is not taken: deaths stays 0 until
    // the test deletes it itself.
    EXPECT_EQ(queue.enqueue(999, late), 0);
    EXPECT_TRUE(queue.empty());
    EXPECT_EQ(deaths, 0); // still the caller's
    delete late;
    // A null event is refused the same way, even for a tick that is not in the past.
    EXPECT_EQ(queue.enqueue(0, nullptr), 0);

    EXPECT_EQ(queue.enqueue(1000, probe("now")), 1);
    runDue();
    EXPECT_EQ(log, (std::vector<std::string>{"now"}));
}

TEST_F(QueueTest, DueTicksCompareUnsigned)
{
    clock.setTicks(0x80000010u);
    // As signed numbers 0x7FFFFFFF would lie after 0x80000010.
    std::unique_ptr<ProbeEvent> past(probe("past"));
    // 0x7FFFFFFF is below 0x80000010 as an unsigned count, so this tick is in the past and is
    // refused.
    EXPECT_EQ(queue.enqueue(0x7FFFFFFFu, past.get()), 0);
    EXPECT_NE(queue.enqueue(0x90000000u, probe("future")), 0);
    // The 0x90000000 entry is accepted but not yet due, so nothing pops.
    EXPECT_FALSE(queue.popDue(nullptr));
}

TEST_F(QueueTest, EventsQueuedForNowByARunningEventRunInTheSamePass)
{
    // "second" is due at the current tick. The next popDue of the same runDue loop finds it, so it
    // runs before runDue returns.
    queue.enqueue(1000, probe("first", [&] { queue.enqueue(clock.getTicks(), probe("second")); }));
    runDue();
    EXPECT_EQ(log, (std::vector<std::string>{"first", "second"}));
    EXPECT_TRUE(queue.empty());
}

TEST_F(QueueTest, AnEventThatClearsTheQueueIsNotFreedTwice)
{
    int deaths = 0;
    // By the time the clearer runs it is already off the queue. clear frees only the victim, and
    // the clearer is freed after its run, giving 2 deaths and no double free.
    queue.enqueue(1000, probe("clearer", [&] { queue.clear(); }, &deaths));
    queue.enqueue(1000, probe("victim", nullptr, &deaths));
    runDue();
    EXPECT_EQ(log, (std::vector<std::string>{"clearer"}));
    EXPECT_EQ(deaths, 2);
    EXPECT_TRUE(queue.empty());
}

TEST_F(QueueTest, AnEventThatAdvancesTheClockRunsTheNextOnesOnce)
{
    // Advancing the clock from inside an event pops again (as the interface's
    // tick listener does); the running event is already off the queue.
    struct Popper : TickListener_C {
        EventQueue_C* q;
        void tickAction(int) override
        {
            while (q->popDue(nullptr)) {
            }
        }
    } popper;
    popper.q = &queue;
    clock.setListener(&popper);
    int deaths = 0;
    // Advancing to 1005 makes "later" (due 1003) run inside the nested pops. The outer runDue then
    // finds the queue empty, so "later" is logged once.
    queue.enqueue(1000, probe("advancer", [&] { clock.advance(5); }, &deaths));
    queue.enqueue(1003, probe("later", nullptr, &deaths));
    runDue();
    EXPECT_EQ(log, (std::vector<std::string>{"advancer", "later"}));
    EXPECT_EQ(deaths, 2);
    // Detached before the test ends because popper is a local that dies with the test.
    clock.setListener(nullptr);
}

TEST_F(QueueTest, RemoveHandsTheEventBack)
{
    int deaths = 0;
    queue.enqueue(1001, probe("a", nullptr, &deaths));
    const int32_t s = queue.enqueue(1002, probe("b", nullptr, &deaths));
    // remove hands ownership back without freeing, so deaths stays 0 until the test deletes the
    // event.
    Event_C* e = queue.remove(s);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(deaths, 0);
    delete e;
    // A serial that was already removed is not found a second time.
    EXPECT_EQ(queue.remove(s), nullptr);
    EXPECT_EQ(queue.count(), 1);
}

TEST_F(QueueTest, SerialsSkipZeroWhenTheyWrap)
{
    // A stored counter of -2 issues -1, then 1.
    MemStream_C s;
    // The stream layout is a 32-bit serial counter, then an entry count, here 0.
    s.writeInt32(-2);
    s.writeInt32(0);
    ASSERT_TRUE(queue.read(s));
    EXPECT_EQ(queue.enqueue(1000, probe("x")), -1);
    EXPECT_EQ(queue.enqueue(1000, probe("y")), 1);
}

TEST_F(QueueTest, StoredBytesOfAnEmptyQueue)
{
    MemStream_C s;
    queue.write(s);
    // A fresh queue stores a counter of 0 and a count of 0. The counter is the last serial issued,
    // which is why 0 leads to serial 1 and a stored 2 leads to serial 3.
    ASSERT_EQ(s.size(), 8u);
    const uint8_t expected[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(0, memcmp(s.data(), expected, 8));
}

TEST_F(QueueTest, StoredBytesAndRoundTrip)
{
    queue.enqueue(0x01020304, new PlaceholderEvent_C(EVENT_NIGHTLY));
    queue.enqueue(2000, new PlaceholderEvent_C(EVENT_EXPIRE_MAGLT));
    MemStream_C s;
    queue.write(s);
    // Entries are written in due order, so 2000 comes before 0x01020304 even though it was
    // enqueued second. Each entry is a due tick, a serial and a type, every field 32-bit
    // little-endian.
    const uint8_t expected[] = {
        2, 0, 0, 0,                                        // next serial
        2, 0, 0, 0,                                        // count
        0xD0, 0x07, 0, 0, 2, 0, 0, 0, 0x32, 0x23, 0, 0,    // due 2000, serial 2, type 9010
        4, 3, 2, 1, 1, 0, 0, 0, 0x28, 0x23, 0, 0,          // due 0x01020304, serial 1, type 9000
    };
    ASSERT_EQ(s.size(), sizeof expected);
    EXPECT_EQ(0, memcmp(s.data(), expected, sizeof expected));

    EventQueue_C back(&clock);
    ASSERT_TRUE(back.read(s));
    ASSERT_EQ(back.count(), 2);
    EXPECT_EQ(back.head()->due, 2000u);
    EXPECT_EQ(back.head()->serial, 2);
    EXPECT_EQ(back.head()->event->typeId(), EVENT_EXPIRE_MAGLT);
    EXPECT_EQ(back.head()->next->due, 0x01020304u);
    EXPECT_EQ(back.head()->next->serial, 1);
    EXPECT_EQ(back.head()->next->event->typeId(), EVENT_NIGHTLY);
    // The restored counter continues the sequence: 2 was the last serial issued, so the next is 3.
    EXPECT_EQ(back.enqueue(5000, new PlaceholderEvent_C(EVENT_HOURLY)), 3);
}

TEST_F(QueueTest, ReadBuildsRegisteredClassesAndDropsUnknownTypes)
{
    // The maker lambda captures nothing, so it reaches the fixture's log through this static.
    static std::vector<std::string>* made;
    made = &log;
    registerTimedEvent(EVENT_EXPIRE_FIZZLE, [] {
        return std::unique_ptr<Event_C>(new ProbeEvent(EVENT_EXPIRE_FIZZLE, made, "fizzle"));
    });
    MemStream_C s;
    s.writeInt32(7);
    s.writeInt32(3);
    // 4000 is not a timed id and 12345 has no maker. Both entries are dropped with a message on
    // stderr, and only the registered entry (serial 6) is kept.
    const int32_t entries[3][3] = {{1000, 5, 4000}, {1001, 6, EVENT_EXPIRE_FIZZLE}, {1002, 7, 12345}};
    for (const auto& e : entries)
        for (int32_t v : e)
            s.writeInt32(v);
    testing::internal::CaptureStderr();
    ASSERT_TRUE(queue.read(s));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("ERROR! eventID == 4000!"), std::string::npos);
    EXPECT_NE(err.find("ERROR! eventID == 12345!"), std::string::npos);
    ASSERT_EQ(queue.count(), 1);
    EXPECT_EQ(queue.head()->serial, 6);
    // Only the fizzle entry survives, so advancing to 1002 runs exactly one event.
    clock.setTicks(1002);
    runDue();
    EXPECT_EQ(log, (std::vector<std::string>{"fizzle"}));
}

// A stored queue out of due order (a damaged or edited save) is put in
// order: an entry due later never holds back one that is due.
TEST_F(QueueTest, ReadPutsAStoredQueueInDueOrder)
{
    static std::vector<std::string>* made;
    made = &log;
    registerTimedEvent(EVENT_EXPIRE_FIZZLE, [] {
        return std::unique_ptr<Event_C>(new ProbeEvent(EVENT_EXPIRE_FIZZLE, made, "fizzle"));
    });
    registerTimedEvent(EVENT_EXPIRE_MAGLT, [] {
        return std::unique_ptr<Event_C>(new ProbeEvent(EVENT_EXPIRE_MAGLT, made, "light"));
    });
    MemStream_C s;
    s.writeInt32(9);
    s.writeInt32(3);
    const int32_t entries[3][3] = {
        {5000, 7, EVENT_EXPIRE_FIZZLE}, {1001, 8, EVENT_EXPIRE_MAGLT}, {5000, 9, EVENT_EXPIRE_MAGLT}};
    for (const auto& e : entries)
        for (int32_t v : e)
            s.writeInt32(v);
    // The stored order is 5000, 1001, 5000. After read, the head is serial 8 (due 1001), and the
    // two 5000 entries keep their stored order, 7 then 9.
    ASSERT_TRUE(queue.read(s));
    ASSERT_EQ(queue.count(), 3);
    EXPECT_EQ(queue.head()->serial, 8);
    clock.setTicks(1001);
    runDue();
    EXPECT_EQ(log, (std::vector<std::string>{"light"})) << "the entry due at 1001 ran";
    clock.setTicks(5000);
    runDue();
    EXPECT_EQ(log, (std::vector<std::string>{"light", "fizzle", "light"})) << "equal ticks keep the stored order";
    EXPECT_TRUE(queue.empty());
}

TEST_F(QueueTest, ShortOrLyingStreamsLeaveTheQueueEmpty)
{
    queue.enqueue(1500, probe("kept?"));
    MemStream_C lying;
    lying.writeInt32(3);
    // Only one more 32-bit value follows this count. read fails, and the queue is left empty,
    // dropping even the event that was enqueued before the read.
    lying.writeInt32(1000000); // far more entries than bytes
    lying.writeInt32(1);
    EXPECT_FALSE(queue.read(lying));
    EXPECT_TRUE(queue.empty());

    MemStream_C cut;
    cut.writeInt32(3);
    cut.writeInt32(2);
    for (int v : {1000, 1, 9000, 1001})
        cut.writeInt32(v);
    // The second entry's type is cut to two bytes, so read fails and discards the first entry it
    // had already read.
    cut.writeUInt16(2);
    EXPECT_FALSE(queue.read(cut));
    EXPECT_TRUE(queue.empty());
}

TEST(EventMakers, TablesPlaceholdersAndRegistration)
{
    EXPECT_TRUE(isMapEventId(1000));
    EXPECT_TRUE(isMapEventId(2000));
    for (int id : {1004, 1015, 1016, 1019, 1020, 1021, 4000, 9000})
        EXPECT_FALSE(isMapEventId(id)) << id;
    EXPECT_TRUE(isTimedEventId(7001));
    EXPECT_FALSE(isTimedEventId(4000));
    // registerTimedEvent refuses an id that isTimedEventId rejects.
    EXPECT_FALSE(registerTimedEvent(4000, [] { return std::unique_ptr<Event_C>(); }));

    EventParams_S p;
    std::unique_ptr<Event_C> hall = createMapEvent(1000, &p);
    ASSERT_NE(hall, nullptr);
    EXPECT_EQ(hall->typeId(), 1000);
    EXPECT_EQ(hall->invoke(nullptr), 0);
    EXPECT_EQ(createMapEvent(1004, &p), nullptr);
    EXPECT_EQ(createTimedEvent(4000), nullptr);
    // A timed id with no registered maker still yields an event carrying that type.
    ASSERT_NE(createTimedEvent(9100), nullptr);
    EXPECT_EQ(createTimedEvent(9100)->typeId(), 9100);
}

} // namespace
