// Tests of intrusive ring lists: membership in two lists, moves, splices and swaps.
#include "tesk/core/DLinkedList.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Item : Ovek::DLinked<Item, 0>, Ovek::DLinked<Item, 1> {
    explicit Item(char n) : name(n) {}
    char name;
};

template <int N>
std::string Names(Ovek::DLinkedList<Item, N>& list)
{
    std::string names;
    for (Item& item : list)
        names += item.name;
    return names;
}

TEST(DLinked, AnObjectLivesInTwoListsAndPushMovesIt)
{
    Item a('a'), b('b'), c('c');
    Ovek::DLinkedList<Item, 0> zero;
    Ovek::DLinkedList<Item, 1> one;
    EXPECT_TRUE(zero.Empty());
    zero.PushBack(&a);
    zero.PushBack(&b);
    zero.PushBack(&c);
    one.PushFront(&a);
    one.PushFront(&c);
    EXPECT_EQ("abc", Names(zero));
    EXPECT_EQ("ca", Names(one));

    zero.PushBack(&a); // already a member: moves to the end
    EXPECT_EQ("bca", Names(zero));
    zero.PushFront(&a);
    EXPECT_EQ("abc", Names(zero));
    EXPECT_EQ(3u, zero.Size());

    Ovek::DLinkedList<Item, 0>::Remove(&b);
    Ovek::DLinkedList<Item, 0>::Remove(&b); // twice is harmless
    EXPECT_EQ("ac", Names(zero));
    EXPECT_EQ("ca", Names(one));
    EXPECT_FALSE((Ovek::DLinkedList<Item, 0>::IsLinked(&b)));
    EXPECT_EQ(&a, zero.Front());
    EXPECT_EQ(&c, zero.Back());

    {
        Item d('d');
        zero.PushBack(&d);
        EXPECT_EQ("acd", Names(zero));
    } // a member that goes leaves its ring
    EXPECT_EQ("ac", Names(zero));
}

TEST(DLinked, SpliceInsertsAWholeRingBeforeALink)
{
    Item a('a'), b('b'), x('x'), y('y'), z('z');
    Ovek::DLinkedList<Item, 0> list;
    list.PushBack(&a);
    list.PushBack(&b);
    auto link = [](Item& item) { return Ovek::DLinked<Item, 0>::LinkOf(&item); };
    // A headless ring x y z; r = x, so the inserted order is y z x.
    link(y)->LinkAfter(link(x));
    link(z)->LinkAfter(link(y));
    link(b)->Splice(link(x));
    EXPECT_EQ("ayzxb", Names(list));

    Item lone('l');
    list.Head()->Splice(link(lone)); // a ring of one goes to the end
    EXPECT_EQ("ayzxbl", Names(list));
}

TEST(DLinked, SwapExchangesPositions)
{
    Item a('a'), b('b'), c('c'), p('p'), q('q');
    Ovek::DLinkedList<Item, 0> list;
    Ovek::DLinkedList<Item, 0> other;
    for (Item* item : {&a, &b, &c})
        list.PushBack(item);
    other.PushBack(&p);
    other.PushBack(&q);

    auto link = [](Item& item) { return Ovek::DLinked<Item, 0>::LinkOf(&item); };
    link(a)->Swap(link(b)); // neighbours
    EXPECT_EQ("bac", Names(list));
    link(a)->Swap(link(b)); // neighbours the other way round
    EXPECT_EQ("abc", Names(list));
    link(a)->Swap(link(c));
    EXPECT_EQ("cba", Names(list));
    link(b)->Swap(link(q)); // across two lists
    EXPECT_EQ("cqa", Names(list));
    EXPECT_EQ("pb", Names(other));
    link(a)->Swap(link(a));
    EXPECT_EQ("cqa", Names(list));
}

} // namespace
