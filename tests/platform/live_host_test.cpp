#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "keyboard_handler.h"
#include "keyboard_keys.h"
#include "live_host.h"
#include "test_pc.h"

namespace pc {
namespace {

using Words = std::vector<uint16_t>;

Words StoredWords(BiosDataArea& bda) {
    Words words;
    while (std::optional<uint16_t> word = KeyBufferPop(bda)) words.push_back(*word);
    return words;
}

KeyInput Tap(KeyPosition key) {
    KeyInput input;
    input.scanCodes = MakeCodes(key);
    const std::vector<uint8_t> release = BreakCodes(key);
    input.scanCodes.insert(input.scanCodes.end(), release.begin(), release.end());
    return input;
}

TEST(KeyQueue, StopsAtTheKeyThatSatisfiesTheWaitAndKeepsTheRest) {
    testing_support::TestPc pc;
    KeyQueue queue;
    for (KeyPosition key : {keys::kA, keys::kB, keys::kC}) queue.Push(Tap(key));
    int delivered = 0;
    const auto secondKey = [&] { return ++delivered == 2; };

    EXPECT_TRUE(queue.Deliver(pc.machine, secondKey));
    EXPECT_FALSE(queue.empty());
    EXPECT_EQ(StoredWords(pc.machine.bda), (Words{0x1E61, 0x3062}));   // 'a', 'b'

    EXPECT_FALSE(queue.Deliver(pc.machine, nullptr));
    EXPECT_TRUE(queue.empty());
    EXPECT_EQ(StoredWords(pc.machine.bda), (Words{0x2E63}));   // 'c'
}

TEST(KeyQueue, LayoutKeysStoreTheLayoutsCharacterWithThePhysicalKey) {
    testing_support::TestPc pc;
    KeyQueue queue;
    // The key right of P on a German keyboard: its scan code, the layout's u-umlaut (81h).
    queue.Push(KeyInput{{}, true, keys::kLeftBracket.make, 0x81});
    // A dead key stores nothing; the key after it still arrives.
    queue.Push(KeyInput{{}, true, keys::kEquals.make, std::nullopt});
    queue.Push(Tap(keys::kEnter));
    EXPECT_FALSE(queue.Deliver(pc.machine, nullptr));
    EXPECT_EQ(StoredWords(pc.machine.bda), (Words{0x1A81, 0x1C0D}));
}

TEST(KeyQueue, ClearDropsWhatWasQueued) {
    testing_support::TestPc pc;
    KeyQueue queue;
    queue.Push(Tap(keys::kA));
    queue.Clear();
    EXPECT_TRUE(queue.empty());
    EXPECT_FALSE(queue.Deliver(pc.machine, [] { return true; }));
    EXPECT_EQ(StoredWords(pc.machine.bda), Words{});
}

TEST(KeyQueue, ABoundedQueueDropsTheOldestKeysWhenFull) {
    testing_support::TestPc pc;
    KeyQueue queue(2);
    for (KeyPosition key : {keys::kA, keys::kB, keys::kC}) queue.Push(Tap(key));
    EXPECT_EQ(queue.size(), 2u);
    EXPECT_FALSE(queue.Deliver(pc.machine, nullptr));
    EXPECT_EQ(StoredWords(pc.machine.bda), (Words{0x3062, 0x2E63}));   // 'b', 'c': 'a' was dropped

    // A capacity of 0 still holds the newest key.
    KeyQueue least(0);
    least.Push(Tap(keys::kA));
    least.Push(Tap(keys::kB));
    EXPECT_EQ(least.size(), 1u);
    EXPECT_FALSE(least.Deliver(pc.machine, nullptr));
    EXPECT_EQ(StoredWords(pc.machine.bda), (Words{0x3062}));

    // An unbounded queue keeps every key.
    KeyQueue unbounded;
    for (int i = 0; i < 100; ++i) unbounded.Push(Tap(keys::kA));
    EXPECT_EQ(unbounded.size(), 100u);
}

// 800 dots a line, 449 lines a frame at 25.175 MHz: frame 1 begins
// 359200 / 25.175e6 s = 14268123.14 ns after the start, so at 14268124 ns.
constexpr int64_t kFrame1Ns = 14'268'124;
constexpr int64_t kFrame2Ns = 28'536'247;   // 718400 dots: 28536246.28 ns

TEST(FrameGate, OpensOnceInEachEmulatedFrame) {
    FrameGate gate;
    EXPECT_EQ(gate.frame(), -1);
    EXPECT_FALSE(gate.LookedAt(0));
    EXPECT_TRUE(gate.Due(0));
    EXPECT_FALSE(gate.Due(0));
    EXPECT_FALSE(gate.Due(kFrame1Ns - 1));
    EXPECT_TRUE(gate.LookedAt(kFrame1Ns - 1));
    EXPECT_EQ(gate.NextFrameNs(), kFrame1Ns);

    EXPECT_TRUE(gate.Due(kFrame1Ns));
    EXPECT_EQ(gate.frame(), 1);
    EXPECT_FALSE(gate.LookedAt(kFrame1Ns - 1));
    EXPECT_EQ(gate.NextFrameNs(), kFrame2Ns);
}

TEST(FrameGate, TheNextFrameAfterNowDoesNotDependOnTheLastLook) {
    FrameGate gate;
    EXPECT_TRUE(gate.Due(0));
    // A look put off in frame 1 (the host did not ask the gate): the wake is
    // at frame 2, though the gate last looked at frame 0.
    EXPECT_EQ(FrameGate::NextFrameAfterNs(kFrame1Ns), kFrame2Ns);
    EXPECT_EQ(FrameGate::NextFrameAfterNs(kFrame1Ns - 1), kFrame1Ns);
    EXPECT_EQ(FrameGate::NextFrameAfterNs(0), kFrame1Ns);
    EXPECT_EQ(gate.NextFrameNs(), kFrame1Ns);
}

TEST(FrameGate, AFrameSkippedWhileAsleepIsNotLookedAtLate) {
    FrameGate gate;
    EXPECT_TRUE(gate.Due(0));
    EXPECT_TRUE(gate.Due(kFrame2Ns));   // frame 1 passed unseen
    EXPECT_EQ(gate.frame(), 2);
    EXPECT_FALSE(gate.Due(kFrame2Ns + 1000));
}

}  // namespace
}  // namespace pc
