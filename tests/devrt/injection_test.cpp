// injection_test.cpp -- injected failures of every operation (the n-th call, either effect, several at once) and the operation trace.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "devrt_emulation.h"
#include "emu_fixture.h"

namespace pairreg {
namespace devrt {
namespace {

using emu::FailureEffect;
using emu::Op;
using pairreg_test::EmuTest;

// Device objects for calling every operation a few times over.
struct Fixtures {
  void *block = nullptr;
  // Each Free or FreeArray call from the table uses up one spare, and the index moves on even when
  // the call fails. Three of each are enough for the three calls OnlyTheNthCallFails makes; a
  // fourth would run past the end.
  void *spareBlocks[3] = {};
  Array array = nullptr;
  Array spareArrays[3] = {};
  Event start = nullptr, stop = nullptr;
  ChannelDesc desc;
  Texture tex{"imgTex"};
  // 16 floats are 64 bytes, the size of block and of the 4 x 4 one-float array, so copies of the
  // whole buffer fit both.
  float host[16] = {};
  int nextBlock = 0, nextArray = 0;

  // These calls count as operations too, so a test must call ResetControls after building the
  // object and before arming a failure. There is no destructor; the tests release the objects with
  // DeviceReset.
  Fixtures() {
    CreateChannelDesc(&desc, 32, 0, 0, 0, kChannelFloat);
    EXPECT_EQ(kSuccess, Malloc(&block, sizeof host));
    for (void *&b : spareBlocks) EXPECT_EQ(kSuccess, Malloc(&b, 4));
    EXPECT_EQ(kSuccess, MallocArray(&array, &desc, 4, 4));
    for (Array &a : spareArrays) EXPECT_EQ(kSuccess, MallocArray(&a, &desc, 1, 1));
    EXPECT_EQ(kSuccess, EventCreate(&start));
    EXPECT_EQ(kSuccess, EventCreate(&stop));
    // Both events need a record, or EventElapsedTime on them would fail without any injection.
    EXPECT_EQ(kSuccess, EventRecord(start));
    EXPECT_EQ(kSuccess, EventRecord(stop));
  }
};

// Each call must perform its operation exactly once, so that the n-th use of the lambda is also
// the n-th call the injection counts.
struct OpCall {
  Op op;
  std::function<Status(Fixtures &)> call;
};

// Every operation but GetLastError (which reads the state these tests
// check), each call repeatable.
const std::vector<OpCall> &EveryOperation() {
  // Built on first use and then shared. The lambdas capture nothing and get their device objects
  // as an argument, so one table serves every new Fixtures. The allocating calls drop their
  // result, which stays live until a DeviceReset.
  static const std::vector<OpCall> calls = {
      {Op::kGetDeviceCount, [](Fixtures &) { int n; return GetDeviceCount(&n); }},
      {Op::kGetDeviceProperties,
       [](Fixtures &) { DeviceProperties p; return GetDeviceProperties(&p, 0); }},
      {Op::kSetDevice, [](Fixtures &) { return SetDevice(0); }},
      {Op::kEventCreate, [](Fixtures &) { Event e; return EventCreate(&e); }},
      {Op::kEventRecord, [](Fixtures &f) { return EventRecord(f.start); }},
      {Op::kEventSynchronize, [](Fixtures &f) { return EventSynchronize(f.stop); }},
      {Op::kEventElapsedTime,
       [](Fixtures &f) { float ms; return EventElapsedTime(&ms, f.start, f.stop); }},
      {Op::kCreateChannelDesc,
       [](Fixtures &) { ChannelDesc d; return CreateChannelDesc(&d, 32, 0, 0, 0, kChannelFloat); }},
      {Op::kMalloc, [](Fixtures &) { void *p; return Malloc(&p, 8); }},
      {Op::kMemset, [](Fixtures &f) { return Memset(f.block, 0, sizeof f.host); }},
      {Op::kFree, [](Fixtures &f) { return Free(f.spareBlocks[f.nextBlock++]); }},
      {Op::kMallocArray, [](Fixtures &f) { Array a; return MallocArray(&a, &f.desc, 2, 2); }},
      {Op::kFreeArray, [](Fixtures &f) { return FreeArray(f.spareArrays[f.nextArray++]); }},
      {Op::kMemcpyToArray,
       [](Fixtures &f) { return MemcpyToArray(f.array, 0, 0, f.host, sizeof f.host); }},
      {Op::kMemcpyToHost, [](Fixtures &f) { return MemcpyToHost(f.host, f.block, sizeof f.host); }},
      {Op::kBindTextureToArray,
       [](Fixtures &f) { return BindTextureToArray(&f.tex, f.array, &f.desc); }},
      {Op::kLaunch, [](Fixtures &) { return emu::BeginLaunch("k", {1, 1, 1}, {16, 16, 1}); }},
      {Op::kSynchronize, [](Fixtures &) { return Synchronize(); }},
      {Op::kDeviceReset, [](Fixtures &) { return DeviceReset(); }},
      {Op::kThreadExit, [](Fixtures &) { return ThreadExit(); }},
  };
  return calls;
}

using InjectionTest = EmuTest;

TEST_F(InjectionTest, TheTableCoversEveryOperation) {
  std::set<Op> covered;
  for (const OpCall &c : EveryOperation()) covered.insert(c.op);
  covered.insert(Op::kGetLastError);
  // Enumerators count from 0 and kThreadExit is the last, so its value plus one is the number of
  // operations. The set ignores repeats, so a doubled entry cannot make up for a missing one.
  EXPECT_EQ(static_cast<size_t>(Op::kThreadExit) + 1, covered.size());
}

TEST_F(InjectionTest, OnlyTheNthCallFails) {
  for (FailureEffect effect : {FailureEffect::kOperationFails, FailureEffect::kStatusOnly}) {
    for (const OpCall &c : EveryOperation()) {
      const bool fails = effect == FailureEffect::kOperationFails;
      SCOPED_TRACE(::testing::Message() << emu::OpName(c.op) << (fails ? ", fails" : ", status only"));
      // New objects for each pass, because the calls use up spares and some of them reset the
      // device. The ResetControls after it sets the counts back, or the constructor's own calls
      // would shift which call is the second.
      Fixtures f;
      emu::ResetControls();
      emu::InjectFailure(c.op, 2, kErrorLaunchFailure, effect);
      EXPECT_EQ(kSuccess, c.call(f));
      // Reading the last error after each call also clears it, so each check sees only the call
      // just made.
      EXPECT_EQ(kSuccess, GetLastError());
      EXPECT_EQ(kErrorLaunchFailure, c.call(f));
      // Both effects return the injected status, but only a failing operation records it for
      // GetLastError.
      EXPECT_EQ(fails ? kErrorLaunchFailure : kSuccess, GetLastError());
      EXPECT_EQ(kSuccess, c.call(f));
      EXPECT_EQ(kSuccess, GetLastError());
      ASSERT_EQ(kSuccess, DeviceReset());
    }
  }
}

// What the first call leaves behind: done with a status-only failure,
// nothing with a failing operation.
TEST_F(InjectionTest, OnlyStatusOnlyFailuresDoTheWork) {
  // The probe returns one number that changes when the call has done its work and stays the same
  // when it has not.
  struct Case {
    Op op;
    std::function<Status(Fixtures &)> call;
    std::function<double(Fixtures &)> probe;
  };
  // Allocations raise this count and frees lower it, so the test asks only whether it changed.
  auto live = [](Fixtures &) { return static_cast<double>(emu::LiveAllocations()); };
  auto firstTexel = [](Fixtures &f) {
    emu::ArrayView view;
    return emu::ViewArray(f.array, &view) ? static_cast<double>(view.texels[0]) : -1.0;
  };
  // This probe runs with the injection already armed and is itself a MemcpyToHost. It cannot serve
  // the kMemcpyToHost case, where it would take the injected first call; that case looks at the
  // host buffer instead.
  auto firstDeviceByte = [](Fixtures &f) {
    unsigned char byte = 0;
    EXPECT_EQ(kSuccess, MemcpyToHost(&byte, f.block, 1));
    return static_cast<double>(byte);
  };
  const Case kCases[] = {
      {Op::kMalloc, [](Fixtures &) { void *p; return Malloc(&p, 8); }, live},
      {Op::kFree, [](Fixtures &f) { return Free(f.spareBlocks[0]); }, live},
      {Op::kMallocArray, [](Fixtures &f) { Array a; return MallocArray(&a, &f.desc, 2, 2); }, live},
      {Op::kFreeArray, [](Fixtures &f) { return FreeArray(f.spareArrays[0]); }, live},
      {Op::kDeviceReset, [](Fixtures &) { return DeviceReset(); }, live},
      {Op::kMemset, [](Fixtures &f) { return Memset(f.block, 7, 4); }, firstDeviceByte},
      {Op::kMemcpyToArray,
       [](Fixtures &f) {
         f.host[0] = 42.0f;
         return MemcpyToArray(f.array, 0, 0, f.host, sizeof f.host);
       },
       firstTexel},
      {Op::kMemcpyToHost,
       [](Fixtures &f) { return MemcpyToHost(f.host, f.block, sizeof f.host); },
       [](Fixtures &f) { return static_cast<double>(f.host[0]); }},
      {Op::kBindTextureToArray,
       [](Fixtures &f) { return BindTextureToArray(&f.tex, f.array, &f.desc); },
       [](Fixtures &f) { return f.tex.array == nullptr ? 0.0 : 1.0; }},
      {Op::kSetDevice, [](Fixtures &) { return SetDevice(1); },
       [](Fixtures &) { return static_cast<double>(emu::CurrentDevice()); }},
  };
  for (FailureEffect effect : {FailureEffect::kOperationFails, FailureEffect::kStatusOnly}) {
    for (const Case &c : kCases) {
      const bool done = effect == FailureEffect::kStatusOnly;
      SCOPED_TRACE(::testing::Message() << emu::OpName(c.op) << (done ? ", status only" : ", fails"));
      Fixtures f;
      // The value 1 also differs from the 7 that the kMemset case writes, so that probe goes from
      // 1 to 7.
      ASSERT_EQ(kSuccess, Memset(f.block, 1, sizeof f.host));  // so that a copy back shows
      emu::ResetControls();
      // SetDevice(1) needs a second device, so that its status-only case can move the current
      // device from 0 to 1.
      emu::SetDevices({2, 2});
      emu::InjectFailure(c.op, 1, kErrorUnknown, effect);
      const double before = c.probe(f);
      EXPECT_EQ(kErrorUnknown, c.call(f));
      // A Fixtures object holds four blocks and four arrays, so a status-only Malloc takes the
      // live count from 8 to 9 and a failing one leaves it at 8.
      EXPECT_EQ(done, c.probe(f) != before);
      EXPECT_EQ(done ? kSuccess : kErrorUnknown, GetLastError());
      emu::ResetControls();
      ASSERT_EQ(kSuccess, DeviceReset());
    }
  }
}

TEST_F(InjectionTest, SeveralArmedAtOnce) {
  // Each operation has its own count. Malloc calls 1 and 3 fail with different statuses while 2, 4
  // and 5 succeed, and of the four Free calls only the second fails.
  emu::InjectFailure(Op::kMalloc, 1, kErrorMemoryAllocation);
  emu::InjectFailure(Op::kMalloc, 3, kErrorInitialization);
  emu::InjectFailure(Op::kFree, 2, kErrorIllegalAddress);
  void *a = nullptr, *b = nullptr, *c = nullptr;
  EXPECT_EQ(kErrorMemoryAllocation, Malloc(&a, 4));
  EXPECT_EQ(kSuccess, Malloc(&a, 4));
  EXPECT_EQ(kErrorInitialization, Malloc(&b, 4));
  EXPECT_EQ(kSuccess, Malloc(&b, 4));
  EXPECT_EQ(kSuccess, Malloc(&c, 4));
  EXPECT_EQ(kSuccess, Free(a));
  EXPECT_EQ(kErrorIllegalAddress, Free(b));
  // The failed Free left b allocated, so it can be freed now and the live count still ends at 0.
  EXPECT_EQ(kSuccess, Free(b));
  EXPECT_EQ(kSuccess, Free(c));
  EXPECT_EQ(0u, emu::LiveAllocations());
  emu::ResetControls();  // counts from 1 again, injections gone
  EXPECT_EQ(kSuccess, Malloc(&a, 4));
  EXPECT_EQ(kSuccess, Free(a));
}

// A failing GetLastError leaves its status as the last error; a status-only
// one clears the real error and still reports its own.
TEST_F(InjectionTest, GetLastErrorFailures) {
  EXPECT_EQ(kErrorInvalidDevice, SetDevice(9));
  emu::InjectFailure(Op::kGetLastError, 1, kErrorLaunchFailure);
  EXPECT_EQ(kErrorLaunchFailure, GetLastError());
  // This call is not injected. It returns the status that the first one recorded in place of the
  // kErrorInvalidDevice from SetDevice.
  EXPECT_EQ(kErrorLaunchFailure, GetLastError());
  EXPECT_EQ(kSuccess, GetLastError());

  emu::ResetControls();
  EXPECT_EQ(kErrorInvalidDevice, SetDevice(9));
  emu::InjectFailure(Op::kGetLastError, 1, kErrorLaunchFailure, FailureEffect::kStatusOnly);
  EXPECT_EQ(kErrorLaunchFailure, GetLastError());
  EXPECT_EQ(kSuccess, GetLastError());
}

// This operation differs from those probed above: it fills in its result even under the default
// effect, where the operation fails.
TEST_F(InjectionTest, ChannelDescIsWrittenEvenWhenTheCallFails) {
  emu::InjectFailure(Op::kCreateChannelDesc, 1, kErrorUnknown);
  ChannelDesc desc;
  EXPECT_EQ(kErrorUnknown, CreateChannelDesc(&desc, 32, 32, 0, 0, kChannelFloat));
  EXPECT_EQ(32, desc.x);
  EXPECT_EQ(32, desc.y);
  EXPECT_EQ(0, desc.z);
  EXPECT_EQ(kChannelFloat, desc.kind);
}

TEST_F(InjectionTest, TraceListsOperationsAndDetailsInOrder) {
  emu::SetDevices({4, 4});
  DeviceProperties properties;
  ChannelDesc desc;
  Array array = nullptr;
  void *block = nullptr;
  Texture tex("refTex");
  float host[6] = {};
  Event event = nullptr;
  // The statuses are ignored because only the trace is under test. The order of these calls must
  // match kExpected entry by entry.
  SetDevice(1);
  // Asks for device 0 while device 1 is current, so the traced detail has to be the argument and
  // not the current device.
  GetDeviceProperties(&properties, 0);
  CreateChannelDesc(&desc, 32, 0, 0, 0, kChannelFloat);
  MallocArray(&array, &desc, 3, 2);
  MemcpyToArray(array, 0, 0, host, sizeof host);
  BindTextureToArray(&tex, array, &desc);
  Malloc(&block, 24);
  Memset(block, 0, 12);
  emu::BeginLaunch("evalKernel", {1, 1, 1}, {16, 16, 1});
  EventCreate(&event);
  EventRecord(event);
  MemcpyToHost(host, block, 24);
  GetLastError();
  Free(block);
  FreeArray(array);
  Synchronize();
  DeviceReset();
  // The detail is an ordinal, a byte count, a width x height or a name, and empty for the rest.
  // The six floats of host are 24 bytes, which is also 3 x 2 texels of 4 bytes.
  const std::vector<std::pair<Op, std::string>> kExpected = {
      {Op::kSetDevice, "1"},          {Op::kGetDeviceProperties, "0"},
      {Op::kCreateChannelDesc, ""},   {Op::kMallocArray, "3x2"},
      {Op::kMemcpyToArray, "24"},     {Op::kBindTextureToArray, "refTex"},
      {Op::kMalloc, "24"},            {Op::kMemset, "12"},
      {Op::kLaunch, "evalKernel"},    {Op::kEventCreate, ""},
      {Op::kEventRecord, ""},         {Op::kMemcpyToHost, "24"},
      {Op::kGetLastError, ""},        {Op::kFree, ""},
      {Op::kFreeArray, ""},           {Op::kSynchronize, ""},
      {Op::kDeviceReset, ""},
  };
  const std::vector<emu::TraceEntry> trace = emu::Trace();
  // The fixture's own DeviceReset must not be in the trace, which is why SetUp calls ResetControls
  // once more after it.
  ASSERT_EQ(kExpected.size(), trace.size());
  for (size_t i = 0; i < trace.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(emu::OpName(kExpected[i].first), std::string(emu::OpName(trace[i].op)));
    EXPECT_EQ(kExpected[i].second, trace[i].detail);
  }
  emu::ClearTrace();
  EXPECT_TRUE(emu::Trace().empty());
  Synchronize();
  ASSERT_EQ(1u, emu::Trace().size());
  EXPECT_EQ(Op::kSynchronize, emu::Trace()[0].op);
}

TEST(OpName, EveryOperationHasItsOwnName) {
  std::set<std::string> names;
  // Relies on the enumerators being consecutive from 0 to kThreadExit. The second member of what
  // insert returns is false when the name was already there.
  for (int op = 0; op <= static_cast<int>(Op::kThreadExit); ++op) {
    const std::string name = emu::OpName(static_cast<Op>(op));
    EXPECT_TRUE(names.insert(name).second) << name;
  }
  EXPECT_EQ("MallocArray", std::string(emu::OpName(Op::kMallocArray)));
  EXPECT_EQ("Launch", std::string(emu::OpName(Op::kLaunch)));
}

}  // namespace
}  // namespace devrt
}  // namespace pairreg
