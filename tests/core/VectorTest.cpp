// Tests of tesk::vector: growth rule, insertion paths, element lifetimes.
#include "tesk/core/GCRefable.h"
#include "tesk/core/nstd_string.h"
#include "tesk/core/vector.h"

#include <gtest/gtest.h>

#include <boost/intrusive_ptr.hpp>

namespace {

// Exercises tesk::vector with ints, strings and reference-counted objects. Ints show capacities
// and zero filling, strings show that values survive moves and shifts, and Counted shows through
// its reference count how many elements hold an object at a given moment. Expected capacities are
// exact numbers, so a change to the growth rule has to be matched here.
struct Counted : Ovek::GCRefable {
    explicit Counted(int v) : value(v) {}
    int value;
};
using CountedPtr = boost::intrusive_ptr<Counted>;

tesk::vector<nstd::string> Strings(std::initializer_list<const char*> texts)
{
    tesk::vector<nstd::string> result;
    for (const char* text : texts)
        result.push_back(nstd::string(text));
    return result;
}

TEST(TeskVector, GrowthRule)
{
    tesk::vector<int> v;
    std::vector<size_t> sizesAtGrowth;
    std::vector<size_t> capacities;
    for (int i = 0; i < 131; ++i) {
        // Checked before the push: a full vector has to grow on the next one, so this records the
        // size that triggers each growth.
        if (v.size() == v.capacity())
            sizesAtGrowth.push_back(v.size());
        v.push_back(i);
        if (capacities.empty() || capacities.back() != v.capacity())
            capacities.push_back(v.capacity());
    }
    EXPECT_EQ((std::vector<size_t>{1, 2, 4, 7, 11, 18, 30, 49, 80, 131}), capacities);
    EXPECT_EQ((std::vector<size_t>{0, 1, 2, 4, 7, 11, 18, 30, 49, 80}), sizesAtGrowth);
    for (int i = 0; i < 131; ++i)
        ASSERT_EQ(i, v[i]);

    // An insert that needs more than one growth step takes exactly what it needs.
    tesk::vector<int> w(3);
    // Three elements plus ten need 13, more than the 5 that one growth step from 3 would give.
    w.insert(w.begin() + 1, 10, 7);
    EXPECT_EQ(13u, w.capacity());
    tesk::vector<int> x(8);
    // Eight plus two need only 10, so the normal step applies: 8 + 4 + 1 + 1 = 14.
    x.insert(x.end(), 2, 1);
    EXPECT_EQ(14u, x.capacity());
}

TEST(TeskVector, InsertBothWaysAroundTheEnd)
{
    struct Case {
        size_t pos;
        size_t n;
        std::vector<const char*> expected;
    };
    const Case cases[] = {
        {1, 3, {"a", "x", "x", "x", "b", "c"}}, // gap runs past the old end
        {1, 1, {"a", "x", "b", "c"}},           // gap inside: tail moves up
        {0, 2, {"x", "x", "a", "b", "c"}},
        {3, 2, {"a", "b", "c", "x", "x"}},
        {2, 0, {"a", "b", "c"}},
    };
    for (const Case& c : cases) {
        // With 10 spare places the insert fits in the existing block; with none, the larger
        // inserts have to move to a new one.
        for (size_t spare : {0u, 10u}) {
            auto v = Strings({"a", "b", "c"});
            v.reserve(v.size() + spare);
            auto at = v.insert(v.begin() + c.pos, c.n, nstd::string("x"));
            ASSERT_EQ(c.expected.size(), v.size()) << c.pos << " " << c.n;
            EXPECT_EQ(v.begin() + c.pos, at);
            for (size_t i = 0; i < v.size(); ++i)
                EXPECT_EQ(c.expected[i], v[i]) << "case " << c.pos << "/" << c.n << " at " << i;
        }
    }
}

TEST(TeskVector, ValuesThatReferToOwnElements)
{
    auto v = Strings({"first", "second"});
    v.Reallocate(2, 2);
    v.push_back(v[0]); // full: the block moves while the argument points into it
    EXPECT_EQ("first", v[2]);
    // The insert shifts v[1] itself, so its value has to be secured before its old slot is
    // overwritten or released.
    v.insert(v.begin(), 2, v[1]);
    EXPECT_EQ("second", v[0]);
    EXPECT_EQ("second", v[1]);
    EXPECT_EQ("first", v[2]);
}

TEST(TeskVector, ElementsAreReferencedExactlyWhileHeld)
{
    // This array keeps one reference to each object, so the counts can still be read after the
    // vectors let go.
    CountedPtr items[4] = {CountedPtr(new Counted(0)), CountedPtr(new Counted(1)), CountedPtr(new Counted(2)),
                           CountedPtr(new Counted(3))};
    {
        tesk::vector<CountedPtr> v;
        for (auto& item : items)
            v.push_back(item);
        v.insert(v.begin() + 1, 2, items[3]);
        // One reference from the array, one from push_back and two from the insert.
        EXPECT_EQ(4, items[3]->RefCount());

        auto at = v.erase(v.begin() + 1, v.begin() + 3);
        EXPECT_EQ(v.begin() + 1, at);
        EXPECT_EQ(2, items[3]->RefCount());
        EXPECT_EQ(1, v[1]->value);

        EXPECT_EQ(v.begin() + 2, v.erase(v.begin() + 2, v.begin() + 2));
        EXPECT_EQ(4u, v.size());

        tesk::vector<CountedPtr> copy(v);
        EXPECT_EQ(v.capacity(), copy.capacity());
        EXPECT_EQ(3, items[0]->RefCount());
        copy.Truncate(1);
        EXPECT_EQ(2, items[3]->RefCount());
        copy = v; // enough room: assign over, construct the rest
        EXPECT_EQ(3, items[3]->RefCount());
        copy = tesk::vector<CountedPtr>{items[2]}; // destroys the surplus
        EXPECT_EQ(2, items[3]->RefCount());
        // The temporary vector is already destroyed, leaving the array, v and copy as the three
        // holders.
        EXPECT_EQ(3, items[2]->RefCount());

        tesk::vector<CountedPtr> small;
        small.push_back(items[1]);
        small = v; // too small: starts over on a block of the source's capacity
        EXPECT_EQ(v.capacity(), small.capacity());
        EXPECT_EQ(4u, small.size());
    }
    // All the vectors are gone: a count above 1 would mean a leaked reference.
    for (auto& item : items)
        EXPECT_EQ(1, item->RefCount());
}

TEST(TeskVector, ResizeAndReallocate)
{
    auto strings = Strings({"a"});
    strings.Resize(3);
    EXPECT_EQ(3u, strings.capacity());
    EXPECT_TRUE(strings[1].empty() && strings[2].empty());

    tesk::vector<Counted*> pointers;
    pointers.Resize(2);
    EXPECT_EQ(nullptr, pointers[0]);
    EXPECT_EQ(nullptr, pointers[1]);

    const char* texts[] = {"x", "y"};
    tesk::vector<nstd::string> fromRange(std::begin(texts), std::end(texts));
    EXPECT_EQ(2u, fromRange.size());
    EXPECT_EQ("y", fromRange[1]);
    EXPECT_EQ((tesk::vector<int>{5, 5, 5}), tesk::vector<int>(3, 5)); // a count, not a range

    tesk::vector<int> ints{5, 6, 7};
    ints.Resize(1);
    EXPECT_EQ(3u, ints.capacity());
    // The regrown places are zeroed; the old 6 and 7 must not reappear from the kept block.
    ints.Resize(3);
    EXPECT_EQ((tesk::vector<int>{5, 0, 0}), ints);

    // The arguments are the new capacity and the most elements to keep. Asking for 5 of 3 in a
    // block of 2 keeps 2.
    ints.Reallocate(2, 5);
    EXPECT_EQ(2u, ints.capacity());
    EXPECT_EQ((tesk::vector<int>{5, 0}), ints);
    ints.Reallocate(8, 1);
    EXPECT_EQ(8u, ints.capacity());
    EXPECT_EQ((tesk::vector<int>{5}), ints);
    ints.Reallocate(0, 0);
    EXPECT_EQ(nullptr, ints.data());
    EXPECT_TRUE(ints.empty());
}

TEST(TeskVector, GrownCapacityTable)
{
    // The pairs fit n + n/2 + n/8 + 1 in whole-number division: 7 + 3 + 0 + 1 = 11, and 1000 + 500
    // + 125 + 1 = 1626.
    const std::pair<size_t, size_t> cases[] = {{0, 1}, {1, 2}, {7, 11}, {131, 213}, {1000, 1626}};
    for (auto [n, grown] : cases)
        EXPECT_EQ(grown, tesk::vector<int>::GrownCapacity(n)) << n;
    // The largest size_t cannot grow; wrapping around would give a tiny capacity, so an exception
    // is expected.
    EXPECT_THROW(tesk::vector<int>::GrownCapacity(static_cast<size_t>(-1)), std::length_error);
}

} // namespace
