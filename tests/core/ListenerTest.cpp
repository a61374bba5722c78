// Tests of listener rings and their walks while listeners come and go.
#include "tesk/core/Listenable.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

struct Observer : tesk::Listener<Observer> {
    explicit Observer(char n) : name(n) {}
    char name;
    std::function<void(Observer&)> onNotify;
};

std::string Walk(tesk::Listenable<Observer>& subject)
{
    std::string visited;
    subject.NotifyListeners([&](Observer& o) {
        visited += o.name;
        if (o.onNotify)
            o.onNotify(o);
    });
    return visited;
}

TEST(ListenerRing, OrderAndRegistration)
{
    tesk::Listenable<Observer> subject;
    EXPECT_EQ("", Walk(subject));
    Observer a('a'), b('b'), c('c');
    subject.AddListener(&a);
    subject.AddListener(&b); // after the first
    subject.AddListener(&c);
    EXPECT_EQ("acb", Walk(subject));

    subject.RemoveListener(&a); // the first: the next becomes first
    EXPECT_EQ(&c, subject.FirstListener());
    EXPECT_EQ("cb", Walk(subject));
    subject.AddListener(&c); // registering again moves it behind the new first
    EXPECT_EQ("bc", Walk(subject));
    {
        Observer d('d');
        subject.AddListener(&d);
        EXPECT_EQ("bdc", Walk(subject));
    }
    EXPECT_EQ("bc", Walk(subject));
}

TEST(ListenerRing, WalkSurvivesListenersLeavingAndJoining)
{
    tesk::Listenable<Observer> subject;
    Observer a('a'), b('b'), c('c'), d('d');
    for (Observer* o : {&a, &d, &c, &b})
        subject.AddListener(o); // ring a b c d
    ASSERT_EQ("abcd", Walk(subject));

    // The current listener leaves: the walk goes on with the next.
    b.onNotify = [](Observer& self) { self.Unregister(); };
    EXPECT_EQ("abcd", Walk(subject));
    EXPECT_EQ("acd", Walk(subject));

    // A later listener leaves: it is not visited.
    b.onNotify = nullptr;
    a.onNotify = [&](Observer&) { c.Unregister(); };
    EXPECT_EQ("ad", Walk(subject));

    // The first listener leaves during its own call; the rest are still visited.
    a.onNotify = [](Observer& self) { self.Unregister(); };
    EXPECT_EQ("ad", Walk(subject));
    EXPECT_EQ("d", Walk(subject));

    // A listener that joins right after the current first is still ahead of the walk.
    d.onNotify = [&](Observer&) { subject.AddListener(&b); };
    EXPECT_EQ("db", Walk(subject));
    d.onNotify = nullptr;

    // Once the first was visited, a listener joining after it waits for the next walk.
    b.onNotify = [&](Observer&) { subject.AddListener(&a); };
    EXPECT_EQ("db", Walk(subject));
    b.onNotify = nullptr;
    EXPECT_EQ("dab", Walk(subject));
}

TEST(ListenerRing, NestedWalksEachVisitEveryListenerOnce)
{
    tesk::Listenable<Observer> subject;
    Observer a('a'), b('b'), c('c');
    for (Observer* o : {&a, &c, &b})
        subject.AddListener(o);
    std::string inner;
    int depth = 0;
    b.onNotify = [&](Observer&) {
        if (++depth == 1)
            inner += Walk(subject) + "|";
    };
    EXPECT_EQ("abc", Walk(subject));
    EXPECT_EQ("abc|", inner);

    // Nested twice, from the last listener.
    inner.clear();
    b.onNotify = nullptr;
    depth = 0;
    c.onNotify = [&](Observer&) {
        if (++depth < 3)
            inner += Walk(subject) + "|";
    };
    EXPECT_EQ("abc", Walk(subject));
    EXPECT_EQ("abc|abc|", inner);
    c.onNotify = nullptr;
    EXPECT_EQ("abc", Walk(subject));
}

TEST(ListenerRing, AListenableThatGoesFirstLeavesItsListenersUnregistered)
{
    Observer a('a'), b('b');
    {
        tesk::Listenable<Observer> subject;
        subject.AddListener(&a);
        subject.AddListener(&b);
    }
    EXPECT_EQ(nullptr, a.Owner());
    EXPECT_EQ(nullptr, b.Owner());
    EXPECT_FALSE(a.IsLinked());
}

} // namespace
