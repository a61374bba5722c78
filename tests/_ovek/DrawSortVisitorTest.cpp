// The draw walk: context steps, collection, depth order with its ties, clips, and the widget's scene drawing.
#include "AnimaTestSupport.h"
#include "SceneDrawSupport.h"

#include "tesk/_fendle/Graphics.h"
#include "tesk/_ovek/DrawSortVisitor.h"
#include "tesk/_ovek/SGx2dScreenOri.h"
#include "tesk/_ovek/SGx2dScreenScale.h"
#include "tesk/_ovek/SGxColor.h"
#include "tesk/_ovek/SGxFont.h"
#include "tesk/_ovek/SGxPosition.h"
#include "tesk/_ovek/SGxProps.h"
#include "tesk/_ovek/SGxVecGroup.h"
#include "tesk/_ovek/SGxVisibility.h"
#include "tesk/_ovek/SGxWidget.h"
#include "tesk/_ovek/SGxWidgetBase.h"
#include "tesk/_fendle/Widget.h"
#include "tesk/_fendle/WidgetManager.h"

#include <numbers>
#include <optional>

using namespace Ovek;
using scenetest::Probe;
using scenetest::RecordingRender;

namespace {

boost::intrusive_ptr<Probe> NewProbe(const char* name = "p", std::vector<std::string>* drawn = nullptr)
{
    return boost::intrusive_ptr<Probe>(new Probe(name, drawn));
}

// Walks the root with a fresh visitor and returns the context the probe was collected with,
// or the empty optional when it was not collected.
std::optional<SGxContext> CollectedContext(SGxNode& root, const Probe& probe)
{
    DrawSortVisitor visitor;
    visitor.begin(0.02f, SGxContext());
    root.accept(visitor);
    for (size_t k = 0; k < visitor.size(); ++k)
        if (visitor.entry(k).mNode == &probe)
            return visitor.entry(k).mContext;
    return std::nullopt;
}

TEST(SGxContextVisitor, ColourAndOpacitySteps)
{
    struct Case
    {
        const char* what;
        Color above;     // colour of an outer colour link
        Color node;      // colour of the inner colour link
        float factor;    // visibility between them
        std::optional<Color> expected;
    };
    const Case cases[] = {
        {"half visibility under full alpha", kOpaqueWhite, kOpaqueWhite, 0.5f, Color(255, 255, 255, 127)},
        {"half visibility under alpha 1 skips", Color(255, 255, 255, 1), kOpaqueWhite, 0.5f, std::nullopt},
        {"visibility 0 skips", kOpaqueWhite, kOpaqueWhite, 0, std::nullopt},
        {"a colour of alpha 0 hides", kOpaqueWhite, Color(255, 255, 255, 0), 1, std::nullopt},
        {"channel products", kOpaqueWhite, Color(255, 128, 0, 255), 1, Color(255, 128, 0, 255)},
        {"products of two colours", Color(128, 128, 128, 255), Color(255, 128, 0, 128), 1, Color(128, 64, 0, 128)},
        {"a huge factor saturates", Color(255, 255, 255, 10), kOpaqueWhite, 1e30f, kOpaqueWhite},
    };
    for (const Case& c : cases) {
        auto probe = NewProbe();
        SGxColor root(c.above, new SGxVisibility(c.factor, new SGxColor(c.node, probe.get())));
        intrusive_ptr_add_ref(&root);
        const auto context = CollectedContext(root, *probe);
        ASSERT_EQ(context.has_value(), c.expected.has_value()) << c.what;
        if (context) {
            EXPECT_EQ(context->mColor, *c.expected) << c.what;
        }
    }
}

// An animation below a skipped subtree does not run, one on the skipping link does.
TEST_F(VirtualAnimaClock, HiddenSubtreesAreNotAnimated)
{
    boost::intrusive_ptr<AnimaControl> control(new AnimaControl(0, 10, AnimaClamp_Const, AnimaClamp_Const));
    control->play();
    auto* inner = new SGxVisibility(1, NewProbe().get());
    auto* innerAnima = new TimeAnima(7);
    innerAnima->setControl(control.get());
    inner->animator().attach(innerAnima);
    boost::intrusive_ptr<SGxVisibility> outer(new SGxVisibility(1, inner));
    auto* outerAnima = new TimeAnima(0);
    outerAnima->setControl(control.get());
    outer->animator().attach(outerAnima);
    // The outer link animates to the shown time 0: its subtree is skipped.
    DrawSortVisitor visitor;
    visitor.begin(0.02f, SGxContext());
    outer->accept(visitor);
    EXPECT_EQ(outer->alpha(), 0.f);
    EXPECT_EQ(inner->alpha(), 1.f);
    EXPECT_EQ(visitor.size(), 0u);
    // A childless link still animates.
    boost::intrusive_ptr<SGxVisibility> lone(new SGxVisibility(1, nullptr));
    auto* loneAnima = new TimeAnima(3);
    loneAnima->setControl(control.get());
    lone->animator().attach(loneAnima);
    lone->accept(visitor);
    EXPECT_EQ(lone->alpha(), 3.f);
}

TEST(SGxContextVisitor, TransformSteps)
{
    auto probe = NewProbe();
    // A position under a scale of 2 maps to (20, 40) and adds its depth.
    {
        SGxPosition root(Vector3(1, 1, 1),
                         new SGx2dScreenScale(TVector2<float>(2, 2), new SGxPosition(Vector3(10, 20, 5), probe.get())));
        intrusive_ptr_add_ref(&root);
        const auto context = CollectedContext(root, *probe);
        ASSERT_TRUE(context);
        EXPECT_EQ(context->mTransform.tx, 21.f);
        EXPECT_EQ(context->mTransform.ty, 41.f);
        EXPECT_EQ(context->mTransform.tz, 6.f);
        EXPECT_EQ(context->mTransform.kind, Transform2D::KindScale);
    }
    // A sprite-like offset (4, 0, 1) under a position (10, 0, 2) lands at (14, 0), depth 3.
    probe->offset = Vector3(4, 0, 1);
    {
        SGxPosition root(Vector3(10, 0, 2), probe.get());
        intrusive_ptr_add_ref(&root);
        const auto context = CollectedContext(root, *probe);
        ASSERT_TRUE(context);
        EXPECT_EQ(context->mTransform.tx, 14.f);
        EXPECT_EQ(context->mTransform.ty, 0.f);
        EXPECT_EQ(context->mTransform.tz, 3.f);
    }
    // A quarter turn sends the offset down the y axis; the props link scales the translation.
    probe->offset = Vector3(4, 0, 0);
    {
        const float half = std::numbers::pi_v<float> / 2;
        SGxPosition root(Vector3(10, 10, 4),
                         new SGxProps(SGxProps::kScaleTranslation, Vector3(0.5f, 2, 0),
                                      new SGx2dScreenOri(TVector2<float>(std::cos(half), std::sin(half)), probe.get())));
        intrusive_ptr_add_ref(&root);
        const auto context = CollectedContext(root, *probe);
        ASSERT_TRUE(context);
        EXPECT_NEAR(context->mTransform.tx, 5, 1e-5);
        EXPECT_NEAR(context->mTransform.ty, 24, 1e-5);
        EXPECT_EQ(context->mTransform.tz, 0.f);
    }
    // Everything is put back after each link.
    SGxPosition after(Vector3(3, 3, 3), nullptr);
    SGxVecGroup group;
    intrusive_ptr_add_ref(&group);
    group.addChild(new SGxPosition(Vector3(50, 50, 50), NewProbe().get()));
    group.addChild(probe.get());
    const auto context = CollectedContext(group, *probe);
    ASSERT_TRUE(context);
    EXPECT_EQ(context->mTransform.tx, 4.f);
    EXPECT_EQ(context->mTransform.tz, 0.f);
}

// A group of probes at the given depths, named by their position in the list.
boost::intrusive_ptr<SGxVecGroup> ProbesAtDepths(const std::vector<float>& depths, std::vector<std::string>* drawn)
{
    boost::intrusive_ptr<SGxVecGroup> group(new SGxVecGroup);
    for (size_t k = 0; k < depths.size(); ++k)
        group->addChild(new SGxPosition(Vector3(0, 0, depths[k]), NewProbe(std::to_string(k).c_str(), drawn).get()));
    return group;
}

TEST(DrawSortVisitor, FarthestFirstAndTiesInWalkOrder)
{
    std::vector<std::string> drawn;
    auto group = ProbesAtDepths({0, 5, 5, 2}, &drawn);
    RecordingRender render;
    DrawSortVisitor visitor;
    visitor.begin(0.05f, SGxContext());
    group->accept(visitor);
    visitor.sort();
    EXPECT_EQ(visitor.frameTime(), 0.f);
    visitor.draw(render);
    EXPECT_EQ(drawn, (std::vector<std::string>{"1", "2", "3", "0"}));

    // Longer lists are partitioned first; the result is still farthest first.
    std::vector<float> depths;
    for (int k = 0; k < 40; ++k)
        depths.push_back(float((k * 7) % 11));
    drawn.clear();
    group = ProbesAtDepths(depths, &drawn);
    visitor.begin(0, SGxContext());
    group->accept(visitor);
    visitor.sort();
    for (size_t k = 1; k < visitor.size(); ++k)
        EXPECT_GE(visitor.entry(k - 1).mContext.mTransform.tz, visitor.entry(k).mContext.mTransform.tz);
}

// Over 15 entries the partition step decides the order of equal depths; scenes rely on
// that order, so it is pinned here (a stable sort would give 2 5 8 11 14 17 ...).
TEST(DrawSortVisitor, LongListsOrderTiesByThePartitionSteps)
{
    std::vector<float> depths;
    for (int k = 0; k < 20; ++k)
        depths.push_back(float((k * 7) % 3));
    std::vector<std::string> drawn;
    auto group = ProbesAtDepths(depths, &drawn);
    RecordingRender render;
    DrawSortVisitor visitor;
    visitor.begin(0, SGxContext());
    group->accept(visitor);
    visitor.sort();
    visitor.draw(render);
    const std::vector<std::string> expected{"2",  "17", "5", "8",  "14", "11", "13", "19", "1",  "4",
                                            "16", "7",  "10", "12", "0", "15", "9",  "6",  "18", "3"};
    EXPECT_EQ(drawn, expected);
}

TEST(DrawSortVisitor, ManyDrawablesAllDrawnAndClipsPushedOnlyWhenWide)
{
    std::vector<std::string> drawn;
    auto group = ProbesAtDepths(std::vector<float>(600, 1), &drawn);
    RecordingRender render;
    DrawSortVisitor visitor;
    visitor.begin(0, SGxContext());
    group->accept(visitor);
    visitor.sort();
    visitor.draw(render);
    EXPECT_EQ(drawn.size(), 600u);
    visitor.freeEntries();
    EXPECT_EQ(visitor.size(), 0u);

    for (int width : {-1, 0, 30}) {
        auto probe = NewProbe();
        SGxContext start(Fendle::TRect<int>(5, 5, width, 20), nullptr, Vector3(), kOpaqueWhite);
        visitor.begin(0, start);
        probe->accept(visitor);
        visitor.draw(render);
        ASSERT_EQ(probe->clipDepth.size(), 1u);
        EXPECT_EQ(probe->clipDepth[0], width > 0 ? render.ClipTop() + 1 : render.ClipTop()) << width;
    }
}

TEST(DrawSortVisitor, UserNodesUpdateOnlyWhenVisible)
{
    auto shown = NewProbe();
    auto hidden = NewProbe();
    hidden->visible = false;
    SGxVecGroup group;
    intrusive_ptr_add_ref(&group);
    group.addChild(shown.get());
    group.addChild(hidden.get());
    DrawSortVisitor visitor;
    visitor.begin(0.04f, SGxContext());
    group.accept(visitor);
    EXPECT_EQ(visitor.size(), 1u);
    EXPECT_EQ(shown->updates, std::vector<float>{0.04f});
    EXPECT_TRUE(hidden->updates.empty());
}

// A widget whose scene is one probe under a position.
struct SceneWidget : SGxWidgetBase
{
    SceneWidget() : root(new SGxPosition(Vector3(3, 4, 0), probe.get())) {}
    void accept(SGxVisitor& visitor) override { root->accept(visitor); }
    boost::intrusive_ptr<Probe> probe = NewProbe();
    SGxNodePtr root;
};

TEST(SGxWidgetBase, DrawSceneCapsTheFrameTimeAndResetsIt)
{
    RecordingRender render;
    for (auto [hundredths, seconds] : {std::pair{7.f, 0.07f}, {10.f, 0.1f}, {25.f, 0.1f}}) {
        SceneWidget widget;
        widget.setUpdateTime(hundredths);
        Fendle::Graphics graphics(&render);
        graphics.SetClipRect(Fendle::TRect<int>(10, 20, 300, 200));
        widget.drawScene(graphics, nullptr);
        ASSERT_EQ(widget.probe->updates.size(), 1u);
        EXPECT_FLOAT_EQ(widget.probe->updates[0], seconds);
        EXPECT_EQ(widget.updateTime(), 0.f);
        ASSERT_EQ(widget.probe->contexts.size(), 1u);
        EXPECT_EQ(widget.probe->contexts[0].mClip, Fendle::TRect<int>(10, 20, 300, 200));
        EXPECT_EQ(widget.probe->contexts[0].mTransform.tx, 3.f);
    }
    // An empty clip draws nothing and lets the time grow.
    SceneWidget widget;
    widget.setUpdateTime(4);
    Fendle::Graphics graphics(&render);
    graphics.SetClipRect(Fendle::TRect<int>(10, 20, 0, 200));
    widget.drawScene(graphics, nullptr);
    EXPECT_TRUE(widget.probe->updates.empty());
    EXPECT_EQ(widget.updateTime(), 4.f);
    // A given root is drawn instead of the widget's scene.
    auto other = NewProbe();
    Fendle::Graphics whole(&render);
    widget.drawScene(whole, other.get());
    EXPECT_EQ(other->contexts.size(), 1u);
    EXPECT_TRUE(widget.probe->contexts.empty());
}

// A scene widget in the widget tree: joining the manager starts the count at 0, updates add
// to it, and drawing its scene spends it.
TEST(SGxWidget, AccumulatesUpdateTimeFromJoiningTheManager)
{
    struct Host : SGxWidget<Fendle::Widget>
    {
        void accept(SGxVisitor& visitor) override { probe->accept(visitor); }
        boost::intrusive_ptr<Probe> probe = NewProbe();
    };
    boost::intrusive_ptr<Host> host(new Host);
    host->setUpdateTime(40);
    Fendle::WidgetManager manager;
    manager.AddWidget(host.get());
    EXPECT_EQ(host->updateTime(), 0.f);
    host->UpdateF(2);
    host->UpdateF(3);
    EXPECT_EQ(host->updateTime(), 5.f);
    RecordingRender render;
    Fendle::Graphics graphics(&render);
    host->drawScene(graphics, nullptr);
    ASSERT_EQ(host->probe->updates.size(), 1u);
    EXPECT_FLOAT_EQ(host->probe->updates[0], 0.05f);
    EXPECT_EQ(host->updateTime(), 0.f);
    manager.RemoveWidget(host.get());
}

} // namespace
