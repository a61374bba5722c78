// Particle descriptions: reading "ParticleSystem" files key by key, failures, force regions, writing
// them back, definitions built from them, and the two ways game code reaches them.
#include "_fendle/ImageFixtures.h"
#include "core/VfsFixture.h"
#include "tesk/_fendle/ResourceManager.h"
#include "tesk/_ovek/LoadParticleSystemDesc.h"
#include "tesk/_ovek/PSystemRef.h"
#include "tesk/_ovek/SGxBVs.h"
#include "tesk/_ovek/SGxNodeIO.h"
#include "tesk/_ovek/SGxPSys.h"
#include "tesk/_ovek/SGxSimpleVisitor.h"
#include "tesk/_ovek/ParticleFiles.h"
#include "tesk/_ovek/VfsSerializeCollection.h"
#include "tesk/_ovek/particle_system_definition.h"
#include "tesk/_ovek/particle_system_desc.h"
#include "tesk/core/ContentErrors.h"
#include "tesk/core/VfsLoaderXml.h"
#include "tesk/core/VfsSaverXml.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

using namespace Ovek;

namespace {

// Checks how particle XML becomes a particle_system_desc and then a particle_system_definition.
// The plain tests feed text through Load or LoadParams, compare the fields, and use Save to close
// the circle back to XML. The ParticleFilesTest cases write real files with Put, call Mount so
// that they can be found, and then reach a definition through a resource manifest, a PSystemRef or
// a scene file. The resource maker and the content error hook are shared by the whole process, so
// tests that set them put them back at the end.
constexpr float kEps = 1e-5f;
// One degree in radians, so expected angles can be written in the degrees that the files use.
constexpr float kRad = 0.017453292f;

// Reads a document into the description; the loader's result.
bool Load(const std::string& xml, particle_system_desc& desc)
{
    std::istringstream in(xml);
    VFS::LoaderXml loader(in, tesk::vfs::Path("fx/test.xml"));
    return LoadParticleSystemDesc(loader, desc);
}

// The attributes are pasted in as they stand, so they must already be valid XML. Force regions go
// through inner because the reader looks for ForceFields inside Params, not beside it.
bool LoadParams(const std::string& attributes, particle_system_desc& desc, const std::string& inner = "")
{
    return Load("<ParticleSystem><Params " + attributes + ">" + inner + "</Params></ParticleSystem>", desc);
}

// Writes the description the way the reader reads it.
std::string Save(particle_system_desc& desc)
{
    std::ostringstream out;
    {
        // The saver lives in its own block so that it is destroyed before the stream is read.
        // Whatever it still writes at its end is then part of the returned text.
        VFS::SaverXml saver(out, tesk::vfs::Path("fx/out.xml"), nullptr);
        saver.enterSection("ParticleSystem");
        saver.enterSection("Params");
        desc.serialize(saver);
        // serialize() does not cover the force regions, so they are written here by a separate
        // call. It must come before Params is left, since that is where the reader expects them.
        VFS::SerializeCollection(saver, desc.mForceFields, "Field", "ForceFields");
        saver.leaveSection();
        saver.leaveSection();
    }
    return out.str();
}

// A description that was never read and one read from an empty Params hold different values: rate
// 100 against 75, particle limits -1 against 0. Code that tells "not read" from "read without
// keys" can rely on this, so the two sets of defaults must not be merged.
TEST(ParticleDesc, ANewDescriptionDiffersFromTheFileDefaultsInThreeKeys)
{
    particle_system_desc made;
    EXPECT_EQ(made.mRate, 100.0f);
    EXPECT_EQ(made.mMinParticles, -1);
    EXPECT_EQ(made.mMaxParticles, -1);
    EXPECT_EQ(made.mEndColor, Color(0, 0, 0, 0));
    EXPECT_EQ(made.mMiddlePoint, 0.0f);
    EXPECT_EQ(made.mEmitterType.str(), "rectangle");

    particle_system_desc read;
    ASSERT_TRUE(LoadParams("", read));
    EXPECT_EQ(read.mRate, 75.0f);
    EXPECT_EQ(read.mMinParticles, 0);
    EXPECT_EQ(read.mMaxParticles, 0);
    // An absent MiddlePoint does not stay at 0: with no mutation beside it, the reader turns it
    // into half of the life.
    EXPECT_EQ(read.mMiddlePoint, 0.5f);
    EXPECT_EQ(read.mEmitterType.str(), "rectangle");
    EXPECT_TRUE(read.mDieOnOffscreen);
    EXPECT_EQ(read.mAnimationMode, particle_system_desc::kAnimLife);
}

TEST(ParticleDesc, ColoursDefaultToTheColoursReadBeforeThem)
{
    particle_system_desc red;
    // Only the start colour is given. The end colour takes it over, and the middle colour, lying
    // between two equal colours, comes out the same. This works only while the reader takes
    // StartColor before the other two.
    ASSERT_TRUE(LoadParams("StartColor=\"255 0 0 255\"", red));
    EXPECT_EQ(red.mEndColor, Color(255, 0, 0, 255));
    EXPECT_EQ(red.mMiddleColor, Color(255, 0, 0, 255));

    particle_system_desc fade;
    // Without a MiddleColor key the middle is mixed from both ends. Here that is halfway: red (200
    // + 0) / 2 = 100, green (100 + 0) / 2 = 50, alpha (255 + 55) / 2 = 155.
    ASSERT_TRUE(LoadParams("StartColor=\"200 100 0 255\" EndColor=\"0 0 0 55\" MiddlePoint=\"0.5\"", fade));
    EXPECT_EQ(fade.mMiddleColor, Color(100, 50, 0, 155));
}

// The cases fit one rule: if the point plus its mutation does not get above 0, 0.5 is used. So -1
// + 0 and 0 + 0 are replaced, while 0 + 0.2 keeps its 0 because the mutation can still move it
// into the life.
TEST(ParticleDesc, MiddlePointsWithoutRoomAboveZeroBecomeHalfLife)
{
    struct Case
    {
        const char* attributes;
        float expected;
    } cases[] = {
        {"MiddlePoint=\"-1\" MiddlePointMutation=\"0\"", 0.5f},
        {"MiddlePoint=\"0\" MiddlePointMutation=\"0.2\"", 0.0f},
        {"MiddlePoint=\"0\"", 0.5f},
        {"MiddlePoint=\"0.3\"", 0.3f},
    };
    for (const Case& c : cases) {
        particle_system_desc desc;
        ASSERT_TRUE(LoadParams(c.attributes, desc));
        EXPECT_FLOAT_EQ(desc.mMiddlePoint, c.expected) << c.attributes;
    }
}

// Wrapping comes before the change to radians, which is why a spread of 360 gives exactly 0.
// Direction 190 becomes -170, and -180 stays -180, so the lower end belongs to the range. Phase
// and Rotation also change sign: 30 is held as -30, and -90 fits a wrap to 270 that is then
// negated to -270. RotationMutation is not wrapped, so 400 stays 400 degrees.
TEST(ParticleDesc, AnglesAreWrappedInDegreesThenHeldInRadians)
{
    particle_system_desc desc;
    ASSERT_TRUE(LoadParams("DirectionSpreadAngle=\"370\" Direction=\"190\" Phase=\"30\" Rotation=\"-90\" "
                           "RotationMutation=\"400\" PhaseSpreadAngle=\"360\" GravityDirection=\"-180\"",
                           desc));
    EXPECT_NEAR(desc.mDirectionSpreadAngle, 10 * kRad, kEps);
    EXPECT_NEAR(desc.mDirection, -170 * kRad, kEps);
    EXPECT_NEAR(desc.mPhase, -0.5235988f, kEps);
    EXPECT_NEAR(desc.mRotation, -270 * kRad, kEps);
    EXPECT_NEAR(desc.mRotationMutation, 400 * kRad, 1e-4f);
    EXPECT_EQ(desc.mPhaseSpreadAngle, 0.0f);
    EXPECT_NEAR(desc.mGravityDirection, -180 * kRad, kEps);
}

// Words are matched with their case. "add" and "additive" both give blend 1, but "Add" falls back
// to 0; "linked" and "true" both give motion 1, but "Linked" gives 0. An animation word that is
// not known gives -1 instead of 0, because 0 already belongs to "none".
TEST(ParticleDesc, EnumeratedKeysReadByTheirOwnRules)
{
    struct Case
    {
        const char* attributes;
        int blend, motion, animation;
    } cases[] = {
        {"BlendMode=\"additive\" MotionInheritance=\"true\" AnimationMode=\"loop\"", 1, 1, 2},
        {"BlendMode=\"Normal\" MotionInheritance=\"linked\" AnimationMode=\"Loop\"", 0, 1, -1},
        {"BlendMode=\"Add\" MotionInheritance=\"Linked\" AnimationMode=\"none\"", 0, 0, 0},
        {"BlendMode=\"add\" MotionInheritance=\"free\" AnimationMode=\"pingpong\"", 1, 0, 3},
        {"AnimationMode=\"once\"", 0, 0, 1},
    };
    for (const Case& c : cases) {
        particle_system_desc desc;
        ASSERT_TRUE(LoadParams(c.attributes, desc));
        EXPECT_EQ(desc.mBlendMode, c.blend) << c.attributes;
        EXPECT_EQ(desc.mMotionInheritance, c.motion) << c.attributes;
        EXPECT_EQ(desc.mAnimationMode, c.animation) << c.attributes;
    }
}

// Reading fails when the root has another name or when no Params is found. Unknown or empty
// elements before or after Params do not make it fail.
TEST(ParticleDesc, BadlyShapedFilesFailAndKeepWhatWasRead)
{
    struct Case
    {
        const char* xml;
        bool ok;
    } cases[] = {
        {"<Other><Params Rate=\"5\"/></Other>", false},
        {"<ParticleSystem/>", false},
        {"<ParticleSystem><Resources/></ParticleSystem>", false},
        // An element the reader does not know is passed by (and told).
        {"<ParticleSystem><ForceFields/><Params Rate=\"5\"/></ParticleSystem>", true},
        {"<ParticleSystem><Resources><Nonsense id=\"X\"/></Resources><Params Rate=\"5\"/></ParticleSystem>", true},
        {"<ParticleSystem><Resources/><Params Rate=\"5\"/></ParticleSystem>", true},
        {"<ParticleSystem><Params Rate=\"5\"/><Ignored/></ParticleSystem>", true},
    };
    for (const Case& c : cases) {
        particle_system_desc desc;
        EXPECT_EQ(Load(c.xml, desc), c.ok) << c.xml;
        // The two rates tell the outcomes apart. 5 comes from the file, 100 is what a new
        // description holds, and a Params read without a Rate would have left 75. So 100 shows
        // that a failed read did not fill in the file defaults either.
        if (c.ok)
            EXPECT_EQ(desc.mRate, 5.0f) << c.xml;
        else
            EXPECT_EQ(desc.mRate, 100.0f) << c.xml;
    }
}

// Without a size attribute the Field elements are counted. A size of 1 takes just the first of
// two, -1 and 2000000000 fall back to counting, and 1000 is cut to kMaxForceFields, so a size in a
// file cannot ask for an unbounded amount of memory.
TEST(ParticleDesc, ForceRegionsAreCountedReadInOrderAndCapped)
{
    particle_system_desc desc;
    ASSERT_TRUE(LoadParams("", desc, "<ForceFields><Field Region=\"1 2 3 4\" Force=\"5\" ForceDirection=\"270\"/>"
                                     "<Field Force=\"7\" ForceMutation=\"1\"/></ForceFields>"));
    ASSERT_EQ(desc.mForceFields.size(), 2u);
    EXPECT_EQ(desc.mForceFields[0].region, Fendle::TRect<int>(1, 2, 3, 4));
    EXPECT_EQ(desc.mForceFields[0].force, 5.0f);
    // 270 degrees is wrapped to -90 before it is held in radians, the same way as Direction.
    EXPECT_NEAR(desc.mForceFields[0].forceDirection, -90 * kRad, kEps);
    EXPECT_EQ(desc.mForceFields[1].region, Fendle::TRect<int>());
    EXPECT_EQ(desc.mForceFields[1].forceMutation, 1.0f);

    struct Case
    {
        const char* size;
        size_t expected;
    } sizes[] = {{"1", 1}, {"-1", 2}, {"3", 3}, {"2000000000", 2}, {"1000", VFS::kMaxForceFields}};
    for (const Case& c : sizes) {
        std::istringstream in(std::string("<ParticleSystem><Params><ForceFields size=\"") + c.size +
                              "\"><Field Force=\"1\"/><Field Force=\"2\"/></ForceFields></Params></ParticleSystem>");
        // The sections are entered by hand here, not through Load, so that the result of
        // SerializeCollection itself can be checked.
        VFS::LoaderXml loader(in, tesk::vfs::Path("fx/test.xml"));
        particle_system_desc sized;
        loader.enterSection("ParticleSystem");
        loader.enterSection("Params");
        const bool all = VFS::SerializeCollection(loader, sized.mForceFields, "Field", "ForceFields");
        EXPECT_EQ(sized.mForceFields.size(), c.expected) << c.size;
        // The result is false when more records were asked for than there are Field elements: size
        // 3 with two fields gives three records and false. Size 1 is still true although the
        // second field is left unread.
        EXPECT_EQ(all, c.expected <= 2) << c.size;
        EXPECT_EQ(sized.mForceFields[0].force, 1.0f);
        if (c.expected > 2) {
            EXPECT_EQ(sized.mForceFields[2].force, 0.0f) << "records beyond the fields stay at their defaults";
        }
    }
}

// The text holds values that differ from the defaults, angles that change sign on reading, and a
// force region, so a key that the reader and the writer treat differently shows up as a changed
// value or changed text.
TEST(ParticleDesc, WritingAndReadingBackGivesTheSameDescription)
{
    particle_system_desc first;
    ASSERT_TRUE(LoadParams(
        "StartTimeShift=\"-2\" EmitterType=\"ellipse\" EmitterInnerSize=\"40\" EmitterOuterSize=\"20\" "
        "EmitterMinOverMax=\"0.5\" ImageId=\"IMAGE_SPARK\" GetEmitterColor=\"true\" EmitTime=\"-1\" Rate=\"30\" "
        "ParticleLifeTime=\"2.5\" MinParticles=\"3\" MaxParticles=\"60\" Size=\"0.5\" GrowScale=\"0\" "
        "StartColor=\"255 200 100 255\" EndColor=\"10 20 30 0\" ColorMutation=\"5 5 5 0\" MiddlePoint=\"0.25\" "
        "MiddleColor=\"1 2 3 4\" Speed=\"40\" DivergenceAmplX=\"3\" DivergencePeriodY=\"0.5\" ChaosPeriod=\"0.2\" "
        "Fps=\"12\" TangAcc=\"-4\" SpeedOriented=\"true\" DieOnOffscreen=\"false\" BlendMode=\"add\" "
        "MotionInheritance=\"linked\" AnimationMode=\"pingpong\" Gravity=\"9.5\" AirResistance=\"0.1\" "
        "Direction=\"45\" DirectionSpreadAngle=\"30\" PhaseSpreadAngle=\"90\" Phase=\"-60\" Rotation=\"120\" "
        "RotationMutation=\"10\" GravityDirection=\"90\"",
        first, "<ForceFields><Field Region=\"0 0 100 50\" Force=\"3\" ForceDirection=\"90\"/></ForceFields>"));
    const std::string written = Save(first);
    EXPECT_EQ(written.find("Rate=\"75\""), std::string::npos);
    // The input has no ParticleLifeTimeMutation, so the value is at its file default and the
    // writer must leave the key out.
    EXPECT_EQ(written.find("ParticleLifeTimeMutation"), std::string::npos) << "defaults are not written";

    particle_system_desc second;
    ASSERT_TRUE(Load(written, second)) << written;
    // Comparing the second text with the first covers each written key at once. The single checks
    // below add what this cannot show: that the values are the ones first given, and not merely
    // stable.
    EXPECT_EQ(Save(second), written);
    EXPECT_EQ(second.mEmitterType.str(), "ellipse");
    EXPECT_EQ(second.mImageId.str(), "IMAGE_SPARK");
    EXPECT_EQ(second.mRate, 30.0f);
    EXPECT_EQ(second.mMiddleColor, Color(1, 2, 3, 4));
    EXPECT_EQ(second.mAnimationMode, 3);
    EXPECT_EQ(second.mBlendMode, 1);
    EXPECT_FALSE(second.mDieOnOffscreen);
    // The reader negates Phase and Rotation, so the writer has to undo that. Otherwise these
    // values would come back changed after one round.
    EXPECT_NEAR(second.mPhase, first.mPhase, kEps);
    EXPECT_NEAR(second.mRotation, first.mRotation, kEps);
    ASSERT_EQ(second.mForceFields.size(), 1u);
    EXPECT_NEAR(second.mForceFields[0].forceDirection, 90 * kRad, kEps);
}

// A value and its mutation become a lower end and a width: speed 5 with mutation 2 gives base 3
// and span 4. A direction of 90 degrees points right, as (1, 0), while gravity at 90 points left.
TEST(ParticleDesc, DefinitionsTurnValuesIntoRangesVectorsAndShapes)
{
    particle_system_desc desc;
    ASSERT_TRUE(LoadParams("EmitterType=\"ellipse\" EmitterInnerSize=\"40\" EmitterOuterSize=\"20\" Speed=\"5\" "
                           "SpeedMutation=\"2\" Direction=\"90\" Gravity=\"10\" GravityDirection=\"90\" "
                           "GrowScale=\"-3\" Phase=\"30\" PhaseSpreadAngle=\"20\"",
                           desc, "<ForceFields><Field Force=\"2\"/></ForceFields>"));
    particle_system_definition def;
    BuildParticleDefinition(def, desc);
    EXPECT_EQ(def.speed.base(), 3.0f);
    EXPECT_EQ(def.speed.span(), 4.0f);
    EXPECT_NEAR(def.direction.direction().x, 1.0f, kEps);
    EXPECT_NEAR(def.direction.direction().y, 0.0f, kEps);
    EXPECT_NEAR(def.forces.gravity.x, -10.0f, 1e-4f) << "gravity 0 is down, 90 is left";
    EXPECT_NEAR(def.forces.gravity.y, 0.0f, 1e-4f);
    // A negative grow scale is raised to 0. The range then keeps its least half-width of 0.001, so
    // the base ends at 0 - 0.001 and not at -3.
    EXPECT_NEAR(def.grow.base(), -0.001f, kEps);
    // PhaseSpreadAngle is the full width, not the distance to each side. Phase 30 is held as -30
    // and the spread is 20, so the range runs from -40 to -20 degrees with its middle at -30.
    EXPECT_NEAR(def.phase.base() + def.phase.span() / 2, -30 * kRad, kEps);
    EXPECT_NEAR(def.phase.span(), 20 * kRad, kEps);
    ASSERT_EQ(def.forces.fields.size(), 1u);
    EXPECT_TRUE(def.forces.sampled.empty());
    EXPECT_EQ(def.emitter.shape->get_centre(), TVector2<float>(20, 10));

    // The shape is held by pointer, so a copy of the pointer alone would leave both definitions
    // with one shape. Resizing the copy to 10 by 10 would then move the centre of def from (20,
    // 10) to (5, 5).
    const particle_system_definition copy(def);
    EXPECT_NE(copy.emitter.shape, def.emitter.shape) << "a copy gets a shape of its own";
    copy.emitter.shape->resize({10, 10});
    EXPECT_EQ(def.emitter.shape->get_centre(), TVector2<float>(20, 10));
    EXPECT_EQ(copy.forces.fields.size(), 1u);
}

TEST(ParticleDesc, BorrowedHoldersNeverDestroyAndOwnedOnesDoOnce)
{
    // This definition lives on the stack, so a holder that deleted it would be undefined
    // behaviour. Its rate is 0, as a definition made directly does not get the 100 that one built
    // from a new description has.
    particle_system_definition owned_elsewhere;
    { auto holder = MakeBorrowedDefinitionHolder(&owned_elsewhere); }
    EXPECT_EQ(owned_elsewhere.rate, 0.0f);
    auto owned = MakeOwnedDefinitionHolder(new particle_system_definition);
    // Holders share ownership: after the first is reset, the second still keeps the object, which
    // goes with the last holder.
    auto shared = owned;
    owned.reset();
    EXPECT_TRUE(shared);
}

// The sample layout of a game's content: particle files beside the manifest.
class ParticleFilesTest : public vfstest::VfsTest {
protected:
    // Names are relative to the folder that Dirs() gives; the test writes its files here before it
    // calls Mount.
    void Put(const std::string& name, const std::string& bytes) { vfstest::WriteFile(Dirs() / name, bytes); }
    // The assertion leaves only Mount when it fails. The calling test is marked as failed but goes
    // on.
    void Mount() { ASSERT_TRUE(tesk::vfs::MountDataDirs("_datadirs")); }
};

// A failed file makes the whole group load return false, yet each entry still has a definition.
// The error names the path as the manifest writes it, without the ending. The "!ref:" entry gets
// an object of its own with the same values, not a second pointer to the first.
TEST_F(ParticleFilesTest, ManifestEntriesLoadDefinitionsAndReportFilesThatDoNotRead)
{
    Put("fx/spark.xml", "<ParticleSystem><Params Rate=\"12\"/></ParticleSystem>");
    // This file has a root but no Params; the Rate on ForceFields does not count as a parameter.
    Put("fx/bad.xml", "<ParticleSystem><Resources/><ForceFields Rate=\"12\"/></ParticleSystem>");
    Put("m.xml", "<ResourceManifest><Resources id=\"Fx\"><PSystem id=\"PS_SPARK\" path=\"fx/spark\"/>"
                 "<PSystem id=\"PS_COPY\" path=\"!ref:PS_SPARK\"/><PSystem id=\"PS_BAD\" path=\"fx/bad\"/>"
                 "</Resources></ResourceManifest>");
    Mount();
    InstallParticleResources();
    std::unique_ptr<Fendle::ResourceManager> owner = std::make_unique<Fendle::ResourceManager>();
    Fendle::ResourceManager& manager = *owner;
    Fendle::ResourceManager::ParseContext parse;
    ASSERT_TRUE(manager.LoadManifest(tesk::vfs::Path("m.xml"), parse));
    Fendle::ResourceManager::LoadContext context;
    EXPECT_FALSE(manager.LoadGroup("Fx", context));
    EXPECT_EQ(context.error.str(), "Particle System load failed : fx/bad");

    auto* spark = static_cast<particle_system_definition*>(manager.GetPSystem("PS_SPARK"));
    auto* copy = static_cast<particle_system_definition*>(manager.GetPSystem("PS_COPY"));
    auto* bad = static_cast<particle_system_definition*>(manager.GetPSystem("PS_BAD"));
    ASSERT_TRUE(spark && copy && bad);
    EXPECT_NE(spark, copy);
    EXPECT_EQ(spark->rate, 12.0f);
    EXPECT_EQ(copy->rate, 12.0f);
    EXPECT_EQ(bad->rate, 100.0f) << "a file that does not read gives the defaults";
    // The manager goes first, while the maker is still installed, and only then is the maker
    // cleared. It is set on the class, not on one manager, so it would otherwise stay for later
    // tests.
    owner.reset();
    Fendle::ResourceManager::SetPSystemMaker(nullptr);
}

// The error hook is a plain function pointer and cannot carry a target, so the reports are
// collected in a global. It must be cleared before each load that is to be counted.
std::vector<std::string> gParticleTold;
void CollectParticleReport(const char* text) { gParticleTold.emplace_back(text); }

// A particle file damaged in any common shape, loaded as the game loads its group (a failure
// that its reader did not tell is told by whoever ends on it), is one report: the reader's.
TEST_F(ParticleFilesTest, AMalformedFileIsToldOnce)
{
    const std::string params = "<Params Rate=\"12\" EmitTime=\"0.3\"/>";
    const std::string whole = "<ParticleSystem>\n<Resources><Image id=\"IMAGE_DOT\"/></Resources>\n  " + params +
                              "\n</ParticleSystem>\n";
    // Returns a copy of the whole text with the first match of from replaced. from must occur in
    // it: if find() gives npos, replace() throws std::out_of_range.
    const auto with = [&](const std::string& from, const std::string& to) {
        std::string text = whole;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    const struct {
        const char* shape;
        std::string text;
    } shapes[] = {
        {"a stray '<' before the parameters", with("<Params", "< <Params")},
        {"a stray '<' before the root", "< " + whole},
        {"an attribute without a value", with("Rate=\"12\"", "Rate")},
        {"a duplicated attribute", with("Rate=\"12\"", "Rate=\"12\" Rate=\"13\"")},
        {"a cut tag", whole.substr(0, whole.find("EmitTime"))},
        {"a comment never closed", with("<Params", "<!-- <Params")},
        {"a CDATA section never closed", with("<Params", "<![CDATA[ <Params")},
        {"text after the root", whole + "tail"},
        {"a stray '<' in a value", with("\"0.3\"", "\"0<3\"")},
        {"an unclosed root", whole.substr(0, whole.find("</ParticleSystem>"))},
        {"a mismatched end tag", with("</ParticleSystem>", "</ParticleSystems>")},
    };
    Put("m.xml", "<ResourceManifest><Resources id=\"Fx\"><PSystem id=\"PS\" path=\"fx/p\"/>"
                 "</Resources></ResourceManifest>");
    const tesk::ContentErrorHook previous = tesk::SetContentErrorHook(&CollectParticleReport);
    InstallParticleResources();
    for (const auto& shape : shapes) {
        SCOPED_TRACE(shape.shape);
        Put("fx/p.xml", shape.text);
        // Each round writes another text under the same name, so the file system is shut down and
        // mounted anew. That way no state of the previous round stands between the load and the
        // new file.
        tesk::vfs::Shutdown();
        tesk::vfs::Init();
        Mount();
        gParticleTold.clear();
        Fendle::ResourceManager manager;
        Fendle::ResourceManager::ParseContext parse;
        ASSERT_TRUE(manager.LoadManifest(tesk::vfs::Path("m.xml"), parse));
        Fendle::ResourceManager::LoadContext context;
        // This plays the part of the caller that ends on the failure: it reports only what the
        // reader has not marked as told. A reader that reports but forgets the mark gives two
        // reports, and one that loads damaged text without a word gives none.
        if (!manager.LoadGroup("Fx", context) && !context.told)
            tesk::ReportContentError(context.error.c_str());
        EXPECT_EQ(gParticleTold.size(), 1u) << (gParticleTold.empty() ? std::string("nothing told")
                                                                      : gParticleTold[0] + " / " + gParticleTold.back());
    }
    tesk::SetContentErrorHook(previous);
    Fendle::ResourceManager::SetPSystemMaker(nullptr);
}

// A path is tried as it stands and then under the base folder, so "levels/harbour/spray" and
// "spray" reach the same file. A path that finds nothing still resolves, to a definition with the
// default rate of 100.
TEST_F(ParticleFilesTest, ReferencesResolveByIdThenByFileThenByFileUnderTheBaseFolder)
{
    Put("levels/harbour/spray.xml", "<ParticleSystem><Params Rate=\"7\"/></ParticleSystem>");
    Mount();
    struct Case
    {
        const char* path;
        float rate;
    } cases[] = {{"levels/harbour/spray", 7.0f}, {"spray", 7.0f}, {"missing", 100.0f}, {"../spray", 100.0f}};
    for (const Case& c : cases) {
        PSystemRef ref;
        ref.mFilePath = c.path;
        ASSERT_TRUE(ref.Resolve(tesk::vfs::Path("levels/harbour")));
        EXPECT_EQ(ref.mDefinition->rate, c.rate) << c.path;
        EXPECT_EQ(ref.mHolder.get(), ref.mDefinition);
        auto* first = ref.mDefinition;
        // The second call passes a folder where the short path would not be found. It returns true
        // with the same pointer, because a reference that already has its definition does not look
        // again.
        EXPECT_TRUE(ref.Resolve(tesk::vfs::Path("elsewhere")));
        EXPECT_EQ(ref.mDefinition, first) << "a held definition is kept";
    }
    // With neither id nor path there is nothing to build from, so the result is false. An unknown
    // id alone fails too, unlike a path that is not found.
    PSystemRef none;
    EXPECT_FALSE(none.Resolve(tesk::vfs::Path("levels")));
    none.mResourceId = "PS_UNKNOWN";
    EXPECT_FALSE(none.Resolve(tesk::vfs::Path("levels")));
}

TEST_F(ParticleFilesTest, PicturesComeFromTheFilesResourcesAndMasksFromThePathOrTheFolder)
{
    const auto red = imagetest::MagickFiles::Get().Make("red4.png", "-size 4x4 xc:red", "PNG32:");
    Put("fx/pics/dot.png", vfstest::ReadFile(red));
    Put("fx/masks/m.png", vfstest::ReadFile(red));
    Mount();
    // Read as the file fx/test.xml: its own resources name the picture.
    const auto resolve = [](const std::string& params, const char* folder, particle_system_desc& desc) {
        ASSERT_TRUE(Load("<ParticleSystem><Resources><Image id=\"DOT\" path=\"pics/dot\"/></Resources>"
                         "<Params " + params + "/></ParticleSystem>",
                         desc));
        desc.ResolveMask(VFS::ResScope{nullptr, tesk::vfs::Path(folder)});
    };
    {
        particle_system_desc desc;
        resolve("ImageId=\"DOT\" EmitterType=\"mask\" EmitterMask=\"masks/m.png\"", "fx", desc);
        ASSERT_TRUE(desc.mPicture);
        EXPECT_EQ(desc.mPicture->GetWidth(), 4);
        EXPECT_TRUE(desc.mPicture->GetFlags() & 0x2) << "few texture tiles";
        ASSERT_TRUE(desc.mMask) << "found under the scope's folder";
        EXPECT_EQ(desc.mMask->GetWidth(), 4);
    }
    // The first path works from the root although its folder holds nothing. "Mask" with a capital
    // is not the mask emitter, so an existing file is not used. The last path would lead from
    // fx/pics to fx/masks/m.png, which exists, so its false result comes from refusing ".." and
    // not from a missing file.
    struct Case
    {
        const char* params;
        const char* folder;
        bool mask;
    } cases[] = {
        {"EmitterType=\"mask\" EmitterMask=\"fx/masks/m.png\"", "elsewhere", true},
        {"EmitterType=\"mask\" EmitterMask=\"masks/none.png\"", "fx", false},
        {"EmitterType=\"Mask\" EmitterMask=\"fx/masks/m.png\"", "fx", false},
        {"EmitterType=\"mask\" EmitterMask=\"../masks/m.png\"", "fx/pics", false},  // no climbing out
    };
    for (const Case& c : cases) {
        particle_system_desc desc;
        resolve(c.params, c.folder, desc);
        EXPECT_EQ(bool(desc.mMask), c.mask) << c.params;
        EXPECT_FALSE(desc.mPicture) << "no ImageId, no picture";
    }
    particle_system_desc unknown;
    resolve("ImageId=\"NOPE\"", "fx", unknown);
    EXPECT_FALSE(unknown.mPicture);
}

// Collects the particle nodes of a scene and whether a shapes link stood above them.
class ParticleNodes : public SGxSimpleVisitor {
public:
    using SGxSimpleVisitor::visit;
    void visit(SGxPSys& node) override { found.push_back({&node, underShapes}); }
    void visit(SGxBVs& node) override
    {
        // The flag is set only while the linked child is visited, so siblings that come later are
        // recorded without it. The visitLinkChild call carries the walk on; without it the
        // particle node below the link would not be found.
        underShapes = true;
        visitLinkChild(node);
        underShapes = false;
    }
    // The node is a borrowed pointer and is valid only as long as the scene that was walked.
    struct Found
    {
        SGxPSys* node;
        bool underShapes;
    };
    std::vector<Found> found;
    bool underShapes = false;
};

// Particle paths are looked up beside the scene file: "fx/glow" in scenes/harbour.xml means
// scenes/fx/glow.xml. Bounds of 100 by 50 replace the 40 by 20 of the file, so the centre moves
// from (20, 10) to (50, 25). The nodes are found in the order of the elements, and a missing file
// still gives a node.
TEST_F(ParticleFilesTest, SceneElementsBuildParticleNodesSizedByTheirBounds)
{
    Put("scenes/fx/glow.xml", "<ParticleSystem><Params Rate=\"9\" EmitterInnerSize=\"40\" "
                              "EmitterOuterSize=\"20\"/></ParticleSystem>");
    Put("scenes/harbour.xml", "<SceneGraph><Resources/><Group>"
                              "<PSystem path=\"fx/glow\" bounds=\"100 50\" pos=\"10 20 3\"><BVs/></PSystem>"
                              "<PSystem path=\"fx/glow\"/><PSystem path=\"fx/none\"/></Group></SceneGraph>");
    Mount();
    SGxNodePtr scene;
    LoadSGxFile(scene, tesk::vfs::Path("scenes/harbour.xml"), nullptr);
    ASSERT_TRUE(scene);
    ParticleNodes nodes;
    scene->accept(nodes);
    ASSERT_EQ(nodes.found.size(), 3u);
    EXPECT_EQ(nodes.found[0].node->definition().rate, 9.0f);
    EXPECT_EQ(nodes.found[0].node->definition().emitter.shape->get_centre(), TVector2<float>(50, 25));
    EXPECT_TRUE(nodes.found[0].underShapes);
    EXPECT_EQ(nodes.found[1].node->definition().emitter.shape->get_centre(), TVector2<float>(20, 10))
        << "without bounds the emitter keeps the size its file gives";
    EXPECT_FALSE(nodes.found[1].underShapes);
    EXPECT_EQ(nodes.found[2].node->definition().rate, 100.0f) << "a missing file gives the defaults";
}

} // namespace
