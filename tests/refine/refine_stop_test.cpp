// refine_stop_test.cpp -- AlignPair's stop question: asked between the refinement's passes, and a yes ends the refinement there.
#include <pairreg/demopair.h>
#include <pairreg/refine.h>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

struct Questions {
  int asked = 0;
  int stopFrom = 1 << 30;  // the first question answered yes
};

int Ask(void *context) {
  Questions &questions = *static_cast<Questions *>(context);
  return ++questions.asked >= questions.stopFrom ? 1 : 0;
}

void Ignore(void *, MapElement *, int, int, int, int, int) {}

// How often a refined registration of a demo pair asks, answered as `questions` says.
int QuestionsAsked(Questions questions) {
  DemoPair pair{};
  char error[4096];
  EXPECT_EQ(1, MakeDemoPair(256, 3, 20.0, &pair, error)) << error;
  int level = 0, width = 0, height = 0;
  MapElement *identity = DemoIdentityMap(256, &level, &width, &height);
  const AlignChoice choice = {1, 2, Ask, &questions};
  srand48(7);
  AlignPair(&choice, 256, 256, pair.image, nullptr, 256, 256, pair.reference, nullptr, level,
            width, height, 0, 0, identity, Ignore, nullptr);
  std::free(identity);
  FreeDemoPair(&pair);
  return questions.asked;
}

TEST(RefineStop, ABreakAfterTheFirstQuestionSkipsTheRemainingPasses) {
  const int unstopped = QuestionsAsked({});
  // Each stage of the refinement asks once more before it starts and stops there.
  const int stopped = QuestionsAsked({0, 1});
  EXPECT_GE(stopped, 1);
  EXPECT_LT(stopped, unstopped);
}

}  // namespace
