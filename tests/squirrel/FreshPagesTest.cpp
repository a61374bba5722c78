// The pages a native's long work takes afresh from the system are charged as it goes: at every
// part its meter charges, the thread's own count of them is read and charged with the part, so a
// budget smaller than the pages stops the native within a part of them, not at the end of the
// budget's slice with all the slice's pages in one piece. Ticks and page counts only, no clock.
#include "squirrel.h"
#include "sqworkmeter.h"
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <sys/mman.h>

namespace {

constexpr size_t kPage = 4096;

// Memory the system has not handed out yet, which the native touches a page at a time.
struct Region {
  char *base = nullptr;
  size_t pages = 0;
  size_t touched = 0;
};
Region g_region;

// touch(): writes one byte of every page of the region in turn, each charged as a page copied in
// one block through the meter, so that nearly all the pages' cost is the system's.
SQInteger Touch(HSQUIRRELVM v) {
  sqwork::Meter meter(v);
  for (size_t i = 0; i < g_region.pages; ++i) {
    if (!meter.Bulk(kPage)) return SQ_ERROR;
    static_cast<volatile char *>(g_region.base)[i * kPage] = 1;
    g_region.touched = i + 1;
  }
  return meter.Finish() ? 0 : SQ_ERROR;
}

class FreshPages : public ::testing::Test {
 protected:
  void SetUp() override {
    v_ = sq_open(1024);
    sq_pushroottable(v_);
    sq_pushstring(v_, "touch", -1);
    sq_newclosure(v_, Touch, 0);
    sq_newslot(v_, -3, SQFalse);
    sq_pop(v_, 1);
    g_region = Region();
    g_region.pages = kRegionBytes / kPage;
    void *p = mmap(nullptr, kRegionBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(p, MAP_FAILED);
    g_region.base = static_cast<char *>(p);
    // One page taken a touch: without huge pages, which the system hands out 512 pages at once.
    ASSERT_EQ(madvise(p, kRegionBytes, MADV_NOHUGEPAGE), 0);
  }
  void TearDown() override {
    if (g_region.base != nullptr) munmap(g_region.base, kRegionBytes);
    g_region = Region();
    sq_close(v_);
  }

  // 64 MB: far more pages than the budget below pays for, however the pages are charged.
  static constexpr size_t kRegionBytes = size_t(64) << 20;
  HSQUIRRELVM v_ = nullptr;
};

TEST_F(FreshPages, ANativesPagesAreChargedAtEachPartOfItsWork) {
  // A budget of 32 of the meter's parts of work, spent on pages long before the work's own ticks.
  constexpr SQInteger kBudget = 32 * sqwork::Meter::kPartTicks;
  // A part of the meter's work touches this many pages (a page's bytes are its work).
  constexpr SQInteger kPagesPerPart = sqwork::Meter::kPartTicks * SQ_WORK_BULK_BYTES_PER_TICK / SQInteger(kPage);
  // The pages one part takes, charged with the next: twice over for the shadow pages that a
  // sanitizer writes beside them, and a part's work besides. Charged at the slice's end instead,
  // the stop lands a slice's pages past the budget: sixteen parts' and more.
  constexpr SQInteger kMostPast = 3 * (sqwork::Meter::kPartTicks + kPagesPerPart * SQ_WORK_TICKS_PER_FRESH_PAGE);

  const std::string code = "touch();";
  ASSERT_TRUE(SQ_SUCCEEDED(sq_compilebuffer(v_, code.c_str(), SQInteger(code.size()), "pages", SQTrue)));
  sq_pushroottable(v_);
  sq_setcallbudget(v_, kBudget);
  sq_call(v_, 1, SQFalse, SQFalse);
  const bool stopped = sq_callbudgetspent(v_);
  const SQInteger past = sq_getcallbudgetpast(v_);
  const SQInteger pages = sq_getfreshpages(v_);
  sq_setcallbudget(v_, 0);
  sq_pop(v_, 1);

  ASSERT_TRUE(stopped) << "touched " << g_region.touched << " pages of " << g_region.pages << " within the budget";
  // Every page touched was counted and charged as it was taken.
  EXPECT_GE(pages, SQInteger(g_region.touched)) << "pages touched that were not charged";
  EXPECT_LE(past, kMostPast) << "stopped " << past << " ticks past the budget, " << pages
                             << " fresh pages charged in all: the pages came in one piece";
  // The work's own ticks were far from the budget: the pages stopped it.
  EXPECT_LT(SQInteger(g_region.touched) * SQInteger(kPage) / SQ_WORK_BULK_BYTES_PER_TICK, kBudget / 4);
}

}  // namespace
