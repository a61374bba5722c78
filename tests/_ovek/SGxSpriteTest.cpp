// Sprites: the drawn quad (scale, rotation, crossfade, colour, additive), tiling, and the framers and rotater.
#include "AnimaTestSupport.h"
#include "core/LogCapture.h"
#include "SceneDrawSupport.h"
#include "core/AssertHook.h"

#include "tesk/_fendle/MemoryImage.h"
#include "tesk/_ovek/AnimaKeyFramed.h"
#include "tesk/_ovek/AnimaContainer.h"
#include "tesk/_ovek/AnimaFactory.h"
#include "tesk/_ovek/PlayableActionAnima.h"
#include "tesk/core/VfsLoaderXml.h"
#include "tesk/core/VfsSectionScope.h"
#include "tesk/_ovek/CrossfadeFramerWrapper.h"
#include "tesk/_ovek/FrameAnima.h"
#include "tesk/_ovek/SGxName.h"
#include "tesk/_ovek/SGxNodeAnimaHost.h"
#include "tesk/_ovek/SGxSimpleSpriteRotater.h"
#include "tesk/_ovek/SGxSprite.h"
#include "tesk/_ovek/SGxSpriteColor.h"
#include "tesk/_ovek/SGxSpriteScale.h"
#include "tesk/_ovek/SGxSpriteSimpleFramer.h"
#include "tesk/_ovek/SGxSpriteTiler.h"
#include "tesk/misc/AppProps.h"

#include <cmath>
#include <sstream>

using namespace Ovek;
using scenetest::RecordingRender;

namespace {

// 64 x 32 pixels in 2 rows of 4 cels of 16 x 16.
boost::intrusive_ptr<Fendle::Image> Sheet(int rows = 2, int cols = 4, int width = 64, int height = 32)
{
    auto image = Fendle::MemoryImage::Create(width, height, Fendle::Image::PFxRGBA);
    image->SetCels(rows, cols);
    return image;
}

SGxContext At(float x, float y, Color color = kOpaqueWhite)
{
    return SGxContext(Fendle::TRect<int>(0, 0, -1, -1), nullptr, Vector3(x, y, 0), color);
}

struct SpriteDraw : ::testing::Test
{
    boost::intrusive_ptr<Fendle::Image> image = Sheet();
    boost::intrusive_ptr<SGxSprite> sprite{new SGxSprite(image.get())};
    RecordingRender render;

    const RecordingRender::Submission& DrawOnce(const SGxContext& context = At(100, 50))
    {
        render.submissions.clear();
        sprite->render(render, context);
        EXPECT_EQ(render.submissions.size(), 1u);
        static RecordingRender::Submission none{};
        return render.submissions.empty() ? none : render.submissions[0];
    }
};

TEST_F(SpriteDraw, QuadIsCentredScaledAndTurned)
{
    sprite->setFrames(5, 5, 0);
    const auto& plain = DrawOnce();
    EXPECT_EQ(plain.code, tesk::kCodeImageQuad);
    EXPECT_EQ(plain.image, image.get());
    // Corners top-left, bottom-left, bottom-right, top-right around (100, 50).
    EXPECT_EQ(plain.At(0), TVector2<float>(92, 42));
    EXPECT_EQ(plain.At(1), TVector2<float>(92, 58));
    EXPECT_EQ(plain.At(2), TVector2<float>(108, 58));
    EXPECT_EQ(plain.At(3), TVector2<float>(108, 42));
    // Frame 5 is the second cel of the second row.
    EXPECT_EQ(plain.vertices[0].pix[0], 16);
    EXPECT_EQ(plain.vertices[0].pix[1], 16);
    EXPECT_EQ(plain.vertices[2].pix[0], 32);
    EXPECT_EQ(plain.vertices[2].pix[1], 32);
    EXPECT_EQ(render.TransformTop(), -1);

    // A scale of (2, 1) doubles the width only.
    sprite->attachFramer(new SGxSpriteScale(2, 1));
    const auto& scaled = DrawOnce();
    EXPECT_EQ(scaled.At(0), TVector2<float>(84, 42));
    EXPECT_EQ(scaled.At(2), TVector2<float>(116, 58));

    // A tiny angle is no turn; 0.5 turns the quad by -0.5 about its centre.
    sprite->setAngle(0.00005f);
    EXPECT_EQ(DrawOnce().At(0), TVector2<float>(84, 42));
    sprite->setAngle(0.5f);
    const auto& turned = DrawOnce();
    const float c = std::cos(-0.5f), s = std::sin(-0.5f);
    EXPECT_NEAR(turned.At(2).x, 100 + 16 * c - 8 * s, 1e-4);
    EXPECT_NEAR(turned.At(2).y, 50 + 16 * s + 8 * c, 1e-4);
}

TEST_F(SpriteDraw, CrossfadeWeights)
{
    struct Case
    {
        uint8_t weight;
        bool crossfade;
        int celX;  // left of the first cel drawn
    };
    for (const Case& k : {Case{128, true, 32}, Case{255, false, 48}, Case{0, false, 32}}) {
        sprite->setFrames(2, 3, k.weight);
        const auto& drawn = DrawOnce();
        EXPECT_EQ(drawn.code, k.crossfade ? tesk::kCodeCrossfadeQuad : tesk::kCodeImageQuad) << int(k.weight);
        EXPECT_EQ(drawn.vertices[0].pix[0], k.celX) << int(k.weight);
        if (k.crossfade) {
            EXPECT_EQ(drawn.call.mImages[1], image.get());
            EXPECT_EQ(drawn.call.mMaterial, render.CrossfadeMaterial());
            EXPECT_EQ(drawn.call.mColor, 0x80808080u);
            EXPECT_EQ(drawn.vertices[2].pix[2], 64);
            EXPECT_EQ(drawn.vertices[2].pix[3], 16);
        }
    }
}

TEST_F(SpriteDraw, ColourAdditiveModeAndHiding)
{
    sprite->attachFramer(new SGxSpriteColor(Color(255, 255, 255, 128)));
    EXPECT_EQ(DrawOnce(At(0, 0, Color(255, 255, 255, 128))).color, Color(255, 255, 255, 64));
    // The colour attached later counts.
    sprite->attachFramer(new SGxSpriteColor(Color(255, 0, 0, 255)));
    EXPECT_EQ(DrawOnce().color, Color(255, 0, 0, 255));
    EXPECT_EQ(render.mColor, kOpaqueWhite);

    sprite->setFlags(SGxSprite::kAdditive);
    EXPECT_EQ(DrawOnce().drawMode, 1);
    EXPECT_EQ(render.mDrawMode, 0);

    render.submissions.clear();
    sprite->render(render, At(0, 0, Color(255, 255, 255, 0)));
    sprite->setFlags(SGxSprite::kHidden);
    sprite->render(render, At(0, 0));
    SGxSprite(nullptr).render(render, At(0, 0));
    EXPECT_TRUE(render.submissions.empty());
}

// A 100 x 50 rectangle at the origin, 40 x 40 cels, the node at (20, 20).
TEST_F(SpriteDraw, TilerCoversTheRectangleFromTheAnchoredGrid)
{
    auto cels = Sheet(1, 1, 40, 40);
    sprite->setImage(cels.get());
    sprite->attachFramer(new SGxSpriteTiler(Fendle::TRect<int>(0, 0, 100, 50), TVector2<float>(0, 0)));
    render.submissions.clear();
    sprite->render(render, At(20, 20));
    std::vector<std::pair<float, float>> corners;
    for (const auto& drawn : render.submissions) {
        corners.emplace_back(drawn.At(0).x, drawn.At(0).y);
        EXPECT_EQ(drawn.clip, Fendle::TRect<int>(0, 0, 100, 50));
    }
    std::vector<std::pair<float, float>> expected;
    for (float x : {-40, 0, 40, 80})
        for (float y : {-40, 0, 40})
            expected.emplace_back(x, y);
    EXPECT_EQ(corners, expected);
    EXPECT_EQ(render.ClipTop(), -1);

    // A rectangle left of the origin is still covered; a node far away costs no long walk.
    render.submissions.clear();
    sprite->detachFramer(&*sprite->params().begin());
    sprite->attachFramer(new SGxSpriteTiler(Fendle::TRect<int>(-100, 0, 100, 40), TVector2<float>(10, 0)));
    sprite->render(render, At(1e9f, 20));
    EXPECT_EQ(render.submissions.size(), 3u * 2u);
}

// Frame updates ---------------------------------------------------------------------------

// An image frame animation that counts its rewinds.
class CountingAnim : public Fendle::Image::Anim {
public:
    CountingAnim() : Anim(Fendle::Image::AnimInfo{kLoop, -1}) {}
    void InstallOn(Fendle::Image* image) { Anim::InstallOn(image, this); }
    void Rewind() override { ++rewinds; }
    int rewinds = 0;
};

// The play control pauses, resumes and rewinds the image's own frame animation.
TEST(SGxSprite, PlayControlDrivesTheImageAnimation)
{
    boost::intrusive_ptr<Fendle::Image> image = Sheet();
    boost::intrusive_ptr<CountingAnim> anim(new CountingAnim);
    anim->InstallOn(image.get());
    boost::intrusive_ptr<SGxSprite> sprite(new SGxSprite(image.get()));
    boost::intrusive_ptr<AnimaControl> control(new AnimaControl(0, 1, AnimaClamp_Const, AnimaClamp_Const));
    auto* request = new PlayableActionAnima;
    request->setControl(control.get());
    sprite->playControl().attach(request);

    control->setTime(0.5f, true);  // stopped inside the range: "stop"
    sprite->update(0.02f);
    EXPECT_FALSE(anim->IsPlaying());
    control->play();  // "play"
    sprite->update(0.02f);
    EXPECT_TRUE(anim->IsPlaying());
    control->stop();
    control->setTime(0, true);  // stopped at the range start: rewound, left playing
    sprite->update(0.02f);
    EXPECT_EQ(anim->rewinds, 1);
    EXPECT_TRUE(anim->IsPlaying());
    sprite->update(0.02f);  // nothing changed: no further request
    EXPECT_EQ(anim->rewinds, 1);
}

TEST(SGxSpriteSimpleFramer, RunsThroughTheCelsAndPauses)
{
    auto image = Sheet(1, 4, 64, 16);
    boost::intrusive_ptr<SGxSprite> sprite(new SGxSprite(image.get()));
    auto* framer = new SGxSpriteSimpleFramer(10, AnimaClamp_Looped);
    sprite->attachFramer(framer);
    for (int k = 0; k < 5; ++k)
        sprite->update(0.05f);
    EXPECT_EQ(sprite->frame(), 2);
    for (int k = 0; k < 4; ++k)
        sprite->update(0.05f);
    EXPECT_EQ(sprite->frame(), 0);  // 4.5 frames wrap round to frame 0

    // A pause at position 1 of length 2: a step of 1.5 frames stops at 1 with 1.5 left.
    auto* pausing = new SGxSpriteSimpleFramer(1, AnimaClamp_Const);
    pausing->pauses()[1] = {2, 2};
    boost::intrusive_ptr<SGxSprite> other(new SGxSprite(image.get()));
    other->attachFramer(pausing);
    other->update(1.5f);
    EXPECT_EQ(pausing->time(), 1.f);
    EXPECT_EQ(pausing->pauseLeft(), 1.5f);
    EXPECT_EQ(other->frame(), 1);
    // A pause that runs out exactly moves on instead of pausing at the same place again.
    for (int k = 0; k < 3; ++k)
        other->update(0.5f);
    EXPECT_EQ(pausing->pauseLeft(), 0.f);
    EXPECT_EQ(pausing->time(), 1.5f);
}

TEST(SGxSimpleSpriteRotater, SweepsAboutItsPivot)
{
    boost::intrusive_ptr<SGxSprite> sprite(new SGxSprite(Sheet().get()));
    auto* rotater = new SGxSimpleSpriteRotater(1, 0);
    rotater->setMode(SGxSimpleSpriteRotater::kSweep);
    rotater->setPeriod(2);
    rotater->setPivot(TVector2<float>(10, 0));
    sprite->attachFramer(rotater);
    sprite->update(1);
    EXPECT_FLOAT_EQ(sprite->angle(), -0.5f);
    EXPECT_FLOAT_EQ(rotater->currentAngle(), 0.5f);
    // offset + pivot stays where it was: (0, 0) + (10, 0).
    EXPECT_NEAR(sprite->offset().x + rotater->pivot().x, 10, 1e-5);
    EXPECT_NEAR(sprite->offset().y + rotater->pivot().y, 0, 1e-5);
}

// Gives a fixed frame pair.
class PairAnima : public AnimaOf<FrameToFrame> {
public:
    explicit PairAnima(FrameToFrame value) : mValue(value) {}
    void getValue(FrameToFrame* target) override { *target = mValue; }
    bool load(VFS::IOArchive&) override { return true; }
    FrameToFrame mValue;
};

using FramerWrappers = VirtualAnimaClock;

TEST_F(FramerWrappers, NearerFrameOrCrossfadeAndTheDetachRule)
{
    boost::intrusive_ptr<AnimaControl> control(new AnimaControl(0, 10, AnimaClamp_Const, AnimaClamp_Const));
    control->play();
    auto image = Sheet();
    boost::intrusive_ptr<SGxSprite> sprite(new SGxSprite(image.get()));
    auto* plain = new FramerWrapper;
    sprite->attachFramer(plain);
    EXPECT_EQ(plain->frameCount(), 8);
    auto* pair = new PairAnima(FrameToFrame(3, 12, 0.6f));
    pair->setControl(control.get());
    static_cast<AbstractAnimator*>(plain)->attach(pair);
    sprite->update(0.02f);
    EXPECT_EQ(sprite->frame(), 4);  // 12 mod 8
    pair->mValue.blend = 0.5f;
    NextFrame();
    sprite->update(0.02f);
    EXPECT_EQ(sprite->frame(), 3);
    sprite->detachFramer(plain);

    auto* fading = new CrossfadeFramerWrapper;
    sprite->attachFramer(fading);
    auto* pair2 = new PairAnima(FrameToFrame(1, 2, 200 / 256.f));
    pair2->setControl(control.get());
    static_cast<AbstractAnimator*>(fading)->attach(pair2);
    NextFrame();
    sprite->update(0.02f);
    EXPECT_EQ(sprite->frame(), 1);
    EXPECT_EQ(sprite->secondFrame(), 2);
    EXPECT_EQ(sprite->weight(), 200);
    sprite->detachFramer(fading);
    EXPECT_EQ(sprite->frame(), 2);
    EXPECT_EQ(sprite->weight(), 0);
}

// A float animation that gives a set value.
class FixedFloat : public AnimaOf<float> {
public:
    void getValue(float* target) override { *target = value; }
    bool load(VFS::IOArchive&) override { return true; }
    float value = 0;
};

TEST(FrameAnima, MapsValuesOntoTheFrameRange)
{
    boost::intrusive_ptr<FixedFloat> source(new FixedFloat);
    boost::intrusive_ptr<FrameAnima> frames(new FrameAnima(source.get(), 3));
    struct Case
    {
        float value;
        FrameToFrame expected;
    };
    // Frames wrap past the last one, and below the first one to the top.
    for (const Case& c : {Case{1.25f, {1, 2, 0.25f}}, Case{5.5f, {2, 0, 0.5f}}, Case{-1.5f, {2, 0, -0.5f}}}) {
        source->value = c.value;
        FrameToFrame value;
        frames->getValue(&value);
        EXPECT_EQ(value, c.expected) << c.value;
    }

    // Key values 2 to 4.7 narrow the frames to 2, 3, 4.
    boost::intrusive_ptr<AnimaControl> control(new AnimaControl(0, 1, AnimaClamp_Const, AnimaClamp_Const));
    std::istringstream xml("<Anima><Anima.Control/><TypeId>Float.KeyFramed</TypeId><Clamp>Const , Const</Clamp>"
                           "<Range>0 , 1</Range><KeyFrames><Keys>(0, 2) (1, 4.7)</Keys></KeyFrames></Anima>");
    VFS::LoaderXml ar(xml, tesk::vfs::Path("anims\\a.xml"));
    boost::intrusive_ptr<AbstractAnima> keyed;
    {
        VFS::SectionScope scope(ar, "Anima");
        ASSERT_TRUE(ReadAnima(ar, keyed, control.get()));
    }
    boost::intrusive_ptr<FrameAnima> narrowed(new FrameAnima(static_cast<AnimaOf<float>*>(keyed.get()), 8));
    EXPECT_EQ(narrowed->first(), 2);
    EXPECT_EQ(narrowed->count(), 3);
    EXPECT_EQ(narrowed->control(), control.get());
    control->setTime(1, false);
    FrameToFrame value;
    narrowed->getValue(&value);
    EXPECT_EQ(value.from, 4);
    EXPECT_EQ(value.to, 2);
    EXPECT_NEAR(value.blend, 0.7f, 1e-5);
    // Fewer frames than the keys span: the count is cut to the frames there are.
    EXPECT_EQ(boost::intrusive_ptr<FrameAnima>(new FrameAnima(static_cast<AnimaOf<float>*>(keyed.get()), 4))->count(), 2);

    // Made only by binding: it reads nothing, and its empty handle is no fault.
    CapturedBoxes boxes(tesk::kIdIgnore);
    std::istringstream empty("<Anima/>");
    VFS::LoaderXml reader(empty, tesk::vfs::Path("anims\\b.xml"));
    EXPECT_FALSE(frames->load(reader));
    EXPECT_EQ(narrowed->handle().word, nullptr);
    EXPECT_TRUE(boxes.Boxes().empty());
}

// Binding a frame animation to a sprite's framer channel puts a wrapper in place of the
// plain framer; "Framer.Crossfade" crossfades unless switched off.
TEST(SpriteBinding, FramerChannelsGetWrappers)
{
    struct Case
    {
        const char* channel;
        bool disable;
        bool crossfade;
    };
    // Animations belong to their control.
    boost::intrusive_ptr<AnimaControl> owner(new AnimaControl(0, 1, AnimaClamp_Const, AnimaClamp_Const));
    auto owned = [&owner](AbstractAnima* animation) {
        animation->setControl(owner.get());
        return animation;
    };
    for (const Case& c : {Case{"Framer", false, false}, Case{"Framer.Crossfade", false, true},
                          Case{"framer.crossfade", true, false}}) {
        tesk::AppProps props;
        props["DisableCrossfade"] = c.disable;
        boost::intrusive_ptr<SGxSprite> sprite(new SGxSprite(Sheet().get()));
        boost::intrusive_ptr<SGxName> root(new SGxName(nstd::string("Lamp"), sprite.get()));
        sprite->attachFramer(new SGxSpriteSimpleFramer(5, AnimaClamp_Looped));
        nstd::string path = nstd::string("Lamp/") + c.channel;
        SGxNode* found = root->findNode(path);
        ASSERT_EQ(found, sprite.get()) << c.channel;
        EXPECT_EQ(path, nstd::string(c.channel));
        SGxNodeAnimaHost host(path, owned(new FixedFloat));
        found->accept(host);
        EXPECT_EQ(host.animation(), nullptr) << c.channel;
        ASSERT_EQ(sprite->params().Size(), 1u);
        SGxSpriteFramer* framer = sprite->drawParams().mFramer;
        EXPECT_EQ(dynamic_cast<CrossfadeFramerWrapper*>(framer) != nullptr, c.crossfade) << c.channel;
        EXPECT_EQ(static_cast<FramerWrapper*>(framer)->frameCount(), 8);
        // A second binding reuses the wrapper; a play-control animation goes to the play control.
        SGxNodeAnimaHost again(path, owned(new PairAnima(FrameToFrame())));
        found->accept(again);
        EXPECT_EQ(sprite->params().Size(), 1u);
        auto* play = new PlayableActionAnima;
        owned(play);
        SGxNodeAnimaHost control(nstd::string("PlayControl"), play);
        found->accept(control);
        EXPECT_EQ(control.animation(), nullptr);
        EXPECT_EQ(play->animator(), &sprite->playControl());
    }
    // Any other value type is a content error and stays unbound.
    CapturedBoxes boxes(tesk::kIdAbort);
    LogCapture log;
    boost::intrusive_ptr<SGxSprite> sprite(new SGxSprite(Sheet().get()));
    boost::intrusive_ptr<AbstractAnima> colour(CreateKeyFramedAnima("RGBA.KeyFramed"));
    SGxNodeAnimaHost host(nstd::string("Framer"), colour.get());
    sprite->accept(host);
    EXPECT_EQ(host.animation(), colour.get());
    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_NE(log.Text().find("Content error: animation value type does not fit the sprite's framer channel Framer"),
              std::string::npos);
}

} // namespace
